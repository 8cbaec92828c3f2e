// The configurator connection against a configurator service on loopback HTTP: what goes on
// the wire (paths, methods, bodies, headers, cookies), the login throttle on a hand-moved
// clock, the status and documents that replies drive, backup downloads into a temporary
// download folder, and log lines that never carry a password or a Wi-Fi key.
#include "system/configuratorconnection.h"

#include "clocksteps.h"
#include "configuratorpeer.h"
#include "manualclock.h"
#include "smallfilesystem.h"
#include "tarviktest.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Records what is handed to the network synchronously, so that "nothing was sent" is a
// check right after the call rather than a wait.
class RecordingManager : public QNetworkAccessManager
{
public:
    RecordingManager() { setProxy(QNetworkProxy::NoProxy); }
    QStringList sent;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override
    {
        static const char *const names[] = {"?", "HEAD", "GET", "PUT", "POST", "DELETE", "CUSTOM"};
        sent.append(QString::fromLatin1(names[op]) + ' ' + request.url().path());
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    }
};

QStringList capturedLog;

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLog.append(message);
}

const QByteArray NetworkDocument = R"({"defaultGateway":"192.168.1.1","dns":["8.8.8.8"],"connections":[]})";
const QByteArray BackupsDocument = R"({"backups":[{"name":"a.tkb2","created":"2026-12-01T03:00:00","size":10}],
"settings":{"enabled":true,"interval_days":1,"limit_mb":100,"backup_time":"03:00:00"}})";

// The one warning a connection gives when it stops logging in after refusals.
void expectGivingUp()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ConfigConn: Requests still refused.*"));
}

} // namespace

// Waits until the peer has read `count` requests in all and every reply came back.
#define SETTLE(count)                                                                          \
    do {                                                                                       \
        QTRY_COMPARE_WITH_TIMEOUT(int(m_peer->requests.size()), int(count), 10000);            \
        QTRY_COMPARE_WITH_TIMEOUT(m_finished, int(m_manager->sent.size()), 10000);             \
    } while (false)

namespace {

// The kept and failed signals of the four saves of a connection.
struct SaveSpies
{
    explicit SaveSpies(ConfiguratorConnection *connection)
        : interfaceKept(connection, &ConfiguratorConnection::interfaceSaveFinished)
        , dnsKept(connection, &ConfiguratorConnection::dnsSaveFinished)
        , gatewayKept(connection, &ConfiguratorConnection::gatewaySaveFinished)
        , backupsKept(connection, &ConfiguratorConnection::autobackupsSettingsSaveFinished)
        , interfaceFailed(connection, &ConfiguratorConnection::interfaceSaveFailed)
        , dnsFailed(connection, &ConfiguratorConnection::dnsSaveFailed)
        , gatewayFailed(connection, &ConfiguratorConnection::gatewaySaveFailed)
        , backupsFailed(connection, &ConfiguratorConnection::autobackupsSettingsSaveFailed)
    { }
    // The kept and the failed signal of each save, by its path.
    QMap<QString, std::pair<QSignalSpy *, QSignalSpy *>> byPath()
    {
        return {{"/interfaces", {&interfaceKept, &interfaceFailed}},
                {"/dns", {&dnsKept, &dnsFailed}},
                {"/gateway", {&gatewayKept, &gatewayFailed}},
                {"/autobackup_settings", {&backupsKept, &backupsFailed}}};
    }

    QSignalSpy interfaceKept;
    QSignalSpy dnsKept;
    QSignalSpy gatewayKept;
    QSignalSpy backupsKept;
    QSignalSpy interfaceFailed;
    QSignalSpy dnsFailed;
    QSignalSpy gatewayFailed;
    QSignalSpy backupsFailed;
};

// The save of that path with values of its own.
void sendSave(ConfiguratorConnection &connection, const QString &path)
{
    if (path == "/interfaces")
        connection.saveInterface(QVariantMap{{"ifname", "eth1"}, {"dhcp", true}});
    else if (path == "/dns")
        connection.saveDns(QVariantMap{{"dns", QStringList{"10.0.0.53", "", ""}}});
    else if (path == "/gateway")
        connection.saveGateway(QVariantMap{{"gateway", "10.0.0.1"}});
    else
        connection.saveAutobackupSettings(QVariantMap{{"enabled", true}, {"limit_mb", 100}});
}

} // namespace

class TestConfiguratorConnection : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void localhostSendsOnlyNetwork();
    void remoteLogsInThenReadsEverything_data();
    void remoteLogsInThenReadsEverything();
    void wrongPasswordFailsAuth();
    void loginThrottle();
    void loginThrottleKeepsItsIntervalWhenTheClockIsSet_data();
    void loginThrottleKeepsItsIntervalWhenTheClockIsSet();
    void networkFailureResetsThrottle();
    void documents();
    void requestsOnTheWire();
    void backupDownloadName_data();
    void backupDownloadName();
    void backupDownloadKeepsEarlierFile();
    void backupDownloadOnAFullDisk();
    void contentDispositionName_data();
    void contentDispositionName();
    void refusalsGiveUp();
    void localRefusalsGiveUp();
    void replyFromEarlierAddressIgnored();
    void instancesKeepTheirOwnReplies();
    void setServerFollowsConnection();
    void secretsNeverLogged();
    void saveAnswers_data();
    void saveAnswers();
    void saveAnsweredWhenTheAddressMoves_data();
    void saveAnsweredWhenTheAddressMoves();

private:
    QUrl remoteAddress() const { return QUrl(QStringLiteral("http://127.0.0.2:%1").arg(m_peer->port())); }
    QUrl localAddress() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_peer->port())); }
    std::unique_ptr<ConfiguratorConnection> remote(const QString &login, const QString &password);

    std::unique_ptr<RecordingManager> m_manager;
    std::unique_ptr<ConfiguratorPeer> m_peer;
    std::unique_ptr<ManualClock> m_clock;
    int m_finished = 0;
};

