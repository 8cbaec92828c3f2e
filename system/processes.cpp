#include "system/processes.h"

#include <QDebug>
#include <QThread>

#include <exception>

Processes::Processes(std::shared_ptr<CommandRunner> runner, const Timeouts &timeouts)
    : m_runner(runner ? std::move(runner) : std::make_shared<ProcessCommandRunner>())
    , m_timeouts(timeouts)
{ }

Processes::~Processes()
{
    m_pool.waitForDone();
}

std::shared_ptr<CommandRunner> Processes::borrowed(CommandRunner &runner)
{
    return std::shared_ptr<CommandRunner>(&runner, [](CommandRunner *) { });
}

int Processes::execute(const QString &program, const QStringList &arguments, QString *output,
                       std::chrono::milliseconds timeout) const
{
    const CommandResult result = m_runner->run(
            program, arguments, timeout.count() > 0 ? timeout : m_timeouts.command);
    if (output)
        output->append(QString::fromUtf8(result.standardOutput));
    if (result.timedOut) {
        qWarning().noquote() << program << arguments.join(u' ') << "did not end within"
                             << (timeout.count() > 0 ? timeout : m_timeouts.command).count()
                             << "ms and was stopped";
        return TimedOut;
    }
    return result.finished ? result.exitCode : FailedToRun;
}

void Processes::executeDetached(const QString &program, const QStringList &arguments,
                                unsigned long long delayMs)
{
    CommandRunner *runner = m_runner.get();
    // A plain pool task, without a future: Qt 6.4 may run a continuation attached to a task
    // that has just finished twice, the second time on a pool thread with its promise gone
    // (a crash). A failure is caught in the task instead.
    m_pool.start([runner, program, arguments, delayMs] {
        try {
            QThread::msleep(delayMs);
            if (!runner->startDetached(program, arguments))
                qWarning().noquote() << "Could not start" << program << arguments.join(u' ');
        } catch (const std::exception &error) {
            qWarning() << "Execute detached failed for" << program << arguments << "with" << delayMs
                       << "delay:" << error.what();
        } catch (...) {
            // A pool task must not let one escape: it would end the program.
            qWarning() << "Execute detached failed for" << program << arguments << "with" << delayMs
                       << "delay";
        }
    });
}
