#include "state/clockevent.h"

#include <QDebug>

#include <algorithm>
#include <limits>

ClockEvent::ClockEvent(const QDateTime &time, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
    connect(&m_timer, &QTimer::timeout, this, &ClockEvent::onTimerTimeout);
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    start(time);
}

ClockEvent::~ClockEvent()
{
    const QDateTime now = m_clock.now();
    if (m_time < now && !m_fired) {
        qDebug().noquote() << QStringLiteral("Clock event for time %1 was destroyed at %2 and not "
                                             "triggered")
                                      .arg(m_time.toString(Qt::ISODate), now.toString(Qt::ISODate));
    }
}

void ClockEvent::start(const QDateTime &time)
{
    m_time = time;
    m_fired = false;
    arm();
}

void ClockEvent::resync()
{
    if (!m_fired)
        arm();
}

void ClockEvent::arm()
{
    m_timer.stop();
    const qint64 ms = m_clock.now().toUTC().msecsTo(m_time.toUTC());
    m_timer.start(int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())));
}

void ClockEvent::onTimerTimeout()
{
    // The timer counts real time; when the clock has not reached the time yet (it was set
    // back meanwhile), wait for the rest.
    if (m_clock.now() < m_time) {
        arm();
        return;
    }
    m_fired = true;
    emit triggered(m_time);
}