void TestConfiguratorConnection::init()
{
    m_manager = std::make_unique<RecordingManager>();
    m_peer = std::make_unique<ConfiguratorPeer>("operator", "s3cret");
    QVERIFY(m_peer->start());
    m_clock = std::make_unique<ManualClock>(QDateTime(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC));
    m_finished = 0;
    connect(m_manager.get(), &QNetworkAccessManager::finished, this, [this] { ++m_finished; });
    m_peer->setDocument("/api/ru_RU/network", NetworkDocument);
    m_peer->setDocument("/api/ru_RU/time", R"({"time":"12:00:00","timezone":"Europe/Moscow"})");
    m_peer->setDocument("/api/ru_RU/hardware", R"({"firmware_version":"3.1"})");
    m_peer->setDocument("/api/ru_RU/downloads", R"({"hasWindowsApp":false})");
    m_peer->setDocument("/api/ru_RU/autobackups", BackupsDocument);
}

void TestConfiguratorConnection::cleanup()
{
    m_peer.reset();
    m_manager.reset();
}

std::unique_ptr<ConfiguratorConnection> TestConfiguratorConnection::remote(const QString &login,
                                                                           const QString &password)
{
    // Built without an address so that the clock is in place before the first login.
    auto connection = std::make_unique<ConfiguratorConnection>(m_manager.get(), QUrl(), login,
                                                               password, "ru_RU");
    connection->setClock(m_clock.get());
    connection->setAddress(remoteAddress());
    return connection;
}

void TestConfiguratorConnection::localhostSendsOnlyNetwork()
{
    m_peer->setLoginRequired(false);
    ConfiguratorConnection local(m_manager.get(), localAddress(), {}, {}, "ru_RU");
    QSignalSpy networkSpy(&local, &ConfiguratorConnection::networkChanged);
    QCOMPARE(m_manager->sent, QStringList{"GET /api/ru_RU/network"});
    QCOMPARE(local.status(), ConfiguratorConnection::Disconnected);
    QVERIFY(!local.available());

    SETTLE(1);
    const ConfiguratorPeer::Request &request = m_peer->requests.first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path, QString("/api/ru_RU/network"));
    QVERIFY(!request.headers.contains("cookie"));
    QVERIFY(!request.headers.contains("content-type"));
    QVERIFY(!request.headers.contains("content-length"));
    QCOMPARE(request.headers.value("user-agent"), QByteArray("Mozilla/5.0"));
    QCOMPARE(request.headers.value("accept"), QByteArray("text/html, application/json; q=0.9"));
    QCOMPARE(local.status(), ConfiguratorConnection::Connected);
    QVERIFY(local.available());
    QCOMPARE(networkSpy.count(), 1);
    QCOMPARE(local.network().toMap().value("defaultGateway"), QVariant("192.168.1.1"));
    QCOMPARE(m_manager->sent, QStringList{"GET /api/ru_RU/network"});
}

void TestConfiguratorConnection::remoteLogsInThenReadsEverything_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("loginJson");
    QTest::addColumn<QByteArray>("passwordJson");
    QTest::addRow("both given") << "operator" << "s3cret" << QByteArray("\"operator\"")
                                << QByteArray("\"s3cret\"");
    QTest::addRow("empty password") << "operator" << "" << QByteArray("\"operator\"")
                                    << QByteArray("null");
    QTest::addRow("empty login") << "" << "s3cret" << QByteArray("null") << QByteArray("\"s3cret\"");
}

void TestConfiguratorConnection::remoteLogsInThenReadsEverything()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QByteArray, loginJson);
    QFETCH(QByteArray, passwordJson);
    m_peer = std::make_unique<ConfiguratorPeer>(login, password);
    QVERIFY(m_peer->start());
    m_peer->setDocument("/api/ru_RU/network", NetworkDocument);
    m_peer->setDocument("/api/ru_RU/time", R"({"time":"12:00:00"})");
    m_peer->setDocument("/api/ru_RU/hardware", R"({"firmware_version":"3.1"})");
    m_peer->setDocument("/api/ru_RU/downloads", R"({"hasWindowsApp":true})");
    m_peer->setDocument("/api/ru_RU/autobackups", BackupsDocument);

    auto connection = std::make_unique<ConfiguratorConnection>(m_manager.get(), QUrl(), login,
                                                               password, "ru_RU");
    connection->setClock(m_clock.get());
    QSignalSpy statusSpy(connection.get(), &ConfiguratorConnection::connectionStatusChanged);
    connection->setAddress(remoteAddress());
    QCOMPARE(m_manager->sent, QStringList{"POST /auth"});
    QCOMPARE(connection->status(), ConfiguratorConnection::AuthInProgress);
    QCOMPARE(statusSpy.count(), 1);
    QVERIFY(connection->available());

    SETTLE(6);
    const ConfiguratorPeer::Request auth = m_peer->requests.first();
    QCOMPARE(auth.path, QString("/auth"));
    QCOMPARE(auth.headers.value("content-type"), QByteArray("application/json; chartset=utf8"));
    QCOMPARE(auth.headers.value("content-length").toInt(), auth.body.size());
    QVERIFY2(auth.body.contains("\"login\": " + loginJson), auth.body.constData());
    QVERIFY2(auth.body.contains("\"password\": " + passwordJson), auth.body.constData());
    QVERIFY(!auth.headers.contains("cookie"));

    QCOMPARE(m_peer->lines(),
             QStringList({"POST /auth", "GET /api/ru_RU/network", "GET /api/ru_RU/time",
                          "GET /api/ru_RU/hardware", "GET /api/ru_RU/downloads",
                          "GET /api/ru_RU/autobackups"}));
    QCOMPARE(m_peer->refusedForCookies, 0);
    QCOMPARE(connection->status(), ConfiguratorConnection::Connected);
    QVERIFY(connection->network().isValid());
    QVERIFY(connection->time().isValid());
    QVERIFY(connection->hardware().isValid());
    QVERIFY(connection->downloads().isValid());
    QCOMPARE(connection->autobackups().toMap().value("settings").toMap().value("backup_time"),
             QVariant("03:00:00"));

    // A second login replaces the cookies rather than adding to them.
    m_clock->advance(10s);
    connection->reconnect();
    SETTLE(12);
    const QByteArray cookies = m_peer->requests.last().headers.value("cookie");
    QCOMPARE(cookies.count("session="), 1);
    QCOMPARE(m_peer->refusedForCookies, 0);
}

