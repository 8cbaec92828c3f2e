// The one way the server runs programs of the host (setting the clock, the controller
// device's updater tool for backups, restores and factory resets). Handed to whatever
// needs it, so that tests record the commands instead of changing this machine. The
// program and its arguments are passed apart, never through a shell. Thread-safe.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>

struct CommandResult
{
    // False when the program could not be started or did not end within the time allowed.
    bool finished = false;
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;

    bool succeeded() const { return finished && exitCode == 0; }
};

class CommandRunner
{
public:
    virtual ~CommandRunner();
    // Runs and waits for the end, at most `timeout`; a program still running then is killed.
    virtual CommandResult run(const QString &program, const QStringList &arguments,
                              std::chrono::milliseconds timeout) = 0;
    // Starts a program that outlives the call (and maybe the server); false when it
    // could not be started.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
};

// Runs real processes through QProcess.
class ProcessCommandRunner : public CommandRunner
{
public:
    CommandResult run(const QString &program, const QStringList &arguments,
                      std::chrono::milliseconds timeout) override;
    bool startDetached(const QString &program, const QStringList &arguments) override;
};
