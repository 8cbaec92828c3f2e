// The application shell in-process, on a temporary HOME: its folders, the embedded and
// demonstration instances (and the main window's connection to the embedded one), the
// single-instance rule, the locale at start, the log handler and what QML sees.
#include "app/client/clientmodels.h"
#include "app/client/clientnetworkcontroller.h"
#include "app/client/clienttimecontroller.h"
#include "app/client/frontendmanager.h"
#include "app/client/languagecontroller.h"
#include "apitestsupport.h"
#include "guisite.h"
#include "communicator/clientcontext.h"
#include "communicator/secretprotector.h"
#include "models/actionslistmodel.h"
#include "recordingcommandrunner.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Keeps every message text, then hands it on to the handler installed before. The first
// manager's servers log from their own threads meanwhile.
struct CapturedMessages
{
    // Guards texts, which a server thread may append to while the test thread searches it. The
    // handler pointer is left out: the test thread sets it once, while installing the handler.
    static inline QMutex mutex;
    static inline QStringList texts;
    // What qInstallMessageHandler returned when this handler went in. It is null until that call
    // returns, so the handler tests it before calling, and the test puts the same pointer back at
    // its end.
    static inline QtMessageHandler next = nullptr;

    // Runs in whichever thread logs, not necessarily the test's. It forwards as well as records,
    // so installing it hides nothing from the handler that was in place.
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        {
            // The lock covers the append alone. QMutex is not recursive, so a next handler that
            // logged something itself would come back here and block for good if the lock were
            // still held while forwarding.
            QMutexLocker locker(&mutex);
            texts.append(text);
        }
        if (next)
            next(type, context, text);
    }
    // Compares whole messages: a text that merely starts with or contains the wanted one does not
    // count. Callers must therefore pass the message exactly as it was logged.
    static bool contains(const QString &text)
    {
        QMutexLocker locker(&mutex);
        return texts.contains(text);
    }
};

} // namespace

// Qt Test calls init() before and cleanup() after each test function, and again for each data row,
// so every shell starts on an empty home. Tests build their shells as local objects, whose
// destruction at the end of a scope is itself part of what several tests check.
class tst_FrontendManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void plainStart();
    void secondShellIsRefused();
    void noServerIgnoresArchives();
    void demonstration();
    void demonstrationPortTaken();
    void threeDInFolderName();
    void embeddedConnectionMadeOnce();
    void embeddedConnectionNotStored();
    void embeddedPortTaken();
    void consoleShortcutClosedInKiosk_data();
    void consoleShortcutClosedInKiosk();
    void storedLocaleInstallsCatalogue();
    void emptyStoredLocaleTakesProgramDefault();
    void languageSwitchWhileDisconnected();
    void logRecord_data();
    void logRecord();
    void logForwardedFromOtherThread();
    void qmlExposure_data();
    void qmlExposure();
    void radioListTypeOnlyForItsKeys();

private:
    QString userFolder(const QString &name) const;
    FrontendManager::Options options() const;
    // A demonstration of two copies of the preset in `folder`, the first named `siteName`,
    // the second "office.tkb2", on a free run of ports; no files when a copy failed.
    FrontendManager::Options demonstrationOptions(const QTemporaryDir &folder,
                                                  const QString &siteName) const;

    // Replaced by init(), which deletes the folder of the test before. It stays alive while a test
    // runs, so it outlasts the shells made there as locals.
    std::unique_ptr<QTemporaryDir> m_home;
    // The host programs of the singletons that run some: none runs on this machine.
    RecordingCommandRunner m_commands;
};

// The environment and the secret options are process-wide and must stand before a shell is built,
// because its constructor already creates folders and opens the connections database. A failed
// check here makes Qt Test skip the test function.
void tst_FrontendManager::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    qputenv("HOME", m_home->path().toLocal8Bit());
    // The two XDG variables are set beside HOME because a value inherited from the user's session
    // would take precedence over a path derived from HOME, and the test would then write into the
    // real user's folders.
    qputenv("XDG_DATA_HOME", (m_home->path() + u"/.local/share"_s).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (m_home->path() + u"/.config"_s).toLocal8Bit());
    // No credential store on a test machine: the key file serves.
    SecretProtector::Options secrets;
    // The key lies inside the temporary home, so a password stored by one test cannot be read with
    // a key left by another.
    secrets.keyFilePath = m_home->path() + u"/client.key"_s;
    secrets.useCredentialStore = false;
    // These options last until they are set again. embeddedConnectionNotStored() replaces them
    // with ones that have no key, and the next init() brings these back.
    SecretProtector::setSharedOptions(secrets);
}

// Checks that the test left no shell registered, since the next test's shell would then be refused
// as a second one. The default locale is reset too: it belongs to the process and would otherwise
// carry over from a shell that had changed it.
void tst_FrontendManager::cleanup()
{
    QVERIFY(!FrontendManager::instance());
    QLocale::setDefault(QLocale::c());
}

// Builds the path without creating anything. "frontend" gives
// <home>/.local/share/.tarviksmart/frontend, which follows the XDG_DATA_HOME set in init(). Tests
// that write there before a shell exists must make the folder themselves.
QString tst_FrontendManager::userFolder(const QString &name) const
{
    return m_home->path() + u"/.local/share/.tarviksmart/"_s + name;
}

// Asks for free ports on every call, so two calls need not give the same port. A test that
// compares ports later, or starts the program twice, keeps one returned value and uses it
// throughout.
FrontendManager::Options tst_FrontendManager::options() const
{
    FrontendManager::Options options;
    options.appDirPath = QCoreApplication::applicationDirPath();
    options.firstEmbeddedPort = ApiTest::freePortPair();
    return options;
}

// A QVERIFY cannot stand here, since it returns without a value and this function must give one. A
// failed copy therefore ends the loop early, and callers check that the list holds two files
// before they index it.
FrontendManager::Options tst_FrontendManager::demonstrationOptions(const QTemporaryDir &folder,
                                                                   const QString &siteName) const
{
    FrontendManager::Options demo = options();
    // Demonstration instances begin two ports above firstEmbeddedPort, hence the subtraction. If
    // the free run of four starts at 20000, the option is 19998, the first archive gets 20000 and
    // the second 20002.
    demo.firstEmbeddedPort = ApiTest::freePortRun(4) - 2;
    for (const QString &name : {siteName, u"office.tkb2"_s}) {
        const QString file = QDir(folder.path()).filePath(name);
        // QFile::copy refuses to overwrite, so the folder must not already hold a file of that
        // name. Copies are needed because the tests check connection names and settings that come
        // from the archive's file name.
        if (!QFile::copy(QStringLiteral(TARVIK_DEMO_PRESET_FILE), file))
            return demo;
        // The order of this list decides the rest: the first archive gets the lower port, the
        // first instance name and the first row of connections.
        demo.demoFiles.append(file);
    }
    return demo;
}