void TestConfiguratorConnection::wrongPasswordFailsAuth()
{
    auto connection = remote("operator", "wrong");
    SETTLE(1);
    QCOMPARE(connection->status(), ConfiguratorConnection::AuthFailed);
    QVERIFY(!connection->available());
    QVERIFY(!connection->network().isValid());

    // The service asking for a login by redirect is a refusal too.
    m_peer->script("POST", "/auth", {302, {}, {{"Location", "/login"}}});
    m_clock->advance(5s);
    connection->setPassword("s3cret");
    connection->reconnect();
    QCOMPARE(connection->status(), ConfiguratorConnection::AuthInProgress);
    SETTLE(2);
    QCOMPARE(connection->status(), ConfiguratorConnection::AuthFailed);
}

void TestConfiguratorConnection::loginThrottle()
{
    auto connection = remote("operator", "wrong");
    SETTLE(1);
    QCOMPARE(connection->status(), ConfiguratorConnection::AuthFailed);

    // Four whole seconds after the refused login: nothing goes out.
    m_clock->advance(4999ms);
    connection->reconnect();
    QCOMPARE(m_manager->sent, QStringList{"POST /auth"});
    QCOMPARE(connection->status(), ConfiguratorConnection::AuthFailed);

    // Five seconds after it: a new login.
    m_clock->advance(1ms);
    connection->reconnect();
    QCOMPARE(m_manager->sent, QStringList({"POST /auth", "POST /auth"}));
    SETTLE(2);

    // A clock set back does not let a login through either.
    m_clock->set(m_clock->now().addSecs(-60));
    connection->reconnect();
    QCOMPARE(m_manager->sent.size(), 2);

    // A successful login lifts the throttle: the next reconnect goes out at once.
    m_clock->advance(120s);
    connection->setPassword("s3cret");
    connection->reconnect();
    SETTLE(8);
    QCOMPARE(connection->status(), ConfiguratorConnection::Connected);
    connection->reconnect();
    QCOMPARE(m_manager->sent.last(), QString("POST /auth"));
    SETTLE(14);
}

void TestConfiguratorConnection::loginThrottleKeepsItsIntervalWhenTheClockIsSet_data()
{
    QTest::addColumn<int>("stepSeconds");
    QTest::addColumn<bool>("afterRefusals");
    ClockSteps::addRows("login", [](QTestData &row) { row << false; });
    ClockSteps::addRows("login after refused requests", [](QTestData &row) { row << true; });
}

// The station's clock set back or forward an hour neither holds the logins back for the size
// of the step nor lets one through before its time: the throttle counts the time that passed.
void TestConfiguratorConnection::loginThrottleKeepsItsIntervalWhenTheClockIsSet()
{
    QFETCH(int, stepSeconds);
    QFETCH(bool, afterRefusals);
    // A refused password keeps every login throttled; a service that takes the login and
    // refuses every request makes each refusal ask for a new one.
    auto connection = remote("operator", afterRefusals ? "s3cret" : "wrong");
    if (afterRefusals) {
        SETTLE(6);
        QCOMPARE(connection->status(), ConfiguratorConnection::Connected);
        for (const QString resource : {"network", "time", "hardware", "downloads", "autobackups"})
            m_peer->script("GET", "/api/ru_RU/" + resource, {403, {}, {}});
        // The third login after refusals is the last one: the refusals after it give up.
        expectGivingUp();
    }
    qsizetype counted = afterRefusals ? m_manager->sent.count("POST /auth") : 0;
    const auto poll = [&] {
        if (afterRefusals)
            connection->requestTime();
        else
            connection->reconnect();
        // Every reply in before the clock moves on: a refused request asks for its login
        // only when its answer is in.
        if (!QTest::qWaitFor([this] { return m_finished == int(m_manager->sent.size()); },
                             10000)) {
            qWarning("The service's replies did not all come back within 10 s");
            return -1;
        }
        const qsizetype logins = m_manager->sent.count("POST /auth");
        const qsizetype fresh = logins - counted;
        counted = logins;
        return int(fresh);
    };
    ClockSteps::keepsItsInterval(*m_clock, stepSeconds,
                                 ConfiguratorConnection::LoginThrottleSeconds * 1000 + 999,
                                 (ConfiguratorConnection::LoginThrottleSeconds + 1) * 1000, poll);
}

void TestConfiguratorConnection::networkFailureResetsThrottle()
{
    // A port nobody listens on: the login fails at network level.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::AnyIPv4));
    const quint16 deadPort = closed.serverPort();
    closed.close();

    ConfiguratorConnection connection(m_manager.get(), QUrl(), "operator", "s3cret", "ru_RU");
    connection.setClock(m_clock.get());
    connection.setAddress(QUrl(QStringLiteral("http://127.0.0.2:%1").arg(deadPort)));
    QCOMPARE(connection.status(), ConfiguratorConnection::AuthInProgress);
    QTRY_COMPARE(connection.status(), ConfiguratorConnection::Disconnected);
    connection.reconnect();
    QCOMPARE(m_manager->sent, QStringList({"POST /auth", "POST /auth"}));
    QTRY_COMPARE(m_finished, 2);
}

