// The server's backup that is being made, or that waits to be collected: one at a time, on a
// thread of its own, so that a request waits for it only a bounded time and one that takes
// longer (the updater of a large installation) is handed to a later request. The archive
// lies in a folder of its own below the temporary folder, removed when the archive is
// handed out, dropped as stale, or the object is destroyed. Thread-safe; the destructor
// waits for a backup still being made.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QMutex>
#include <QString>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QWaitCondition>

#include <chrono>
#include <functional>
#include <memory>

class PendingBackup
{
public:
    // Writes the archive into the file it is given; false when it failed.
    using Maker = std::function<bool(const QString &file)>;

    struct Outcome
    {
        enum class State {
            // `file` and `archive` hold the backup; the file is gone already.
            Ready,
            // Still being made: a later request gets it.
            Pending,
            Failed,
        };
        State state = State::Failed;
        QString file;
        QByteArray archive;
    };

    PendingBackup();
    ~PendingBackup();
    PendingBackup(const PendingBackup &) = delete;
    PendingBackup &operator=(const PendingBackup &) = delete;

    // The backup finished within `kept` before this call, if there is one; otherwise the one
    // being made, or else a new one that `maker` writes into `fileName` in a fresh folder
    // below `temporaryFolder`. Waits at most `wait` for it to end.
    Outcome take(const QString &temporaryFolder, const QString &fileName, const Maker &maker,
                 std::chrono::milliseconds wait, std::chrono::milliseconds kept);

private:
    struct Job
    {
        std::unique_ptr<QTemporaryDir> folder;
        QString file;
        bool running = true;
        bool succeeded = false;
        QElapsedTimer finished;
    };

    // With the mutex held, for a job that has ended: its outcome, and the job is gone.
    Outcome collect();

    QMutex m_mutex;
    QWaitCondition m_ended;
    std::unique_ptr<Job> m_job;
    // Last: destroyed, and waited for, first.
    QThreadPool m_pool;
};
