#include "app/backend/backendserver.h"

#include "actions/actionscontroller.h"
#include "api/server/jsonapiprovider.h"
#include "api/server/jsonmqcommunicator.h"
#include "integration/bacnet/bacnetcontroller.h"
#include "integration/modbus/backendstatemodbussite.h"
#include "state/authcontroller.h"
#include "state/backendmanager.h"
#include "storage/systemlogdatabase.h"
#include "storage/usersdatabase.h"

#include <QDebug>

#include <exception>

namespace {

// The stand-alone run mode: the root installs the log handler and the server locale.
constexpr int StandaloneRunMode = 0;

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
    root.journal().logSystem(QStringLiteral(QT_TRANSLATE_NOOP(
            "SystemMessage", "Встроенный администратор '%1' использует начальный пароль: смените его")),
                             {login});
}

} // namespace

BackendServer::BackendServer(const BackendOptions &options, QObject *parent)
    : QThread(parent)
    , m_options(options)
{
    setObjectName(QStringLiteral("BackendServer"));
}

BackendServer::~BackendServer()
{
    stopInstance();
}

bool BackendServer::startInstance()
{
    start();
    m_ready.acquire();
    if (!m_running)
        wait();
    return m_running;
}

void BackendServer::stopInstance()
{
    quit();
    wait();
}

void BackendServer::run()
{
    try {
        JsonMqSettings api;
        // The stand-alone server is what other machines talk to: every interface unless
        // the command line narrows it.
        api.bindAddress = m_options.bindAddress;
        BackendServices services;
        services.actions = actionsServiceFactory();
        services.modbus = modbusMappingServiceFactory();
        services.bacnet = bacnetMappingServiceFactory();
        BackendManager root(StandaloneRunMode, m_options.dataFolder, m_options.port,
                            jsonApiProviderFactory(api), Clock::system(), services);
        qInfo().noquote() << QStringLiteral("Server started in %1 on port %2 (updates on %3)")
                                     .arg(root.dataFolder())
                                     .arg(m_options.port)
                                     .arg(m_options.port + 1);
        warnAboutInitialPassword(root);
        m_running = true;
        m_ready.release();
        exec();
        qInfo() << "Server stopping";
    } catch (const std::exception &failure) {
        m_error = QString::fromLocal8Bit(failure.what());
    } catch (...) {
        m_error = QStringLiteral("unknown failure");
    }
    if (!m_running)
        m_ready.release();
}
