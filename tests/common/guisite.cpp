// The bodies of GuiSite, compiled once for every screen test (see guisite.h).
#include "guisite.h"

#include "framerateanimationdriver.h"

#include "conversion/jsonapiuserinfo.h"
#include "models/statistics/errorslistmodel.h"

#include <QElapsedTimer>
#include <QPointF>

#include <algorithm>
#include <cmath>

// QT_QPA_PLATFORM is read when the application object is built, so a test main has to call this
// before that point. On false nothing has been changed yet, since the display check comes before
// the first qputenv.
bool GuiSite::prepareProcess(const Options &site)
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
        // For a folder named x86_64-linux-gnu this gives
        // /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so; a folder without that driver is passed
        // over. The handle from dlopen is dropped because RTLD_NODELETE keeps the library mapped
        // without it.
        const QByteArray path = QStringLiteral("/usr/lib/%1/dri/swrast_dri.so").arg(driver).toLocal8Bit();
        if (QFileInfo::exists(QString::fromLocal8Bit(path)))
            dlopen(path.constData(), RTLD_NOW | RTLD_NODELETE);
    }
    return true;
}

// Goes through the same options() mapping as prepareProcess, so both have to be given the same
// site, or the environment and the application would be set up for different keyboards or kiosk
// modes.
void GuiSite::configureApplication(const Options &site)
{
    options(site).configureApplication();
}

