// The clock of the server's host: time, time zone, network synchronisation and the
// time zones it offers. Plain value, usable on any thread.
#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <vector>

namespace Model {

struct TimeInfo
{
    // The defaults are what a client shows until the server has told its own clock.
    TimeInfo(const QDateTime &time = QDateTime::currentDateTimeUtc(),
             const QString &timezone = QStringLiteral("UTC"), bool ntp = false,
             const std::vector<QString> &timezonesList = {})
        : time(time)
        , timezone(timezone)
        , ntp(ntp)
        , timezonesList(timezonesList)
    { }

    bool operator==(const TimeInfo &other) const = default;

    QDateTime time;
    QString timezone; // identifier of the host's time zone
    bool ntp = false; // automatic time synchronisation is on
    std::vector<QString> timezonesList;
};

} // namespace Model

Q_DECLARE_METATYPE(Model::TimeInfo)
