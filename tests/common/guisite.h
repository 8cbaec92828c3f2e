// The client as the tarvik program runs it, for screen tests: the shell in-process on the
// demonstration site (the archive the build makes), in demonstration mode on a free pair of
// loopback ports, with HOME and the XDG folders in a temporary folder and the instances'
// host programs recorded instead of run; the main window at 1280 × 800 on xcb (under Xvfb,
// with Mesa's software OpenGL: real shaders and Quick 3D, unlike offscreen). Gives mouse and
// key input, waits on model rows, a raw API client of the demonstration server, and
// screenshots under the build tree's "screenshots" folder. Files the client asks the desktop
// to open ("Открыть" after an export) are recorded, never handed to a program. One per test executable, which
// runs all its cases in it. GUI thread; start the executable with TARVIK_GUI_TEST_MAIN (or
// TARVIK_GUI_TEST_MAIN_WITH and the same options as the site).
// Options: the on-screen keyboard (the program's "--keyboard"), and instead of demonstration
// mode the client as an operator starts it, on a HOME that a function prepares first
// (settings files), without any embedded server; then there is no site to ask through `api`.
// Link tarvik_client; define TARVIK_DEMO_PRESET_FILE and TARVIK_SCREENSHOT_FOLDER.
#pragma once

#include "apitestsupport.h"
#include "app/client/clientoptions.h"
#include "app/client/frontendmanager.h"
#include "communicator/secretprotector.h"
#include "model/userinfo.h"
#include "recordingcommandrunner.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QJSValue>
#include <QKeyEvent>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <dlfcn.h>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct GuiSiteOptions
{
    // The program's "--keyboard": the virtual keyboard's input method for the process.
    bool keyboard = false;
    // False: no demonstration archive and no embedded server; saved connections and
    // settings come from the HOME.
    bool demonstration = true;
    // Runs with the temporary HOME in place, before the client starts.
    std::function<void(const QString &home)> prepareHome;
};

class GuiSite
{
public:
    static constexpr int WaitMs = 60000;
    static constexpr QSize WindowSize{1280, 800};

    using Options = GuiSiteOptions;