// The order matters: the environment and the key file are in place before the shell is built, and
// the shell before the window is looked up. A constructor cannot answer false, so a failed step
// marks the running test as failed and returns; click, pressKey and the other input methods then
// refuse to act, because they look at QTest::currentTestFailed().
GuiSite::GuiSite(const Options &site)
    : m_port(ApiTest::freePortPair())
{
    // Read before the lines below overwrite them, for the destructor to put back.
    for (const char *variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        m_savedEnvironment.append({variable, qgetenv(variable)});
    qputenv("HOME", m_home.path().toLocal8Bit());
    // A set XDG variable wins over the default derived from HOME, so moving HOME alone could leave
    // the program reading and writing the account's own folders.
    qputenv("XDG_DATA_HOME", (m_home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (m_home.path() + QStringLiteral("/.cache")).toLocal8Bit());

    // No credential store under Xvfb: the key file serves.
    SecretProtector::Options secrets;
    secrets.keyFilePath = m_home.path() + QStringLiteral("/client.key");
    secrets.useCredentialStore = false;
    SecretProtector::setSharedOptions(secrets);
    // Called once the environment points at the new home and before the shell exists, so files the
    // test lays out here are already there when the shell starts.
    if (site.prepareHome)
        site.prepareHome(m_home.path());

    FrontendManager::Options shellOptions;
    shellOptions.appDirPath = QCoreApplication::applicationDirPath();
    shellOptions.keyboard = site.keyboard;
    shellOptions.kiosk = site.kiosk;
    if (site.kiosk) {
        // Held in a member, as the shell is given only the root's path and goes on running after
        // this block ends.
        m_systemRoot = std::make_unique<SystemTestRoot>();
        if (!m_systemRoot->write(QStringLiteral("/usr/bin/xset"), {})) {
            QTest::qFail("the display switch's tool could not be laid out", __FILE__, __LINE__);
            return;
        }
        shellOptions.systemRoot = m_systemRoot->root();
    }
    if (site.demonstration)
        shellOptions.demoFiles = {QStringLiteral(TARVIK_DEMO_PRESET_FILE)};
    else
        shellOptions.noServer = true;
    // With m_port at 40002 the shell's first embedded port is 40000. The raw client in apiCall
    // connects to m_port itself, so the two lines have to be changed together.
    shellOptions.firstEmbeddedPort = m_port - 2;
    shellOptions.commands = &m_commands;
    shellOptions.communicatorClock = site.communicatorClock;
    m_shell = std::make_unique<FrontendManager>(shellOptions);
    if (!m_shell->mainWindowLoaded()) {
        QTest::qFail("the main window did not load", __FILE__, __LINE__);
        return;
    }
    // Needs the shell's engine for its component, so it cannot come earlier; from here on a file
    // the client opens is noted instead of being handed to the desktop.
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

GuiSite::~GuiSite()
{
    // The shell goes down while the variables still name the test's home, so whatever it writes on
    // closing lands there and not in the account's folders.
    shutDown();
    for (const auto &[variable, value] : m_savedEnvironment)
        qputenv(variable, value);
}

// Builds a QML file in the shell's own engine, so it sees the same singletons as the main window.
// The new window becomes the target of later clicks and keys only once it is exposed; after a
// failure they still go to the window before it.
QQuickWindow *GuiSite::showWindow(const QUrl &file)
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
    // Up to here a component that made something other than a window is deleted on return. Without
    // the release the local pointer would delete the window too, while m_ownWindows still lists
    // it.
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

// Turns input back to the main window after showWindow. The windows shown in between stay open
// until shutDown, hence the raise above them.
QQuickWindow *GuiSite::showMainWindow()
{
    auto *window = qobject_cast<QQuickWindow *>(m_shell->engine()->rootObjects().value(0));
    if (!window) {
        QTest::qFail("the main window is no window", __FILE__, __LINE__);
        return nullptr;
    }
    window->show();
    window->raise();
    window->requestActivate();
    if (!QTest::qWaitForWindowExposed(window, WaitMs)) {
        QTest::qFail("the main window was not shown", __FILE__, __LINE__);
        return nullptr;
    }
    m_window = window;
    return window;
}

// Lets a test change the first demo instance's data folder while its server is stopped. The server
// is started again even when the seeding fails, so the site is left with its server either way and
// only the answer tells of the failure.
bool GuiSite::seedBeforeStart(const std::function<bool(const QString &dataFolder)> &seed)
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
    // The status may still read Connected from the old session, and waitConnected would then
    // return at once. So the drop is waited for first; its result is ignored because the drop may
    // pass between two looks, and waitConnected decides in the end.
    backend.reconnect();
    (void)QTest::qWaitFor(
            [&backend] { return backend.status() != AbstractBackendCommunicator::Connected; },
            5000);
    return waitConnected();
}

// Takes things down in the reverse of their dependence: the URL handler is unset before its object
// dies, and the test's windows go before the shell whose engine made them. A second call finds the
// pointers empty and does nothing more, so a test may call this before the destructor does.
void GuiSite::shutDown()
{
    if (m_fileOpener)
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    m_fileOpener.reset();
    m_window = nullptr;
    m_ownWindows.clear();
    m_api.reset();
    m_shell.reset();
}

QStringList GuiSite::openedFiles() const
{
    if (!m_fileOpener)
        return {};
    QVariant opened = m_fileOpener->property("opened");
    // A QML var property can come out as a QJSValue, which toStringList() would turn into an empty
    // list, so it is unwrapped into a plain variant first.
    if (opened.canConvert<QJSValue>())
        opened = opened.value<QJSValue>().toVariant();
    return opened.toStringList();
}

bool GuiSite::waitConnected(int timeoutMs)
{
    AbstractBackendCommunicator &backend = communicator();
    return QTest::qWaitFor(
            [&backend] {
                // A connection alone is not enough: the cache must hold at least one zone as well,
                // so that a test does not start on empty lists. Against a server without zones
                // this runs into the timeout.
                return backend.status() == AbstractBackendCommunicator::Connected
                        && !backend.cache().zones().empty();
            },
            timeoutMs);
}

// Runs the expression with the scope, or else the current window, as its scope object, so
// properties of that item and names of its context can be used bare, as activateLogin does with
// connectionsListModel. An error in the script fails the test.
QVariant GuiSite::evaluate(const QString &expression, QObject *scope)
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

bool GuiSite::resize(const QSize &size)
{
    if (!m_window)
        return false;
    m_window->resize(size);
    // The window system answers a resize later, and the content follows the window, so both are
    // waited for; a click placed by the old layout could miss its control.
    return QTest::qWaitFor(
            [this, size] {
                return m_window->size() == size && m_window->contentItem()->width() == size.width();
            },
            WaitMs);
}

bool GuiSite::reportsRead()
{
    const int type = qmlTypeId("Errors", 1, 0, "Errors");
    auto *errors = type < 0 ? nullptr
                            : m_shell->engine()->singletonInstance<ErrorsListModel *>(type);
    if (!errors) {
        QTest::qFail("the client's Errors are not reachable", __FILE__, __LINE__);
        return false;
    }
    QStringList left;
    for (int row = 0; row < errors->rowCount(); ++row) {
        const QModelIndex index = errors->index(row, 0);
        if (errors->data(index, ErrorsListModel::UnreadRole).toBool())
            left << errors->data(index, ErrorsListModel::TitleRole).toString();
    }
    if (left.isEmpty())
        return true;
    // The titles were collected above because this clears the unread marks. Clearing them keeps
    // the same reports from failing the next check as well.
    errors->readAll();
    QTest::qFail(qPrintable(QStringLiteral("reports left unread: ") + left.join(u" | ")), __FILE__,
                 __LINE__);
    return false;
}

// An empty answer can mean an empty text, an item without a text property or no such item; a test
// that must tell these apart has to look up the item itself.
QString GuiSite::text(const QString &objectName) const
{
    const QQuickItem *found = item(objectName);
    return found ? found->property("text").toString() : QString();
}

bool GuiSite::waitForFrame(int timeoutMs)
{
    if (!m_window || !m_window->isExposed())
        return false;
    // Shared and not a plain local: a queued call already posted can still run after the
    // disconnect, when this function has returned on its timeout.
    auto drawn = std::make_shared<bool>(false);
    // Emitted on the render thread where there is one: the connection then queues.
    const QMetaObject::Connection connection = QObject::connect(
            m_window, &QQuickWindow::frameSwapped, m_window, [drawn] { *drawn = true; });
    // A window in which nothing changes draws no frames, so one has to be asked for or the wait
    // could run out.
    m_window->update();
    const bool done = QTest::qWaitFor([drawn] { return *drawn; }, timeoutMs);
    QObject::disconnect(connection);
    return done;
}

// The popup classes are not public C++ types, so they are told by class name; inherits() also
// takes in types derived from them. An ordinary item gives null.
const QObject *GuiSite::popupOf(const QQuickItem *item)
{
    const QObject *popup = item->inherits("QQuickPopupItem") ? item->parent() : nullptr;
    return popup && popup->inherits("QQuickPopup") ? popup : nullptr;
}

bool GuiSite::inTransition() const
{
    // Read from the item tree alone: a popup or stack inside an item a view made (a list's row,
    // a loaded page's frame) is no QObject child of the window, such delegates having no QObject
    // parent, while every shown popup's item stands in the window's overlay and every shown
    // stack in the window's items.
    const std::function<bool(QQuickItem *)> inTree = [&](QQuickItem *item) {
        if (const QObject *popup = popupOf(item)) {
            // Shown but not yet (or no longer) open while its enter or exit transition runs.
            if (popup->property("visible").toBool() != popup->property("opened").toBool())
                return true;
        } else if (item->inherits("QQuickStackView") && item->isVisible()
                   && item->property("busy").toBool()) {
            return true;
        } else if (item->inherits("QQuickSwipeView") && item->isVisible()) {
            // A swipe view slides its page into place after a change of page, and after a
            // change of its size too (a window resized): its page stays where the old size put
            // it for a few ticks before it slides, so a click meant for a page's control would
            // land where that control no longer is.
            const auto *current = item->property("currentItem").value<QQuickItem *>();
            const auto *view = item->property("contentItem").value<QQuickItem *>();
            if (current && view) {
                // The page's corner is measured against the view's fixed frame: a page at rest
                // gives (0, 0). An offset of 12 pixels counts as sliding, one of 0.3 is taken as
                // rounding.
                const QPointF at = current->mapToItem(view, QPointF());
                if (std::abs(at.x()) > 0.5 || std::abs(at.y()) > 0.5)
                    return true;
            }
        }
        const QList<QQuickItem *> children = item->childItems();
        return std::any_of(children.cbegin(), children.cend(), inTree);
    };
    return inTree(m_window->contentItem());
}

bool GuiSite::waitUntilSettled(int timeoutMs)
{
    if (!m_window) {
        QTest::qFail("there is no window to act on", __FILE__, __LINE__);
        return false;
    }
    if (!QTest::qWaitFor([this] { return !inTransition(); }, timeoutMs)) {
        QTest::qFail("a popup of the window kept opening or closing, a page stack kept moving "
                     "a page, or a swipe view kept sliding its page into place",
                     __FILE__, __LINE__);
        return false;
    }
    return true;
}

// A failure already recorded stops further input at once, so a broken test does not spend a full
// timeout on each later step.
bool GuiSite::readyForInput()
{
    return !QTest::currentTestFailed() && waitUntilSettled();
}

bool GuiSite::click(QQuickItem *target, Qt::MouseButton button)
{
    if (QTest::currentTestFailed())
        return false;
    if (!target) {
        QTest::qFail("there is no item to click", __FILE__, __LINE__);
        return false;
    }
    // The waits below run the event loop, in which the target can be deleted; the guard then turns
    // null while the plain pointer would dangle. The centre is taken after them, so it belongs to
    // the latest layout.
    const QPointer<QQuickItem> guard(target);
    if (!waitUntilSettled())
        return false;
    waitForFrame();
    if (!guard) {
        QTest::qFail("the item to click was destroyed before the frame", __FILE__, __LINE__);
        return false;
    }
    return clickAt(centreOf(target), button);
}

// Looks the item up anew for each attempt, since a view may have replaced it. The click comes
// before the first look at `done` and is repeated when `done` does not hold within waitMs, so it
// suits actions that may happen twice; a slow toggle would be switched back.
bool GuiSite::clickWhenStill(const std::function<QQuickItem *()> &find,
                    const std::function<bool()> &done, int attempts, int waitMs)
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // A popup that comes or goes moves or covers what is to be clicked.
        if (!readyForInput())
            return false;
        const std::optional<QPoint> resting = stillCentre(find);
        if (!resting)
            return false;
        if (!clickAt(*resting))
            return false;
        if (QTest::qWaitFor(done, waitMs))
            return true;
    }
    return false;
}