// Starts the shell with no special option and checks what it registers while it lives, then that
// both registrations are gone after it. The inner block exists for that second part.
void tst_FrontendManager::plainStart()
{
    // Kept outside the block and used for both the shell and the later port comparison. A second
    // call to options() could name another port.
    const FrontendManager::Options plain = options();
    {
        FrontendManager shell(plain);
        QVERIFY(shell.mainWindowLoaded());
        // The shell must be reachable in two ways, through its own instance() and through
        // ClientContext, and both have to lead to this very object and its parts.
        QCOMPARE(FrontendManager::instance(), &shell);
        QCOMPARE(ClientContext::communicator(), shell.communicator());
        QCOMPARE(ClientContext::qmlEngine(), shell.engine());
        QVERIFY(QFileInfo(userFolder(u"frontend"_s)).isDir());
        QVERIFY(QFileInfo(userFolder(u"db"_s) + u"/client_connections.sqlite"_s).isFile());
        QCOMPARE(ClientContext::connectionsModel(), shell.connectionsListModel());
        QCOMPARE(shell.connectionsListModel()->count(), 0);
        // The editors resolve names through the shell's lists.
        QQmlContext *root = shell.engine()->rootContext();
        // Each pair holds the model as C++ code finds it and the name under which QML finds it.
        // The two must be one object, or an editor would look up names in a list that the shell
        // does not fill.
        for (const auto &[model, name] : std::initializer_list<std::pair<QObject *, const char *>>{
                     {ClientContext::devicesModel(), "devicesListModel"},
                     {ClientContext::actionsModel(), "actionsListModel"},
                     {ClientContext::zonesModel(), "zonesListModel"},
                     {ClientContext::shopPartsModel(), "shopPartsListModel"},
                     {ClientContext::buttonsModel(), "buttonsListModel"}}) {
            // Null is ruled out before the comparison: a missing context property also converts to
            // a null pointer, so two missing objects would compare as equal. The name tells which
            // model failed.
            QVERIFY2(model, name);
            QCOMPARE(model, root->contextProperty(QString::fromLatin1(name)).value<QObject *>());
        }
        // The device statistics singleton is the shell's own model, kept by the shell.
        const int statisticsType = qmlTypeId("DeviceStatisticsProviderModel", 1, 0,
                                             "DeviceStatisticsProviderModel");
        // singletonInstance() takes the type id found from the import name, version and type name.
        // Its result is compared with the address of a member of the shell's models, so an
        // instance created by the engine itself would fail here.
        QCOMPARE(shell.engine()->singletonInstance<QObject *>(statisticsType),
                 &shell.models()->deviceStatistics);
        // The object is a member of a larger C++ object, not a separate allocation. With
        // JavaScript ownership the engine could try to delete it, which would corrupt memory.
        QCOMPARE(QJSEngine::objectOwnership(&shell.models()->deviceStatistics),
                 QJSEngine::CppOwnership);
        QCOMPARE(root->contextProperty(u"powerOnStatisticsListModel"_s).value<QObject *>(),
                 &shell.models()->powerOnStatistics);
        QCOMPARE(shell.frontendFolder().absolutePath(), userFolder(u"frontend"_s));
        QCOMPARE(shell.embeddedServers()->port(u"embedded"_s), plain.firstEmbeddedPort);
        // Registered, not started: the client setting for it is off on a first start.
        QCoreApplication::processEvents();
        // Checked after one pass of the event loop, so that a start queued during construction
        // would have had its turn. The port is registered all the same, as the comparison above
        // shows.
        QVERIFY(!shell.embeddedServers()->isRunning(u"embedded"_s));
        QVERIFY(shell.temporaryFolders().isEmpty());
        QCOMPARE(shell.communicator()->status(), int(AbstractBackendCommunicator::Disconnected));
    }
    // The block has ended and the shell is destroyed. Both lookups must now give null, since a
    // pointer left behind would dangle and the next shell would be refused.
    QVERIFY(!FrontendManager::instance());
    QVERIFY(!ClientContext::communicator());
}

// The refused shell is still a complete object that can be asked questions and destroyed. What
// matters is that it loads no window, registers no server and leaves the first one's registrations
// alone, both while it lives and after its end.
void tst_FrontendManager::secondShellIsRefused()
{
    FrontendManager first(options());
    // The list is static and keeps its content between uses. It is emptied before the handler goes
    // in, while no other thread can be appending to it.
    CapturedMessages::texts.clear();
    // Installed after the first shell is up, so that messages still pass on to whatever handler
    // was in force at that point.
    CapturedMessages::next = qInstallMessageHandler(&CapturedMessages::handler);
    {
        // The second shell has ports of its own, so a clash over ports cannot be the cause of the
        // refusal. Its block ends before the handler is put back, so messages from its destruction
        // are captured as well.
        FrontendManager second(options());
        QCOMPARE(FrontendManager::instance(), &first);
        QVERIFY(!second.mainWindowLoaded());
        // Port 0 is the answer for an instance that was not registered, as it is in the no-server
        // and demonstration tests.
        QCOMPARE(second.embeddedServers()->port(u"embedded"_s), 0);
    }
    qInstallMessageHandler(CapturedMessages::next);
    QVERIFY(CapturedMessages::contains(u"Can not have more than one FrontendManager instance!"_s));
    // The second one's end leaves the first registered.
    QCOMPARE(FrontendManager::instance(), &first);
    QCOMPARE(ClientContext::communicator(), first.communicator());
}

// Both options are given together, and noServer has to win: no instance of either kind is
// registered. The shell then keeps to the ordinary user folder and database, not the temporary
// folders of a demonstration.
void tst_FrontendManager::noServerIgnoresArchives()
{
    FrontendManager::Options noServer = options();
    noServer.noServer = true;
    noServer.demoFiles = {QStringLiteral(TARVIK_DEMO_PRESET_FILE)};
    FrontendManager shell(noServer);
    QVERIFY(shell.mainWindowLoaded());
    QVERIFY(shell.demoInstances().isEmpty());
    QVERIFY(shell.temporaryFolders().isEmpty());
    QCOMPARE(shell.embeddedServers()->port(u"embedded"_s), 0);
    QCOMPARE(shell.frontendFolder().absolutePath(), userFolder(u"frontend"_s));
    QVERIFY(QFileInfo(userFolder(u"db"_s) + u"/client_connections.sqlite"_s).isFile());
    QCOMPARE(shell.connectionsListModel()->count(), 0);
}

