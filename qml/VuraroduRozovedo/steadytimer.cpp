/*
 * Drives a single-shot QTimer that is armed again after each repeat. The setters for interval and
 * running store their value and leave it to apply to start or stop the timer, which it does only
 * once componentComplete has run.
 */
#include "steadytimer.h"

#include <algorithm>

SteadyTimer::SteadyTimer(QObject *parent)
    : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SteadyTimer::fire);
}

void SteadyTimer::setInterval(int interval)
{
    interval = std::max(interval, 0);
    if (interval == m_interval)
        return;
    m_interval = interval;
    // As QML's Timer: a running count starts again with the new interval.
    apply();
    emit intervalChanged();
}

void SteadyTimer::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    apply();
    emit runningChanged();
}

void SteadyTimer::setRepeat(bool repeat)
{
    if (repeat == m_repeat)
        return;
    // Read only when the timer fires, so a change during a count leaves that count alone.
    m_repeat = repeat;
    emit repeatChanged();
}

void SteadyTimer::restart()
{
    m_timer.stop();
    if (!m_running) {
        m_running = true;
        emit runningChanged();
    }
    // Called directly because setRunning returns early when the timer is already running.
    apply();
}

void SteadyTimer::componentComplete()
{
    m_complete = true;
    apply();
}

void SteadyTimer::apply()
{
    if (!m_complete)
        return;
    if (m_running)
        m_timer.start(m_interval);
    else
        m_timer.stop();
}

void SteadyTimer::fire()
{
    // Stopped before the signal, as QML's Timer is: a handler may start it again.
    if (m_repeat) {
        m_timer.start(m_interval);
    } else {
        // Cleared before triggered goes out, otherwise a start() in its handler would be dropped
        // as no change.
        m_running = false;
        emit runningChanged();
    }
    emit triggered();
}
