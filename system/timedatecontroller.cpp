/*
 * Reads and sets the host's clock, time zone and NTP switch by running timedatectl through
 * `Processes` and parsing its text output. `setTimeDate` runs several changes as one request and
 * returns the names of the failed steps, which `failureTexts` turns into messages. For reading,
 * `timeInfoMap` combines `readStatus` and `listTimezones`, and `timeInfo` builds the typed form
 * from that map. A timeout is kept apart from other failures: it ends the sequence, because each
 * further command could hold the calling thread for the full time limit again.
 */
#include "system/timedatecontroller.h"

#include "system/processes.h"

#include <QCoreApplication>
#include <QDebug>
#include <QRegularExpression>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

const QString timedateProgram = u"timedatectl"_s;
// The step names double as timedatectl's subcommands: `setTimeDate` passes each as the first
// argument and also reports it as the failed or done step.
const QString ntpStep = QString::fromLatin1(TimedateController::NtpStep);
const QString timeStep = QString::fromLatin1(TimedateController::TimeStep);
const QString zoneStep = QString::fromLatin1(TimedateController::ZoneStep);

// Lines that split into exactly two parts at `separator`, key trimmed and lower-cased,
// value trimmed; a later line wins.
QList<std::pair<QString, QString>> timedateFields(const QString &output, QChar separator)
{
    QList<std::pair<QString, QString>> fields;
    for (const QString &line : output.split(u'\n')) {
        const QStringList parts = line.split(separator);
        // "NTP=yes" gives "ntp" and "yes"; a blank line has only one part and is skipped.
        if (parts.size() == 2)
            fields.append({parts[0].trimmed().toLower(), parts[1].trimmed()});
    }
    return fields;
}

QString failureOf(int result)
{
    if (result == Processes::TimedOut)
        return QString::fromLatin1(TimedateController::TimeOut);
    if (result == Processes::FailedToRun)
        return u"not run"_s;
    return u"exit code %1"_s.arg(result);
}

} // namespace

TimedateController::TimedateController(const Processes &processes)
    : m_processes(processes)
{ }

// A letter has to come first, so a name cannot be read as an option, and each "/" needs a part
// behind it: "Europe/Berlin" and "Etc/GMT+3" pass, "-x", "Europe/" and "a b" do not. Whether the
// system knows the zone is left to timedatectl.
bool TimedateController::isZoneName(const QString &zone)
{
    static const QRegularExpression zonePattern(
            u"^[A-Za-z][A-Za-z0-9_+\\-]*(/[A-Za-z0-9_+\\-]+)*$"_s);
    return zone.size() <= 64 && zonePattern.match(zone).hasMatch();
}

int TimedateController::run(const QStringList &arguments, QString *output) const
{
    return m_processes.execute(timedateProgram, arguments, output);
}

bool TimedateController::resetTimezone() const
{
    return setTimezone(u"UTC"_s);
}

bool TimedateController::setTimezone(const QString &zone) const
{
    if (!isZoneName(zone)) {
        qWarning() << "Refused to set the time zone" << zone << ": not a zone name";
        return false;
    }
    return run({u"set-timezone"_s, zone}) == 0;
}

bool TimedateController::setTimezoneOffset(int hours) const
{
    return setTimezone(QString::fromUtf8(QTimeZone(hours * 3600).id()));
}

// Sends the digits of `time` as they stand, without converting them to local time. timedatectl
// refuses to set the clock while NTP is on, and this method does not switch it off.
bool TimedateController::setTime(const QDateTime &time) const
{
    if (!time.isValid())
        return false;
    return run({u"set-time"_s, time.toString(u"yyyy-MM-dd HH:mm:ss"_s)}) == 0;
}

bool TimedateController::setNtp(bool enabled) const
{
    return run({u"set-ntp"_s, enabled ? u"true"_s : u"false"_s}) == 0;
}

