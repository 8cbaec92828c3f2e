// A one-shot timer for a local date and time, counted on the instance's clock, for the
// schedule's points and its midnight. Lives in the thread that uses it (the server
// instance's thread); not thread-safe.
#pragma once

#include "storage/clock.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

class ClockEvent : public QObject
{
    Q_OBJECT

public:
    // Armed at once for `time`; a time already passed fires from the event loop.
    ClockEvent(const QDateTime &time, const Clock &clock, QObject *parent = nullptr);
    // Says so in the debug log when the event is dropped after its time without firing.
    ~ClockEvent() override;

    // Re-arms the event for another time (it may fire again).
    void start(const QDateTime &time);
    // Re-arms an event that has not fired yet against the clock as it reads now: the
    // timer counts real time, while the clock may have been set or suspended since.
    void resync();

    QDateTime time() const { return m_time; }
    bool hasFired() const { return m_fired; }

signals:
    void triggered(const QDateTime &time);

private slots:
    void onTimerTimeout();

private:
    void arm();

    const Clock &m_clock;
    QTimer m_timer;
    QDateTime m_time;
    bool m_fired = false;
};
