/*
 * Runs embedded server instances, one thread per instance, and replaces or exports their data
 * folders. m_mutex guards the instance records and their phases; starts and stops wait on two
 * shared conditions that release it, while the handlers running in the instance's own thread build
 * or destroy the server and move the phase on. Queries read a separate published copy under
 * m_publishedMutex, so they need not wait for a long load or export. Where both mutexes are held,
 * m_mutex is taken first. Background work goes through a one-thread pool, and signals about starts
 * and archives are emitted after m_mutex is released.
 */
#include "app/client/embedded/embeddedbackendserver.h"

#include "api/server/jsonmqcommunicator.h"
#include "storage/atomicfile.h"
#include "storage/filemanager.h"
#include "storage/usersdatabase.h"

#include <QDebug>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QFileInfo>
#include <utility>
#include <QMetaObject>
#include <QMutexLocker>
#include <QObject>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUuid>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

// The trailing slash matters: loadPreset joins folder, preset name and suffix with nothing in
// between.
const QString presetFolder = u":/embedded_presets/"_s;
const QString presetSuffix = u".tkb2"_s;

// The text as the result signals carry it.
QUrl archiveUrl(const QString &fileName)
{
    return QUrl(fileName, QUrl::TolerantMode);
}

// A local-file URL names its local path; anything else (a plain or a resource path) is
// the path itself.
QString archivePath(const QString &fileName)
{
    const QUrl url = archiveUrl(fileName);
    if (url.isValid() && url.isLocalFile())
        return url.toLocalFile();
    return fileName;
}

// Puts the folder at `replacement` where `target` was, moving the old one aside first and
// back when the swap fails, so that the target is always either whole old or whole new.
bool swapInFolder(const QString &target, const QString &replacement, QString *reason)
{
    // Stays empty when there was no old folder, and the later steps then have nothing to put back
    // or remove.
    QString aside;
    if (QFileInfo::exists(target)) {
        // The old folder keeps its parent, so "/srv/data" becomes "/srv/data.previous-" plus 32
        // hex digits. The fresh id keeps it clear of a folder left by an earlier swap.
        aside = u"%1.previous-%2"_s.arg(target, QUuid::createUuid().toString(QUuid::Id128));
        if (!QDir().rename(target, aside)) {
            *reason = u"%1 cannot be moved aside"_s.arg(target);
            return false;
        }
    }
    if (!QDir().rename(replacement, target)) {
        *reason = u"%1 cannot be moved to %2"_s.arg(replacement, target);
        if (!aside.isEmpty() && !QDir().rename(aside, target))
            qCritical().noquote() << "The previous data folder stays at" << aside;
        return false;
    }
    // The new folder is already in place here, so a leftover old one is logged and the swap still
    // counts as done.
    if (!aside.isEmpty() && !QDir(aside).removeRecursively())
        qWarning().noquote() << "The previous data folder could not be removed:" << aside;
    return true;
}

// The accounts of an instance: a load never takes over an archive's, keeps the instance's
// own, and their password digests never leave it.
const QStringList usersFiles{u"db/users.sqlite"_s, u"db/users.sqlite-wal"_s,
                             u"db/users.sqlite-shm"_s};

// Every file of the data folder but the accounts.
std::vector<QString> exportedFiles(const QDir &dataDir)
{
    std::vector<QString> files = FileManager::findFiles(dataDir, {});
    std::erase_if(files, [](const QString &file) { return usersFiles.contains(file); });
    return files;
}

// What a copy of a running instance's folder leaves out: a database's write-ahead log and
// shared memory, whose content its snapshot holds, and the lock file of the running server.
bool leftOutOfSnapshot(const QString &file)
{
    // The suffix is matched on the whole relative path, so "db/site.sqlite-wal" is left out and
    // "db/site.sqlite" is not. The lock file matches only at the top of the data folder.
    return file.endsWith(u"-wal"_s) || file.endsWith(u"-shm"_s) || file.endsWith(u"-journal"_s)
           || file == QLatin1String(ServerInstance::LockFileName);
}