void TestConfiguratorConnection::documents()
{
    auto connection = remote("operator", "s3cret");
    SETTLE(6);
    QSignalSpy networkSpy(connection.get(), &ConfiguratorConnection::networkChanged);
    QSignalSpy backupsSpy(connection.get(), &ConfiguratorConnection::autobackupsChanged);
    QSignalSpy timeSpy(connection.get(), &ConfiguratorConnection::timeChanged);

    // The same document twice: two change signals.
    connection->requestNetwork();
    connection->requestNetwork();
    SETTLE(8);
    QCOMPARE(networkSpy.count(), 2);

    // Without its required member, or not JSON at all, a document is ignored.
    m_peer->setDocument("/api/ru_RU/network", "{}");
    connection->requestNetwork();
    m_peer->setDocument("/api/ru_RU/time", "not json");
    connection->requestTime();
    m_peer->setDocument("/api/ru_RU/autobackups", R"({"backups":[]})");
    connection->requestAutobackups();
    SETTLE(11);
    QCOMPARE(networkSpy.count(), 2);
    QCOMPARE(timeSpy.count(), 0);
    QCOMPARE(backupsSpy.count(), 0);
    QCOMPARE(connection->network().toMap().value("defaultGateway"), QVariant("192.168.1.1"));
    QVERIFY(connection->autobackups().isValid());

    // A 404 clears the document; a later one with both members brings it back.
    m_peer->script("GET", "/api/ru_RU/autobackups", {404, {}, {}});
    connection->requestAutobackups();
    SETTLE(12);
    QCOMPARE(backupsSpy.count(), 1);
    QVERIFY(!connection->autobackups().isValid());
    QVERIFY(connection->network().isValid());

    m_peer->unscript("GET", "/api/ru_RU/autobackups");
    m_peer->setDocument("/api/ru_RU/autobackups", BackupsDocument);
    connection->requestAutobackups();
    SETTLE(13);
    QCOMPARE(backupsSpy.count(), 2);
    QVERIFY(connection->autobackups().isValid());

    // Other failures leave documents and status alone.
    m_peer->script("GET", "/api/ru_RU/network", {500, {}, {}});
    connection->requestNetwork();
    SETTLE(14);
    QCOMPARE(networkSpy.count(), 2);
    QVERIFY(connection->network().isValid());
    QCOMPARE(connection->status(), ConfiguratorConnection::Connected);

    // A new locale serves the next request, and sends nothing by itself.
    connection->setLocale("en_GB");
    QCOMPARE(m_manager->sent.size(), 14);
    m_peer->setDocument("/api/en_GB/time", R"({"time":"09:00:00"})");
    connection->requestTime();
    SETTLE(15);
    QCOMPARE(m_peer->requests.last().path, QString("/api/en_GB/time"));
    QCOMPARE(connection->time().toMap().value("time"), QVariant("09:00:00"));
}

void TestConfiguratorConnection::requestsOnTheWire()
{
    auto connection = remote("operator", "s3cret");
    SETTLE(6);
    const QStringList paths{"/interfaces", "/dns", "/gateway", "/autobackup_settings",
                            "/autobackup_restore", "/autobackup"};
    for (const QString &path : paths)
        m_peer->script(path == "/autobackup" ? "DELETE" : "POST", path, {200, {}, {}});

    QSignalSpy interfaceSpy(connection.get(), &ConfiguratorConnection::interfaceSaveFinished);
    QSignalSpy dnsSpy(connection.get(), &ConfiguratorConnection::dnsSaveFinished);
    QSignalSpy gatewaySpy(connection.get(), &ConfiguratorConnection::gatewaySaveFinished);
    QSignalSpy settingsSpy(connection.get(),
                           &ConfiguratorConnection::autobackupsSettingsSaveFinished);
    QSignalSpy restoreSpy(connection.get(), &ConfiguratorConnection::autobackupsRestoreFinished);
    QSignalSpy removeSpy(connection.get(), &ConfiguratorConnection::autobackupsRemoveFinished);

    const QVariantMap iface{{"ifname", "wlan0"}, {"dhcp", true}, {"psk", "wifi-key-77"},
                            {"wifi_ap_channel", 6}};
    connection->saveInterface(iface);
    connection->saveDns(QVariantMap{{"dns", QStringList{"8.8.8.8", "", ""}}});
    connection->saveGateway(QVariantMap{{"gateway", "192.168.1.1"}});
    connection->saveAutobackupSettings(QVariantMap{{"enabled", true}, {"limit_mb", 100}});
    connection->restoreAutobackup("b 1.tkb2");
    connection->removeAutobackup("b 1.tkb2");
    // Each of the three network saves is followed by a read of the network.
    SETTLE(15);
    QCOMPARE(m_peer->lines().mid(6).count("GET /api/ru_RU/network"), 3);

    QHash<QString, ConfiguratorPeer::Request> byPath;
    for (int i = 6; i < 15; ++i) {
        if (m_peer->requests[i].method != "GET")
            byPath[m_peer->requests[i].path] = m_peer->requests[i];
    }
    QCOMPARE(byPath.size(), 6);
    for (const QString &path : paths) {
        const ConfiguratorPeer::Request request = byPath.value(path);
        QVERIFY2(request.headers.value("cookie").contains("session=" + m_peer->session()),
                 qPrintable(path));
        if (request.method == "POST") {
            QCOMPARE(request.headers.value("content-type"),
                     QByteArray("application/json; chartset=utf8"));
            QCOMPARE(request.headers.value("content-length").toInt(), request.body.size());
        }
    }
    QCOMPARE(QJsonDocument::fromJson(byPath["/interfaces"].body).object().toVariantMap(), iface);
    QCOMPARE(QJsonDocument::fromJson(byPath["/autobackup_restore"].body).object().value("name"),
             QJsonValue("b 1.tkb2"));
    QCOMPARE(byPath["/autobackup"].method, QByteArray("DELETE"));
    QCOMPARE(byPath["/autobackup"].query, QByteArray("name=b%201.tkb2"));
    QVERIFY(!byPath["/autobackup"].headers.contains("content-type"));

    for (QSignalSpy *spy : {&interfaceSpy, &dnsSpy, &gatewaySpy, &settingsSpy, &restoreSpy, &removeSpy})
        QCOMPARE(spy->count(), 1);
}

