// The one way the program runs programs of the host (timedatectl, systemctl, uptime, the
// updater). Handed to whatever needs it, so that tests record the commands, or run stubs,
// instead of changing this machine. The program and its arguments are passed apart, never
// through a shell. Thread-safe.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>

struct CommandResult
{
    // False when the program could not be started, crashed, or did not end within the time
    // allowed (then `timedOut` is true too).
    bool finished = false;
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
    bool timedOut = false;

    bool succeeded() const { return finished && exitCode == 0; }
};

class CommandRunner
{
public:
    virtual ~CommandRunner();
    // Runs and waits for the end, at most `timeout` from the start request on; a program
    // still running then is killed.
    virtual CommandResult run(const QString &program, const QStringList &arguments,
                              std::chrono::milliseconds timeout) = 0;
    // Starts a program that outlives the call (and maybe this program); false when it
    // could not be started.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
};

// Runs real processes through QProcess; a bare program name is looked up on PATH.
class ProcessCommandRunner : public CommandRunner
{
public:
    CommandResult run(const QString &program, const QStringList &arguments,
                      std::chrono::milliseconds timeout) override;
    bool startDetached(const QString &program, const QStringList &arguments) override;
};
