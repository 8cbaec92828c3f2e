// A command runner for tests: records every command and answers with a preset result,
// or with the result set for the command line's start, so that nothing runs on this
// machine; a stand-in may do a command's work in its place (a test's updater writing the
// backup archive it is asked for).
#pragma once

#include "system/commandrunner.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QStringList>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class RecordingCommandRunner : public CommandRunner
{
public:
    struct Command
    {
        QString program;
        QStringList arguments;
        bool detached = false;
    };

    // Does a command's work and gives its result, or nothing for a command it leaves to the
    // preset answers. Called from whichever thread runs the command, outside the lock.
    using StandIn = std::function<std::optional<CommandResult>(const QString &program,
                                                               const QStringList &arguments)>;

    CommandResult run(const QString &program, const QStringList &arguments,
                      std::chrono::milliseconds) override
    {
        StandIn standIn;
        {
            QMutexLocker locker(&m_mutex);
            m_commands.append({program, arguments, false});
            standIn = m_standIn;
        }
        if (standIn) {
            if (const std::optional<CommandResult> done = standIn(program, arguments))
                return *done;
        }
        QMutexLocker locker(&m_mutex);
        // The longest start that the line begins with, word by word, answers.
        const QString line = (QStringList{program} + arguments).join(u' ');
        const CommandResult *answer = &m_result;
        qsizetype matched = -1;
        for (auto it = m_resultsFor.cbegin(); it != m_resultsFor.cend(); ++it) {
            const bool starts = line == it.key() || line.startsWith(it.key() + u' ');
            if (starts && it.key().size() > matched) {
                matched = it.key().size();
                answer = &it.value();
            }
        }
        return *answer;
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
    // What `run` answers for a command line beginning with `start` ("ip route", "systemctl
    // is-enabled systemd-resolved"), words joined by single spaces.
    void setResultFor(const QString &start, const CommandResult &result)
    {
        QMutexLocker locker(&m_mutex);
        m_resultsFor.insert(start, result);
    }
    void setStandIn(StandIn standIn)
    {
        QMutexLocker locker(&m_mutex);
        m_standIn = std::move(standIn);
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
    // Each command as one line: the program and its arguments joined by single spaces.
    QStringList commandLines() const
    {
        QMutexLocker locker(&m_mutex);
        QStringList lines;
        for (const Command &command : m_commands)
            lines.append((QStringList{command.program} + command.arguments).join(u' '));
        return lines;
    }
    void clear()
    {
        QMutexLocker locker(&m_mutex);
        m_commands.clear();
    }

private:
    mutable QMutex m_mutex;
    QList<Command> m_commands;
    CommandResult m_result{true, 0, {}, {}};
    QMap<QString, CommandResult> m_resultsFor;
    bool m_detachedStarts = true;
    StandIn m_standIn;
};

// Holds every command of `runner` whose line (program and arguments joined by single spaces)
// begins with one of `starts` until the test lets them go, so that a test sees what happens
// while a program hangs. Held commands then get the runner's preset answers. Going out of
// scope lets every held command go and takes the stand-in away, also after a failed step, so
// that no task is left waiting for a test that has ended.
class HeldCommands
{
public:
    HeldCommands(RecordingCommandRunner &runner, const QStringList &starts)
        : m_runner(runner)
    {
        m_runner.setStandIn([state = m_state, starts](const QString &program,
                                                      const QStringList &arguments)
                                    -> std::optional<CommandResult> {
            const QString line = (QStringList{program} + arguments).join(u' ');
            for (const QString &start : starts) {
                if (line == start || line.startsWith(start + u' ')) {
                    ++state->asked;
                    state->gate.acquire();
                    break;
                }
            }
            return std::nullopt;
        });
    }
    ~HeldCommands()
    {
        m_runner.setStandIn({});
        letGo();
    }
    HeldCommands(const HeldCommands &) = delete;
    HeldCommands &operator=(const HeldCommands &) = delete;

    // How many commands have been held so far (those let go included).
    int asked() const { return m_state->asked; }
    // Whether a command was held within `timeoutMs`, events running meanwhile.
    bool waitAsked(int timeoutMs) const
    {
        return QTest::qWaitFor([this] { return asked() > 0; }, timeoutMs);
    }
    // Lets the held commands go, and every later one through at once.
    void letGo() { m_state->gate.release(LetThrough); }

private:
    static constexpr int LetThrough = 1000;
    struct State
    {
        QSemaphore gate;
        std::atomic<int> asked = 0;
    };
    RecordingCommandRunner &m_runner;
    const std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Whether a task started on Qt's global pool runs within `timeoutMs`: the window's painting
// waits for that pool's tasks, so a held command must leave it free.
inline bool globalPoolRunsATask(int timeoutMs)
{
    const auto ran = std::make_shared<QSemaphore>();
    QThreadPool::globalInstance()->start([ran] { ran->release(); });
    return ran->tryAcquire(1, timeoutMs);
}