// Writes one consistent state of the SQLite database at `source` to `target`, while its
// server may go on writing: VACUUM INTO reads the whole database in one read transaction of a
// connection of its own.
bool snapshotDatabase(const QString &source, const QString &target, QString *reason)
{
    // Qt keeps connections by name for the whole process, and adding a name again replaces the
    // earlier connection; a fresh id keeps snapshots apart.
    const QString connection = u"tarvik-export-%1"_s.arg(QUuid::createUuid().toString(QUuid::Id128));
    // The block below ends the life of the QSqlDatabase handle before removeDatabase is called,
    // which needs that no handle or query on the connection is left.
    bool done = false;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
        database.setDatabaseName(source);
        // Takes effect on open, so it has to be set before. A lock held by the server is then
        // waited for, up to 10000 ms, instead of failing the copy at once.
        database.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=10000"_s);
        if (!database.open()) {
            *reason = u"%1 cannot be opened: %2"_s.arg(source, database.lastError().text());
        } else {
            {
                // The query gets a scope of its own so that it is gone before the database is
                // closed.
                QSqlQuery query(database);
                // The target is bound, never written into the statement.
                done = query.prepare(u"VACUUM INTO :target"_s);
                if (done) {
                    // SQLite refuses VACUUM INTO when the target exists and is not empty, so
                    // callers must hand in a path with no database at it.
                    query.bindValue(u":target"_s, target);
                    done = query.exec();
                }
                if (!done)
                    *reason = u"%1 cannot be copied: %2"_s.arg(source, query.lastError().text());
            }
            database.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return done;
}

// Puts the instance's own accounts into the folder that is to replace its data: a load replaces
// the site, never who may log in to it, as a server's restore keeps the server's own accounts.
// A folder without accounts gives none: the server then starts with its built-in administrator.
bool keepAccounts(const QString &dataFolder, const QString &staging, QString *reason)
{
    // Naming the main file is enough: the snapshot also takes in what is committed in its
    // write-ahead log, so the two side files need no copy.
    const QString own = QDir(dataFolder).filePath(usersFiles.first());
    if (!QFileInfo::exists(own))
        return true;
    const QString kept = QDir(staging).filePath(usersFiles.first());
    // The staging folder may have no "db" folder yet, as when the data folder is being emptied,
    // and SQLite does not create folders.
    if (!QDir().mkpath(QFileInfo(kept).path())) {
        *reason = u"%1 cannot be made"_s.arg(QFileInfo(kept).path());
        return false;
    }
    return snapshotDatabase(own, kept, reason);
}

// Copies the exported files of a data folder, running or not, into `target`: databases as
// snapshots, other files as they are; the names of what was copied, in `copied`.
bool snapshotFolder(const QDir &dataDir, const std::vector<QString> &files, const QDir &target,
                    std::vector<QString> *copied, QString *reason)
{
    // Stops at the first failure and leaves what was copied so far in the target; the caller
    // discards the whole folder.
    for (const QString &file : files) {
        if (leftOutOfSnapshot(file))
            continue;
        const QString source = dataDir.filePath(file);
        const QString destination = target.filePath(file);
        if (!QDir().mkpath(QFileInfo(destination).absolutePath())) {
            *reason = u"%1 cannot be created"_s.arg(QFileInfo(destination).absolutePath());
            return false;
        }
        const bool database = file.endsWith(u".sqlite"_s) || file.endsWith(u".db"_s);
        QString why;
        // The two branches report differently: snapshotDatabase fills `reason` itself, while a
        // failed plain copy leaves its text in `why`, which is wrapped with the source's name
        // below.
        if (database ? !snapshotDatabase(source, destination, reason)
                     : !AtomicFile::copy(source, destination, &why)) {
            if (!database)
                *reason = u"%1 cannot be copied: %2"_s.arg(source, why);
            return false;
        }
        // Holds no skipped file, so the list can be given to the archive writer as it is.
        copied->push_back(file);
    }
    return true;
}

// A new empty folder beside the target, to be filled and then swapped in.
std::unique_ptr<QTemporaryDir> stagingFolder(const QString &target, QString *reason)
{
    // Being in the same parent folder as the target lets the later swap be a plain rename rather
    // than a copy across file systems. The path must have no trailing slash, or fileName() would
    // be empty.
    const QFileInfo info(target);
    if (!QDir().mkpath(info.absolutePath())) {
        *reason = u"%1 cannot be created"_s.arg(info.absolutePath());
        return nullptr;
    }
    // QTemporaryDir replaces the X's, giving for "/srv/data" a name like
    // "/srv/data.loading-aB3xYz". It deletes the folder when destroyed, which cleans up after a
    // failed load; a caller that has swapped the folder in must turn that off.
    auto staging = std::make_unique<QTemporaryDir>(
            QDir(info.absolutePath()).filePath(info.fileName() + u".loading-XXXXXX"_s));
    if (!staging->isValid()) {
        *reason = staging->errorString();
        return nullptr;
    }
    return staging;
}

} // namespace