std::optional<QPoint> GuiSite::stillCentre(const std::function<QQuickItem *()> &find,
                                           const QQuickItem *within)
{
    const QVariant resting = stillValue([&]() -> QVariant {
        const QQuickItem *target = find();
        if (!target)
            return {};
        QPoint centre = centreOf(target);
        // Only the part inside `within` can be clicked. A row from y 380 to 420 in a list that
        // ends at 400 shows 380 to 400, so the click goes to 390 and not to the edge at 400. A row
        // scrolled out entirely gives no value, and the wait goes on.
        if (within) {
            const QRectF shown
                    = target->mapRectToScene(QRectF(0, 0, target->width(), target->height()))
                              .intersected(within->mapRectToScene(
                                      QRectF(0, 0, within->width(), within->height())));
            if (shown.isEmpty())
                return {};
            centre = shown.center().toPoint();
        }
        if (!m_window->contentItem()->contains(QPointF(centre)))
            return {};
        return centre;
    });
    if (!resting.isValid())
        return std::nullopt;
    return resting.toPoint();
}

// An invalid value from `look` means there is nothing to measure yet and does not count as still.
// The answer is invalid when nothing came to rest within WaitMs.
QVariant GuiSite::stillValue(const std::function<QVariant()> &look)
{
    QVariant resting;
    // Animations move items only at the test programs' ticks (framerateanimationdriver.h), and
    // two frames can come between two ticks: a value counts as still once it has stayed put
    // over a whole tick, and in a frame after it. An item that moves meanwhile draws frames of
    // its own; only the first and the last look wait for one.
    QElapsedTimer restingFor;
    const bool still = QTest::qWaitFor(
            [&] {
                QVariant seen = look();
                if (!seen.isValid() || seen != resting || !restingFor.isValid()) {
                    resting = std::move(seen);
                    if (resting.isValid())
                        restingFor.start();
                    else
                        restingFor.invalidate();
                    waitForFrame();
                    return false;
                }
                // The rest of the tick passes without looks: a look may walk the tree.
                if (const qint64 left = FrameRateAnimationDriver::tickMs + 1 - restingFor.elapsed();
                    left > 0) {
                    // With tickMs at 100, a value first seen 30 ms ago waits another 71 ms.
                    // Returning false makes the next round compare it once more before the final
                    // frame.
                    QTest::qWait(int(left));
                    return false;
                }
                waitForFrame();
                if (look() != resting) {
                    // An invalid timer makes the next round take whatever it sees as a new value
                    // and start counting afresh.
                    restingFor.invalidate();
                    return false;
                }
                return true;
            },
            WaitMs);
    return still ? resting : QVariant();
}

