// One entry of the system journal. Plain value, usable on any thread.
#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <cstdint>

namespace Model {

struct LogEntry
{
    // Written out as "user", "system" and "schedule".
    enum Cause : int32_t {
        User = 0,
        System = 1,
        Schedule = 2,
    };

    LogEntry() = default;
    LogEntry(const QDateTime &time, Cause cause, const QString &username, const QString &action)
        : time(time)
        , cause(cause)
        , username(username)
        , action(action)
    { }

    bool operator==(const LogEntry &other) const = default;

    QDateTime time;
    Cause cause = User;
    QString username; // login of the user, for user entries
    QString action; // text of the entry
};

} // namespace Model

Q_DECLARE_METATYPE(Model::LogEntry)