void TestConfiguratorConnection::backupDownloadName_data()
{
    QTest::addColumn<QByteArray>("disposition");
    QTest::addColumn<QString>("saved");
    QTest::addRow("folder part dropped")
            << QByteArray("attachment; filename=../../evil.tkb2") << "evil.tkb2";
    QTest::addRow("quoted") << QByteArray("attachment; filename=\"backup 2026.tkb2\"; size=3")
                            << "backup 2026.tkb2";
    QTest::addRow("unquoted to the semicolon")
            << QByteArray("attachment; filename=b.tkb2; size=3") << "b.tkb2";
    QTest::addRow("backslashes") << QByteArray("attachment; filename=\"..\\\\..\\\\w.tkb2\"")
                                 << "w.tkb2";
    QTest::addRow("only a parent") << QByteArray("attachment; filename=\"..\"")
                                   << "tarvik_unknown_autobackup.tkb2";
    QTest::addRow("ends in a slash") << QByteArray("attachment; filename=x/")
                                     << "tarvik_unknown_autobackup.tkb2";
    QTest::addRow("no header") << QByteArray() << "tarvik_unknown_autobackup.tkb2";
}

void TestConfiguratorConnection::backupDownloadName()
{
    QFETCH(QByteArray, disposition);
    QFETCH(QString, saved);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString downloads = folder.filePath("Downloads");
    QVERIFY(QDir().mkpath(downloads));

    auto connection = remote("operator", "s3cret");
    connection->setDownloadFolder(downloads);
    SETTLE(6);
    QList<QPair<QByteArray, QByteArray>> headers;
    if (!disposition.isEmpty())
        headers.append({"Content-Disposition", disposition});
    m_peer->script("GET", "/autobackup", {200, "backup bytes", headers});
    QSignalSpy downloadSpy(connection.get(), &ConfiguratorConnection::autobackupFileDownloaded);
    connection->downloadAutobackup("evil.tkb2");
    SETTLE(7);
    QCOMPARE(m_peer->requests.last().query, QByteArray("name=evil.tkb2"));

    QCOMPARE(downloadSpy.count(), 1);
    const QString path = QDir(downloads).absoluteFilePath(saved);
    QCOMPARE(downloadSpy.first().first().toString(), path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("backup bytes"));
    // Nothing landed beside or above the download folder.
    QCOMPARE(QDir(downloads).entryList(QDir::Files), QStringList{saved});
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
}

void TestConfiguratorConnection::backupDownloadKeepsEarlierFile()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile earlier(folder.filePath("evil.tkb2"));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();

    auto connection = remote("operator", "s3cret");
    connection->setDownloadFolder(folder.path());
    SETTLE(6);
    m_peer->script("GET", "/autobackup",
                   {200, "new", {{"Content-Disposition", "attachment; filename=evil.tkb2"}}});
    QSignalSpy downloadSpy(connection.get(), &ConfiguratorConnection::autobackupFileDownloaded);
    connection->downloadAutobackup("evil.tkb2");
    connection->downloadAutobackup("evil.tkb2");
    SETTLE(8);
    QCOMPARE(downloadSpy.count(), 2);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
             QStringList({"evil (1).tkb2", "evil (2).tkb2", "evil.tkb2"}));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier"));

    // A folder that cannot be written reports an empty path.
    connection->setDownloadFolder(folder.filePath("missing/deeper"));
    connection->downloadAutobackup("evil.tkb2");
    SETTLE(9);
    QCOMPARE(downloadSpy.count(), 3);
    QCOMPARE(downloadSpy.last().first().toString(), QString());
}

// A download the disk cannot take is reported as not saved, and leaves no empty file.
void TestConfiguratorConnection::backupDownloadOnAFullDisk()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const SmallFileSystem disk(folder.path());
    if (!disk.isMounted())
        QSKIP("no right to mount a small file system here");
    QVERIFY(disk.fill());

    auto connection = remote("operator", "s3cret");
    connection->setDownloadFolder(folder.path());
    SETTLE(6);
    m_peer->script("GET", "/autobackup",
                   {200, QByteArray(6144, 'b'),
                    {{"Content-Disposition", "attachment; filename=site.tkb2"}}});
    QSignalSpy downloadSpy(connection.get(), &ConfiguratorConnection::autobackupFileDownloaded);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Could not save the backup"));
    connection->downloadAutobackup("site.tkb2");
    SETTLE(7);
    QCOMPARE(downloadSpy.count(), 1);
    QCOMPARE(downloadSpy.first().first().toString(), QString());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"filler"});
}

void TestConfiguratorConnection::contentDispositionName_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("name");
    QTest::addRow("double quotes") << "attachment; filename=\"a b.tkb2\"" << "a b.tkb2";
    QTest::addRow("single quotes") << "attachment; filename='a.tkb2'; x=1" << "a.tkb2";
    QTest::addRow("unquoted") << "attachment; filename=a.tkb2; x=1" << "a.tkb2";
    QTest::addRow("none") << "attachment" << "";
}