EmbeddedBackendServer::EmbeddedBackendServer(const QString &appDirPath, QObject *parent)
    : QObject(parent)
    , m_appDirPath(appDirPath)
{
    m_tasks.setObjectName(u"EmbeddedBackendServer tasks"_s);
    // One at a time, in the order asked: a stop asked after a start comes after it.
    m_tasks.setMaxThreadCount(1);
    // baseName() cuts at the first dot, and loadPreset puts the suffix back to find the file, so a
    // preset's name may hold no dot of its own.
    for (const QString &file : FileManager::findFiles(QDir(presetFolder), {u"*"_s + presetSuffix}))
        m_presets.append(QFileInfo(file).baseName());
}

EmbeddedBackendServer::~EmbeddedBackendServer()
{
    qDebug() << "Embedded backend destructor";
    // Must come before the lock: queued tasks take m_mutex themselves and would never finish if it
    // were held here.
    m_tasks.waitForDone();
    QMutexLocker locker(&m_mutex);
    // The records must outlive their threads, since the finish handler looks its instance up by
    // name to set the phase that stopInstance waits for.
    for (const std::unique_ptr<Instance> &instance : m_instances)
        stopInstance(*instance);
    m_instances.clear();
}

std::optional<size_t> EmbeddedBackendServer::addInstance(const QString &name, const QDir &dataDir,
                                                         int port)
{
    // The accepted range is 1 to 65534. It also lets onThreadStarted narrow the port to 16 bits
    // without loss, and keeps 0 free to mean "no such instance" in port().
    if (port <= 0 || port >= 65535) {
        qWarning().noquote() << "Embedded backend" << name << "refused: port" << port
                             << "leaves no update port";
        return std::nullopt;
    }
    QMutexLocker locker(&m_mutex);
    // Names are the key by which tasks and thread handlers find a record, so a second instance of
    // the same name is refused.
    if (indexOf(name))
        return std::nullopt;
    auto instance = std::make_unique<Instance>();
    instance->name = name;
    instance->dataDir = dataDir;
    instance->port = port;
    instance->thread = std::make_unique<QThread>();
    instance->thread->setObjectName(u"Embedded backend "_s + name);
    // QThread emits these signals from the new thread itself, and the direct connection keeps the
    // handlers there. A queued one would run them in this object's thread, which may be the very
    // one blocked in startInstance or stopInstance.
    connect(instance->thread.get(), &QThread::started, this,
            [this, name] { onThreadStarted(name); }, Qt::DirectConnection);
    connect(instance->thread.get(), &QThread::finished, this,
            [this, name] { onThreadFinished(name); }, Qt::DirectConnection);
    m_instances.push_back(std::move(instance));
    publish();
    // The index holds until an instance is removed; later ones then move down by one.
    return m_instances.size() - 1;
}

void EmbeddedBackendServer::removeInstance(size_t index)
{
    QMutexLocker locker(&m_mutex);
    if (index >= m_instances.size() || m_instances[index]->removing)
        return;
    // The waits below release the mutex, and another removal may shift the indexes meanwhile. The
    // pointer stays good because the record is held by unique_ptr and does not move with the
    // vector.
    Instance *instance = m_instances[index].get();
    // Set before waiting, so that startInstance turns down new starts and a second removal returns
    // at once.
    instance->removing = true;
    // A task or a start that waits with the mutex released still uses the record.
    while (instance->busy > 0)
        m_stoppedCondition.wait(&m_mutex);
    stopInstance(*instance);
    std::erase_if(m_instances, [instance](const std::unique_ptr<Instance> &entry) {
        return entry.get() == instance;
    });
    publish();
}

void EmbeddedBackendServer::removeInstance(const QString &name)
{
    QMutexLocker locker(&m_mutex);
    const std::optional<size_t> index = indexOf(name);
    locker.unlock();
    if (index)
        removeInstance(*index);
}

void EmbeddedBackendServer::setDemonstration(bool demonstration)
{
    if (m_demonstration == demonstration)
        return;
    m_demonstration = demonstration;
    emit demonstrationChanged();
}

