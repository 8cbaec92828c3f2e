/*
 * Builds the clock and the hardware controller on one shared `Processes`, which must therefore be
 * declared, and so constructed, before them.
 */
#include "system/hostsystem.h"

HostSystem::HostSystem(CommandRunner *commands, const SystemRoot &root,
                       const Processes::Timeouts &timeouts)
    : m_root(root)
    , m_processes(commands ? Processes::borrowed(*commands) : nullptr, timeouts)
    , m_timedate(m_processes)
    , m_hardware(m_processes, m_root)
{ }

HostSystem::~HostSystem() = default;

QString HostSystem::exchangeRestoreFile(const QString &file)
{
    QMutexLocker locker(&m_restoreMutex);
    // Swapped under the mutex, so concurrent callers each get a different predecessor.
    return std::exchange(m_restoreFile, file);
}
