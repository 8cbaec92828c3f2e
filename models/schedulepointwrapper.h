// One point of a day schedule for QML (type "SchedulePoint" 1.0 of the import
// "SchedulePoint"): its start time, the actions started then in the client's variant form,
// and how long it lasts. A snapshot: it follows no model. GUI thread.
#pragma once

#include "model/scheduleday.h"

#include <QObject>
#include <QTime>
#include <QVariantList>

#include <vector>

class SchedulePointWrapper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int hours READ hours WRITE setHours NOTIFY hoursChanged)
    Q_PROPERTY(int minutes READ minutes WRITE setMinutes NOTIFY minutesChanged)
    Q_PROPERTY(int seconds READ seconds WRITE setSeconds NOTIFY secondsChanged)
    Q_PROPERTY(QVariantList actions READ actions WRITE setActions NOTIFY actionsChanged)
    Q_PROPERTY(int duration READ duration NOTIFY durationChanged)

public:
    // A null time (the fields read -1), no actions, duration 0.
    explicit SchedulePointWrapper(QObject *parent = nullptr);

    // A wrapper without parent, owned by the caller.
    static SchedulePointWrapper *fromPoint(const Model::ScheduleDayPoint &point, int duration);
    // Makes "SchedulePoint" creatable in QML; once per process.
    static void registerQmlType();

    int hours() const { return m_time.hour(); }
    int minutes() const { return m_time.minute(); }
    int seconds() const { return m_time.second(); }
    // Each clamps into its field's range; an unchanged field emits nothing. On a null time
    // the time stays null, as the other two fields are no time of day.
    void setHours(int hours);
    void setMinutes(int minutes);
    void setSeconds(int seconds);

    QVariantList actions() const;
    // Emits also when the actions are the same.
    void setActions(const QVariantList &actions);

    int duration() const { return m_duration; }
    QTime time() const { return m_time; }

signals:
    void hoursChanged();
    void minutesChanged();
    void secondsChanged();
    void actionsChanged();
    void durationChanged();

private:
    int m_duration = 0;
    QTime m_time;
    std::vector<Model::ActionBlueprintInstance> m_actions;
};
