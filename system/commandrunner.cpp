#include "system/commandrunner.h"

#include <QDeadlineTimer>
#include <QProcess>

CommandRunner::~CommandRunner() = default;

CommandResult ProcessCommandRunner::run(const QString &program, const QStringList &arguments,
                                        std::chrono::milliseconds timeout)
{
    CommandResult result;
    QDeadlineTimer deadline(timeout);
    QProcess process;
    process.start(program, arguments);
    if (process.error() == QProcess::FailedToStart)
        return result;
    if (!process.waitForStarted(int(deadline.remainingTime())))
        return result;
    if (!process.waitForFinished(int(deadline.remainingTime()))) {
        // A program that ended in the meantime is no time-out.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(1000);
            result.timedOut = true;
            result.standardOutput = process.readAllStandardOutput();
            return result;
        }
    }
    result.finished = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = result.finished ? process.exitCode() : -1;
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    return result;
}

bool ProcessCommandRunner::startDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}
