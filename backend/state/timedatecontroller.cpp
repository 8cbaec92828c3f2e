/*
 * Turns each clock setting into one timedatectl subcommand for the runner, which is held by
 * reference and must outlive this object. The setters end in run(), which logs a failure and
 * reduces it to false; setTimeDate() chains them and collects the names of failed subcommands.
 * Nothing is rolled back when a later command fails.
 */
#include "state/timedatecontroller.h"

#include "state/commandrunner.h"

#include <QDebug>
#include <QRegularExpression>

#include <chrono>

namespace {
const QString timedateProgram = QStringLiteral("timedatectl");
}

TimedateController::TimedateController(CommandRunner &commands)
    : m_commands(commands)
{ }

bool TimedateController::isZoneName(const QString &zone)
{
    // A leading letter keeps "-h" from reaching timedatectl as an option, and no class holds a
    // dot, so "../x" fails.
    static const QRegularExpression zonePattern(
            QStringLiteral("^[A-Za-z][A-Za-z0-9_+\\-]*(/[A-Za-z0-9_+\\-]+)*$"));
    return zone.size() <= 64 && zonePattern.match(zone).hasMatch();
}

bool TimedateController::run(const QStringList &arguments)
{
    const CommandResult result = m_commands.run(timedateProgram, arguments,
                                                std::chrono::milliseconds(CommandTimeoutMs));
    if (!result.succeeded()) {
        // The exit code means something only for a finished program, hence "not run" otherwise.
        qWarning().noquote() << timedateProgram << arguments.join(QLatin1Char(' ')) << "failed:"
                             << (result.finished ? QString::number(result.exitCode)
                                                 : QStringLiteral("not run"))
                             << QString::fromUtf8(result.standardError).trimmed();
    }
    return result.succeeded();
}

bool TimedateController::setNtp(bool enabled)
{
    return run({QStringLiteral("set-ntp"), enabled ? QStringLiteral("true") : QStringLiteral("false")});
}

bool TimedateController::setTime(const QDateTime &time)
{
    // An invalid QDateTime formats to an empty string, which would become the argument.
    if (!time.isValid())
        return false;
    return run({QStringLiteral("set-time"),
                time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
}

bool TimedateController::setTimezone(const QString &zone)
{
    if (!isZoneName(zone)) {
        qWarning() << "Refused to set the time zone" << zone << ": not a zone name";
        return false;
    }
    return run({QStringLiteral("set-timezone"), zone});
}

QStringList TimedateController::setTimeDate(const Model::TimeInfo &info)
{
    // A failure does not stop the later steps: with NTP off, an invalid time and a refused zone
    // give "set-time", "set-timezone".
    QStringList failed;
    if (info.ntp) {
        setTime(info.time);
        if (!setTimezone(info.timezone))
            failed.append(QStringLiteral("set-timezone"));
        if (!setNtp(true))
            failed.append(QStringLiteral("set-ntp"));
    } else {
        if (!setNtp(false))
            failed.append(QStringLiteral("set-ntp"));
        if (!setTime(info.time))
            failed.append(QStringLiteral("set-time"));
        if (!setTimezone(info.timezone))
            failed.append(QStringLiteral("set-timezone"));
    }
    return failed;
}
