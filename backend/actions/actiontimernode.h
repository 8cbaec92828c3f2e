// The "timer" node: makes its instance run by itself at a regular interval, counted on the
// monotonic clock of the server's clock (setting the station's clock neither holds nor
// hurries it), and tells the graph whether a run came from the timer and how many timeouts
// there have been. Lives in its instance's thread, whose event loop delivers the timeouts.
#pragma once

#include "actions/actionnode.h"

#include <QTimer>

#include <optional>

class ActionTimerNode : public ActionNode
{
    Q_OBJECT

public:
    // Shorter intervals are raised to this: an interval of 0 would run the graph at every
    // pass of the event loop.
    static constexpr qint64 minimumIntervalMs = 10;
    // Longer intervals are lowered to this (about a hundred years): the due time of one
    // near the largest integer would overflow and fall due at once, every time.
    static constexpr qint64 maximumIntervalMs = 100LL * 366 * 24 * 3600 * 1000;

    explicit ActionTimerNode(ActionInstance *instance);
    ~ActionTimerNode() override;

    static Model::NodeDescription nodeDescription();

    bool isRunning() const { return m_dueMs.has_value(); }
    qint64 intervalMs() const { return m_intervalMs; }
    // When the running timer falls due next, on the monotonic clock (Clock::monotonicMs);
    // none while stopped.
    std::optional<qint64> dueMs() const { return m_dueMs; }
    // Re-arms the running timer against the clock as it reads now: for a clock moved by
    // hand in tests, which the event loop's timer does not follow.
    void resync();

protected:
    void evaluate() override;

private:
    void onTimerTimeout();
    void onTimeout();
    void start();
    void stop();
    // Starts the event loop's timer for what is left of the period.
    void arm();

    QTimer m_timer;
    std::optional<qint64> m_dueMs;
    qint64 m_intervalMs = 0;
    qint64 timesFired = 0;
    bool triggeredFlag = false;
};
