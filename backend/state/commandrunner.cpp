#include "state/commandrunner.h"

#include <QProcess>

CommandRunner::~CommandRunner() = default;

CommandResult ProcessCommandRunner::run(const QString &program, const QStringList &arguments,
                                        std::chrono::milliseconds timeout)
{
    CommandResult result;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(int(timeout.count())))
        return result;
    if (!process.waitForFinished(int(timeout.count()))) {
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
    result.finished = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    return result;
}

bool ProcessCommandRunner::startDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}
