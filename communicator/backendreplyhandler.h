// The pending reply of one request the backend communicator sent: the request id the server
// echoes, the time-out and the callbacks for a JSON reply, a key/value reply and a reply that
// never comes. Lives in a std::shared_ptr on the communicator's thread (the GUI thread);
// every callback runs synchronously there (one that reads its reply off that thread hands the
// body on to a pool from there).
#pragma once

#include <QByteArray>
#include <QDateTime>

#include <functional>
#include <vector>

class BackendReplyHandler
{
public:
    enum DiscardReason {
        Timeout = 0, // the communicator's expiry pass found the time-out passed
        Aborted = 1, // released unanswered for any other reason
        ConnectionLost = 2, // sent, and its connection was lost before the answer came
    };

    using BodyCallback = std::function<void(const QByteArray &body)>;
    using DiscardCallback = std::function<void(DiscardReason reason)>;

    // A handler of a request that was never sent: finished from the start, so its
    // callbacks never run.
    BackendReplyHandler();
    BackendReplyHandler(const QByteArray &id, qint64 timeoutMs, quint64 counter);
    // Unfinished, it runs every discard callback with the discard reason.
    ~BackendReplyHandler();

    BackendReplyHandler(const BackendReplyHandler &) = delete;
    BackendReplyHandler &operator=(const BackendReplyHandler &) = delete;

    void addJsonCallback(BodyCallback callback);
    void addKeyValueCallback(BodyCallback callback);
    void addDiscardCallback(DiscardCallback callback);

    // The JSON callbacks read the reply off the communicator's thread and have its errors
    // checked once they have read it: the communicator does not read the body itself, so a
    // large history is never parsed on the window's thread.
    void setReadOffThread() { m_readOffThread = true; }
    bool readsOffThread() const { return m_readOffThread; }

    // Mark the handler finished, then run the callbacks of that kind in the order added.
    void finishJson(const QByteArray &body);
    void finishKeyValue(const QByteArray &body);

    bool isStarted() const { return m_startTime.isValid(); }
    // Started at wall time `time` (for the log), which was `monotonicMs` on the clock's steady
    // count: the time-out is counted on that count, so a clock set back or forward neither
    // holds a request past its time-out nor ends it early.
    void setStartTime(const QDateTime &time, qint64 monotonicMs)
    {
        m_startTime = time;
        m_startMonotonicMs = monotonicMs;
    }
    // False until started; then true once `timeoutMs` have passed since the start, `nowMs`
    // being the clock's monotonic count.
    bool isExpired(qint64 nowMs) const;
    // Milliseconds left until the time-out, never below 0; 0 until started.
    qint64 remainingMs(qint64 nowMs) const;

    void setDiscardReason(DiscardReason reason) { m_discardReason = reason; }
    DiscardReason discardReason() const { return m_discardReason; }
    bool isFinished() const { return m_finished; }

    QByteArray id() const { return m_id; }
    qint64 timeoutMs() const { return m_timeoutMs; }
    QDateTime startTime() const { return m_startTime; }
    quint64 counter() const { return m_counter; }

private:
    QByteArray m_id;
    qint64 m_timeoutMs = 0;
    QDateTime m_startTime;
    qint64 m_startMonotonicMs = 0;
    std::vector<BodyCallback> m_jsonCallbacks;
    std::vector<BodyCallback> m_keyValueCallbacks;
    std::vector<DiscardCallback> m_discardCallbacks;
    bool m_finished = false;
    bool m_readOffThread = false;
    quint64 m_counter = 0;
    DiscardReason m_discardReason = Aborted;
};
