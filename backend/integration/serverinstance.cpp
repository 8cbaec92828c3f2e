#include "integration/serverinstance.h"

#include "actions/actionscontroller.h"
#include "api/server/jsonapiprovider.h"
#include "integration/bacnet/bacnetcontroller.h"
#include "integration/modbus/backendstatemodbussite.h"
#include "state/authcontroller.h"
#include "storage/journalscope.h"
#include "storage/systemlogdatabase.h"
#include "storage/usersdatabase.h"
#include "system/processes.h"

#include <QDebug>
#include <QDir>
#include <QTemporaryFile>

namespace {

// While the built-in administrator's password is the one every installation starts with,
// anyone who has read the manual can log in: say so where the operator looks.
void warnAboutInitialPassword(BackendManager &root)
{
    UsersDatabase &users = root.auth().users();
    const QString login = UsersDatabase::BuiltInAdminLogin.toString();
    if (!users.hasUser(login)
        || !users.checkCredentials(login, UsersSettings().initialAdminPassword))
        return;
    qWarning().noquote() << "The built-in administrator" << login
                         << "still has the initial password: change it";
    root.journal().logSystem(
            QStringLiteral(QT_TRANSLATE_NOOP(
                    "SystemMessage",
                    "Встроенный администратор '%1' использует начальный пароль: смените его")),
            {login}, JournalScope::everyone());
}

QString lockHolder(const QLockFile &lock)
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock.getLockInfo(&pid, &host, &application))
        return QStringLiteral("another server");
    return QStringLiteral("%1 (process %2 on %3)")
            .arg(application.isEmpty() ? QStringLiteral("another server") : application)
            .arg(pid)
            .arg(host);
}

// Why a lock file could not be made in the folder, as the system says it: QLockFile only
// tells permission from anything else, and "cannot be locked" alone sends an operator
// looking for another server where the disk is full.
QString lockFailureCause(const QString &folder, QLockFile::LockError error)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".lock-probe-XXXXXX")));
    if (!probe.open())
        return probe.errorString();
    // As much as a lock file holds: a full disk still gives a file, just no room in it.
    const QByteArray content(256, ' ');
    if (probe.write(content) != content.size() || !probe.flush())
        return probe.errorString();
    return error == QLockFile::PermissionError ? QStringLiteral("permission denied")
                                               : QStringLiteral("unknown error");
}

} // namespace

ServerInstance::ServerInstance(const QString &lockFile)
    : m_lock(lockFile)
{
    // A live holder keeps its lock however long it runs; only a dead one's lock is stale.
    m_lock.setStaleLockTime(0);
}

ServerInstance::~ServerInstance()
{
    if (m_initialPasswordCheck.valid())
        m_initialPasswordCheck.wait();
    m_root.reset();
    m_lock.unlock();
}

std::unique_ptr<ServerInstance> assembleServerInstance(const ServerInstanceSettings &settings)
{
    const QString folder = QDir::cleanPath(QDir(settings.dataFolder).absolutePath());
    if (!QDir().mkpath(folder))
        throw ServerInstanceError(
                QStringLiteral("the data folder %1 cannot be created").arg(folder).toStdString());
    std::unique_ptr<ServerInstance> instance(
            new ServerInstance(QDir(folder).filePath(QLatin1String(ServerInstance::LockFileName))));
    if (!instance->m_lock.tryLock(0)) {
        const QString reason
                = instance->m_lock.error() == QLockFile::LockFailedError
                          ? QStringLiteral("the data folder %1 is in use by %2")
                                    .arg(folder, lockHolder(instance->m_lock))
                          : QStringLiteral("the data folder %1 cannot be locked: %2")
                                    .arg(folder, lockFailureCause(folder, instance->m_lock.error()));
        throw ServerInstanceError(reason.toStdString());
    }

    JsonMqSettings api;
    api.bindAddress = settings.bindAddress;
    // The client connects to its own instances as soon as they are up: one that waited for
    // a taken port would have that client log in to whatever holds it.
    api.retryBusyPort = settings.runMode != BackendManager::EmbeddedRunMode;
    BackendServices services;
    services.actions = actionsServiceFactory();
    services.modbus = modbusMappingServiceFactory();
    services.bacnet = bacnetMappingServiceFactory();
    // The server's own clock changes take the same runner as its API's host programs.
    if (settings.commands)
        services.commands = Processes::borrowed(*settings.commands);
    instance->m_root = std::make_unique<BackendManager>(settings.runMode, folder, settings.port,
                                                         jsonApiProviderFactory(api, settings.commands),
                                                         Clock::system(), services);
    // The check derives a key from the password (PBKDF2): the server answers meanwhile. Both
    // the users store and the journal may be used from any thread.
    BackendManager *root = instance->m_root.get();
    auto check = std::make_shared<std::packaged_task<void()>>(
            [root] { warnAboutInitialPassword(*root); });
    instance->m_initialPasswordCheck = check->get_future();
    root->threadPool().start([check] { (*check)(); });
    return instance;
}