    // What the program does before its GUI application object exists, with the options of a
    // screen test: Mesa's software OpenGL on xcb. False when there is no display.
    static bool prepareProcess(const Options &site = {})
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            std::fprintf(stderr, "A screen test needs a display: run it under xvfb-run\n");
            return false;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
        options(site).prepareEnvironment();
        // Mesa unloads its software driver when the last display closes, before the leak
        // check at exit; kept mapped, what the driver keeps until exit is named after it and
        // meets its suppression (cmake/lsan.supp) instead of showing as an unknown module.
        for (const QString &driver :
             QDir(QStringLiteral("/usr/lib")).entryList({QStringLiteral("*-linux-gnu")}, QDir::Dirs)) {
            const QByteArray path = QStringLiteral("/usr/lib/%1/dri/swrast_dri.so").arg(driver).toLocal8Bit();
            if (QFileInfo::exists(QString::fromLocal8Bit(path)))
                dlopen(path.constData(), RTLD_NOW | RTLD_NODELETE);
        }
        return true;
    }
    // What it does right after.
    static void configureApplication(const Options &site = {})
    {
        options(site).configureApplication();
    }

    explicit GuiSite(const Options &site = {})
        : m_port(ApiTest::freePortPair())
    {
        for (const char *variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            m_savedEnvironment.append({variable, qgetenv(variable)});
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", (m_home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/.config")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (m_home.path() + QStringLiteral("/.cache")).toLocal8Bit());

        // No credential store under Xvfb: the key file serves.
        SecretProtector::Options secrets;
        secrets.keyFilePath = m_home.path() + QStringLiteral("/client.key");
        secrets.useCredentialStore = false;
        SecretProtector::setSharedOptions(secrets);
        if (site.prepareHome)
            site.prepareHome(m_home.path());

        FrontendManager::Options shellOptions;
        shellOptions.appDirPath = QCoreApplication::applicationDirPath();
        shellOptions.keyboard = site.keyboard;
        if (site.demonstration)
            shellOptions.demoFiles = {QStringLiteral(TARVIK_DEMO_PRESET_FILE)};
        else
            shellOptions.noServer = true;
        shellOptions.firstEmbeddedPort = m_port - 2;
        shellOptions.commands = &m_commands;
        m_shell = std::make_unique<FrontendManager>(shellOptions);
        if (!m_shell->mainWindowLoaded()) {
            QTest::qFail("the main window did not load", __FILE__, __LINE__);
            return;
        }
        recordOpenedFiles();
        m_window = qobject_cast<QQuickWindow *>(m_shell->engine()->rootObjects().value(0));
        if (!m_window) {
            QTest::qFail("the main window is no window", __FILE__, __LINE__);
            return;
        }
        m_window->setVisibility(QWindow::Windowed);
        m_window->resize(WindowSize);
        m_window->requestActivate();
        if (!QTest::qWaitForWindowExposed(m_window, WaitMs)) {
            QTest::qFail("the main window was not shown", __FILE__, __LINE__);
            return;
        }
        // The start splash lies above every page and takes the clicks until its fade has
        // run, which starts with the first frames: a loaded machine can take seconds.
        if (QObject *splash = m_window->findChild<QObject *>(QStringLiteral("splash"))) {
            if (!QTest::qWaitFor([splash] { return !splash->property("visible").toBool(); },
                                 WaitMs))
                QTest::qFail("the start splash stayed", __FILE__, __LINE__);
        }
    }

    ~GuiSite()
    {
        shutDown();
        for (const auto &[variable, value] : m_savedEnvironment)
            qputenv(variable, value);
    }

    GuiSite(const GuiSite &) = delete;
    GuiSite &operator=(const GuiSite &) = delete;

    FrontendManager &shell() { return *m_shell; }
    AbstractBackendCommunicator &communicator() { return *m_shell->communicator(); }
    QQuickWindow *window() const { return m_window; }
    RecordingCommandRunner &commands() { return m_commands; }
    // The temporary HOME, whose XDG folders the client uses.
    QString home() const { return m_home.path(); }
    quint16 port() const { return m_port; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

    // Opens the window of a QML file (its root a Window) in the client's engine beside the main
    // window, at WindowSize, and makes it the window that the helpers act on: a screen test
    // places a type in a window that declares the main window's ids the type calls. Null,
    // with a failure, when it does not load or show.
    QQuickWindow *showWindow(const QUrl &file)
    {
        QQmlComponent component(m_shell->engine(), file);
        std::unique_ptr<QObject> created(component.create());
        auto *window = qobject_cast<QQuickWindow *>(created.get());
        if (!window) {
            QTest::qFail(qPrintable(QStringLiteral("%1 gave no window: %2")
                                            .arg(file.toString(), component.errorString())),
                         __FILE__, __LINE__);
            return nullptr;
        }
        created.release();
        m_ownWindows.emplace_back(window);
        window->resize(WindowSize);
        window->show();
        window->requestActivate();
        if (!QTest::qWaitForWindowExposed(window, WaitMs)) {
            QTest::qFail("the window was not shown", __FILE__, __LINE__);
            return nullptr;
        }
        m_window = window;
        return window;
    }

    // Stops the demonstration server, runs `seed` on its data folder and starts it again, so
    // the server opens what the seed wrote (a filled statistics store, say) as a store it found
    // at start; the client connects again by itself. False when the seed failed or the client
    // did not come back.
    bool seedBeforeStart(const std::function<bool(const QString &dataFolder)> &seed)
    {
        EmbeddedBackendServer &servers = *m_shell->embeddedServers();
        const QString name = m_shell->demoInstances().value(0);
        const QString folder = servers.dataFolder(name);
        if (folder.isEmpty())
            return false;
        servers.stop(name);
        const bool seeded = seed(folder);
        servers.start(name);
        m_api.reset();
        if (!seeded || !servers.isRunning(name))
            return false;
        // The session the client held ended with the old server: it logs in anew.
        AbstractBackendCommunicator &backend = communicator();
        backend.reconnect();
        (void)QTest::qWaitFor(
                [&backend] { return backend.status() != AbstractBackendCommunicator::Connected; },
                5000);
        return waitConnected();
    }

    // Ends the client as the program does after its event loop; the HOME stays for checks.
    void shutDown()
    {
        if (m_fileOpener)
            QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        m_fileOpener.reset();
        m_window = nullptr;
        m_ownWindows.clear();
        m_api.reset();
        m_shell.reset();
    }

    // The local files the client asked the desktop to open, as file URLs in the order asked.
    QStringList openedFiles() const
    {
        if (!m_fileOpener)
            return {};
        QVariant opened = m_fileOpener->property("opened");
        if (opened.canConvert<QJSValue>())
            opened = opened.value<QJSValue>().toVariant();
        return opened.toStringList();
    }

    // Until the client is Connected and its first zones and settings are in.
    bool waitConnected(int timeoutMs = WaitMs)
    {
        AbstractBackendCommunicator &backend = communicator();
        return QTest::qWaitFor(
                [&backend] {
                    return backend.status() == AbstractBackendCommunicator::Connected
                            && !backend.cache().zones().empty();
                },
                timeoutMs);
    }

    // The first item of the main window's visual tree with that object name (depth first,
    // popups and loaded pages included); null when there is none.
    template<typename T = QQuickItem>
    T *item(const QString &objectName) const
    {
        return m_window ? qobject_cast<T *>(findItem(m_window->contentItem(), objectName))
                        : nullptr;
    }
    // The first object of the main window with that object name: its QML children (dialogs,
    // popups, helper objects) first, then its visual tree; null when there is none.
    template<typename T = QObject>
    T *object(const QString &objectName) const
    {
        if (!m_window)
            return nullptr;
        if (T *found = m_window->findChild<T *>(objectName))
            return found;
        return qobject_cast<T *>(findItem(m_window->contentItem(), objectName));
    }
    // The value of a QML expression in the context of `scope` (the main window when null),
    // which reaches that file's ids and imports; fails the test on an error.
    QVariant evaluate(const QString &expression, QObject *scope = nullptr)
    {
        QObject *target = scope ? scope : m_window;
        QQmlContext *context = target ? qmlContext(target) : nullptr;
        if (!context) {
            QTest::qFail("no QML context to evaluate in", __FILE__, __LINE__);
            return {};
        }
        QQmlExpression script(context, target, expression);
        const QVariant value = script.evaluate();
        if (script.hasError())
            QTest::qFail(qPrintable(script.error().toString()), __FILE__, __LINE__);
        return value;
    }
    // Resizes the window and waits until its content follows; false when it did not.
    bool resize(const QSize &size)
    {
        if (!m_window)
            return false;
        m_window->resize(size);
        return QTest::qWaitFor(
                [this, size] {
                    return m_window->size() == size && m_window->contentItem()->width() == size.width();
                },
                WaitMs);
    }
    // The item's text property, empty when it has none.
    QString text(const QString &objectName) const
    {
        const QQuickItem *found = item(objectName);
        return found ? found->property("text").toString() : QString();
    }

    // Until the window has drawn a frame that began after this call: positioners, layouts
    // and button boxes place their items while a frame is prepared, so only then is every
    // item where a person sees it. False when no frame came (a hidden window).
    bool waitForFrame(int timeoutMs = 5000)
    {
        if (!m_window || !m_window->isExposed())
            return false;
        auto drawn = std::make_shared<bool>(false);
        // Emitted on the render thread where there is one: the connection then queues.
        const QMetaObject::Connection connection = QObject::connect(
                m_window, &QQuickWindow::frameSwapped, m_window, [drawn] { *drawn = true; });
        m_window->update();
        const bool done = QTest::qWaitFor([drawn] { return *drawn; }, timeoutMs);
        QObject::disconnect(connection);
        return done;
    }

    // A click in the middle of the item as the window shows it (after the next frame, so
    // that a row or column that is still to move the item has moved it), or at a point of
    // the window.
    // An item that a view rebuilds meanwhile is gone by then: the test fails instead of
    // clicking freed memory (find such an item after `waitForFrame` and use `clickAt`).
    void click(QQuickItem *target, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPointer<QQuickItem> guard(target);
        waitForFrame();
        if (!guard) {
            QTest::qFail("the item to click was destroyed before the frame", __FILE__, __LINE__);
            return;
        }
        clickAt(centreOf(target), button);
    }
    // Clicks the item that `find` gives once it stands still in the window (its centre the
    // same over two frames), and again, as a person would, while `done` does not follow within
    // `waitMs`: a loaded machine can move a sliding page or a row being laid out just as the
    // click goes. False when the item never stood still or `done` never held.
    bool clickWhenStill(const std::function<QQuickItem *()> &find,
                        const std::function<bool()> &done, int attempts = 3, int waitMs = 3000)
    {
        for (int attempt = 0; attempt < attempts; ++attempt) {
            QPoint resting(-1, -1);
            const bool still = QTest::qWaitFor(
                    [&] {
                        QQuickItem *target = find();
                        if (!target)
                            return false;
                        const QPoint centre = centreOf(target);
                        const bool same = centre == resting
                                && m_window->contentItem()->contains(QPointF(centre));
                        resting = centre;
                        waitForFrame();
                        return same;
                    },
                    WaitMs);
            if (!still)
                return false;
            clickAt(resting);
            if (QTest::qWaitFor(done, waitMs))
                return true;
        }
        return false;
    }
    static QPoint centreOf(const QQuickItem *item)
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    void clickAt(const QPoint &point, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(m_window, button, Qt::NoModifier, point);
    }
    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(m_window, key, modifiers);
    }
    // Types the text (any script) into the item that has the focus, a key press and
    // release per character.
    void typeText(const QString &text)
    {
        for (const QChar character : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
            QCoreApplication::sendEvent(m_window, &press);
            QCoreApplication::sendEvent(m_window, &release);
        }
        QCoreApplication::processEvents();
    }

    // Until the model has `rows` rows.
    static bool waitForRows(const QAbstractItemModel &model, int rows, int timeoutMs = WaitMs)
    {
        return QTest::qWaitFor([&] { return model.rowCount() == rows; }, timeoutMs);
    }
    // Until some row holds `value` under `role`; the row, or -1.
    static int waitForRow(const QAbstractItemModel &model, int role, const QVariant &value,
                          int timeoutMs = WaitMs)
    {
        int found = -1;
        (void)QTest::qWaitFor(
                [&] {
                    for (int row = 0; row < model.rowCount(); ++row) {
                        if (model.data(model.index(row, 0), role) == value) {
                            found = row;
                            return true;
                        }
                    }
                    return false;
                },
                timeoutMs);
        return found;
    }

    // A request of the raw API client, logged in as "admin" on the demonstration server; the
    // reply document, or nothing when none came. A reply with errors is asked once more on a
    // fresh login: a restarted instance no longer knows the earlier session.
    std::optional<QVariantMap> api(const QString &method, const QString &link,
                                   const QVariant &data = {})
    {
        std::optional<QVariantMap> reply = apiCall(method, link, data);
        if (reply && reply->contains(QStringLiteral("errors"))) {
            m_api.reset();
            reply = apiCall(method, link, data);
        }
        return reply;
    }
    std::optional<QVariantMap> apiCall(const QString &method, const QString &link,
                                       const QVariant &data)
    {
        if (!m_api) {
            m_api = std::make_unique<Api>(m_port);
            const std::optional<QVariantMap> login = m_api->dealer.call(ApiTest::loginRequest(
                    QStringLiteral("admin"), QStringLiteral("rpjda"), QStringLiteral("ru_RU")));
            if (!login || login->contains(QStringLiteral("errors"))) {
                m_api.reset();
                return std::nullopt;
            }
        }
        return m_api->dealer.call(ApiTest::request(method, link, data));
    }

    // The client connected to the demonstration server as its operator "user" (group
    // "user", added through the API on the first call) through a saved connection of its
    // own, or back through the saved "admin" connection; true once Connected in that group
    // with its zones in.
    bool loginAsUser()
    {
        if (!m_userAdded) {
            Model::UserInfo user;
            user.login = QStringLiteral("user");
            user.password = QStringLiteral("user-password");
            user.group = QStringLiteral("user");
            bool added = false;
            communicator().addUsers({user}, [&added] { added = true; });
            if (!QTest::qWaitFor([&added] { return added; }, WaitMs))
                return false;
            m_userAdded = true;
        }
        return activateLogin(QStringLiteral("user"), QStringLiteral("user-password"), QStringLiteral("user"));
    }
    bool loginAsAdmin()
    {
        return activateLogin(QStringLiteral("admin"), QStringLiteral("rpjda"), QStringLiteral("admin"));
    }

    // Saves the window as screenshots/<name>.png under the build tree; the file's path, or
    // an empty text when it could not be written.
    QString screenshot(const QString &name)
    {
        const QDir folder(QStringLiteral(TARVIK_SCREENSHOT_FOLDER));
        if (!m_window || !QDir().mkpath(folder.path()))
            return {};
        const QString path = folder.filePath(name + QStringLiteral(".png"));
        return m_window->grabWindow().save(path) ? path : QString();
    }

