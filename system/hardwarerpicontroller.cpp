/*
 * Turns requests about the device into runs of systemctl, of the updater or of small programs,
 * with file paths resolved below the system root. Two routes lead to the updater: a backup runs it
 * directly and waits for its exit code, while a restore, a firmware update and a factory reset
 * leave a job file and start a service. A report file is the way back: `readUpdaterReport` parses
 * it into members, and `systemInfo` passes those on together with freshly queried facts. The
 * report therefore has to be read before the updater's fields in that map mean anything.
 */
#include "system/hardwarerpicontroller.h"

#include "storage/atomicfile.h"
#include "system/networkconnectionsmanager.h"
#include "system/processes.h"
#include "system/systemctl.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace {

const QStringList &updaterProgramNames()
{
    static const QStringList names{u"TarvikUpdater"_s, u"TarvikDured_Updater.AppImage"_s,
                                   u"TarvikDured_Updater-x86_64.AppImage"_s,
                                   u"TarvikUpdater.exe"_s};
    return names;
}

// The exit code is dropped: a program that prints nothing simply yields an empty string.
QString trimmedOutput(Processes &processes, const QString &program, const QStringList &arguments)
{
    QString output;
    processes.execute(program, arguments, &output);
    return output.trimmed();
}

} // namespace

// The processes are held by reference and must outlive the controller; the root is held as a
// value.
HardwareRPiController::HardwareRPiController(Processes &processes, const SystemRoot &root)
    : m_processes(processes)
    , m_root(root)
{ }

bool HardwareRPiController::canCalibrate() const
{
    return QFileInfo::exists(m_root.path(QString::fromLatin1(CalibrationProgram)));
}

QString HardwareRPiController::besideProgramOrInstalled(const QString &name) const
{
    const QString beside = m_root.programFile(name);
    if (QFileInfo::exists(beside))
        return beside;
    // The folder constant ends in a slash, so the name is appended directly: "shutdown.sh" becomes
    // "/opt/tarvik/shutdown.sh" below the root.
    return m_root.path(QString::fromLatin1(InstallationFolder) + name);
}

QString HardwareRPiController::toolsPath() const
{
    return besideProgramOrInstalled(u"TarvikTools"_s);
}

QString HardwareRPiController::shutdownScriptPath() const
{
    return besideProgramOrInstalled(u"shutdown.sh"_s);
}

QString HardwareRPiController::backupRestoreScriptPath() const
{
    return besideProgramOrInstalled(u"BackupRestore.sh"_s);
}

void HardwareRPiController::calibrateTouchscreen()
{
    m_processes.executeDetached(toolsPath(), {u"ts_calibrate"_s});
}

void HardwareRPiController::powerOff()
{
    Systemctl::run(m_processes, Systemctl::powerOff());
}

void HardwareRPiController::reboot()
{
    Systemctl::run(m_processes, Systemctl::reboot());
}

void HardwareRPiController::enableFrontend()
{
    Systemctl::run(m_processes, Systemctl::enableFrontend());
}

void HardwareRPiController::disableFrontend()
{
    Systemctl::run(m_processes, Systemctl::disableFrontend());
}

void HardwareRPiController::startNetworkedRadio()
{
    Systemctl::run(m_processes, Systemctl::startNetworkedRadio());
}

void HardwareRPiController::stopNetworkedRadio()
{
    Systemctl::run(m_processes, Systemctl::stopNetworkedRadio());
}

QVariant HardwareRPiController::systemInfo() const
{
    QVariantMap info;
    info.insert(u"firmwareVersion"_s, QStringLiteral(TARVIK_VERSION));
    info.insert(u"revHash"_s, u"N/A"_s);
    info.insert(u"kernelType"_s, QSysInfo::kernelType());
    info.insert(u"kernelVersion"_s, QSysInfo::kernelVersion());
    info.insert(u"cpu"_s, QSysInfo::currentCpuArchitecture());
    info.insert(u"abi"_s, QSysInfo::buildAbi());
    info.insert(u"uptime"_s, trimmedOutput(m_processes, u"uptime"_s, {u"--pretty"_s}));
    info.insert(u"startupTime"_s, trimmedOutput(m_processes, u"uptime"_s, {u"--since"_s}));
    QString enabled;
    Systemctl::run(m_processes, Systemctl::isFrontendEnabled(), &enabled);
    // The text decides here, once its line feed is trimmed: "enabled" counts, "disabled" or an
    // empty answer does not. The networked radio below is judged by the exit code instead, 0
    // meaning active.
    info.insert(u"frontendEnabled"_s, enabled.trimmed() == u"enabled"_s);
    info.insert(u"networkRadioStarted"_s,
                Systemctl::run(m_processes, Systemctl::isNetworkedRadioActive()) == 0);
    info.insert(u"canCalibrate"_s, canCalibrate());
    // Until a report has been read these hold no information, success and two empty texts, so the
    // success flag has to be read together with `updaterHasInfo`.
    info.insert(u"updaterHasInfo"_s, m_updaterHasInfo);
    info.insert(u"updaterSuccess"_s, m_updaterSuccess);
    info.insert(u"updaterLog"_s, m_updaterLog);
    info.insert(u"updaterOperation"_s, m_updaterOperation);
    return info;
}

