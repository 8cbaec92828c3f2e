// How the API's system resources reach the host: its clock through `timedatectl` (read
// here; set through the backend state's time controller) and the controller device's
// updater program and service. Every program runs through one command runner and every
// fixed file of the host lies below one system root, so that tests record the commands and
// never change this machine. Owned by the dispatcher; thread-safe. The delayed start of the
// updater service outlives its request: it runs on a pool of its own that the destructor
// waits for.
#pragma once

#include "model/timeinfo.h"

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QThreadPool>

#include <memory>

class CommandRunner;

class HostSystem
{
public:
    // The updater's own arguments.
    static constexpr char RestoreBackupCommand[] = "--restore-backup";
    static constexpr char RemoveConfigurationCommand[] = "--remove-configuration";

    // Without a runner the programs of this machine run; the system root "/" is the
    // machine's own file system; an empty temporary folder is the system's.
    explicit HostSystem(CommandRunner *commands = nullptr,
                        const QString &systemRoot = QStringLiteral("/"),
                        const QString &temporaryFolder = {});
    // Waits for the work still running.
    ~HostSystem();

    HostSystem(const HostSystem &) = delete;
    HostSystem &operator=(const HostSystem &) = delete;

    CommandRunner &commands() const { return *m_commands; }
    // A fixed absolute path of the host, taken below the system root.
    QString hostPath(const QString &absolutePath) const;
    QString temporaryFolder() const;

    // The host's clock at `now`, its time zone, whether it synchronises by NTP and the zones
    // it offers.
    Model::TimeInfo timeInfo(const QDateTime &now) const;

    // The updater program, beside this program or in the installation folder; empty when
    // there is none.
    QString findUpdater() const;
    // Runs the updater for a backup into `file` and waits; true when it reported success.
    bool makeBackup(const QString &file, bool withStatistics) const;
    // Hands a job to the updater service: writes the hand-over file and starts the service
    // half a second later, so that the request is answered first. False when the hand-over
    // file could not be written (nothing is started then).
    bool runUpdater(const QString &command, const QString &path);

    // The restore file that was written last, replaced by `file`.
    QString exchangeRestoreFile(const QString &file);

private:
    QString runTimedate(const QStringList &arguments, bool *succeeded = nullptr) const;

    std::unique_ptr<CommandRunner> m_ownCommands;
    CommandRunner *m_commands = nullptr;
    const QString m_systemRoot;
    const QString m_temporaryFolder;
    QMutex m_restoreMutex;
    QString m_restoreFile;
    // Last member: destroyed, and waited for, first.
    QThreadPool m_pool;
};