private:
    // QDesktopServices hands each file URL (Qt.openUrlExternally included) to the handler's
    // method by name; a QML signal is such a method without a moc run for this header.
    void recordOpenedFiles()
    {
        QQmlComponent component(m_shell->engine());
        component.setData("import QtQml\n"
                          "QtObject {\n"
                          "    property var opened: []\n"
                          "    signal openFile(url file)\n"
                          "    onOpenFile: file => opened = opened.concat([String(file)])\n"
                          "}\n",
                          QUrl::fromLocalFile(
                                  m_home.filePath(QStringLiteral("RecordingFileOpener.qml"))));
        m_fileOpener.reset(component.create());
        if (!m_fileOpener) {
            QTest::qFail(qPrintable(QStringLiteral("no file opener: ") + component.errorString()),
                         __FILE__, __LINE__);
            return;
        }
        QDesktopServices::setUrlHandler(QStringLiteral("file"), m_fileOpener.get(), "openFile");
    }

    // A shown item first; a hidden one only when no shown item has the name (a stack keeps
    // the pages it hides, a loader the forms it dropped until they go).
    static QQuickItem *findItem(QQuickItem *root, const QString &objectName)
    {
        if (QQuickItem *shown = findItem(root, objectName, true))
            return shown;
        return findItem(root, objectName, false);
    }
    static QQuickItem *findItem(QQuickItem *root, const QString &objectName, bool shownOnly)
    {
        if (shownOnly && !root->isVisible())
            return nullptr;
        if (root->objectName() == objectName)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = findItem(child, objectName, shownOnly))
                return found;
        }
        return nullptr;
    }

    bool activateLogin(const QString &login, const QString &password, const QString &group)
    {
        const QString find = QStringLiteral("connectionsListModel.getConnectionIndex(\"%1\", \"%2\", \"%3\")")
                                     .arg(address(), login, password);
        if (evaluate(find).toInt() < 0)
            evaluate(QStringLiteral("connectionsListModel.add(\"%1\", \"%2\", \"%1\", \"%3\", {})")
                             .arg(login, address(), password));
        const int row = evaluate(find).toInt();
        if (row < 0)
            return false;
        evaluate(QStringLiteral("connectionsListModel.activate(%1)").arg(row));
        AbstractBackendCommunicator &backend = communicator();
        return QTest::qWaitFor([&] { return backend.userGroup() == group; }, WaitMs)
                && waitConnected();
    }

    static ClientOptions options(const Options &site)
    {
        ClientOptions screenTest;
        screenTest.renderer = ClientOptions::Renderer::Mesa;
        screenTest.keyboard = site.keyboard;
        return screenTest;
    }

    struct Api
    {
        explicit Api(quint16 port)
            : dealer(context, port)
        {
        }
        zmq::context_t context;
        ApiTest::Dealer dealer;
    };

    QTemporaryDir m_home;
    QList<std::pair<const char *, QByteArray>> m_savedEnvironment;
    quint16 m_port = 0;
    RecordingCommandRunner m_commands;
    std::unique_ptr<FrontendManager> m_shell;
    QQuickWindow *m_window = nullptr;
    // Windows of showWindow, gone before the engine that made them.
    std::vector<std::unique_ptr<QQuickWindow>> m_ownWindows;
    std::unique_ptr<Api> m_api;
    std::unique_ptr<QObject> m_fileOpener;
    bool m_userAdded = false;
};

// The entry of a screen test executable: the process prepared as the program prepares it,
// with the options its GuiSite is made with.
#define TARVIK_GUI_TEST_MAIN_WITH(TestObject, siteOptions)                                     \
    int main(int argc, char *argv[])                                                           \
    {                                                                                          \
        if (!GuiSite::prepareProcess(siteOptions))                                             \
            return 1;                                                                          \
        QApplication app(argc, argv);                                                          \
        GuiSite::configureApplication(siteOptions);                                            \
        TestObject tc;                                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                                             \
        return QTest::qExec(&tc, argc, argv);                                                  \
    }
#define TARVIK_GUI_TEST_MAIN(TestObject) TARVIK_GUI_TEST_MAIN_WITH(TestObject, GuiSite::Options())
