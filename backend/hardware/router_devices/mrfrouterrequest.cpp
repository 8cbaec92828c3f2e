#include "hardware/router_devices/mrfrouterrequest.h"

#include <array>

namespace {

constexpr std::array<int, 20> requestTagPriorities = {
    50, 1, 99, 2, 3, 99, 3, 99, 3, 99, 1, 99, 1, 99, 98, 1, 5, 2, 98, 1,
};

// A batch holds two requests of the first class and one more.
constexpr std::size_t firstClassPlaces = 2;
constexpr std::size_t batchPlaces = 3;

// Moves the requests of one priority, front first, until inFlight holds `limit`.
void moveRequestsOfPriority(std::deque<MRFRouterRequest> &pending,
                            std::deque<MRFRouterRequest> &inFlight, int priority,
                            std::size_t limit)
{
    for (auto it = pending.begin(); it != pending.end() && inFlight.size() < limit;) {
        if (tagPriority(it->tag) == priority) {
            inFlight.push_back(std::move(*it));
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace

MRFRouterRequest::MRFRouterRequest()
    : uid(QUuid::createUuid())
{
}

MRFRouterRequest::MRFRouterRequest(quint16 address)
    : uid(QUuid::createUuid())
    , address(address)
{
}

int tagPriority(uint32_t tag)
{
    return tag < requestTagPriorities.size() ? requestTagPriorities[tag] : 0;
}

QByteArray traceablePayload(const MRFRouterRequest &request)
{
    QByteArray shown = request.payload;
    const bool mercury = request.tag == MRFRouterRequest::TagMercury
            || request.tag == MRFRouterRequest::TagMercuryRetry;
    // Address, 01 01 (open the channel at the user level), six password bytes, CRC.
    if (mercury && shown.size() >= 9 && shown.at(1) == 0x01 && shown.at(2) == 0x01)
        shown.replace(3, 6, QByteArray(6, '\0'));
    return shown;
}

void takePriorityBatch(std::deque<MRFRouterRequest> &pending,
                       std::deque<MRFRouterRequest> &inFlight)
{
    if (pending.empty())
        return;
    int first = tagPriority(pending.front().tag);
    for (const MRFRouterRequest &request : pending)
        first = std::min(first, tagPriority(request.tag));
    moveRequestsOfPriority(pending, inFlight, first, firstClassPlaces);
    if (pending.empty())
        return;
    // The front request sets the start value: when it is of the first class itself, the
    // third place goes to the first class too.
    int second = tagPriority(pending.front().tag);
    for (auto it = std::next(pending.begin()); it != pending.end(); ++it) {
        const int priority = tagPriority(it->tag);
        if (priority < second && priority != first)
            second = priority;
    }
    moveRequestsOfPriority(pending, inFlight, second, batchPlaces);
}

bool expectsReply(uint32_t tag)
{
    switch (tag) {
    case MRFRouterRequest::TagLampLevel:
    case MRFRouterRequest::TagLampLevelRepeat:
    case MRFRouterRequest::TagContactor:
    case MRFRouterRequest::TagContactorRepeat:
    case MRFRouterRequest::TagRelayBlock:
    case MRFRouterRequest::TagRelayBlockRepeat:
    case MRFRouterRequest::TagGroupAssign:
    case MRFRouterRequest::TagGroupAssignRepeat:
    case MRFRouterRequest::TagSwitch:
        return false;
    default:
        return true;
    }
}