QPoint GuiSite::centreOf(const QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

ulong GuiSite::inputTimestamp()
{
    static QElapsedTimer clock;
    static ulong last = 0;
    if (!clock.isValid())
        clock.start();
    // Grows with every call, even within one millisecond: two calls at 0 ms give 1 and 2, and one
    // at 50 ms gives 51. The counter is static, so it runs on from one site to the next in the
    // same program.
    last = std::max(last + 1, ulong(clock.elapsed()) + 1);
    return last;
}

bool GuiSite::clickAt(const QPoint &point, Qt::MouseButton button)
{
    if (!readyForInput())
        return false;
    QTest::mouseClick(m_window, button, Qt::NoModifier, point);
    // True says that the click was sent, not that a control took it; clickWhenStill is the one
    // that checks for an effect.
    return true;
}

bool GuiSite::pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (!readyForInput())
        return false;
    QTest::keyClick(m_window, key, modifiers);
    return true;
}

bool GuiSite::typeText(const QString &text)
{
    if (!readyForInput())
        return false;
    for (const QChar character : text) {
        // The event carries the character as text with key code 0, so letters of any script can be
        // typed whatever the keyboard layout. Handlers that look at the key code see none; Enter,
        // Escape or shortcuts go through pressKey.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
        QCoreApplication::sendEvent(m_window, &press);
        QCoreApplication::sendEvent(m_window, &release);
    }
    QCoreApplication::processEvents();
    return true;
}