void EmbeddedBackendServer::setArchiveLimits(const BackupArchive::Limits &limits)
{
    // Loads read the limits with m_mutex held, so a change applies from the next extraction and
    // cannot alter one under way.
    QMutexLocker locker(&m_mutex);
    m_limits = limits;
}

void EmbeddedBackendServer::setCommandRunner(CommandRunner *commands)
{
    // The pointer is read when a server is assembled, so a running instance meets the change at
    // its next start. Ownership stays with the caller.
    QMutexLocker locker(&m_mutex);
    m_commands = commands;
}

void EmbeddedBackendServer::start(const QString &name)
{
    {
        // The lock ends with this block because reportStarts takes m_mutex again and emits
        // signals. The call returns when the instance runs or has failed to start.
        QMutexLocker locker(&m_mutex);
        if (const std::optional<size_t> index = indexOf(name))
            startInstance(*m_instances[*index]);
    }
    reportStarts();
}

void EmbeddedBackendServer::stop(const QString &name)
{
    QMutexLocker locker(&m_mutex);
    if (const std::optional<size_t> index = indexOf(name))
        stopInstance(*m_instances[*index]);
}

void EmbeddedBackendServer::start(size_t index)
{
    {
        QMutexLocker locker(&m_mutex);
        if (index < m_instances.size())
            startInstance(*m_instances[index]);
    }
    reportStarts();
}

void EmbeddedBackendServer::stop(size_t index)
{
    QMutexLocker locker(&m_mutex);
    if (index < m_instances.size())
        stopInstance(*m_instances[index]);
}

void EmbeddedBackendServer::startInBackground(const QString &name)
{
    // Runs start() in the task thread, so the caller does not wait; the outcome arrives through
    // the signals, which are then emitted from that thread.
    m_tasks.start([this, name] { start(name); });
}

void EmbeddedBackendServer::stopInBackground(const QString &name)
{
    m_tasks.start([this, name] { stop(name); });
}

bool EmbeddedBackendServer::isRunning(size_t index)
{
    QMutexLocker locker(&m_publishedMutex);
    return index < m_published.size() && m_published[index].running;
}

bool EmbeddedBackendServer::isRunning(const QString &name)
{
    QMutexLocker locker(&m_publishedMutex);
    const Published *instance = findPublished(name);
    return instance && instance->running;
}

int EmbeddedBackendServer::port(const QString &name) const
{
    QMutexLocker locker(&m_publishedMutex);
    const Published *instance = findPublished(name);
    return instance ? instance->port : 0;
}

QString EmbeddedBackendServer::instanceAt(const QString &address) const
{
    // The instances listen on loopback alone.
    const QString host = address.section(u':', 0, -2);
    bool numeric = false;
    const int port = address.section(u':', -1).toInt(&numeric);
    if (!numeric || (host != u"127.0.0.1"_s && host != u"localhost"_s))
        return {};
    QMutexLocker locker(&m_publishedMutex);
    for (const Published &instance : m_published) {
        if (instance.port == port)
            return instance.name;
    }
    return {};
}

QString EmbeddedBackendServer::dataFolder(const QString &name) const
{
    QMutexLocker locker(&m_publishedMutex);
    const Published *instance = findPublished(name);
    return instance ? instance->dataFolder : QString();
}

QString EmbeddedBackendServer::adminLogin() const
{
    return UsersDatabase::BuiltInAdminLogin.toString();
}

QString EmbeddedBackendServer::initialAdminPassword() const
{
    // Taken from freshly constructed settings, not from an instance's data, so it does not follow
    // a password changed later.
    return UsersSettings().initialAdminPassword;
}

// Returns true once the work is queued, not when it is done. The server is built before the
// thread's event loop begins and destroyed in the same thread after it ends, so work run by the
// loop does not overlap either step.
bool EmbeddedBackendServer::runInInstanceThread(const QString &name, std::function<void()> work)
{
    QMutexLocker locker(&m_mutex);
    const std::optional<size_t> index = indexOf(name);
    if (!index)
        return false;
    Instance &instance = *m_instances[*index];
    if (!instance.server || !instance.thread)
        return false;
    // A context of the instance's thread, gone there once the work has run.
    auto *context = new QObject;
    // An object can only be pushed away by the thread it lives in, so the move is made here by its
    // creator; the queued call then runs in the instance's thread.
    context->moveToThread(instance.thread.get());
    QMetaObject::invokeMethod(
            context,
            [context, work = std::move(work)] {
                work();
                context->deleteLater();
            },
            Qt::QueuedConnection);
    return true;
}

