// A command runner for tests: records every command and answers with a preset result,
// so that nothing runs on this machine.
#pragma once

#include "system/commandrunner.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

class RecordingCommandRunner : public CommandRunner
{
public:
    struct Command
    {
        QString program;
        QStringList arguments;
        bool detached = false;
    };

    CommandResult run(const QString &program, const QStringList &arguments,
                      std::chrono::milliseconds) override
    {
        QMutexLocker locker(&m_mutex);
        m_commands.append({program, arguments, false});
        return m_result;
    }
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        QMutexLocker locker(&m_mutex);
        m_commands.append({program, arguments, true});
        return m_detachedStarts;
    }

    // What `run` answers from now on (default: finished with exit code 0).
    void setResult(const CommandResult &result)
    {
        QMutexLocker locker(&m_mutex);
        m_result = result;
    }
    void setDetachedStarts(bool starts)
    {
        QMutexLocker locker(&m_mutex);
        m_detachedStarts = starts;
    }
    QList<Command> commands() const
    {
        QMutexLocker locker(&m_mutex);
        return m_commands;
    }

private:
    mutable QMutex m_mutex;
    QList<Command> m_commands;
    CommandResult m_result{true, 0, {}, {}};
    bool m_detachedStarts = true;
};
