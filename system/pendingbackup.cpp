/*
 * Makes a backup on a one-thread pool and hands it to whichever request next finds it finished.
 * `take` first drops a stale job, starts a new one if none is left, then waits on `m_ended` until
 * the pool task has recorded its result under `m_mutex`. `collect` empties `m_job`, so a result,
 * good or bad, is handed out once and the next call starts afresh.
 */
#include "system/pendingbackup.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>

#include <exception>

using namespace Qt::StringLiterals;

PendingBackup::PendingBackup()
{
    m_pool.setObjectName(u"Backup"_s);
    m_pool.setMaxThreadCount(1);
    // A backup is rare: its thread need not wait for the next one.
    m_pool.setExpiryTimeout(0);
}

PendingBackup::~PendingBackup()
{
    // The task still uses the job, the mutex and the wait condition, so it has to end while these
    // members exist.
    m_pool.waitForDone();
}

PendingBackup::Outcome PendingBackup::take(const QString &temporaryFolder, const QString &fileName,
                                           const Maker &maker, std::chrono::milliseconds wait,
                                           std::chrono::milliseconds kept)
{
    QMutexLocker locker(&m_mutex);
    // A backup that nobody collected for that long no longer shows the server as it is.
    if (m_job && !m_job->running && m_job->finished.hasExpired(kept.count())) {
        qDebug().noquote() << "A backup left uncollected is dropped:" << m_job->file;
        m_job.reset();
    }
    if (!m_job) {
        auto job = std::make_unique<Job>();
        job->folder = std::make_unique<QTemporaryDir>(
                QDir(temporaryFolder).filePath(u"tarvik_backup_XXXXXX"_s));
        if (!job->folder->isValid()) {
            qWarning().noquote() << "No folder for a backup:" << job->folder->errorString();
            return {};
        }
        job->file = job->folder->filePath(fileName);
        // The bare pointer stays valid for the whole task: `m_job` is reset or moved away only
        // once `running` is false, which the task sets under the mutex.
        Job *running = job.get();
        m_job = std::move(job);
        m_pool.start([this, running, maker] {
            bool succeeded = false;
            try {
                succeeded = maker(running->file);
            } catch (const std::exception &error) {
                qWarning() << "The backup failed:" << error.what();
            } catch (...) {
                qWarning() << "The backup failed";
            }
            QMutexLocker locker(&m_mutex);
            running->running = false;
            running->succeeded = succeeded;
            running->finished.start();
            m_ended.wakeAll();
        });
    }
    // The deadline is fixed once, so repeated wake-ups cannot stretch the wait. `m_job` is read
    // afresh each round because another request may take it while the mutex is released.
    const QDeadlineTimer deadline(wait);
    while (m_job && m_job->running) {
        if (!m_ended.wait(&m_mutex, deadline))
            break;
    }
    if (!m_job) {
        // Another request collected it meanwhile; this one asks again later.
        return {Outcome::State::Pending, {}, {}};
    }
    if (m_job->running)
        return {Outcome::State::Pending, m_job->file, {}};
    return collect();
}

PendingBackup::Outcome PendingBackup::collect()
{
    // Owning the job here removes its folder on return, after `file`, declared later, is closed.
    const std::unique_ptr<Job> job = std::move(m_job);
    Outcome outcome;
    outcome.file = job->file;
    if (!job->succeeded)
        return outcome;
    QFile file(job->file);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "The backup cannot be read:" << job->file << file.errorString();
        return outcome;
    }
    outcome.archive = file.readAll();
    outcome.state = Outcome::State::Ready;
    // The folder goes with the job, the archive in it.
    return outcome;
}