// The caller must hold m_mutex, and the index is good only until the mutex is released, which
// includes waiting on a condition.
std::optional<size_t> EmbeddedBackendServer::indexOf(const QString &name) const
{
    for (size_t i = 0; i < m_instances.size(); ++i) {
        if (m_instances[i]->name == name)
            return i;
    }
    return std::nullopt;
}

// The caller must hold m_publishedMutex for as long as it uses the pointer, since publish()
// replaces the whole list.
const EmbeddedBackendServer::Published *EmbeddedBackendServer::findPublished(
        const QString &name) const
{
    for (const Published &instance : m_published) {
        if (instance.name == name)
            return &instance;
    }
    return nullptr;
}

std::optional<size_t> EmbeddedBackendServer::publishedIndexOf(const QString &name) const
{
    QMutexLocker locker(&m_publishedMutex);
    for (size_t i = 0; i < m_published.size(); ++i) {
        if (m_published[i].name == name)
            return i;
    }
    return std::nullopt;
}

QString EmbeddedBackendServer::nameAt(size_t index) const
{
    QMutexLocker locker(&m_publishedMutex);
    // The null string marks an index out of range; callers test it with isNull().
    return index < m_published.size() ? m_published[index].name : QString();
}

// Called with m_mutex held, after the list of instances or a running state has changed. The copy
// is built first, so readers are held up only for the final move, and it keeps the order of
// m_instances, so indexes mean the same in both.
void EmbeddedBackendServer::publish()
{
    std::vector<Published> published;
    published.reserve(m_instances.size());
    for (const std::unique_ptr<Instance> &instance : m_instances) {
        published.push_back({instance->name, instance->dataDir.absolutePath(), instance->port,
                             instance->phase == Instance::Phase::Running});
    }
    QMutexLocker locker(&m_publishedMutex);
    m_published = std::move(published);
}

// The caller must hold m_mutex and call reportStarts after releasing it, as outcomes are only
// noted here. The waits give the mutex up, which the new thread needs to build its server.
void EmbeddedBackendServer::startInstance(Instance &instance)
{
    if (instance.removing)
        return;
    if (instance.thread->isRunning()) {
        // A start of a running instance is reported as a success. A thread that is still ending
        // counts as not running, with 0 for no busy port.
        m_startOutcomes.push_back({instance.name, instance.phase == Instance::Phase::Running, 0});
        return;
    }
    qDebug() << "Embedded backend start" << instance.name;
    // Keeps removeInstance from erasing the record while the waits below have the mutex released.
    ++instance.busy;
    instance.phase = Instance::Phase::Starting;
    // Clears the port of an earlier failure, which would otherwise be reported again for this
    // start.
    instance.busyPort = 0;
    instance.thread->start(QThread::InheritPriority);
    // The conditions are shared by every instance: each wait checks its own instance.
    while (instance.phase == Instance::Phase::Starting)
        m_startedCondition.wait(&m_mutex);
    if (instance.phase != Instance::Phase::Running) {
        // The server could not be built and its thread is ending by itself.
        while (instance.phase != Instance::Phase::Stopped)
            m_stoppedCondition.wait(&m_mutex);
        // Waiting with m_mutex held cannot deadlock: once the phase is Stopped, the finish handler
        // no longer needs it. Afterwards isRunning() is false, so the next start is not mistaken
        // for a repeated one.
        instance.thread->wait();
    }
    m_startOutcomes.push_back({instance.name, instance.phase == Instance::Phase::Running,
                               instance.busyPort});
    --instance.busy;
    m_stoppedCondition.wakeAll();
}

