// One message a radio gateway sends to a field module, with what it is for (its tag,
// which sets its urgency and the transports' framing), and the choice of the next
// batch out of the pending requests by urgency. Plain copyable value; any thread.
#pragma once

#include <QByteArray>
#include <QUuid>

#include <cstdint>
#include <deque>
#include <functional>

struct MRFRouterRequest
{
    enum Tag : uint32_t {
        TagDefault = 0,
        TagLampLevel = 1,
        TagLampLevelRepeat = 2,
        TagPoll = 3,
        TagMercury = 4,
        TagMercuryRetry = 5,
        TagIec61107 = 6,
        TagIec61107Retry = 7,
        TagBinaryMeter = 8,
        TagBinaryMeterRetry = 9,
        TagContactor = 10,
        TagContactorRepeat = 11,
        TagRelayBlock = 12,
        TagRelayBlockRepeat = 13,
        TagRelayBlockRead = 14,
        TagGroupAssign = 15,
        TagGroupAssignRepeat = 16,
        TagDorvinRead = 17,
        TagLampPoll = 18,
        TagSwitch = 19,
    };

    // A new identity each; copies keep it, so a packet-sent report finds the request.
    MRFRouterRequest();
    explicit MRFRouterRequest(quint16 address);

    QUuid uid;
    QByteArray payload; // command byte first
    std::function<void()> callback; // run once when the request completes
    quint16 address = 0; // 0 for a group command
    Tag tag = TagDefault;
    quint8 prefix = 0; // group number, meter bridge mode, else 0
};

// Lower is sent earlier; tags outside the table come before every listed one.
int tagPriority(uint32_t tag);

// Whether the module answers a request of this tag: output commands (levels, contactors,
// relay blocks, group assignments, switches) are not answered, everything else is.
bool expectsReply(uint32_t tag);

// The payload as a trace may show it: the password bytes of a meter's channel-opening
// request are replaced by zeros, everything else is unchanged.
QByteArray traceablePayload(const MRFRouterRequest &request);

// Moves the next batch from pending to the back of inFlight: at most two requests of the
// most urgent class in queue order, then, up to three in all, requests of the class that
// the front of what is left picks (the most urgent other class, unless the front itself
// is of the first class). Does nothing when pending is empty.
void takePriorityBatch(std::deque<MRFRouterRequest> &pending,
                       std::deque<MRFRouterRequest> &inFlight);