// Follows a demonstration from the archives to its end: instance names and ports, servers started
// in the background, one connection per server, the first one opened, QML access, direct requests
// to both servers, and removal of the temporary folders. The waits stand in this order because
// each stage depends on the one before.
void tst_FrontendManager::demonstration()
{
    QTemporaryDir archives;
    // The ".3d" before the suffix is deliberate. The connection must be named "site" without it
    // and have the 3D view on, while "office.tkb2", which lacks it, must have the view off.
    const FrontendManager::Options demo = demonstrationOptions(archives, u"site.3d.tkb2"_s);
    QCOMPARE(demo.demoFiles.size(), 2);
    const QString site = demo.demoFiles.at(0);
    const QString office = demo.demoFiles.at(1);
    const int port = demo.firstEmbeddedPort + 2;
    // Declared outside the block so that the paths are still known once the shell, and with it the
    // folders, are gone.
    QStringList folders;
    {
        FrontendManager shell(demo);
        QVERIFY(shell.mainWindowLoaded());
        // The configurator of the server's device takes the connection's values when it
        // comes up: changed before the event loop runs, so before the connection is up.
        ConfiguratorConnection *remote = shell.remoteConfigurator();
        // A value that the connection does not use. When the user name reads "admin" further down,
        // it must have been taken over on connecting, not simply have been there from the start.
        remote->setUsername(u"nobody"_s);
        // An instance is named by its archive's path and its port joined by "#", for example
        // /tmp/a/site.3d.tkb2#20000. Tests use these names to ask for its port and its state.
        QCOMPARE(shell.demoInstances(),
                 (QStringList{u"%1#%2"_s.arg(site).arg(port), u"%1#%2"_s.arg(office).arg(port + 2)}));
        EmbeddedBackendServer &servers = *shell.embeddedServers();
        // A demonstration takes the place of the ordinary embedded instance, which is therefore
        // not registered.
        QCOMPARE(servers.port(u"embedded"_s), 0);
        QCOMPARE(servers.port(shell.demoInstances().at(0)), port);
        QCOMPARE(servers.port(shell.demoInstances().at(1)), port + 2);
        // Started in the background, so that the window does not wait for them.
        QTRY_VERIFY_WITH_TIMEOUT(servers.isRunning(shell.demoInstances().at(0)), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(servers.isRunning(shell.demoInstances().at(1)), 60000);

        folders = shell.temporaryFolders();
        QCOMPARE(folders.size(), 3);
        // The first temporary folder serves as the frontend folder, so settings changed during a
        // demonstration go away with it. The last check of this test confirms that the user's own
        // folder was not created.
        QCOMPARE(shell.frontendFolder().absolutePath(), QDir(folders.first()).absolutePath());
        for (const QString &folder : std::as_const(folders))
            QVERIFY(QFileInfo(folder).isDir());

        const ConnectionsListModel &connections = *shell.connectionsListModel();
        QCOMPARE(ClientContext::connectionsModel(), &connections);
        // Each added once its server listens, in the archives' order.
        QTRY_COMPARE(connections.count(), 2);
        // Name, port and 3D setting expected for each row. With a first port of 20000 these are
        // "site" on 20000 with the view on and "office" on 20002 with it off.
        const QList<std::tuple<QString, int, bool>> expected{{u"site"_s, port, true},
                                                             {u"office"_s, port + 2, false}};
        for (int row = 0; row < 2; ++row) {
            const QModelIndex index = connections.index(row);
            const auto &[name, rowPort, view3D] = expected[row];
            QCOMPARE(index.data(ConnectionsListModel::NameRole).toString(), name);
            QCOMPARE(index.data(ConnectionsListModel::AddressRole).toString(),
                     u"127.0.0.1:%1"_s.arg(rowPort));
            QCOMPARE(index.data(ConnectionsListModel::LoginRole).toString(), u"admin"_s);
            QCOMPARE(index.data(ConnectionsListModel::PasswordRole).toString(), u"rpjda"_s);
            // The window's per-connection view settings join the stored values.
            QCOMPARE(index.data(ConnectionsListModel::StorageRole).toMap().value(u"view3DEnabled"_s),
                     QVariant(view3D));
        }
        // The window made the first one current.
        QCOMPARE(connections.currentIndex(), 0);
        // Becoming current precedes being connected: the index is already set, while the
        // connection itself completes through the event loop and may take a while.
        QTRY_COMPARE_WITH_TIMEOUT(shell.communicator()->status(),
                                  int(AbstractBackendCommunicator::Connected), 60000);
        QCOMPARE(remote->host(), u"127.0.0.1"_s);
        QCOMPARE(remote->username(), u"admin"_s);
        QCOMPARE(remote->password(), u"rpjda"_s);
        // QML reaches both configurators and the permissions manager.
        QQmlComponent probe(shell.engine());
        // The component touches each singleton by reading a property. An import that is not
        // registered makes create() return null, and errorString() then names the cause.
        probe.setData("import QtQml\nimport LocalhostConfigurator\nimport RemoteConfigurator\n"
                      "QtObject { property string remote: RemoteConfigurator.host;"
                      " property string local: LocalhostConfigurator.host;"
                      " property bool permissions: permissionsManager !== null }",
                      QUrl());
        // create() hands the object to the caller. It is declared after the shell in the same
        // block, so it is destroyed before the engine it belongs to.
        std::unique_ptr<QObject> exposed(probe.create());
        QVERIFY2(exposed, qPrintable(probe.errorString()));
        QCOMPARE(exposed->property("remote").toString(), u"127.0.0.1"_s);
        QCOMPARE(exposed->property("local").toString(), u"127.0.0.1"_s);
        QVERIFY(exposed->property("permissions").toBool());
        // Both instances serve their archive's site.
        zmq::context_t context;
        // Speaks to each server directly, bypassing the shell's communicator, which is connected
        // to the first one alone. Each dealer ends with its pass of the loop, before the ZeroMQ
        // context, whose destruction waits for open sockets.
        for (int instancePort : {port, port + 2}) {
            ApiTest::Dealer dealer(context, quint16(instancePort));
            const std::optional<QVariantMap> login
                    = dealer.call(ApiTest::loginRequest(u"admin"_s, u"rpjda"_s, u"ru_RU"_s));
            // The optional is tested before it is dereferenced, since using an empty one is
            // undefined. An answer that holds "errors" is a refusal, and its text goes into the
            // failure message.
            QVERIFY(login);
            QVERIFY2(!login->contains(u"errors"_s), qPrintable(ApiTest::json(*login)));
            const std::optional<QVariantMap> zones = dealer.call(ApiTest::request(u"GET"_s, u"zones"_s));
            QVERIFY(zones);
            // A server that had started on an empty database would answer this request as well.
            // Zones in the answer show that the archive's content was loaded.
            QVERIFY(!zones->value(u"data"_s).toList().isEmpty());
        }
    }
    // Runs after the shell's destruction, which has to stop the servers and remove their folders.
    // The path of a folder left behind is printed.
    for (const QString &folder : std::as_const(folders))
        QVERIFY2(!QFileInfo::exists(folder), qPrintable(folder));
    QVERIFY(!QFileInfo::exists(userFolder(u"frontend"_s)));
}

namespace {

// The shell's main window; null when it did not load.
QQuickWindow *mainWindow(FrontendManager &shell)
{
    // value(0) gives null for an empty list, where at(0) would assert. qobject_cast gives null as
    // well if the root object is not a window, so callers have one check to make.
    return shell.mainWindowLoaded()
            ? qobject_cast<QQuickWindow *>(shell.engine()->rootObjects().value(0))
            : nullptr;
}

// The message the window's snackbar shows; empty when none.
QString snackbarText(QQuickWindow *window)
{
    // Evaluated in the window's own context, because snackbar is resolved there and is not
    // reachable as a C++ child by that name. While nothing is queued the evaluation yields no
    // text, so a test can poll this function from the start.
    QQmlExpression message(qmlContext(window), window, u"snackbar.queueTop.text"_s);
    return message.evaluate().toString();
}

// Once the snackbar has come in whole and the start splash above it has gone, the window as
// screenshots/<name>.png.
void saveScreenshot(QQuickWindow *window, const QString &name)
{
    // Both items are found by objectName, so renaming one in QML breaks this helper. A failed
    // check returns from the helper alone, and the callers therefore go through TARVIK_STEP.
    QObject *popup = window->findChild<QObject *>(u"snackbarPopup"_s);
    QVERIFY(popup);
    QTRY_VERIFY(popup->property("opened").toBool());
    QObject *splash = window->findChild<QObject *>(u"splash"_s);
    QVERIFY(splash);
    QTRY_VERIFY(!splash->property("visible").toBool());
    const QDir folder(QStringLiteral(TARVIK_SCREENSHOT_FOLDER));
    // mkpath() also succeeds when the folder already exists, so the screenshot tests can run in
    // any order and more than once.
    QVERIFY(QDir().mkpath(folder.path()));
    QVERIFY(window->grabWindow().save(folder.filePath(name + u".png"_s)));
}

// Must be called before the shell is built, which reads its settings at start. The file is closed
// when this function returns, so its content is on disk by then.
void writeSettings(const QString &folder, const QByteArray &json)
{
    QVERIFY(QDir().mkpath(folder));
    QFile file(folder + u"/frontend_settings.json"_s);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(json), json.size());
}

} // namespace

