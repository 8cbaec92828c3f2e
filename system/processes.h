// Runs the host's programs for the controller-device administration, through the injected
// command runner: synchronously with a bounded time, or detached after a pause so that the
// caller (an API request) is answered first. Thread-safe. Detached starts wait on a pool
// of this object's own, which its destructor waits for, so none outlives its runner.
#pragma once

#include "system/commandrunner.h"

#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <chrono>
#include <memory>

struct ProcessTimeouts
{
    // Each ordinary command (timedatectl, systemctl, uptime, ip), start included: a request
    // thread that runs one is never held for long.
    std::chrono::milliseconds command{10000};
    // The updater's backup of a large installation. It runs apart from the request that
    // asked for it, which waits only `backupReply`.
    std::chrono::milliseconds updater{600000};
    // How long a backup request waits for the archive; one that takes longer is handed to a
    // later request.
    std::chrono::milliseconds backupReply{5000};
    // How long a finished backup waits for that request before it counts as stale.
    std::chrono::milliseconds backupKept{600000};
};

class Processes
{
public:
    // What `execute` gives for a program that was still running when its time ran out (it is
    // killed then): neither a success nor a failure to start.
    static constexpr int TimedOut = -2;
    static constexpr int FailedToRun = -1;
    // Every detached start of the administration waits this long.
    static constexpr unsigned long long DetachedDelayMs = 500;

    using Timeouts = ProcessTimeouts;

    // Without a runner the programs of this machine run.
    explicit Processes(std::shared_ptr<CommandRunner> runner = {}, const Timeouts &timeouts = {});
    // Waits for the detached starts still pending.
    ~Processes();
    Processes(const Processes &) = delete;
    Processes &operator=(const Processes &) = delete;

    // A runner the caller keeps alive for as long as this object.
    static std::shared_ptr<CommandRunner> borrowed(CommandRunner &runner);

    const Timeouts &timeouts() const { return m_timeouts; }
    CommandRunner &runner() const { return *m_runner; }

    // The exit code; `FailedToRun` when the program could not be started or crashed,
    // `TimedOut` when it did not end within `timeout` (the ordinary command bound when not
    // given). The program's standard output, as UTF-8, is appended to `output` when given.
    int execute(const QString &program, const QStringList &arguments, QString *output = nullptr,
                std::chrono::milliseconds timeout = {}) const;
    // Starts the program `delayMs` later, from a pool thread, and returns at once.
    void executeDetached(const QString &program, const QStringList &arguments,
                         unsigned long long delayMs = DetachedDelayMs);

private:
    const std::shared_ptr<CommandRunner> m_runner;
    const Timeouts m_timeouts;
    // Last: destroyed, and waited for, first.
    QThreadPool m_pool;
};
