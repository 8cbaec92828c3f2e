// The server instances that the client runs inside its own process, each on its own data
// folder and port and in a thread of its own that builds, runs and destroys its server
// there; and the backup archives that fill or save their folders, in tasks on a pool the
// object owns, run one after the other in the order asked. Lives in the GUI thread; every
// method may be called from any thread. `start` and `stop` block until the instance's
// server is built or gone; what QML calls never waits: the starts and stops it asks for run
// as tasks, and the names, ports, folders and running states it reads are a copy that the
// instances publish as they change. The archive signals are emitted in the pool's threads,
// the start signals in the thread that asked for the start.
#pragma once

#include "app/client/embedded/backuparchive.h"
#include "integration/serverinstance.h"

#include <QDir>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QThreadPool>
#include <QUrl>
#include <QWaitCondition>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class EmbeddedBackendServer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList presets READ presets NOTIFY presetsChanged)
    Q_PROPERTY(bool demonstration READ demonstration NOTIFY demonstrationChanged)

public:
    struct Instance
    {
        enum class Phase { Idle, Starting, Running, Failed, Stopped };

        QString name;
        QDir dataDir;
        int port = 0;
        // Present exactly while the thread runs its event loop.
        std::unique_ptr<ServerInstance> server;
        std::unique_ptr<QThread> thread;
        // Where the thread's handlers stand; read and written under the mutex.
        Phase phase = Phase::Idle;
        // The port of the API that another program held when the last start failed over
        // it; 0 otherwise.
        int busyPort = 0;
        // Callers that wait with the mutex released and still use the record; removal
        // waits until there are none.
        int busy = 0;
        bool removing = false;
    };

    // `appDirPath` is the program's folder, kept for the shell.
    explicit EmbeddedBackendServer(const QString &appDirPath, QObject *parent = nullptr);
    // Waits for the archive tasks, then stops the instances in index order.
    ~EmbeddedBackendServer() override;

    QString appDirPath() const { return m_appDirPath; }

    // The index of the new instance (not started), or nothing when the name is taken or
    // the port leaves no update port after it.
    std::optional<size_t> addInstance(const QString &name, const QDir &dataDir, int port);
    void removeInstance(size_t index);
    void removeInstance(const QString &name);

    QStringList presets() const { return m_presets; }
    // Whether the instances are those of a demonstration run rather than the one
    // "embedded" instance that the client settings turn on; set by the shell.
    bool demonstration() const { return m_demonstration; }
    void setDemonstration(bool demonstration);
    // Caps on what a loaded archive may unpack to.
    void setArchiveLimits(const BackupArchive::Limits &limits);
    // The host programs of the instances started from now on (this machine's when null);
    // it must outlive them.
    void setCommandRunner(CommandRunner *commands);

    // Each start, also of a running instance, ends in `instanceStarted` or
    // `instanceStartFailure`, as do the restarts after an archive task.
    void start(const QString &name);
    void stop(const QString &name);
    void start(size_t index);
    void stop(size_t index);
    // The same as a task: they return at once.
    Q_INVOKABLE void startInBackground(const QString &name);
    Q_INVOKABLE void stopInBackground(const QString &name);
    Q_INVOKABLE void loadFromFile(const QString &name, const QString &fileName);
    Q_INVOKABLE void loadFromFile(size_t index, const QString &fileName);
    // The same, done before it returns (with the same signal), for a caller that must not
    // start the instance before its archive is in place.
    bool loadFromFileNow(const QString &name, const QString &fileName);
    Q_INVOKABLE void exportToFile(const QString &name, const QString &fileName);
    Q_INVOKABLE void exportToFile(size_t index, const QString &fileName);
    Q_INVOKABLE void loadEmptyPreset(size_t index);
    Q_INVOKABLE void loadEmptyPreset(const QString &name);
    Q_INVOKABLE void loadPreset(size_t backendIndex, int presetIndex);
    Q_INVOKABLE void loadPreset(const QString &name, int presetIndex);
    Q_INVOKABLE bool isRunning(size_t index);
    Q_INVOKABLE bool isRunning(const QString &name);
    // The request port of the named instance; 0 when there is none.
    Q_INVOKABLE int port(const QString &name) const;
    // The name of the instance that answers at the address ("127.0.0.1:23152"); empty
    // when none does.
    Q_INVOKABLE QString instanceAt(const QString &address) const;
    // The data folder of the named instance; empty when there is none.
    QString dataFolder(const QString &name) const;
    // The login and first password of the instances' built-in administrator, with which the
    // client's own connections to them log in.
    Q_INVOKABLE QString adminLogin() const;
    Q_INVOKABLE QString initialAdminPassword() const;
    // Runs `work` in the named instance's thread, after what that thread has queued; false,
    // running nothing, when the instance does not run. While `work` runs the server answers no
    // request: a test holds it there to see the client before a server that does not answer.
    bool runInInstanceThread(const QString &name, std::function<void()> work);
    // The messages of the start failures signalled so far and not taken yet, oldest first;
    // each is taken once. A start runs as a task and may fail before the window that tells
    // the operator has connected to `instanceStartFailure`: the window takes them here when
    // it has loaded, and again on each signal.
    Q_INVOKABLE QStringList takeStartFailureMessages();