void TestConfiguratorConnection::contentDispositionName()
{
    QFETCH(QString, header);
    QFETCH(QString, name);
    QCOMPARE(ConfiguratorConnection::contentDispositionName(header), name);
}

void TestConfiguratorConnection::refusalsGiveUp()
{
    auto connection = remote("operator", "s3cret");
    SETTLE(6);
    QCOMPARE(connection->status(), ConfiguratorConnection::Connected);
    // From now on the service accepts the login but refuses every request.
    for (const QString resource : {"network", "time", "hardware", "downloads", "autobackups"})
        m_peer->script("GET", "/api/ru_RU/" + resource, {403, {}, {}});
    const auto logins = [this] { return int(m_manager->sent.count("POST /auth")); };

    // The refused request starts a login; the five documents after it are refused again,
    // and the login they would start waits for the throttle.
    connection->requestTime();
    SETTLE(13);
    QCOMPARE(logins(), 2);

    // Each throttle interval lets one more login through, up to the limit; the refusals
    // after the last one end the repetition with an error, given once.
    int expected = 13;
    for (int round = 2; round <= ConfiguratorConnection::MaxRefusalLogins; ++round) {
        const bool last = round == ConfiguratorConnection::MaxRefusalLogins;
        if (last)
            expectGivingUp();
        m_clock->advance(5s);
        connection->requestTime();
        expected += 7;
        SETTLE(expected);
        QCOMPARE(logins(), round + 1);
        QCOMPARE(connection->status(),
                 last ? ConfiguratorConnection::AuthFailed : ConfiguratorConnection::Connected);
    }
    QVERIFY(!connection->available());

    // Given up: a later refusal starts no login, whatever the clock says.
    m_clock->advance(5s);
    connection->requestTime();
    SETTLE(expected + 1);
    QCOMPARE(logins(), ConfiguratorConnection::MaxRefusalLogins + 1);
    QCOMPARE(connection->status(), ConfiguratorConnection::AuthFailed);

    // The user asking again starts over.
    connection->reconnect();
    QCOMPARE(m_manager->sent.last(), QString("POST /auth"));
    QCOMPARE(connection->status(), ConfiguratorConnection::AuthInProgress);
    QTRY_VERIFY(m_peer->requests.size() > expected + 1);
}

void TestConfiguratorConnection::localRefusalsGiveUp()
{
    m_peer->setLoginRequired(false);
    m_peer->script("GET", "/api/ru_RU/network", {403, {}, {}});
    ConfiguratorConnection local(m_manager.get(), QUrl(), {}, {}, "ru_RU");
    local.setClock(m_clock.get());
    local.setAddress(localAddress());
    SETTLE(2);
    // One repeat, then the throttle holds: no request storm against the local service.
    QCOMPARE(m_manager->sent, QStringList({"GET /api/ru_RU/network", "GET /api/ru_RU/network"}));

    for (int round = 2; round <= ConfiguratorConnection::MaxRefusalLogins; ++round) {
        const bool last = round == ConfiguratorConnection::MaxRefusalLogins;
        if (last)
            expectGivingUp();
        m_clock->advance(5s);
        local.requestNetwork();
        SETTLE(2 * round);
        QCOMPARE(local.status(), last ? ConfiguratorConnection::AuthFailed
                                      : ConfiguratorConnection::Disconnected);
    }
    // Given up: the next refusal is not repeated.
    m_clock->advance(5s);
    local.requestNetwork();
    SETTLE(2 * ConfiguratorConnection::MaxRefusalLogins + 1);
    QCOMPARE(local.status(), ConfiguratorConnection::AuthFailed);
    QCOMPARE(m_manager->sent.size(), 2 * ConfiguratorConnection::MaxRefusalLogins + 1);
}

void TestConfiguratorConnection::replyFromEarlierAddressIgnored()
{
    ConfiguratorPeer other("operator", "s3cret");
    QVERIFY(other.start());
    auto connection = remote("operator", "s3cret");
    QSignalSpy statusSpy(connection.get(), &ConfiguratorConnection::connectionStatusChanged);
    // The address moves to another port before the login is answered (a login later).
    m_clock->advance(5s);
    connection->setAddress(QUrl(QStringLiteral("http://127.0.0.2:%1").arg(other.port())));
    QCOMPARE(connection->host(), QString("127.0.0.2"));
    QTRY_COMPARE(int(other.requests.size()), 6);
    // Only the new peer's answers moved the status: the old login answer changed nothing.
    QCOMPARE(int(m_peer->requests.size()), 1);
    QCOMPARE(int(statusSpy.count()), 1); // from AuthInProgress to Connected
    QCOMPARE(connection->status(), ConfiguratorConnection::Connected);
    QTRY_COMPARE(m_finished, 7);
}

void TestConfiguratorConnection::instancesKeepTheirOwnReplies()
{
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::AnyIPv4));
    const quint16 deadPort = closed.serverPort();
    closed.close();

    m_peer->setLoginRequired(false);
    ConfiguratorConnection local(m_manager.get(), localAddress(), {}, {}, "ru_RU");
    SETTLE(1);
    QCOMPARE(local.status(), ConfiguratorConnection::Connected);

    ConfiguratorConnection broken(m_manager.get(), QUrl(), "operator", "s3cret", "ru_RU");
    broken.setClock(m_clock.get());
    broken.setAddress(QUrl(QStringLiteral("http://127.0.0.2:%1").arg(deadPort)));
    QTRY_COMPARE(broken.status(), ConfiguratorConnection::Disconnected);
    QCOMPARE(local.status(), ConfiguratorConnection::Connected);
    QVERIFY(local.network().isValid());
}