// Must be called without m_mutex. The list is shared, so a call may also report starts made by
// another thread; the swap gives each outcome to just one caller.
void EmbeddedBackendServer::reportStarts()
{
    std::vector<StartOutcome> outcomes;
    {
        QMutexLocker locker(&m_mutex);
        outcomes.swap(m_startOutcomes);
    }
    const QString server = m_demonstration ? tr("Демонстрационный сервер") : tr("Встроенный сервер");
    for (const StartOutcome &outcome : outcomes) {
        if (outcome.running) {
            emit instanceStarted(outcome.name);
            continue;
        }
        const QString message = outcome.busyPort != 0
                ? tr("%1 не запущен: порт %2 занят другой программой")
                          .arg(server)
                          .arg(outcome.busyPort)
                : tr("%1 не запущен").arg(server);
        {
            QMutexLocker locker(&m_publishedMutex);
            // Stored before the signal goes out, so a receiver that calls takeStartFailureMessages
            // finds the message there.
            m_untakenStartFailures.append(message);
        }
        emit instanceStartFailure(outcome.name, outcome.busyPort, message);
    }
}

QStringList EmbeddedBackendServer::takeStartFailureMessages()
{
    QMutexLocker locker(&m_publishedMutex);
    // Hands over the messages and empties the list in one locked step, so a failure is returned
    // once.
    return std::exchange(m_untakenStartFailures, {});
}

// The caller must hold m_mutex, which is released while waiting so that the finish handler can
// take it. An instance whose thread is not running is left as it is.
void EmbeddedBackendServer::stopInstance(Instance &instance)
{
    qDebug() << "Embedded backend stop" << instance.name;
    if (!instance.thread->isRunning())
        return;
    ++instance.busy;
    instance.thread->quit();
    while (instance.phase != Instance::Phase::Stopped)
        m_stoppedCondition.wait(&m_mutex);
    // The phase changes slightly before the thread has really ended; this closes the gap, so the
    // QThread may be restarted or destroyed.
    instance.thread->wait();
    --instance.busy;
    m_stoppedCondition.wakeAll();
}

void EmbeddedBackendServer::onThreadStarted(const QString &name)
{
    qDebug() << "Starting embedded backend thread" << name;
    bool started = false;
    {
        // Held while the server is assembled, so other starts, stops and loads wait until this one
        // is decided.
        QMutexLocker locker(&m_mutex);
        const std::optional<size_t> index = indexOf(name);
        if (!index)
            return;
        Instance &instance = *m_instances[*index];
        instance.server.reset();
        ServerInstanceSettings settings;
        settings.runMode = BackendManager::EmbeddedRunMode;
        settings.dataFolder = instance.dataDir.absolutePath();
        settings.port = quint16(instance.port);
        settings.bindAddress = u"127.0.0.1"_s;
        settings.commands = m_commands;
        QString failure;
        try {
            instance.server = assembleServerInstance(settings);
        } catch (const ApiPortBusyError &error) {
            failure = QString::fromLocal8Bit(error.what());
            instance.busyPort = error.port();
        } catch (const std::exception &error) {
            failure = QString::fromLocal8Bit(error.what());
        } catch (...) {
            failure = u"unknown failure"_s;
        }
        started = instance.server != nullptr;
        if (started) {
            instance.phase = Instance::Phase::Running;
            publish();
        } else {
            qCritical().noquote() << "Embedded backend" << name << "could not start:" << failure;
            instance.phase = Instance::Phase::Failed;
            // Leaves the event loop as soon as it begins; the finish handler follows.
            instance.thread->quit();
        }
    }
    // Wakes all waiters because the condition serves every instance; a single wake-up could go to
    // a thread waiting for another one.
    m_startedCondition.wakeAll();
    if (started)
        qDebug() << "Started embedded backend thread" << name;
}

void EmbeddedBackendServer::onThreadFinished(const QString &name)
{
    qDebug() << "Stopping embedded backend thread" << name;
    {
        QMutexLocker locker(&m_mutex);
        if (const std::optional<size_t> index = indexOf(name)) {
            Instance &instance = *m_instances[*index];
            // The server's destructor runs here, in the thread that built it.
            instance.server.reset();
            instance.phase = Instance::Phase::Stopped;
            publish();
        }
    }
    m_stoppedCondition.wakeAll();
    qDebug() << "Stopped embedded backend thread" << name;
}

void EmbeddedBackendServer::loadFromFile(const QString &name, const QString &fileName)
{
    m_tasks.start([this, name, fileName] { loadTask(name, fileName); });
}

void EmbeddedBackendServer::loadFromFile(size_t index, const QString &fileName)
{
    // Resolved to a name now, since the index could point to another instance by the time the
    // queued task runs. An unknown index fails at once, in the caller's thread.
    const QString name = nameAt(index);
    if (name.isNull()) {
        emit loadFromFileFailure(archiveUrl(fileName));
        return;
    }
    loadFromFile(name, fileName);
}