// Guards against duplicates. The first start adds the connection, the second finds it in the
// database of the same home, and a repeated request within the second start must not add another.
// The expected count is one after each.
void tst_FrontendManager::embeddedConnectionMadeOnce()
{
    TARVIK_STEP(writeSettings(userFolder(u"frontend"_s), R"({"enable_embedded_backend": true})"));
    // One set of options serves both starts. A new port for the second would make a new address,
    // and the stored connection would no longer be the matching one.
    const FrontendManager::Options plain = options();
    const QString address = u"127.0.0.1:%1"_s.arg(plain.firstEmbeddedPort);
    // Two starts of the program, and the window asking again within the second.
    for (int start = 0; start < 2; ++start) {
        // The shell ends with each pass of the loop, so the second start finds the port free again
        // and reads the connections from the database.
        FrontendManager shell(plain);
        QVERIFY(shell.mainWindowLoaded());
        // The window starts the server in the background and takes up its connection once
        // the server runs.
        QObject *window = shell.engine()->rootObjects().value(0);
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(shell.embeddedServers()->isRunning(u"embedded"_s), 120000);
        // Waited for separately, because the server runs before the window has added its
        // connection. Counting the rows straight after isRunning() could find none.
        QTRY_VERIFY(!window->property("embeddedStartPending").toBool());
        const ConnectionsListModel &connections = *shell.connectionsListModel();
        if (start == 1) {
            // invokeMethod() finds the QML function by name and returns false if there is none.
            // The window lives in this thread, so the call has finished when the next line runs.
            QVERIFY(QMetaObject::invokeMethod(window, "startEmbeddedBackend"));
            // Confirms that the request was really taken up. Without this check, the wait that
            // follows would pass at once on a flag that had not been raised.
            QVERIFY(window->property("embeddedStartPending").toBool());
            QTRY_VERIFY(!window->property("embeddedStartPending").toBool());
        }
        QCOMPARE(connections.count(), 1);
        const QModelIndex row = connections.index(0);
        QCOMPARE(row.data(ConnectionsListModel::NameRole).toString(), u"Демо-режим"_s);
        QCOMPARE(row.data(ConnectionsListModel::AddressRole).toString(), address);
        QCOMPARE(row.data(ConnectionsListModel::LoginRole).toString(), u"admin"_s);
        QCOMPARE(row.data(ConnectionsListModel::PasswordRole).toString(), u"rpjda"_s);
        // Each view setting the connection lacks takes its default on activation: the 3D page
        // must stay offered for the demonstration site.
        QCOMPARE(row.data(ConnectionsListModel::StorageRole).toMap().value(u"view3DEnabled"_s),
                 QVariant(true));
        QCOMPARE(connections.currentIndex(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(shell.communicator()->status(),
                                  int(AbstractBackendCommunicator::Connected), 60000);
        QCOMPARE(shell.communicator()->address(), address);
    }
}

void tst_FrontendManager::embeddedConnectionNotStored()
{
    TARVIK_STEP(writeSettings(userFolder(u"frontend"_s), R"({"enable_embedded_backend": true})"));
    // Without a key the connection's password cannot be stored, so neither can the row.
    SecretProtector::Options noKey;
    // This object names no key file and switches the credential store off, which leaves no source
    // for a key. It has to be set before the shell is built and replaces what init() chose.
    noKey.useCredentialStore = false;
    SecretProtector::setSharedOptions(noKey);
    FrontendManager shell(options());
    QVERIFY(shell.mainWindowLoaded());
    const ConnectionsListModel &connections = *shell.connectionsListModel();
    QCOMPARE(connections.count(), 0);
    QCOMPARE(connections.currentIndex(), -1);
    QCOMPARE(shell.communicator()->status(), int(AbstractBackendCommunicator::Disconnected));
    // The operator is told.
    QObject *window = shell.engine()->rootObjects().value(0);
    QVERIFY(window);
    QQmlExpression message(qmlContext(window), window, u"snackbar.queueTop.text"_s);
    // With the reason the connections list gives.
    const QString told = u"Не удалось сохранить подключение «Демо-режим»: "_s;
    // Keeps the last text that was not empty. The snackbar may be blank again when the wait runs
    // out, and the failure message should still say what was shown.
    QString seen;
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QString text = message.evaluate().toString();
                         if (!text.isEmpty())
                             seen = text;
                         // The prefix alone is not enough: the text must be longer, which means
                         // that a reason follows the colon. The wording of the reason itself is
                         // left open.
                         return text.startsWith(told) && text.size() > told.size();
                     },
                     TarvikTest::DefaultWaitMs),
             qPrintable(u"the last message was \"%1\""_s.arg(seen)));
}

void tst_FrontendManager::embeddedPortTaken()
{
    TARVIK_STEP(writeSettings(userFolder(u"frontend"_s), R"({"enable_embedded_backend": true})"));
    const FrontendManager::Options plain = options();
    const int port = plain.firstEmbeddedPort;
    // Another program on the embedded server's request port.
    ApiTest::PortHolder holder{quint16(port)};
    // Built while the port holder already listens, so the server finds the port occupied on its
    // first attempt. The holder lives to the end of the test and can then report whether anything
    // was sent to it.
    FrontendManager shell(plain);
    QQuickWindow *window = mainWindow(shell);
    QVERIFY(window);
    // The operator is told which port is taken.
    QTRY_COMPARE(snackbarText(window),
                 u"Встроенный сервер не запущен: порт %1 занят другой программой"_s.arg(port));
    TARVIK_STEP(saveScreenshot(window, u"embeddedporttaken"_s));
    QVERIFY(!shell.embeddedServers()->isRunning(u"embedded"_s));
    // The window must also give up its pending request. A flag left raised would mean that it
    // still waits for a server that will not come up.
    QVERIFY(!window->property("embeddedStartPending").toBool());
    // Its connection is neither added nor made: nothing reached the port's holder.
    const ConnectionsListModel &connections = *shell.connectionsListModel();
    QCOMPARE(connections.count(), 0);
    QCOMPARE(connections.currentIndex(), -1);
    QCOMPARE(shell.communicator()->status(), int(AbstractBackendCommunicator::Disconnected));
    // Together with the holder's own report this covers both sides: the communicator was not
    // pointed at the port, and the program listening there received nothing.
    QVERIFY(!shell.communicator()->address().endsWith(u":%1"_s.arg(port)));
    QVERIFY(!holder.received());
}

// The first row is the control. It shows that the shortcut exists and works when kiosk is off,
// without which a shortcut disabled everywhere would pass as well.
void tst_FrontendManager::consoleShortcutClosedInKiosk_data()
{
    QTest::addColumn<bool>("kiosk");
    QTest::addRow("operator station") << false;
    // The console evaluates with the window's scope, which reaches saved passwords.
    QTest::addRow("public terminal") << true;
}

