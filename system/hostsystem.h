// How the server reaches the host it runs on: one system root, the processes through one
// command runner, the clock through timedatectl and the controller device's updater. The
// API's dispatcher owns one; tests hand in a recording runner or stubs and a temporary
// root. Thread-safe, except the updater report of `hardware()` (see there). Detached starts
// still pending are waited for on destruction.
#pragma once

#include "system/hardwarerpicontroller.h"
#include "system/pendingbackup.h"
#include "system/processes.h"
#include "system/systemroot.h"
#include "system/timedatecontroller.h"

#include <QMutex>
#include <QString>

#include <memory>

class CommandRunner;

class HostSystem
{
public:
    // Without a runner the programs of this machine run.
    explicit HostSystem(CommandRunner *commands = nullptr, const SystemRoot &root = {},
                        const Processes::Timeouts &timeouts = {});
    ~HostSystem();

    HostSystem(const HostSystem &) = delete;
    HostSystem &operator=(const HostSystem &) = delete;

    const SystemRoot &root() const { return m_root; }
    Processes &processes() const { return m_processes; }
    const TimedateController &timedate() const { return m_timedate; }
    HardwareRPiController &hardware() const { return m_hardware; }
    // The server's backup being made or waiting to be collected.
    PendingBackup &backups() const { return m_backups; }
    QString temporaryFolder() const { return m_root.temporaryFolder(); }

    // The restore file that was written last, replaced by `file`.
    QString exchangeRestoreFile(const QString &file);

private:
    const SystemRoot m_root;
    // Mutable: the operations of a const host are as thread-safe as the host.
    mutable Processes m_processes;
    const TimedateController m_timedate;
    mutable HardwareRPiController m_hardware;
    // After the hardware: a backup still being made by the updater ends before it goes.
    mutable PendingBackup m_backups;
    QMutex m_restoreMutex;
    QString m_restoreFile;
};