void EmbeddedBackendServer::exportToFile(const QString &name, const QString &fileName)
{
    m_tasks.start([this, name, fileName] { exportTask(name, fileName); });
}

void EmbeddedBackendServer::exportToFile(size_t index, const QString &fileName)
{
    const QString name = nameAt(index);
    // No task is queued for an unknown index; the caller still gets a failure signal, as with
    // loading.
    if (name.isNull()) {
        emit writeToFileFailure(archiveUrl(fileName));
        return;
    }
    exportToFile(name, fileName);
}

void EmbeddedBackendServer::loadEmptyPreset(size_t index)
{
    const QString name = nameAt(index);
    if (!name.isNull())
        loadEmptyPreset(name);
}

void EmbeddedBackendServer::loadEmptyPreset(const QString &name)
{
    // An unknown name is passed over without a signal; emptying a folder has no result signal of
    // its own.
    if (publishedIndexOf(name))
        m_tasks.start([this, name] { emptyFolderTask(name); });
}

void EmbeddedBackendServer::loadPreset(size_t backendIndex, int presetIndex)
{
    if (presetIndex < 0 || presetIndex >= m_presets.size()) {
        // The URL is empty because a wrong preset number names no file.
        emit loadFromFileFailure(QUrl());
        return;
    }
    // A preset named "site" is loaded as ":/embedded_presets/site.tkb2", by the same path as a
    // user's archive.
    loadFromFile(backendIndex, presetFolder + m_presets.at(presetIndex) + presetSuffix);
}

void EmbeddedBackendServer::loadPreset(const QString &name, int presetIndex)
{
    if (const std::optional<size_t> index = publishedIndexOf(name))
        loadPreset(*index, presetIndex);
}

// Needs m_mutex held by the caller, and runs `work` with it held, so no one can start the instance
// in between. The result is that of `work`; how the restart went is left to reportStarts.
bool EmbeddedBackendServer::whileStopped(Instance &instance,
                                         const std::function<bool(const QDir &)> &work)
{
    // Spans stop, work and restart, on top of the counts those calls keep themselves, so the
    // record survives every wait on the way.
    ++instance.busy;
    const bool wasRunning = instance.thread->isRunning();
    if (wasRunning)
        stopInstance(instance);
    const bool done = work(instance.dataDir);
    // Restarts whether or not the work succeeded, but only what was running before. If a removal
    // has begun meanwhile, startInstance does nothing.
    if (wasRunning)
        startInstance(instance);
    --instance.busy;
    m_stoppedCondition.wakeAll();
    return done;
}

void EmbeddedBackendServer::loadTask(const QString &name, const QString &fileName)
{
    loadFromFileNow(name, fileName);
}

// Does the load in the calling thread and returns when it is finished. An unknown name ends as a
// failed load, with the same signal as a refused archive.
bool EmbeddedBackendServer::loadFromFileNow(const QString &name, const QString &fileName)
{
    const QUrl url = archiveUrl(fileName);
    bool loaded = false;
    {
        QMutexLocker locker(&m_mutex);
        if (const std::optional<size_t> index = indexOf(name)) {
            loaded = whileStopped(*m_instances[*index], [&](const QDir &dataDir) {
                const QString path = archivePath(fileName);
                qDebug() << "Loading:" << path;
                bool opened = false;
                QString reason;
                if (replaceFolder(dataDir, path, &opened, &reason))
                    return true;
                qDebug() << (opened ? "Can't extract" : "Can't open") << path;
                qWarning().noquote() << "Archive" << path << "not loaded:" << reason;
                return false;
            });
        }
    }
    // After the mutex is released, so that a receiver may call back at once.
    reportStarts();
    if (loaded)
        emit loadFromFileSuccess(url);
    else
        emit loadFromFileFailure(url);
    return loaded;
}

