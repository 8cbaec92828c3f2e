/*
 * Keeps the callbacks of one request and runs the list that matches the kind of reply. Both finish
 * methods set the finished flag before the first callback, and the destructor checks it: an
 * answered handler is released silently, an unanswered one reports its discard reason.
 */
#include "communicator/backendreplyhandler.h"

#include <algorithm>
#include <utility>

namespace {

// A callback may add further callbacks to the handler it runs for: walk by index over a
// copy of each, so that growing the list moves nothing that is running.
void runBodyCallbacks(const std::vector<BackendReplyHandler::BodyCallback> &callbacks,
                      const QByteArray &body)
{
    // The size is read again on each pass, so a callback added to this list by a running one still
    // gets its turn.
    for (size_t i = 0; i < callbacks.size(); ++i) {
        const BackendReplyHandler::BodyCallback callback = callbacks[i];
        callback(body);
    }
}

} // namespace

BackendReplyHandler::BackendReplyHandler()
    : m_finished(true)
{ }

BackendReplyHandler::BackendReplyHandler(const QByteArray &id, qint64 timeoutMs, quint64 counter)
    : m_id(id)
    , m_timeoutMs(timeoutMs)
    , m_counter(counter)
{ }

BackendReplyHandler::~BackendReplyHandler()
{
    if (m_finished)
        return;
    for (const DiscardCallback &callback : m_discardCallbacks)
        callback(m_discardReason);
}

void BackendReplyHandler::addJsonCallback(BodyCallback callback)
{
    m_jsonCallbacks.push_back(std::move(callback));
}

void BackendReplyHandler::addKeyValueCallback(BodyCallback callback)
{
    m_keyValueCallbacks.push_back(std::move(callback));
}

void BackendReplyHandler::addDiscardCallback(DiscardCallback callback)
{
    m_discardCallbacks.push_back(std::move(callback));
}

void BackendReplyHandler::finishJson(const QByteArray &body)
{
    m_finished = true;
    runBodyCallbacks(m_jsonCallbacks, body);
}

void BackendReplyHandler::finishKeyValue(const QByteArray &body)
{
    m_finished = true;
    runBodyCallbacks(m_keyValueCallbacks, body);
}

bool BackendReplyHandler::isExpired(qint64 nowMs) const
{
    // Started at 1000 with a time-out of 500, it has 1 ms left at 1499 and is expired at 1500.
    return isStarted() && nowMs - m_startMonotonicMs >= m_timeoutMs;
}

qint64 BackendReplyHandler::remainingMs(qint64 nowMs) const
{
    if (!isStarted())
        return 0;
    return std::max<qint64>(0, m_startMonotonicMs + m_timeoutMs - nowMs);
}
