// The host's clock, time zone and NTP switch, set through `timedatectl` run by the given
// command runner (tests hand in one that records the commands). Thread-safe as its runner;
// each call waits for the program.
#pragma once

#include "model/timeinfo.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class CommandRunner;

class TimedateController
{
public:
    static constexpr int CommandTimeoutMs = 15000;

    explicit TimedateController(CommandRunner &commands);

    // Each true when the program ran and succeeded.
    bool setNtp(bool enabled);
    bool setTime(const QDateTime &time);
    // Refuses, without running anything, a zone that is not a plain zone name.
    bool setTimezone(const QString &zone);

    // Time, zone and NTP in the order that keeps a synchronising clock from taking the new
    // time back: with NTP off first when it is to be off, switched on last when it is to be
    // on. The commands that failed, empty when all succeeded. Setting the time while NTP
    // is to be on is only a first guess, so its failure (timedatectl refuses it while NTP
    // is already on) does not count.
    QStringList setTimeDate(const Model::TimeInfo &info);

    // "Europe/Tallinn", "UTC", "Etc/GMT+3": never an option or a path outside the zone files.
    static bool isZoneName(const QString &zone);

private:
    bool run(const QStringList &arguments);

    CommandRunner &m_commands;
};
