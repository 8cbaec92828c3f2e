// The nodes that bring calendar time into a graph: "time_input" turns date and time texts
// and a millisecond offset into normalised texts, "system_time" splits the server's clock
// into numbers. Also the date-time text reader that every time node shares. The nodes live
// in their instance's thread; the free functions are usable on any thread.
#pragma once

#include "actions/actionnode.h"

#include <QDate>
#include <QTime>
#include <QUuid>

class Clock;

// What a time text held: a null date when it held none, an invalid time when it held none.
struct DateTimeParts
{
    QDate date;
    QTime time;
};

// Reads "yyyy-MM-dd HH:mm:ss[.zzz]", "HH:mm:ss[.zzz]" or "yyyy-MM-dd".
DateTimeParts parseDateTimeText(const QString &text);

// Node texts are written in the source as UTF-8 (Russian); translated per locale later.
inline QString timeNodeText(const char *source)
{
    return QString::fromUtf8(source);
}

// The clock of the server that runs the instance (the wall clock without an instance).
const Clock &instanceClock(const ActionInstance *instance);

// The forms in which points in time travel between nodes.
inline constexpr char dateTimeTextFormat[] = "yyyy-MM-dd HH:mm:ss.zzz";
inline constexpr char dateTextFormat[] = "yyyy-MM-dd";
inline constexpr char timeTextFormat[] = "HH:mm:ss.zzz";

// The time of day `offsetMs` later (earlier when negative), wrapped into one day.
QTime addWrappedMs(const QTime &time, qint64 offsetMs);

class ActionTimeInputNode : public ActionNode
{
    Q_OBJECT

public:
    explicit ActionTimeInputNode(ActionInstance *instance);

    // The default date is `today` (the catalogue's: the wall clock's date).
    static Model::NodeDescription nodeDescription(const QDate &today);
    static Model::NodeDescription nodeDescription();

    void init(const Model::NodeInstance &node) override;

protected:
    void evaluate() override;

private:
    void warnUnreadableTime(const QString &text);

    QUuid m_nodeUid;
    bool m_warned = false; // without a host to remember it
};

class ActionTimeNode : public ActionNode
{
    Q_OBJECT

public:
    explicit ActionTimeNode(ActionInstance *instance);

    static Model::NodeDescription nodeDescription();

protected:
    void evaluate() override;
};