QStringList TimedateController::setTimeDate(const Model::TimeInfo &info, QStringList *done) const
{
    struct Step
    {
        QString name;
        QStringList arguments;
        // False for a step whose failure is not reported, unless it times out: setting the time
        // when NTP is wanted as well.
        bool counts;
    };
    const Step ntp{ntpStep, {ntpStep, info.ntp ? u"true"_s : u"false"_s}, true};
    const Step time{timeStep, {timeStep, info.time.toString(u"yyyy-MM-dd HH:mm:ss"_s)}, !info.ntp};
    const Step zone{zoneStep, {zoneStep, info.timezone}, true};
    // The clock can be set by hand only while NTP is off, so switching it off goes first and
    // switching it on goes last.
    const QList<Step> steps = info.ntp ? QList<Step>{time, zone, ntp} : QList<Step>{ntp, time, zone};

    QStringList failed;
    for (const Step &step : steps) {
        // Unusable input is caught before a program runs. With an invalid time and NTP off, the
        // time step lands in `failed` and the zone step still gets its turn.
        if ((step.name == timeStep && !info.time.isValid())
            || (step.name == zoneStep && !isZoneName(info.timezone))) {
            if (step.counts)
                failed.append(step.name);
            continue;
        }
        const int result = run(step.arguments);
        if (result == Processes::TimedOut) {
            // A hanging timedatectl would hang again: the remaining steps are not tried.
            failed.append(u"%1 (%2)"_s.arg(step.name, QString::fromLatin1(TimeOut)));
            break;
        }
        // `done` also receives a time step that does not count, so a caller can tell that the
        // clock was set.
        if (result == 0 && done)
            done->append(step.name);
        if (result != 0 && step.counts) {
            qWarning().noquote() << timedateProgram << step.arguments.join(u' ')
                                 << "failed:" << failureOf(result);
            failed.append(step.name);
        }
    }
    return failed;
}

QStringList TimedateController::failureTexts(const QStringList &failed,
                                             const Model::TimeInfo &info)
{
    return failureTexts(failed, info, [](const char *context, const char *sourceText) {
        return QCoreApplication::translate(context, sourceText);
    });
}

// Taking the translator as a parameter lets the same mapping serve a language other than the
// application's current one. Each entry of `failed` gives one text, in the same order.
QStringList TimedateController::failureTexts(const QStringList &failed,
                                             const Model::TimeInfo &info,
                                             const Translate &translate)
{
    QStringList texts;
    texts.reserve(failed.size());
    for (const QString &failure : failed) {
        // A timed-out step arrives as its name, a space and `TimeOut` in brackets; the part before
        // the first space is the bare name.
        const QString step = failure.section(u' ', 0, 0);
        const char *source = nullptr;
        if (step == timeStep)
            source = QT_TRANSLATE_NOOP("TimedateController", "время не установлено");
        else if (step == zoneStep)
            source = QT_TRANSLATE_NOOP("TimedateController", "часовой пояс не установлен");
        else if (step == ntpStep && info.ntp)
            source = QT_TRANSLATE_NOOP("TimedateController",
                                       "синхронизация времени по NTP не включена");
        else if (step == ntpStep)
            source = QT_TRANSLATE_NOOP("TimedateController",
                                       "синхронизация времени по NTP не выключена");
        // An unknown step keeps its bare name as the text.
        QString text = source ? translate("TimedateController", source) : step;
        if (failure.contains(QLatin1String(TimeOut))) {
            const char *timedOut = QT_TRANSLATE_NOOP(
                    "TimedateController",
                    "%1: программа timedatectl не ответила, дальше ничего не выполнялось");
            text = translate("TimedateController", timedOut).arg(text);
        }
        texts.append(text);
    }
    return texts;
}

QVariantList TimedateController::listTimezones(QString *failure) const
{
    QString output;
    const int result = run({u"list-timezones"_s}, &output);
    if (result == Processes::TimedOut && failure)
        *failure = QString::fromLatin1(TimeOut);
    // Empty output splits into one empty string, which the check below removes, so a run that
    // printed nothing gives an empty list.
    QStringList zones = output.split(u'\n');
    // The line break after the last zone is no zone.
    if (!zones.isEmpty() && zones.last().isEmpty())
        zones.removeLast();
    QVariantList list;
    list.reserve(zones.size());
    for (const QString &zone : zones)
        list.append(zone);
    return list;
}

