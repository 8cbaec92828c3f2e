/*
 * Holds one time, a list of actions and a duration by value, so edits from QML change this copy
 * alone. Actions are converted between the variant form and the typed list on every read and
 * write, while each time setter clamps, compares and rebuilds the time from its three fields.
 */
#include "models/schedulepointwrapper.h"

#include <QQmlEngine>

#include <algorithm>

SchedulePointWrapper::SchedulePointWrapper(QObject *parent)
    : QObject(parent)
{
}

SchedulePointWrapper *SchedulePointWrapper::fromPoint(const Model::ScheduleDayPoint &point,
                                                      int duration)
{
    auto *wrapper = new SchedulePointWrapper;
    wrapper->m_time = point.time;
    wrapper->m_actions = point.actions;
    // The duration enters only here: it has no setter, and changing the time later does not
    // recompute it.
    wrapper->m_duration = duration;
    return wrapper;
}

void SchedulePointWrapper::registerQmlType()
{
    static const bool registered = [] {
        qmlRegisterType<SchedulePointWrapper>("SchedulePoint", 1, 0, "SchedulePoint");
        return true;
    }();
    Q_UNUSED(registered)
}

void SchedulePointWrapper::setHours(int hours)
{
    // Clamping comes before the comparison, so 30 at hour 23 becomes 23 and returns without a
    // signal.
    hours = std::clamp(hours, 0, 23);
    if (hours == m_time.hour())
        return;
    m_time.setHMS(hours, m_time.minute(), m_time.second());
    emit hoursChanged();
}

void SchedulePointWrapper::setMinutes(int minutes)
{
    minutes = std::clamp(minutes, 0, 59);
    if (minutes == m_time.minute())
        return;
    m_time.setHMS(m_time.hour(), minutes, m_time.second());
    emit minutesChanged();
}

void SchedulePointWrapper::setSeconds(int seconds)
{
    seconds = std::clamp(seconds, 0, 59);
    if (seconds == m_time.second())
        return;
    m_time.setHMS(m_time.hour(), m_time.minute(), seconds);
    emit secondsChanged();
}

QVariantList SchedulePointWrapper::actions() const
{
    return Model::ActionBlueprintInstance::listToVariant(m_actions).toList();
}

void SchedulePointWrapper::setActions(const QVariantList &actions)
{
    m_actions = Model::ActionBlueprintInstance::listFromVariant(actions);
    emit actionsChanged();
}