QString HardwareRPiController::locateUpdater() const
{
    // The names are the outer loop and the folders the inner step, so an earlier name wins
    // wherever it lies: an installed "TarvikUpdater" is taken before an AppImage beside the
    // program. `isFile` passes over a folder of the same name.
    for (const QString &name : updaterProgramNames()) {
        const QFileInfo beside(m_root.programFile(name));
        if (beside.isFile())
            return beside.absoluteFilePath();
        const QFileInfo installed(m_root.path(QString::fromLatin1(InstallationFolder) + name));
        if (installed.isFile())
            return installed.absoluteFilePath();
    }
    return {};
}

QString HardwareRPiController::findUpdater() const
{
    const QString updater = locateUpdater();
    if (updater.isEmpty())
        qWarning("Could not find TarvikUpdater!");
    return updater;
}

bool HardwareRPiController::hasUpdater() const
{
    return !locateUpdater().isEmpty();
}

bool HardwareRPiController::runUpdater(const QString &command, const QString &path)
{
    // Both values go in through one `arg` call, so a "%1" or "%2" inside the command or the path
    // is left as it is; two chained calls could replace it.
    const QByteArray text = u"UPDATER_CMD=%1\nUPDATER_PATH=%2"_s.arg(command, path).toUtf8();
    QString reason;
    if (!AtomicFile::write(m_root.path(QString::fromLatin1(UpdaterArgumentsFile)), text, &reason)) {
        qWarning().noquote() << "Cannot write the updater's job:" << reason;
        return false;
    }
    // The start's result is not looked at: true means that the job was written, not that the
    // updater has finished or succeeded.
    Systemctl::run(m_processes, Systemctl::startUpdater());
    return true;
}

bool HardwareRPiController::makeBackup(const QString &file, bool withStatistics) const
{
    const QString updater = findUpdater();
    if (updater.isEmpty())
        return false;
    QStringList arguments{QString::fromLatin1(MakeBackupCommand), file};
    if (!withStatistics)
        arguments.append(u"--no-statistics"_s);
    QString output;
    const int result
            = m_processes.execute(updater, arguments, &output, m_processes.timeouts().updater);
    qDebug().noquote() << output;
    if (result != 0) {
        // Two results are no exit codes but markers of `Processes`, for a time-out and for a
        // program that did not run; they are spelled out, other values are logged as numbers.
        qWarning().noquote() << "The updater's backup failed:"
                             << (result == Processes::TimedOut  ? u"time-out"_s
                                 : result == Processes::FailedToRun ? u"not run"_s
                                                                    : QString::number(result));
    }
    return result == 0;
}

bool HardwareRPiController::restoreBackup(const QString &file)
{
    // A job handed to an updater that is not there would wait for nobody.
    if (!hasUpdater()) {
        qWarning("Cannot restore a backup: the controller device's updater is not on this machine");
        return false;
    }
    return runUpdater(QString::fromLatin1(RestoreBackupCommand), file);
}

bool HardwareRPiController::updateFirmware(const QString &file)
{
    return runUpdater(QString::fromLatin1(UpdateFirmwareCommand), file);
}

bool HardwareRPiController::removeConfiguration(NetworkConnectionsManager *network)
{
    // The returned settings are dropped, so the reset is handed over whatever became of the
    // network defaults. It needs no file: the job's second line is just "UPDATER_PATH=".
    if (network)
        (void)network->setDefaultConnections();
    return runUpdater(QString::fromLatin1(RemoveConfigurationCommand), {});
}

void HardwareRPiController::readUpdaterReport()
{
    const QString reportPath = m_root.path(QString::fromLatin1(UpdaterReportFile));
    QFile report(reportPath);
    if (!report.exists() || !report.open(QIODevice::ReadOnly))
        return;
    qDebug("Found updater report");
    const QStringList lines = QString::fromUtf8(report.readAll()).split(u'\n');
    // The first line is the verdict, the rest the log: "restore SUCCESS\ncopied\ndone" gives the
    // operation "restore", success, and the log "copied\ndone". Text without a line feed, an empty
    // file included, splits into one entry and leaves the members alone, yet is moved aside as
    // well.
    if (lines.size() > 1) {
        qDebug().noquote() << lines.first();
        m_updaterHasInfo = true;
        m_updaterLog = lines.mid(1).join(u'\n');
        m_updaterSuccess = lines.first().contains(u"SUCCESS"_s);
        m_updaterOperation = lines.first().split(u' ').first();
    }
    report.close();
    const QString old = reportPath + u".old"_s;
    // `QFile::rename` does not overwrite, so the report set aside earlier has to go first. If the
    // move fails, the report stays and the next call reads it again.
    QFile::remove(old);
    if (!QFile::rename(reportPath, old))
        qWarning().noquote() << "Could not move the updater's report aside:" << reportPath;
}