TimedateStatus TimedateController::parseShow(const QString &output)
{
    TimedateStatus status;
    for (const auto &[key, value] : timedateFields(output, u'=')) {
        if (key == u"ntp"_s)
            status.ntp = value == u"yes"_s;
        else if (key == u"timezone"_s)
            status.timezone = value;
        else if (key == u"timeusec"_s)
            status.time = value;
    }
    return status;
}

TimedateStatus TimedateController::parseStatus(const QString &output)
{
    static const QRegularExpression zonePattern(u"\\b([A-Za-z0-9_-]+/[A-Za-z0-9_-]+)|UTC\\b"_s);
    TimedateStatus status;
    for (const auto &[key, value] : timedateFields(output, u':')) {
        // The label of the NTP line differs between systemd versions, and so does its value, "yes"
        // or "active".
        if (key == u"network time on"_s || key == u"systemd-timesyncd.service active"_s
            || key == u"ntp service"_s) {
            status.ntp = value == u"yes"_s || value == u"active"_s;
        } else if (key == u"time zone"_s) {
            // Takes only the name from a value such as "Europe/Berlin (CET, +0100)"; without a
            // match the text is empty.
            status.timezone = zonePattern.match(value).captured(0);
        } else if (key == u"local time"_s) {
            status.time = value;
        }
    }
    return status;
}

// `failure` is written only on a timeout; when both forms fail otherwise, it is left alone and a
// default status is returned.
TimedateStatus TimedateController::readStatus(QString *failure) const
{
    QString output;
    const int shown = run({u"show"_s, u"--all"_s}, &output);
    if (shown == 0)
        return parseShow(output);
    if (shown == Processes::TimedOut) {
        // The older form would only hang as well.
        if (failure)
            *failure = QString::fromLatin1(TimeOut);
        return {};
    }
    // Older systemd has no machine-readable form.
    const int described = run({u"status"_s}, &output);
    if (described == Processes::TimedOut && failure)
        *failure = QString::fromLatin1(TimeOut);
    return described == 0 ? parseStatus(output) : TimedateStatus();
}

QVariant TimedateController::timeInfoMap(const QDateTime &now, QString *failure) const
{
    const QDateTime local = now.toLocalTime();
    QString readFailure;
    const TimedateStatus status = readStatus(&readFailure);
    QVariantList zones;
    // After a timeout the zone list is skipped, which spares a second wait.
    if (readFailure.isEmpty())
        zones = listTimezones(&readFailure);
    if (failure)
        *failure = readFailure;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    QVariantMap map;
    map.insert(u"time"_s, local.time().toString(Qt::ISODate));
    map.insert(u"date"_s, local.date().toString(Qt::ISODate));
    map.insert(u"datetime"_s, QDateTime(local.date(), local.time()).toString(Qt::ISODate));
    // This id comes from Qt, `timezoneString` from timedatectl, so the two need not agree.
    map.insert(u"timezone"_s, QString::fromUtf8(zone.id()));
    map.insert(u"timezoneString"_s, status.timezone);
    map.insert(u"timezonesList"_s, zones);
    // Hours with a fraction, daylight saving at `now` included: 19800 seconds give 5.5.
    map.insert(u"timezoneOffset"_s, zone.offsetFromUtc(now) / 3600.0);
    map.insert(u"ntp"_s, status.ntp);
    return map;
}

// The time makes a round trip through the map's text, which drops fractions of a second, since
// Qt::ISODate writes whole seconds.
Model::TimeInfo TimedateController::timeInfo(const QDateTime &now, QString *failure) const
{
    const QVariantMap map = timeInfoMap(now, failure).toMap();
    std::vector<QString> zones;
    for (const QVariant &zone : map.value(u"timezonesList"_s).toList())
        zones.push_back(zone.toString());
    return Model::TimeInfo(QDateTime::fromString(map.value(u"datetime"_s).toString(), Qt::ISODate),
                           map.value(u"timezone"_s).toString(), map.value(u"ntp"_s).toBool(),
                           zones);
}