signals:
    void presetsChanged();
    void demonstrationChanged();
    void loadFromFileFailure(const QUrl &fileUrl);
    void loadFromFileSuccess(const QUrl &fileUrl);
    void writeToFileFailure(const QUrl &fileUrl);
    void writeToFileSuccess(const QUrl &fileUrl);
    void instanceStarted(const QString &name);
    // `busyPort`: the port of the API that another program holds, 0 when the start failed
    // for another reason; `message` says so to the operator.
    void instanceStartFailure(const QString &name, int busyPort, const QString &message);

private:
    // What the callers that must not wait read: one entry per instance, in the list's order.
    struct Published
    {
        QString name;
        QString dataFolder;
        int port = 0;
        bool running = false;
    };

    // From the published copy: the index for the name, the name at the index (null past
    // the end).
    std::optional<size_t> publishedIndexOf(const QString &name) const;
    // With the published copy's lock held.
    const Published *findPublished(const QString &name) const;
    QString nameAt(size_t index) const;
    // With the mutex held: copies the instances' state for those callers.
    void publish();
    // All three with the mutex held. Start and stop release it while they wait and return
    // only once the instance runs, or has stopped.
    std::optional<size_t> indexOf(const QString &name) const;
    void startInstance(Instance &instance);
    void stopInstance(Instance &instance);
    // What the starts came to, noted by `startInstance` under the mutex and emitted by
    // `reportStarts` once the caller has released it.
    struct StartOutcome
    {
        QString name;
        bool running = false;
        int busyPort = 0;
    };
    void reportStarts();

    // Run in the instance's thread.
    void onThreadStarted(const QString &name);
    void onThreadFinished(const QString &name);

    // With the mutex held: stops the instance, runs `work` on its folder and starts the
    // instance again if it was running. Gives what `work` gave.
    bool whileStopped(Instance &instance, const std::function<bool(const QDir &)> &work);
    // The pool's tasks; each holds the mutex for its whole run.
    void loadTask(const QString &name, const QString &fileName);
    void exportTask(const QString &name, const QString &fileName);
    void emptyFolderTask(const QString &name);
    // Puts the archive's content in place of the folder's; false (with the reason) leaves
    // the folder as it was.
    bool replaceFolder(const QDir &dataDir, const QString &archiveFile, bool *opened,
                       QString *reason) const;

    const QString m_appDirPath;
    mutable QMutex m_mutex;
    QWaitCondition m_stoppedCondition;
    QWaitCondition m_startedCondition;
    std::vector<std::unique_ptr<Instance>> m_instances;
    QStringList m_presets;
    // Its own lock, only ever held to copy: never while a task or a start waits.
    mutable QMutex m_publishedMutex;
    std::vector<Published> m_published;
    // Under the published lock.
    QStringList m_untakenStartFailures;
    // Under the mutex.
    std::vector<StartOutcome> m_startOutcomes;
    bool m_demonstration = false;
    BackupArchive::Limits m_limits;
    CommandRunner *m_commands = nullptr;
    // Last member: destroyed first, so no task outlives what it uses.
    QThreadPool m_tasks;
};