bool EmbeddedBackendServer::replaceFolder(const QDir &dataDir, const QString &archiveFile,
                                          bool *opened, QString *reason) const
{
    // Also strips a trailing slash, which stagingFolder and swapInFolder rely on to form names
    // beside the folder.
    const QString target = QDir::cleanPath(dataDir.absolutePath());
    *opened = false;
    {
        // Opened once just to test it, so an unreadable archive is reported before any folder is
        // made.
        QFile probe(archiveFile);
        if (!probe.open(QIODevice::ReadOnly)) {
            *reason = probe.errorString();
            return false;
        }
    }
    *opened = true;
    // Extracted beside the folder and swapped in only when complete: a damaged or refused
    // archive leaves the old data whole.
    std::unique_ptr<QTemporaryDir> staging = stagingFolder(target, reason);
    if (!staging)
        return false;
    const BackupArchive::Outcome outcome
            = BackupArchive::extract(archiveFile, QDir(staging->path()), m_limits, reason);
    // The archive may have become unreadable since the probe, so `opened` is corrected from the
    // extraction's own result.
    if (outcome != BackupArchive::Outcome::Done) {
        *opened = outcome != BackupArchive::Outcome::CannotOpen;
        return false;
    }
    // The archive's accounts stay behind; the instance's own take their place.
    const QDir staged(staging->path());
    // All three go before keepAccounts runs: a database left at that path would make the snapshot
    // fail, and a foreign write-ahead log must not lie beside the instance's own accounts.
    for (const QString &file : usersFiles) {
        if (QFileInfo::exists(staged.filePath(file)) && !QFile::remove(staged.filePath(file))) {
            *reason = u"%1 cannot be removed"_s.arg(file);
            return false;
        }
    }
    // Reads the accounts from the old folder, so it has to come before the swap moves that folder
    // away.
    if (!keepAccounts(target, staging->path(), reason))
        return false;
    if (!swapInFolder(target, staging->path(), reason))
        return false;
    // The folder now lives under the target's name, so there is nothing left for the destructor to
    // delete at the staging path.
    staging->setAutoRemove(false);
    return true;
}

void EmbeddedBackendServer::exportTask(const QString &name, const QString &fileName)
{
    const QUrl url = archiveUrl(fileName);
    bool written = false;
    {
        // Held for the whole export, so the folder cannot be swapped or the instance stopped
        // through this class meanwhile; the server's own thread goes on working.
        QMutexLocker locker(&m_mutex);
        // The instance runs on: its operators keep their modes and powers and the client its
        // connection. The archive is packed from a snapshot of its files.
        if (const std::optional<size_t> index = indexOf(name)) {
            const QDir dataDir = m_instances[*index]->dataDir;
            const QString path = archivePath(fileName);
            qDebug() << "Exporting:" << path;
            QString reason;
            // Removed with all its copies at the end of this block, whether or not the archive was
            // written.
            QTemporaryDir snapshot;
            std::vector<QString> files;
            if (!snapshot.isValid()) {
                reason = snapshot.errorString();
            } else if (snapshotFolder(dataDir, exportedFiles(dataDir), QDir(snapshot.path()),
                                      &files, &reason)) {
                const BackupArchive::Outcome outcome
                        = BackupArchive::write(path, QDir(snapshot.path()), files, &reason);
                if (outcome == BackupArchive::Outcome::CannotOpen)
                    qDebug() << "Can't open for writing" << path;
                written = outcome == BackupArchive::Outcome::Done;
            }
            if (!written)
                qWarning().noquote() << "Archive" << path << "not written:" << reason;
        }
    }
    if (written)
        emit writeToFileSuccess(url);
    else
        emit writeToFileFailure(url);
}

void EmbeddedBackendServer::emptyFolderTask(const QString &name)
{
    QMutexLocker locker(&m_mutex);
    const std::optional<size_t> index = indexOf(name);
    if (!index)
        return;
    // Declared after the locker, so it runs first on the way out, after the restart. It must
    // unlock by hand because reportStarts takes m_mutex itself.
    const auto report = qScopeGuard([this, &locker] {
        locker.unlock();
        reportStarts();
    });
    whileStopped(*m_instances[*index], [](const QDir &dataDir) {
        const QString target = QDir::cleanPath(dataDir.absolutePath());
        QString reason;
        std::unique_ptr<QTemporaryDir> staging = stagingFolder(target, &reason);
        // The new folder holds nothing but the instance's accounts, if it has any. Each step runs
        // only if the one before succeeded, so a failure before the swap leaves the old data
        // untouched.
        if (staging && keepAccounts(target, staging->path(), &reason)
            && swapInFolder(target, staging->path(), &reason)) {
            staging->setAutoRemove(false);
            return true;
        }
        qWarning().noquote() << "The data folder" << target << "could not be emptied:" << reason;
        return false;
    });
}
