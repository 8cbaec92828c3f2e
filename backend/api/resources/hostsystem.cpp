/*
 * Carries out the server's work on its host by running programs through a command runner. Time
 * settings are gathered from timedatectl and Qt, and a backup runs the updater program and waits
 * for it. Other updater jobs are written to a file first, after which a pool thread starts the
 * updater service, so the caller can still send its reply. Host files are found below a
 * configurable system root. A mutex guards the one remembered restore file.
 */
#include "api/resources/hostsystem.h"

#include "state/commandrunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QThread>
#include <QTimeZone>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Host programs get ten minutes, as a backup of a large installation may take.
constexpr auto hostCommandTimeout = 600000ms;
// The updater service restarts the server: the reply to the request goes out first.
constexpr unsigned long updaterStartDelayMs = 500;

const QString timedateProgram = u"timedatectl"_s;
const QString installationFolder = u"/opt/tarvik/"_s;
const QString updaterArgumentsFile = u"/opt/tarvik/.updater-args"_s;

const QStringList &updaterProgramNames()
{
    // The order is the order of preference in findUpdater.
    static const QStringList names{u"TarvikUpdater"_s, u"TarvikDured_Updater.AppImage"_s,
                                   u"TarvikDured_Updater-x86_64.AppImage"_s,
                                   u"TarvikUpdater.exe"_s};
    return names;
}

// "key=value" (machine-readable) or "key: value" (human-readable) lines of timedatectl;
// only lines with exactly one separator count, keys compared in lower case.
QHash<QString, QString> timedateFields(const QString &output, QChar separator)
{
    QHash<QString, QString> fields;
    for (const QString &line : output.split(u'\n')) {
        const QStringList parts = line.split(separator);
        // "NTP=yes" split at "=" is stored as "ntp" with "yes". Split at ":", a line such as
        // "Local time: Tue 2024-03-05 10:15:00 UTC" falls into four parts and is skipped. A
        // repeated key keeps its last value.
        if (parts.size() == 2)
            fields.insert(parts[0].trimmed().toLower(), parts[1].trimmed());
    }
    return fields;
}

} // namespace

// Without a runner the object makes and owns one; a runner passed in stays the caller's and must
// outlive this object. m_commands reads m_ownCommands, so the latter must be declared first in the
// class. Cleaning the root drops a trailing slash, which hostPath relies on.
HostSystem::HostSystem(CommandRunner *commands, const QString &systemRoot,
                       const QString &temporaryFolder)
    : m_ownCommands(commands ? nullptr : std::make_unique<ProcessCommandRunner>())
    , m_commands(commands ? commands : m_ownCommands.get())
    , m_systemRoot(QDir::cleanPath(systemRoot.isEmpty() ? u"/"_s : systemRoot))
    , m_temporaryFolder(temporaryFolder)
{ }

HostSystem::~HostSystem()
{
    // A queued updater start still uses the runner, which may be owned here, so it must end before
    // the members are destroyed.
    m_pool.waitForDone();
}

QString HostSystem::hostPath(const QString &absolutePath) const
{
    // Joining would give "//opt/tarvik/" for the root "/". With the root "/tmp/root" the same
    // folder becomes "/tmp/root/opt/tarvik/", so the path passed in must begin with a slash.
    if (m_systemRoot == u"/"_s)
        return absolutePath;
    return m_systemRoot + absolutePath;
}

QString HostSystem::temporaryFolder() const
{
    return m_temporaryFolder.isEmpty() ? QDir::tempPath() : m_temporaryFolder;
}

// Blocks until the program ends or the timeout passes. The output is returned after a failure too,
// so callers look at succeeded before they parse it.
QString HostSystem::runTimedate(const QStringList &arguments, bool *succeeded) const
{
    const CommandResult result = m_commands->run(timedateProgram, arguments, hostCommandTimeout);
    if (succeeded)
        *succeeded = result.succeeded();
    if (!result.succeeded()) {
        qWarning().noquote() << "timedatectl" << arguments.join(u' ') << "failed:"
                             << (result.finished ? QString::number(result.exitCode) : u"not run"_s);
    }
    return QString::fromUtf8(result.standardOutput);
}