void TestConfiguratorConnection::setServerFollowsConnection()
{
    std::unique_ptr<ConfiguratorConnection> remoteOne(
            ConfiguratorConnection::createRemote(m_manager.get()));
    QVERIFY(m_manager->sent.isEmpty());
    QCOMPARE(remoteOne->locale(), QString("ru_RU"));
    QCOMPARE(remoteOne->status(), ConfiguratorConnection::Disconnected);

    QCOMPARE(ConfiguratorConnection::serviceAddress("192.168.1.20"), QUrl("http://192.168.1.20"));
    QCOMPARE(ConfiguratorConnection::serviceAddress("fe80::1").toString(), QString("http://[fe80::1]"));
    QCOMPARE(ConfiguratorConnection::serviceAddress(""), QUrl());

    remoteOne->setClock(m_clock.get());
    QSignalSpy addressSpy(remoteOne.get(), &ConfiguratorConnection::addressChanged);
    remoteOne->setServer("127.0.0.2", "operator", "s3cret");
    QCOMPARE(remoteOne->address(), QUrl("http://127.0.0.2"));
    QCOMPARE(remoteOne->username(), QString("operator"));
    QCOMPARE(remoteOne->password(), QString("s3cret"));
    QCOMPARE(addressSpy.count(), 1);
    QCOMPARE(m_manager->sent, QStringList{"POST /auth"});
    // The same server again (each change to Connected): nothing changes, nothing is sent.
    remoteOne->setServer("127.0.0.2", "operator", "s3cret");
    QCOMPARE(addressSpy.count(), 1);
    QCOMPARE(m_manager->sent.size(), 1);

    // A host and port: host reads without the port, requests go to the port.
    ConfiguratorConnection withPort(m_manager.get(), QUrl(), {}, {}, "ru_RU");
    withPort.setClock(m_clock.get());
    withPort.setAddress(remoteAddress());
    QCOMPARE(withPort.host(), QString("127.0.0.2"));
    QTRY_COMPARE(m_peer->requests.size(), 1);

    std::unique_ptr<ConfiguratorConnection> local(
            ConfiguratorConnection::createLocalhost(m_manager.get()));
    QCOMPARE(local->address(), QUrl("http://127.0.0.1"));
    QCOMPARE(m_manager->sent.last(), QString("GET /api/ru_RU/network"));
    // Let every reply land before the connections go away.
    QTRY_COMPARE_WITH_TIMEOUT(m_finished, int(m_manager->sent.size()), 10000);
}

void TestConfiguratorConnection::secretsNeverLogged()
{
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    capturedLog.clear();
    {
        auto connection = remote("operator", "s3cret");
        SETTLE(6);
        m_peer->script("POST", "/interfaces", {200, {}, {}});
        connection->saveInterface(QVariantMap{{"ifname", "wlan0"}, {"psk", "wifi-key-77"}});
        // The save, and the read of the network that follows its answer.
        SETTLE(8);
        m_clock->advance(10s);
        connection->setPassword("other-pass");
        connection->reconnect();
        SETTLE(9);
    }
    qInstallMessageHandler(previous);
    const QString log = capturedLog.join('\n');
    QVERIFY(log.contains("ConfigConn: Sending login request"));
    QVERIFY(log.contains("ConfigConn: Sending interface POST"));
    QVERIFY(log.contains("wlan0"));
    QVERIFY(!log.contains("s3cret"));
    QVERIFY(!log.contains("other-pass"));
    QVERIFY(!log.contains("wifi-key-77"));
    QVERIFY(!log.contains("psk"));
}

void TestConfiguratorConnection::saveAnswers_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // Empty: the device kept it; a trailing "*" stands for any text.
    QTest::addColumn<QString>("reason");

    for (const char *save : {"/interfaces", "/dns", "/gateway", "/autobackup_settings"}) {
        const QString path = QString::fromLatin1(save);
        QTest::addRow("%s 200", save) << path << 200 << QByteArray("{}") << QString();
        QTest::addRow("%s 400 with a reason", save)
                << path << 400 << QByteArray(R"({"error":"адрес 10.0.0.300 не подходит"})")
                << "устройство ответило 400: адрес 10.0.0.300 не подходит";
        QTest::addRow("%s 500 without a body", save)
                << path << 500 << QByteArray() << "устройство ответило 500 (Internal Server Error)";
        QTest::addRow("%s 403", save) << path << 403 << QByteArray()
                                      << "устройство запросило вход заново, сохраните ещё раз";
        QTest::addRow("%s hung up", save) << path << 0 << QByteArray() << "устройство не ответило: *";
    }

    // What of the device's answer is read, on one of them.
    const QString dns = "/dns";
    for (const char *key : {"message", "detail", "reason"}) {
        QTest::addRow("the member %s", key)
                << dns << 400 << QByteArray("{\"") + key + "\": \"no such server\"}"
                << "устройство ответило 400: no such server";
    }
    QTest::addRow("a member that is no text")
            << dns << 400 << QByteArray(R"({"error": 17})") << "устройство ответило 400 (Bad Request)";
    QTest::addRow("plain text") << dns << 400 << QByteArray("  no such\n server ")
                                << "устройство ответило 400: no such server";
    QTest::addRow("a page of markup") << dns << 500 << QByteArray("<html><body>Traceback</body></html>")
                                      << "устройство ответило 500 (Internal Server Error)";
    const QByteArray longest(200, 'x');
    QTest::addRow("the longest text shown whole")
            << dns << 400 << longest << "устройство ответило 400: " + QString::fromLatin1(longest);
    QTest::addRow("one past it cut")
            << dns << 400 << longest + 'y'
            << "устройство ответило 400: " + QString(199, 'x') + QChar(0x2026);
    QTest::addRow("no reason phrase") << dns << 503 << QByteArray() << "устройство ответило 503";
}

