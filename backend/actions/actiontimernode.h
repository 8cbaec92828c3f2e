// The "timer" node: makes its instance run by itself at a regular interval, counted on the
// server's clock, and tells the graph whether a run came from the timer and how many
// timeouts there have been. Lives in its instance's thread, whose event loop delivers the
// timeouts.
#pragma once

#include "actions/actionnode.h"

#include <QDateTime>

#include <memory>

class ClockEvent;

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

    bool isRunning() const { return m_event != nullptr; }
    qint64 intervalMs() const { return m_intervalMs; }
    // When the running timer falls due next, on the server's clock; invalid while stopped.
    QDateTime nextTimeout() const;
    // Re-arms the running timer against the clock as it reads now: for a clock that was
    // set, or moved by hand in tests.
    void resync();

protected:
    void evaluate() override;

private:
    void onTimeout(const QDateTime &due);
    void start();
    void stop();

    std::unique_ptr<ClockEvent> m_event;
    qint64 m_intervalMs = 0;
    qint64 timesFired = 0;
    bool triggeredFlag = false;
};
