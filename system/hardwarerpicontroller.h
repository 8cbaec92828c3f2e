// The controller device the program runs on: system information, power, its services, the
// touch-screen calibration and the hand-over of backups, restores, factory resets and
// firmware updates to the updater. Every command runs through the given processes and
// every fixed file lies below the given system root. The operations may be called from
// any thread, except `readUpdaterReport` and `systemInfo`, which belong to the owner's.
#pragma once

#include "system/systemroot.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class NetworkConnectionsManager;
class Processes;

class HardwareRPiController
{
public:
    // The updater's own commands.
    static constexpr char MakeBackupCommand[] = "--make-backup";
    static constexpr char RestoreBackupCommand[] = "--restore-backup";
    static constexpr char RemoveConfigurationCommand[] = "--remove-configuration";
    static constexpr char UpdateFirmwareCommand[] = "--update-firmware";

    static constexpr char InstallationFolder[] = "/opt/tarvik/";
    static constexpr char UpdaterArgumentsFile[] = "/opt/tarvik/.updater-args";
    static constexpr char UpdaterReportFile[] = "/opt/tarvik/.updater-report";
    static constexpr char CalibrationProgram[] = "/usr/local/bin/ts_calibrate";

    HardwareRPiController(Processes &processes, const SystemRoot &root = {});

    const SystemRoot &root() const { return m_root; }

    bool canCalibrate() const;
    // Beside the program when there, else in the installation folder (unchecked).
    QString toolsPath() const;
    QString shutdownScriptPath() const;
    QString backupRestoreScriptPath() const;

    // Detached: they return before the command starts, half a second later.
    void calibrateTouchscreen();
    void powerOff();
    void reboot();
    // Synchronous, two systemctl commands each.
    void enableFrontend();
    void disableFrontend();
    void startNetworkedRadio();
    void stopNetworkedRadio();

    // "firmwareVersion", "revHash", "kernelType", "kernelVersion", "cpu", "abi", "uptime",
    // "startupTime", "frontendEnabled", "networkRadioStarted", "canCalibrate" and the
    // updater's last report.
    QVariant systemInfo() const;

    // The updater program, beside this program or in the installation folder; empty, with a
    // warning, when there is none.
    QString findUpdater() const;
    // Whether the updater is there to take a restore, asked without a warning: a client asks
    // each time it shows its restore.
    bool hasUpdater() const;
    // Hands a job to the updater service: writes the hand-over file whole and starts the
    // service half a second later, so that the request is answered first. False when the
    // file could not be written (nothing is started then).
    bool runUpdater(const QString &command, const QString &path);
    // Runs the updater for a backup into `file` and waits, at most the updater's bound;
    // true when it exited with code 0.
    bool makeBackup(const QString &file, bool withStatistics) const;
    // Each false when the hand-over failed; a restore also without the updater, when nothing
    // is handed over.
    bool restoreBackup(const QString &file);
    bool updateFirmware(const QString &file);
    // With a network connections manager, the device's default network settings are saved
    // and applied first, before the hand-over; the server passes none.
    bool removeConfiguration(NetworkConnectionsManager *network = nullptr);

    // Reads the updater's report, once: it is moved aside afterwards.
    void readUpdaterReport();
    bool updaterHasInfo() const { return m_updaterHasInfo; }
    bool updaterSuccess() const { return m_updaterSuccess; }
    const QString &updaterOperation() const { return m_updaterOperation; }
    const QString &updaterLog() const { return m_updaterLog; }

private:
    QString besideProgramOrInstalled(const QString &name) const;
    QString locateUpdater() const;

    Processes &m_processes;
    const SystemRoot m_root;
    bool m_updaterHasInfo = false;
    bool m_updaterSuccess = true;
    QString m_updaterOperation;
    QString m_updaterLog;
};