void tst_FrontendManager::consoleShortcutClosedInKiosk()
{
    QFETCH(bool, kiosk);
    FrontendManager::Options terminal = options();
    terminal.kiosk = kiosk;
    FrontendManager shell(terminal);
    QVERIFY(shell.mainWindowLoaded());
    QObject *window = shell.engine()->rootObjects().value(0);
    QVERIFY(window);
    // Found by objectName anywhere below the window. The check for null keeps a renamed or removed
    // shortcut from being taken for a disabled one.
    QObject *shortcut = window->findChild<QObject *>(u"consoleShortcut"_s);
    QVERIFY(shortcut);
    QCOMPARE(shortcut->property("enabled").toBool(), !kiosk);
}

// One site failing must not hold back the other. The first archive's port is occupied, so only the
// second server starts, and its connection takes row 0 and becomes current, although its archive
// is second in the list.
void tst_FrontendManager::demonstrationPortTaken()
{
    QTemporaryDir archives;
    const FrontendManager::Options demo = demonstrationOptions(archives, u"site.tkb2"_s);
    QCOMPARE(demo.demoFiles.size(), 2);
    const int port = demo.firstEmbeddedPort + 2;
    // The first archive's port is another program's, as when a second demonstration runs.
    ApiTest::PortHolder holder{quint16(port)};
    // The holder is already listening here. It occupies the first archive's port alone; the second
    // archive's, two higher, is still free.
    FrontendManager shell(demo);
    QQuickWindow *window = mainWindow(shell);
    QVERIFY(window);
    QTRY_COMPARE(snackbarText(window),
                 u"Демонстрационный сервер не запущен: порт %1 занят другой программой"_s.arg(port));
    TARVIK_STEP(saveScreenshot(window, u"demonstrationporttaken"_s));
    // The other site comes up, and it alone is offered and shown.
    QTRY_COMPARE_WITH_TIMEOUT(shell.communicator()->status(),
                              int(AbstractBackendCommunicator::Connected), 60000);
    EmbeddedBackendServer &servers = *shell.embeddedServers();
    // demoInstances() names both archives even though one server failed, so index 1 still means
    // "office". The list of connections, by contrast, holds running sites alone.
    QVERIFY(!servers.isRunning(shell.demoInstances().at(0)));
    QVERIFY(servers.isRunning(shell.demoInstances().at(1)));
    const ConnectionsListModel &connections = *shell.connectionsListModel();
    QCOMPARE(connections.count(), 1);
    QCOMPARE(connections.index(0).data(ConnectionsListModel::NameRole).toString(), u"office"_s);
    QCOMPARE(connections.index(0).data(ConnectionsListModel::AddressRole).toString(),
             u"127.0.0.1:%1"_s.arg(port + 2));
    QCOMPARE(connections.currentIndex(), 0);
    QCOMPARE(shell.communicator()->address(), u"127.0.0.1:%1"_s.arg(port + 2));
    QVERIFY(!holder.received());
}

// The ".3d" mark may stand anywhere in the path, not just in the file name. Here
// "plans.3d/hall.tkb2" turns the 3D view on, and the connection is still named "hall", from the
// file alone.
void tst_FrontendManager::threeDInFolderName()
{
    QTemporaryDir archives;
    QVERIFY(QDir(archives.path()).mkpath(u"plans.3d"_s));
    const QString archive = QDir(archives.path()).filePath(u"plans.3d/hall.tkb2"_s);
    QVERIFY(QFile::copy(QStringLiteral(TARVIK_DEMO_PRESET_FILE), archive));
    FrontendManager::Options demo = options();
    demo.demoFiles = {archive};
    // The same offset as for two archives, with room for one: a free pair at 20000 gives 19998
    // here, and the single instance lands on 20000.
    demo.firstEmbeddedPort = ApiTest::freePortPair() - 2;
    FrontendManager shell(demo);
    const ConnectionsListModel &connections = *shell.connectionsListModel();
    QTRY_COMPARE_WITH_TIMEOUT(connections.count(), 1, 60000);
    QCOMPARE(connections.index(0).data(ConnectionsListModel::NameRole).toString(), u"hall"_s);
    QCOMPARE(connections.index(0).data(ConnectionsListModel::StorageRole).toMap().value(u"view3DEnabled"_s),
             QVariant(true));
}

void tst_FrontendManager::storedLocaleInstallsCatalogue()
{
    QVERIFY(QDir().mkpath(userFolder(u"frontend"_s)));
    // A temporary controller writes the choice into the folder that the shell will read. The
    // folder is made first, as no shell has run on this home yet.
    LanguageController(QDir(userFolder(u"frontend"_s))).set(u"en_GB"_s, {});
    // Takes back any effect that the controller above had on the process. The locale seen later
    // can then come only from the shell's reading of the stored choice.
    QLocale::setDefault(QLocale::c());
    {
        FrontendManager shell(options());
        QCOMPARE(QLocale().name(), u"en_GB"_s);
        // The source texts are Russian, so an English answer proves that a catalogue is installed.
        // With none, translate() would return the source text unchanged.
        QCOMPARE(QCoreApplication::translate("Main", "Добавление подключения"),
                 u"Add connection"_s);
        // The number is padded to two digits with zeros, so 1 becomes "01". The catalogue changes
        // the text around the placeholder and must keep %1 itself.
        QCOMPARE(QCoreApplication::translate("View3DCameraPointsListModel", "Камера %1")
                         .arg(1, 2, 10, QLatin1Char('0')),
                 u"Camera: 01"_s);
    }
    // With the shell gone its catalogue must be gone too, and the source text comes back. A
    // translator left installed would affect the tests that follow.
    QCOMPARE(QCoreApplication::translate("Main", "Добавление подключения"),
             u"Добавление подключения"_s);
}