bool GuiSite::waitForRows(const QAbstractItemModel &model, int rows, int timeoutMs)
{
    return QTest::qWaitFor([&] { return model.rowCount() == rows; }, timeoutMs);
}

int GuiSite::waitForRow(const QAbstractItemModel &model, int role, const QVariant &value,
                      int timeoutMs)
{
    int found = -1;
    (void)QTest::qWaitFor(
            [&] {
                for (int row = 0; row < model.rowCount(); ++row) {
                    // The first matching row of column 0 wins. The model is read afresh on each
                    // look, so a row that arrives or changes during the wait is found; -1 is left
                    // when none did.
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

std::optional<QVariantMap> GuiSite::api(const QString &method, const QString &link,
                               const QVariant &data)
{
    std::optional<QVariantMap> reply = apiCall(method, link, data);
    if (reply && reply->contains(QStringLiteral("errors"))) {
        // An error may only mean that the client's session has ended, so the call is made once
        // more after a new login. A request refused for its own sake is therefore sent twice, and
        // the second reply is the one returned. A call without a reply is not repeated.
        m_api.reset();
        reply = apiCall(method, link, data);
    }
    return reply;
}

std::optional<QVariantMap> GuiSite::apiCall(const QString &method, const QString &link,
                                   const QVariant &data)
{
    if (!m_api) {
        m_api = std::make_unique<Api>(m_port);
        const std::optional<QVariantMap> login = m_api->dealer.call(ApiTest::loginRequest(
                QStringLiteral("admin"), QStringLiteral("rpjda"), QStringLiteral("ru_RU")));
        if (!login || login->contains(QStringLiteral("errors"))) {
            // Dropped so that the next call logs in again; a kept client would be taken for one
            // that is logged in.
            m_api.reset();
            return std::nullopt;
        }
    }
    return m_api->dealer.call(ApiTest::request(method, link, data));
}

bool GuiSite::loginAsUser()
{
    // No whitelist at all differs from an empty one: loginAsGuard with an empty set passes a
    // whitelist that names no object.
    return loginAsUserWith(std::nullopt);
}

bool GuiSite::loginAsGuard(const QSet<QUuid> &objects)
{
    return loginAsUserWith(objects);
}

// The user is added on the first call, its record is stored again when the whitelist differs from
// the last one, and otherwise only the login is made.
bool GuiSite::loginAsUserWith(const std::optional<QSet<QUuid>> &whitelist)
{
    Model::UserInfo user;
    user.login = QStringLiteral("user");
    user.group = QStringLiteral("user");
    user.zonesWhitelist = whitelist;
    if (!m_userAdded) {
        user.password = QStringLiteral("user-password");
        bool added = false;
        communicator().addUsers({user}, [&added] { added = true; });
        if (!QTest::qWaitFor([&added] { return added; }, WaitMs))
            return false;
        m_userAdded = true;
    } else if (whitelist != m_userWhitelist) {
        // A connection keeps the record it had: the new one comes with the next login.
        if (communicator().getCurrentLogin() == user.login && !loginAsAdmin())
            return false;
        const std::optional<QVariantMap> reply
                = api(QStringLiteral("POST"), QStringLiteral("users"),
                      QVariantList{JsonAPI::UserInfo::toVariant(user)});
        if (!reply || reply->contains(QStringLiteral("errors"))) {
            std::fprintf(stderr, "The operator's whitelist was not stored\n");
            return false;
        }
    }
    // Noted only after the store succeeded, so a call after a refused one compares with the old
    // whitelist and tries again.
    m_userWhitelist = whitelist;
    if (!activateLogin(user.login, QStringLiteral("user-password"), user.group))
        return false;
    // The login can be complete before the users model holds the new record, so the whitelist
    // itself is waited for.
    const UsersListModel &users = m_shell->models()->users;
    return QTest::qWaitFor([&] { return users.currentUser().zonesWhitelist == whitelist; },
                           WaitMs);
}

bool GuiSite::loginAsAdmin()
{
    return activateLogin(QStringLiteral("admin"), QStringLiteral("rpjda"), QStringLiteral("admin"));
}

QString GuiSite::screenshot(const QString &name)
{
    const QDir folder(QStringLiteral(TARVIK_SCREENSHOT_FOLDER));
    if (!m_window || !QDir().mkpath(folder.path()))
        return {};
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    return m_window->grabWindow().save(path) ? path : QString();
}

void GuiSite::recordOpenedFiles()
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

// A name can occur on a hidden page as well as on the shown one, so a shown match is preferred and
// a hidden one is only the second choice.
QQuickItem *GuiSite::findItem(QQuickItem *root, const QString &objectName)
{
    if (QQuickItem *shown = findItem(root, objectName, true))
        return shown;
    return findItem(root, objectName, false);
}

QQuickItem *GuiSite::findItem(QQuickItem *root, const QString &objectName, bool shownOnly)
{
    // isVisible() is already false for an item under a hidden parent, so the whole branch can be
    // left out without missing a shown item.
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

bool GuiSite::activateLogin(const QString &login, const QString &password, const QString &group)
{
    const QString find = QStringLiteral("connectionsListModel.getConnectionIndex(\"%1\", \"%2\", \"%3\")")
                                 .arg(address(), login, password);
    if (evaluate(find).toInt() < 0)
        evaluate(QStringLiteral("connectionsListModel.add(\"%1\", \"%2\", \"%1\", \"%3\", {})")
                         .arg(login, address(), password));
    // Looked up again because the connection may have been added just above; a row still below
    // zero means that it was not taken in.
    const int row = evaluate(find).toInt();
    if (row < 0)
        return false;
    evaluate(QStringLiteral("connectionsListModel.activate(%1)").arg(row));
    AbstractBackendCommunicator &backend = communicator();
    // Connected may still describe the previous login, so the group is waited for first, and then
    // the connection with its zones.
    return QTest::qWaitFor([&] { return backend.userGroup() == group; }, WaitMs)
            && waitConnected();
}

ClientOptions GuiSite::options(const Options &site)
{
    ClientOptions screenTest;
    screenTest.renderer = ClientOptions::Renderer::Mesa;
    screenTest.keyboard = site.keyboard;
    screenTest.kiosk = site.kiosk;
    return screenTest;
}