// Each of the four saves says what the device did with it: kept, or refused with the reason
// it gave (its text, or its status), or never answered; a network save's answer is followed by
// a read of the network, so that the page shows what the device now holds.
void TestConfiguratorConnection::saveAnswers()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, reason);

    auto connection = remote("operator", "s3cret");
    SETTLE(6);
    m_peer->script("POST", path, {status, body, {}});

    SaveSpies saves(connection.get());
    const QMap<QString, std::pair<QSignalSpy *, QSignalSpy *>> spies = saves.byPath();

    if (status == 0)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ConfigConn: .*" + path));
    else if (status != 200)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("ConfigConn: The device refused the save of " + path));
    sendSave(*connection, path);

    // A read of the network follows the answer of a network save, unless the device went
    // away or asked for a login (whose completion reads everything).
    const bool networkSave = path != "/autobackup_settings";
    const bool readsAgain = networkSave && status != 0 && status != 403;
    // A refused login answer starts a login, which reads the five documents.
    const int expected = 7 + (readsAgain ? 1 : 0) + (status == 403 ? 6 : 0);
    if (status == 0) {
        // The network layer sends a request again once when the connection closes before any
        // answer: the save may reach the device twice, and nothing else follows.
        QTRY_COMPARE_WITH_TIMEOUT(spies.value(path).second->count(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_finished, int(m_manager->sent.size()), 10000);
        const QStringList saves = m_peer->lines().mid(6);
        QVERIFY2(!saves.isEmpty() && saves.count("POST " + path) == saves.size(),
                 qPrintable(saves.join(", ")));
    } else {
        SETTLE(expected);
    }
    QCOMPARE(m_peer->requests.at(6).path, path);
    const QStringList after = m_peer->lines().mid(7).filter(QRegularExpression("^GET "));
    QCOMPARE(after.count("GET /api/ru_RU/network"), readsAgain || status == 403 ? 1 : 0);
    if (readsAgain)
        QCOMPARE(after.first(), QString("GET /api/ru_RU/network"));

    for (auto it = spies.cbegin(); it != spies.cend(); ++it) {
        QSignalSpy *kept = it.value().first;
        QSignalSpy *failed = it.value().second;
        const bool this_ = it.key() == path;
        QCOMPARE(kept->count(), this_ && reason.isEmpty() ? 1 : 0);
        QCOMPARE(failed->count(), this_ && !reason.isEmpty() ? 1 : 0);
    }
    QSignalSpy *kept = spies.value(path).first;
    QSignalSpy *failed = spies.value(path).second;
    // The interface's answers name it.
    if (path == "/interfaces") {
        const QList<QVariant> arguments = reason.isEmpty() ? kept->first() : failed->first();
        QCOMPARE(arguments.first().toString(), QString("eth1"));
    }
    if (!reason.isEmpty()) {
        const QString told = failed->first().last().toString();
        if (reason.endsWith('*'))
            QVERIFY2(told.startsWith(reason.chopped(1)) && told.size() > reason.size(),
                     qPrintable(told));
        else
            QCOMPARE(told, reason);
    }
    QCOMPARE(connection->status(), status == 0 ? ConfiguratorConnection::Disconnected
                                               : ConfiguratorConnection::Connected);
}

void TestConfiguratorConnection::saveAnsweredWhenTheAddressMoves_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    for (const char *save : {"/interfaces", "/dns", "/gateway", "/autobackup_settings"}) {
        QTest::addRow("%s kept there", save) << QString::fromLatin1(save) << 200;
        QTest::addRow("%s refused there", save) << QString::fromLatin1(save) << 400;
    }
}

// A save whose answer comes from the device the connection has left for another (the client
// switched servers while it waited) is answered as not kept, whatever that device did with it:
// the page waits no more, and nothing of the earlier device counts for the one it shows now.
void TestConfiguratorConnection::saveAnsweredWhenTheAddressMoves()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    auto connection = remote("operator", "s3cret");
    SETTLE(6);
    m_peer->script("POST", path, {status, "{}", {}});
    m_peer->holdAnswers("POST", path);
    SaveSpies saves(connection.get());
    const QMap<QString, std::pair<QSignalSpy *, QSignalSpy *>> spies = saves.byPath();
    sendSave(*connection, path);
    QTRY_COMPARE_WITH_TIMEOUT(m_peer->heldCount(), 1, 10000);

    // The client's server connection moves to another device, which logs the station in.
    ConfiguratorPeer other("operator", "s3cret");
    QVERIFY(other.start());
    m_clock->advance(5s);
    connection->setAddress(QUrl(QStringLiteral("http://127.0.0.2:%1").arg(other.port())));
    QTRY_COMPARE_WITH_TIMEOUT(connection->status(), ConfiguratorConnection::Connected, 10000);
    QCOMPARE(m_peer->releaseHeld(), 1);

    QSignalSpy *kept = spies.value(path).first;
    QSignalSpy *failed = spies.value(path).second;
    QTRY_COMPARE_WITH_TIMEOUT(failed->count(), 1, 10000);
    QCOMPARE(kept->count(), 0);
    QCOMPARE(failed->front().last().toString(),
             QString("станция подключилась к другому устройству, пока ждала ответа, сохраните ещё раз"));
    if (path == "/interfaces")
        QCOMPARE(failed->front().front().toString(), QString("eth1"));
    // The other device was asked for nothing of it.
    QVERIFY(!other.lines().contains("POST " + path));
}

TARVIK_TEST_MAIN(TestConfiguratorConnection)
#include "configuratorconnection.moc"