// An empty stored locale means that no choice was made. The shell then looks for tarvik.locale in
// the program's folder and, without one, ends with ru_RU. Both cases run on the same home, one
// after the other.
void tst_FrontendManager::emptyStoredLocaleTakesProgramDefault()
{
    QVERIFY(QDir().mkpath(userFolder(u"frontend"_s)));
    LanguageController(QDir(userFolder(u"frontend"_s))).set(QString(), {});
    QTemporaryDir program;
    {
        FrontendManager::Options fromResource = options();
        // The program's folder is replaced by an empty one, so that a locale file beside the test
        // program cannot influence the result.
        fromResource.appDirPath = program.path();
        FrontendManager shell(fromResource);
        QCOMPARE(QLocale().name(), u"ru_RU"_s);
        QCOMPARE(QCoreApplication::translate("Main", "Добавление подключения"),
                 u"Добавление подключения"_s);
    }
    QFile file(QDir(program.path()).filePath(u"tarvik.locale"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The line break belongs to the case: the name read from the file must come out as "en_GB"
    // without it.
    file.write("en_GB\n");
    // Closed before the second shell starts, since the bytes may stay in QFile's buffer until
    // then.
    file.close();
    {
        // Also shows that the first shell did not store its default as a choice. Had it written
        // ru_RU, the stored value would come before the file and this start would be Russian.
        FrontendManager::Options fromFile = options();
        fromFile.appDirPath = program.path();
        FrontendManager shell(fromFile);
        QCOMPARE(QLocale().name(), u"en_GB"_s);
        QCOMPARE(QCoreApplication::translate("Main", "Добавление подключения"),
                 u"Add connection"_s);
    }
}

// A language can be changed while the shell runs, and texts follow at once in both directions.
// With no server connected the change must leave the communicator alone, hence the spy, which is
// set up before the first change.
void tst_FrontendManager::languageSwitchWhileDisconnected()
{
    FrontendManager shell(options());
    // A second controller on the shell's own folder, so it works with the settings that the shell
    // uses.
    LanguageController language(shell.frontendFolder());
    QCOMPARE(language.locale(), u"ru_RU"_s);
    QSignalSpy status(shell.communicator(), &AbstractBackendCommunicator::statusChanged);
    language.set(u"en_GB"_s, {});
    QCOMPARE(QCoreApplication::translate("Main", "Запросить разрешения"), u"Request permissions"_s);
    language.set(u"ru_RU"_s, {});
    QCOMPARE(QCoreApplication::translate("Main", "Запросить разрешения"),
             u"Запросить разрешения"_s);
    // Nothing to reconnect.
    QCOMPARE(status.size(), 0);
}

// A record has two lines: the file name without its folders and the line number, then the time, a
// letter for the type, for debug messages the category, and the text after two spaces. The time is
// fixed by the test.
void tst_FrontendManager::logRecord_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("category");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("record");

    // The path /src/qml/Main.qml is cut to "Main.qml". QTime(9, 5, 7, 42) is written as
    // 09:05:07.042, with each part padded.
    QTest::addRow("qml debug") << int(QtDebugMsg) << QByteArray("/src/qml/Main.qml") << 12
                               << QByteArray("qml") << u"hello"_s
                               << u"Main.qml:12:\n[09:05:07.042][D][qml]:  hello\n"_s;
    // A debug record names its category even when it is "default". The rows for the other types
    // have the same category and expect none in the record.
    QTest::addRow("default debug") << int(QtDebugMsg) << QByteArray("a/b.cpp") << 3
                                   << QByteArray("default") << u"x"_s
                                   << u"b.cpp:3:\n[09:05:07.042][D][default]:  x\n"_s;
    QTest::addRow("warning") << int(QtWarningMsg) << QByteArray("w.cpp") << 1 << QByteArray("default")
                             << u"careful"_s << u"w.cpp:1:\n[09:05:07.042][W]:  careful\n"_s;
    QTest::addRow("critical") << int(QtCriticalMsg) << QByteArray("c.cpp") << 2
                              << QByteArray("default") << u"bad"_s
                              << u"c.cpp:2:\n[09:05:07.042][C]:  bad\n"_s;
    QTest::addRow("fatal") << int(QtFatalMsg) << QByteArray("f.cpp") << 4 << QByteArray("default")
                           << u"end"_s << u"f.cpp:4:\n[09:05:07.042][F]:  end\n"_s;
    QTest::addRow("info") << int(QtInfoMsg) << QByteArray("i.cpp") << 5 << QByteArray("default")
                          << u"note"_s << u"i.cpp:5:\n[09:05:07.042][I]:  note\n"_s;
    // 7 is not a value of QtMsgType, whose values end at 4. An unknown type must still give a
    // record, marked with N.
    QTest::addRow("type 7") << 7 << QByteArray("n.cpp") << 6 << QByteArray("default") << u"odd"_s
                            << u"n.cpp:6:\n[09:05:07.042][N]:  odd\n"_s;
    // File name and text contain placeholders of QString::arg(). Filling the record by a chain of
    // arg() calls would replace them with later values, so they must come through untouched. The
    // row's own name is passed through "%s" because addRow() formats like printf.
    QTest::addRow("%s", "50%2 done") << int(QtWarningMsg) << QByteArray("p%1.cpp") << 7
                               << QByteArray("default") << u"50%2 done %1"_s
                               << u"p%1.cpp:7:\n[09:05:07.042][W]:  50%2 done %1\n"_s;
    // Default QByteArrays are null, not just empty, and logRecord() turns them into null pointers,
    // as a message without position information has. The record then begins with ":0:".
    QTest::addRow("no position") << int(QtWarningMsg) << QByteArray() << 0 << QByteArray()
                                 << u"bare"_s << u":0:\n[09:05:07.042][W]:  bare\n"_s;
}

void tst_FrontendManager::logRecord()
{
    QFETCH(int, type);
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    QFETCH(QByteArray, category);
    QFETCH(QString, message);
    QFETCH(QString, record);
    // QMessageLogContext keeps the bare pointers and copies nothing. The byte arrays fetched above
    // therefore have to stay alive until the record has been made.
    const QMessageLogContext context(file.isNull() ? nullptr : file.constData(), line, nullptr,
                                     category.isNull() ? nullptr : category.constData());
    QCOMPARE(FrontendManager::logRecord(QtMsgType(type), context, message, QTime(9, 5, 7, 42)),
             record);
}

// A message logged in a worker thread has to reach the signal in the shell's own thread, where QML
// and the models live. The test checks the text, the type and the thread of the emission.
void tst_FrontendManager::logForwardedFromOtherThread()
{
    FrontendManager shell(options());
    QSignalSpy logged(&shell, &FrontendManager::logMessage);
    QThread *emittedIn = nullptr;
    // A direct connection runs the lambda in the thread that emits, which is what is to be
    // recorded. An automatic one would queue the call to this thread and so always show the
    // expected answer.
    connect(&shell, &FrontendManager::logMessage, this,
            [&emittedIn] { emittedIn = QThread::currentThread(); }, Qt::DirectConnection);
    std::thread worker([] { qWarning("from a worker thread"); });
    worker.join();
    // The worker has ended by now, but the signal may still wait in this thread's event queue. The
    // wait runs the event loop and lets it through.
    QTRY_VERIFY(!logged.isEmpty());
    // Other parts of the shell may log meanwhile, so the message is searched for, not expected
    // first. Argument 0 is the type and argument 1 the text.
    const auto found = std::find_if(logged.cbegin(), logged.cend(), [](const QList<QVariant> &args) {
        return args.at(1).toString() == u"from a worker thread"_s;
    });
    QVERIFY(found != logged.cend());
    QCOMPARE(found->at(0).toInt(), int(QtWarningMsg));
    QCOMPARE(emittedIn, QThread::currentThread());
}

// Each row gives the import line, an expression and its value in a freshly started shell. Rows
// without an import read context properties; the others reach registered types. Most values are
// starting values, so a row mainly proves that the name resolves and the object answers.
void tst_FrontendManager::qmlExposure_data()
{
    QTest::addColumn<QString>("imports");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("value");

    QTest::addRow("Radio.LoRa") << u"import radio 1.0"_s << u"Radio.LoRa"_s << QVariant(2);
    QTest::addRow("DutyCycle.Duty1") << u"import radio 1.0"_s << u"DutyCycle.Duty1"_s << QVariant(5);
    QTest::addRow("Fault.FaultAuth") << u"import Faults 1.0"_s << u"Fault.FaultAuth"_s << QVariant(10);
    QTest::addRow("ControlMenu") << u"import PropertyControl 1.0"_s
                                 << u"PropertyControl.ControlMenu"_s << QVariant(10);
    // Strict comparison matters here: a property that is present but undefined would count as
    // false in a loose test, but is not identical to false.
    QTest::addRow("tarvikRPi") << QString() << u"tarvikRPi === false"_s << QVariant(true);
    // Checks identity, not equal content. The imported singleton and the context property must be
    // one object, or parts of the interface would watch different communicators.
    QTest::addRow("Backend is backendCommunicator")
            << u"import Backend 1.0"_s << u"Backend === backendCommunicator"_s << QVariant(true);
    QTest::addRow("Backend.status") << u"import Backend 1.0"_s << u"Backend.status"_s << QVariant(0);
    QTest::addRow("version") << QString() << u"versionController.version()"_s
                             << QVariant(u"5.8.0"_s);
    QTest::addRow("LanguageController") << u"import LanguageController 1.0"_s
                                        << u"LanguageController.languageAbbriviation"_s
                                        << QVariant(u"RU"_s);
    QTest::addRow("EmbeddedBackendServer")
            << u"import EmbeddedBackendServer 1.0"_s
            << u"EmbeddedBackendServer.isRunning(\"embedded\")"_s << QVariant(false);
    QTest::addRow("settingsController") << QString()
                                        << u"settingsController.backendSettings.mrf.length"_s
                                        << QVariant(0);
    QTest::addRow("appSettings") << QString() << u"appSettings.getArrayXml(\"none\")"_s
                                 << QVariant(u"<xml></xml>"_s);
    QTest::addRow("serverTimeController")
            << QString() << u"serverTimeController.timeInfo.timezone"_s << QVariant(u"UTC"_s);
    QTest::addRow("ClientNetworkController")
            << u"import ClientNetworkController 1.0"_s
            << u"ClientNetworkController.dns.join(\",\")"_s << QVariant(u"8.8.8.8,8.8.4.4"_s);
    QTest::addRow("ClientTimeController")
            << u"import ClientTimeController 1.0"_s
            << u"ClientTimeController.timeInfo.timezoneString"_s << QVariant(QString());
    // The centre of an identity projection lands in the viewport's centre.
    QTest::addRow("View3DHelper")
            << u"import View3DHelper 1.0"_s
            << u"View3DHelper.project(Qt.vector3d(0, 0, 0), Qt.matrix4x4(), Qt.matrix4x4(),"
               " Qt.rect(0, 0, 100, 40)).x"_s
            << QVariant(50.0);
    // Turning by 0 degrees must leave the identity matrix as it is. The comparison is fuzzy
    // because the matrix is computed in floating point.
    QTest::addRow("View3DHelper.rotate")
            << u"import View3DHelper 1.0"_s
            << u"View3DHelper.rotate(Qt.matrix4x4(), 0, Qt.vector3d(0, 0, 1))"
               ".fuzzyEquals(Qt.matrix4x4())"_s
            << QVariant(true);
    QTest::addRow("DisplayPoweroffController")
            << u"import DisplayPoweroffController 1.0"_s
            << u"DisplayPoweroffController.available"_s << QVariant(false);
    // The argument is in milliseconds: 3723000 ms are 3723 s, which is 3600 + 2 * 60 + 3, hence
    // one hour, two minutes and three seconds.
    QTest::addRow("DateTools") << u"import DateTools 1.0"_s
                               << u"DateTools.formatInterval(3723000)"_s
                               << QVariant(u"1ч 2м 3с"_s);
    // A round trip: a rotation built from an axis and 90 degrees must give the same angle back.
    QTest::addRow("Quat") << u"import QuaternionHelper 1.0"_s
                          << u"Quat.getRotationAngle(Quat.fromAxisAndAngle(Qt.vector3d(0, 0, 1),"
                             " 90))"_s
                          << QVariant(90.0);
    QTest::addRow("ApplicationConsole")
            << u"import ApplicationConsole 1.0"_s
            << u"ApplicationConsole.escapeHtml(\"<b>\")"_s << QVariant(u"&lt;b&gt;"_s);
    // Several values are joined into one string, so one row covers the default port, two enum
    // values and the empty model. The same is done in the rows that follow for Bacnet.
    QTest::addRow("ModbusMappingListModel")
            << u"import ModbusMappingListModel 1.0"_s
            << u"[ModbusMappingListModel.port, ModbusMappingListModel.TypeButton,"
               " ModbusMappingListModel.CastToUInt16, ModbusMappingListModel.rowCount()].join()"_s
            << QVariant(u"502,2,6,0"_s);
    QTest::addRow("BacnetMappingListModel")
            << u"import Frontend 1.0"_s
            << u"[BacnetMappingListModel.port, BacnetMappingListModel.rowCount()].join()"_s
            << QVariant(u"47808,0"_s);
    QTest::addRow("Bacnet and BacnetUnits")
            << u"import Frontend 1.0"_s
            << u"[Bacnet.ObjectAnalogInput, Bacnet.EntryButton, BacnetUnits.UNITS_PERCENT].join()"_s
            << QVariant(u"1,3,98"_s);
    // This type is created as an element and is not a singleton, so the expression makes an object
    // from text. The inner text repeats the import because it is compiled on its own, and
    // Qt.application serves as the parent that createQmlObject() needs.
    QTest::addRow("DevicesStatisticsExporter")
            << u"import DevicesStatisticsExporter 1.0"_s
            << u"Qt.createQmlObject('import DevicesStatisticsExporter 1.0;"
               " DevicesStatisticsExporter {}', Qt.application).changesOnly"_s
            << QVariant(true);
    QTest::addRow("Errors") << u"import Errors 1.0"_s << u"Errors.haveUnread"_s << QVariant(false);
    // typeof shows that the method can be reached from QML without calling it. A missing method
    // would give "undefined".
    QTest::addRow("idleController") << QString()
                                    << u"typeof idleController.setTimeout"_s
                                    << QVariant(u"function"_s);
    QTest::addRow("SystemLogProvider")
            << u"import SystemLogProvider 1.0"_s
            << u"Qt.createQmlObject('import SystemLogProvider 1.0; SystemLogProvider {}',"
               " Qt.application).rowCount()"_s
            << QVariant(0);
    // The resolution is set by its enum name and read back in seconds, an hour being 3600, so the
    // row covers the enum, the property and the conversion.
    QTest::addRow("StatisticsProvider")
            << u"import StatisticsProvider 1.0"_s
            << u"Qt.createQmlObject('import StatisticsProvider 1.0; StatisticsProvider"
               " { resolution: StatisticsProvider.Hour }', Qt.application).resolutionSeconds"_s
            << QVariant(3600);
    QTest::addRow("StatisticsChartsHelper")
            << u"import StatisticsChartsHelper 1.0"_s
            << u"Qt.createQmlObject('import StatisticsChartsHelper 1.0; StatisticsChartsHelper"
               " { compression: StatisticsChartsHelper.CompressionEdges }',"
               " Qt.application).compression"_s
            << QVariant(1);
    // ChartLineModel comes from the import StatisticsChartsHelper and has none under its own name,
    // so the two types must stay registered together.
    QTest::addRow("ChartLineModel")
            << u"import StatisticsChartsHelper 1.0"_s
            << u"Qt.createQmlObject('import StatisticsChartsHelper 1.0; ChartLineModel {}',"
               " Qt.application).rowCount()"_s
            << QVariant(0);
    QTest::addRow("StatisticsInfoProvider")
            << u"import StatisticsInfoProvider 1.0"_s
            << u"StatisticsInfoProvider.databaseSizeMb"_s << QVariant(0.0);
    QTest::addRow("ModelToArrayAdapter")
            << u"import ModelToArrayAdapter 1.0"_s
            << u"Qt.createQmlObject('import ModelToArrayAdapter 1.0; ModelToArrayAdapter {}',"
               " Qt.application).array.length"_s
            << QVariant(0);
    QTest::addRow("StringSet")
            << u"import StringSet 1.0"_s
            << u"Qt.createQmlObject('import StringSet 1.0; StringSet {}',"
               " Qt.application).contains(\"a\")"_s
            << QVariant(false);
    QTest::addRow("PixelInspector")
            << u"import PixelInspector 1.0"_s
            << u"Qt.createQmlObject('import PixelInspector 1.0; PixelInspector {}',"
               " Qt.application).loaded"_s
            << QVariant(false);
    // The list models, one per shell, empty until a server publishes.
    for (const char *name :
         {"zonesListModel", "buttonsListModel", "shopPartsListModel", "imageItemsListModel",
          "usersListModel", "hostDevicesListModel", "devicesListModel", "deviceTypesListModel",
          "hostDevicesTypesListModel", "indicatorsListModel", "view3DItemsListModel",
          "view3DCameraPointsListModel", "actionsListModel", "schedulesListModel"})
        QTest::addRow("%s", name) << QString() << u"%1.rowCount()"_s.arg(QLatin1String(name))
                                  << QVariant(0);
    QTest::addRow("powerOnStatisticsListModel")
            << QString() << u"powerOnStatisticsListModel.rowCount()"_s << QVariant(0);
    // The shell's one instance, whichever engine asks.
    QTest::addRow("DeviceStatisticsProviderModel")
            << u"import DeviceStatisticsProviderModel 1.0"_s
            << u"[DeviceStatisticsProviderModel.rowCount(),"
               " DeviceStatisticsProviderModel.comparisonEnabled].join()"_s
            << QVariant(u"0,false"_s);
    QTest::addRow("deviceFaultsProvider") << QString() << u"deviceFaultsProvider.rowCount()"_s
                                          << QVariant(0);
    QTest::addRow("radioDevicesListModel")
            << QString() << u"radioDevicesListModel.rowCount()"_s << QVariant(0);
    QTest::addRow("shopController") << QString() << u"typeof shopController.runActionSequence"_s
                                    << QVariant(u"function"_s);
    QTest::addRow("usersController") << QString() << u"typeof usersController.addUser"_s
                                     << QVariant(u"function"_s);
    QTest::addRow("ZonesListModel is zonesListModel")
            << u"import ZonesListModel 1.0"_s << u"ZonesListModel === zonesListModel"_s
            << QVariant(true);
    // Asks only that the value exists and is a number, so the enum may be reordered without
    // breaking this row.
    QTest::addRow("ZonesListModel.ShapeImage")
            << u"import ZonesListModel 1.0"_s << u"typeof ZonesListModel.ShapeImage"_s
            << QVariant(u"number"_s);
    QTest::addRow("Colors") << u"import colors 1.0"_s
                            << u"Colors.brightnessToColor(30).toString()"_s
                            << QVariant(u"#f86020"_s);
    QTest::addRow("RadioStatusProvider") << u"import RadioStatusProvider 1.0"_s
                                         << u"RadioStatusProvider.running"_s << QVariant(false);
    // Each string completes "import %1 {}". The first becomes "import UidFilterProxyModel 0.1;
    // UidFilterProxyModel {}", with the semicolon separating the import from the element. These
    // models are creatable types and start without rows.
    for (const char *type : {"UidFilterProxyModel 0.1; UidFilterProxyModel",
                             "ActionBlueprintListModel 1.0; ActionBlueprintListModel",
                             "ActionSequenceListModel 1.0; ActionSequenceListModel",
                             "ZonePropertyControlsModel 1.0; ZonePropertyControlsModel"}) {
        const QString text = QString::fromLatin1(type);
        QTest::addRow("%s", type)
                << QString()
                << u"Qt.createQmlObject('import %1 {}', Qt.application).rowCount()"_s.arg(text)
                << QVariant(0);
    }
}

// Runs once per row with a shell of its own, so one expression cannot change the state that
// another reads.
void tst_FrontendManager::qmlExposure()
{
    QFETCH(QString, imports);
    QFETCH(QString, expression);
    QFETCH(QVariant, value);

    FrontendManager::Options withCommands = options();
    // Must be set before the shell is built. The runner is a member of the test object and so
    // outlives the shell, which is given just a pointer to it.
    withCommands.commands = &m_commands;
    FrontendManager shell(withCommands);
    QQmlComponent component(shell.engine());
    // The two-argument arg() fills both places in one pass, so a percent sign in an expression is
    // left alone. Empty imports leave a blank line. The property is a var, which keeps the value
    // in the type that the expression gave.
    component.setData(u"import QtQml\n%1\nQtObject { property var value: %2 }"_s
                              .arg(imports, expression)
                              .toUtf8(),
                      QUrl(u"file:///exposure.qml"_s));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("value"), value);
    // The singletons that run host programs run them through the shell's runner.
    ClientNetworkController::pool()->waitForDone();
    // Both pools are reached without a shell object and can still have commands under way. They
    // are waited for before the recorded lines are read and before the shell goes.
    ClientTimeController::pool()->waitForDone();
    // Applies to the row that imports this controller; its use is what makes the query for the
    // service's state run. Finding the line in the recorder shows that it did not go to the real
    // system.
    if (imports.contains(u"ClientNetworkController"_s)) {
        QVERIFY(m_commands.commandLines().contains(
                u"systemctl is-active TarvikConfigurator"_s));
    }
}