Model::TimeInfo HostSystem::timeInfo(const QDateTime &now) const
{
    QDateTime time = now.toLocalTime();
    // Cuts to whole seconds: 12:00:05.730 becomes 12:00:05.000.
    time = time.addMSecs(-time.time().msec());

    // Stays false when neither form of the output can be read.
    bool ntp = false;
    bool shown = false;
    const QString status = runTimedate({u"show"_s, u"--all"_s}, &shown);
    if (shown) {
        ntp = timedateFields(status, u'=').value(u"ntp"_s) == u"yes"_s;
    } else {
        // Older systemd has no machine-readable form.
        bool described = false;
        const QString description = runTimedate({u"status"_s}, &described);
        if (described) {
            const QHash<QString, QString> fields = timedateFields(description, u':');
            // The label differs between systemd versions. The loop does not stop at a match, so if
            // several labels are present the last one in this list decides.
            for (const QString &key :
                 {u"network time on"_s, u"systemd-timesyncd.service active"_s, u"ntp service"_s}) {
                const auto found = fields.constFind(key);
                if (found != fields.cend())
                    ntp = *found == u"yes"_s || *found == u"active"_s;
            }
        }
    }

    // Left empty if the list cannot be read; the rest of the information is still returned.
    std::vector<QString> zones;
    bool listed = false;
    const QString zoneList = runTimedate({u"list-timezones"_s}, &listed);
    if (listed) {
        for (const QString &zone : zoneList.split(u'\n', Qt::SkipEmptyParts))
            zones.push_back(zone.trimmed());
    }
    return Model::TimeInfo(time, QString::fromUtf8(QTimeZone::systemTimeZoneId()), ntp, zones);
}

QString HostSystem::findUpdater() const
{
    const QString ownFolder = QCoreApplication::applicationDirPath();
    // Each name is tried beside the server and then in the installation folder before the next
    // name gets its turn. An earlier name in the installation folder therefore wins over a later
    // one beside the server.
    for (const QString &name : updaterProgramNames()) {
        const QFileInfo beside(QDir(ownFolder).filePath(name));
        if (beside.isFile())
            return beside.absoluteFilePath();
        const QFileInfo installed(hostPath(installationFolder + name));
        if (installed.isFile())
            return installed.absoluteFilePath();
    }
    qWarning("Could not find TarvikUpdater!");
    return {};
}

bool HostSystem::makeBackup(const QString &file, bool withStatistics) const
{
    const QString updater = findUpdater();
    if (updater.isEmpty())
        return false;
    QStringList arguments{u"--make-backup"_s, file};
    if (!withStatistics)
        arguments.append(u"--no-statistics"_s);
    // Waits for the updater to finish, so the result tells whether the backup itself succeeded.
    const CommandResult result = m_commands->run(updater, arguments, hostCommandTimeout);
    qDebug().noquote() << QString::fromUtf8(result.standardOutput);
    if (!result.succeeded()) {
        qWarning().noquote() << "The updater's backup failed:"
                             << (result.finished ? QString::number(result.exitCode) : u"not run"_s);
    }
    return result.succeeded();
}

// True means that the job file is in place and the start is queued. A service that then fails to
// start shows up only in the log.
bool HostSystem::runUpdater(const QString &command, const QString &path)
{
    // QSaveFile writes to a temporary file and replaces the target on commit, so the service
    // cannot read a half-written job, and a failure leaves the former file as it was.
    QSaveFile handOver(hostPath(updaterArgumentsFile));
    if (!handOver.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << "Cannot write the updater's job:" << handOver.errorString();
        return false;
    }
    // The two-argument arg() replaces both markers in one pass, so a "%2" inside the command is
    // not filled with the path.
    const QByteArray text = u"UPDATER_CMD=%1\nUPDATER_PATH=%2"_s.arg(command, path).toUtf8();
    if (handOver.write(text) != text.size() || !handOver.commit()) {
        qWarning().noquote() << "Cannot write the updater's job:" << handOver.errorString();
        return false;
    }
    // A copy of the pointer lets the task do without this object; the destructor's wait keeps the
    // runner alive for it.
    CommandRunner *commands = m_commands;
    m_pool.start([commands] {
        QThread::msleep(updaterStartDelayMs);
        if (!commands->startDetached(u"systemctl"_s, {u"start"_s, u"TarvikUpdater"_s}))
            qWarning("The updater service could not be started");
    });
    return true;
}

QString HostSystem::exchangeRestoreFile(const QString &file)
{
    // Reading the old name and storing the new one happen under one lock, so two requests cannot
    // both take the same file. Passing an empty string takes the name and clears it.
    QMutexLocker locker(&m_restoreMutex);
    return std::exchange(m_restoreFile, file);
}
