// A real server for model tests: one embedded instance on 127.0.0.1, a free pair of ports
// (another when a program holds them at the start) and a temporary data folder that starts
// empty, is seeded by the test before `start`, or is loaded from an archive such as the
// demonstration preset. `connect` gives a `JsonBackendCommunicator` logged in as "admin" or as
// "user" (group "user", added by the administrator first), Connected, with the first
// publications received; `connectAs` logs a given communicator in as any login. The instance
// runs every service of a complete server (actions, Modbus, BACnet): the shared assembly offers
// no choice among them. GUI thread; link tarvik_embedded and tarvik_communicator.
#pragma once

#include "apitestsupport.h"
#include "app/client/embedded/embeddedbackendserver.h"
#include "communicator/jsonbackendcommunicator.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class LiveServer
{
public:
    enum class Login { Admin, User };

    static constexpr int WaitMs = 20000;

    LiveServer()
        : m_server(QCoreApplication::applicationDirPath())
        , m_port(ApiTest::freePortPair())
    {
        m_server.addInstance(Name, QDir(dataFolder()), m_port);
    }
    ~LiveServer() { stop(); }

    LiveServer(const LiveServer &) = delete;
    LiveServer &operator=(const LiveServer &) = delete;

    // The instance's data folder: seed it before `start`.
    QString dataFolder() const { return m_folder.filePath(QStringLiteral("data")); }
    quint16 port() const { return m_port; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    EmbeddedBackendServer &embedded() { return m_server; }

    // Fills the folder from an archive (".tkb2"); false when the load failed.
    bool loadArchive(const QString &fileName)
    {
        QSignalSpy loaded(&m_server, &EmbeddedBackendServer::loadFromFileSuccess);
        QSignalSpy failed(&m_server, &EmbeddedBackendServer::loadFromFileFailure);
        m_server.loadFromFile(Name, fileName);
        return QTest::qWaitFor([&] { return !loaded.isEmpty() || !failed.isEmpty(); }, WaitMs)
                && !loaded.isEmpty();
    }

    // Blocks until the instance runs; false when it could not start. A program that is no
    // test can hold the ports drawn (testports.h keeps only tests apart): the instance is then
    // made anew on another pair, so `port` and `address` hold once this has returned true.
    bool start()
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            int busyPort = 0;
            const QMetaObject::Connection failure = QObject::connect(
                    &m_server, &EmbeddedBackendServer::instanceStartFailure,
                    [&busyPort](const QString &, int port, const QString &) { busyPort = port; });
            m_server.start(Name);
            QObject::disconnect(failure);
            if (m_server.isRunning(Name))
                return true;
            if (busyPort == 0)
                return false;
            m_server.removeInstance(Name);
            m_port = ApiTest::freePortPair();
            if (!m_server.addInstance(Name, QDir(dataFolder()), m_port))
                return false;
        }
        return false;
    }
    void stop() { m_server.stop(Name); }

    // A communicator Connected as `login`, its first publications in; null (with the test
    // failed) when any step does not come.
    std::unique_ptr<JsonBackendCommunicator> connect(Login login = Login::Admin)
    {
        if (login == Login::User && !m_userAdded) {
            auto admin = connect(Login::Admin);
            if (!admin)
                return nullptr;
            Model::UserInfo user;
            user.login = QStringLiteral("user");
            user.password = QStringLiteral("user-password");
            user.group = QStringLiteral("user");
            bool added = false;
            admin->addUsers({user}, [&added] { added = true; });
            if (!QTest::qWaitFor([&added] { return added; }, WaitMs)) {
                QTest::qFail("the user could not be added", __FILE__, __LINE__);
                return nullptr;
            }
            m_userAdded = true;
        }
        auto communicator = std::make_unique<JsonBackendCommunicator>();
        const bool admin = login == Login::Admin;
        if (!connectAs(*communicator, admin ? QStringLiteral("admin") : QStringLiteral("user"),
                       admin ? QStringLiteral("rpjda") : QStringLiteral("user-password")))
            return nullptr;
        return communicator;
    }

    // Connects a communicator that models may already follow, as any login; true once it
    // is Connected with its first publications in, false (with the test failed) otherwise.
    bool connectAs(JsonBackendCommunicator &communicator, const QString &login,
                   const QString &password)
    {
        QSignalSpy zones(&communicator, &AbstractBackendCommunicator::zonesReceived);
        QSignalSpy settings(&communicator, &AbstractBackendCommunicator::settingsReceived);
        communicator.init(address(), login, password);
        const bool ready = QTest::qWaitFor(
                [&] {
                    return communicator.status() == AbstractBackendCommunicator::Connected
                            && !zones.isEmpty() && !settings.isEmpty();
                },
                WaitMs);
        if (!ready)
            QTest::qFail("the communicator did not connect", __FILE__, __LINE__);
        return ready;
    }

private:
    static inline const QString Name = QStringLiteral("live");

    QTemporaryDir m_folder;
    EmbeddedBackendServer m_server;
    quint16 m_port = 0;
    bool m_userAdded = false;
};