// The type is registered so that its enum values can be named in QML, while its object comes from
// the shell alone. Both sides are checked: the key resolves, and creating an element is refused
// with a message that points to the context property.
void tst_FrontendManager::radioListTypeOnlyForItsKeys()
{
    FrontendManager shell(options());
    QQmlComponent keys(shell.engine());
    keys.setData("import QtQml\nimport radio 1.0\n"
                 "QtObject { property int value: RadioDevicesListModel.RS485 }",
                 QUrl(u"file:///radiokeys.qml"_s));
    std::unique_ptr<QObject> object(keys.create());
    QVERIFY2(object, qPrintable(keys.errorString()));
    QCOMPARE(object->property("value").toInt(), 4);

    // The one instance is the context property; a QML element of the type says where it is.
    QQmlComponent element(shell.engine());
    element.setData("import QtQml\nimport radio 1.0\nRadioDevicesListModel {}",
                    QUrl(u"file:///radioelement.qml"_s));
    // The refusal appears on compiling, so create() is not needed. Checking the text as well
    // separates it from other errors, such as an unknown import.
    QVERIFY(element.isError());
    QVERIFY2(element.errorString().contains(
                     u"Only enums, for other things use global object radioDevicesListModel"_s),
             qPrintable(element.errorString()));
}

// The shells show the real main window, and Qt 6.4's software scene graph (the only one of
// the offscreen platform) never frees the textures of a window's images: the windows are
// shown on the test display as the program shows them.
TARVIK_GUI_TEST_MAIN(tst_FrontendManager)
#include "tst_frontendmanager.moc"
