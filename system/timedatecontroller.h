// The host's clock, time zone and network time synchronisation, read and set through
// `timedatectl` run by the given processes (tests hand in stubs or a recording runner).
// Holds no state: thread-safe as its processes; each call waits for the program, at most
// the ordinary command bound.
#pragma once

#include "model/timeinfo.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class Processes;

// What timedatectl says, as it says it.
struct TimedateStatus
{
    QString timezone;
    QString time;
    bool ntp = false;

    bool operator==(const TimedateStatus &other) const = default;
};

class TimedateController
{
public:
    // The failure text of a command that did not end within its time.
    static constexpr char TimeOut[] = "time-out";
    // The steps of setTimeDate as it names them.
    static constexpr char NtpStep[] = "set-ntp";
    static constexpr char TimeStep[] = "set-time";
    static constexpr char ZoneStep[] = "set-timezone";
    // A text of this class (context, source text) in the reader's language.
    using Translate = std::function<QString(const char *context, const char *sourceText)>;

    explicit TimedateController(const Processes &processes);

    // Each true when timedatectl ran and exited with code 0.
    bool resetTimezone() const;
    // Refuses, without running anything, a zone that is not a plain zone name.
    bool setTimezone(const QString &zone) const;
    // The fixed-offset zone as Qt names it ("UTC+03" for 3).
    bool setTimezoneOffset(int hours) const;
    bool setTime(const QDateTime &time) const;
    bool setNtp(bool enabled) const;

    // Time, zone and NTP in the order that keeps a synchronising clock from taking the new
    // time back: with NTP off first when it is to be off, switched on last when it is to be
    // on. The commands that failed, empty when all succeeded; a command that timed out is
    // named with "time-out" and ends the sequence. Setting the time while NTP is to be on is
    // only a first guess, so its refusal (timedatectl refuses it while NTP is already on)
    // does not count. `done` gets the steps that were carried out, in their order.
    QStringList setTimeDate(const Model::TimeInfo &info, QStringList *done = nullptr) const;
    // What the operator reads of each failure that setTimeDate gave for `info`, in the
    // program's language: what was left undone, and for a command that timed out that
    // nothing after it was tried.
    static QStringList failureTexts(const QStringList &failed, const Model::TimeInfo &info);
    // The same in the language `translate` gives: a server answers each asker in its own.
    static QStringList failureTexts(const QStringList &failed, const Model::TimeInfo &info,
                                    const Translate &translate);

    // The zones the host offers, in its order. `failure` becomes "time-out" when the
    // command did not end in time.
    QVariantList listTimezones(QString *failure = nullptr) const;
    TimedateStatus readStatus(QString *failure = nullptr) const;
    // The time information at `now` for the client's settings screen: "time", "date",
    // "datetime", "timezone", "timezoneString", "timezonesList", "timezoneOffset", "ntp".
    QVariant timeInfoMap(const QDateTime &now = QDateTime::currentDateTime(),
                         QString *failure = nullptr) const;
    // The same for the API and BACnet time synchronisation.
    Model::TimeInfo timeInfo(const QDateTime &now = QDateTime::currentDateTime(),
                             QString *failure = nullptr) const;

    // The readings of "show --all" (key=value) and of the older "status" (key: value).
    static TimedateStatus parseShow(const QString &output);
    static TimedateStatus parseStatus(const QString &output);
    // "Europe/Tallinn", "UTC", "Etc/GMT+3": never an option or a path outside the zone files.
    static bool isZoneName(const QString &zone);

private:
    int run(const QStringList &arguments, QString *output = nullptr) const;

    const Processes &m_processes;
};
