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
// Options: the on-screen keyboard (the program's "--keyboard"), kiosk mode (the program's
// "--kiosk", with the display switch's tool in a temporary system root: its commands are
// recorded like the others, never run), and instead of demonstration
// mode the client as an operator starts it, on a HOME that a function prepares first
// (settings files), without any embedded server; then there is no site to ask through `api`.
// Link tarvik_test_gui_site (tarvik_add_test does so for every test that links tarvik_client).
#pragma once

#include "apitestsupport.h"
#include "framerateanimationdriver.h"
#include "app/client/clientoptions.h"
#include "app/client/frontendmanager.h"
#include "communicator/secretprotector.h"
#include "model/userinfo.h"
#include "recordingcommandrunner.h"
#include "systemtestroot.h"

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
#include <QVariant>

#include <cstdio>
#include <dlfcn.h>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;

// Runs one step of a case, a helper that checks as it goes, and ends the case there when the
// step failed: a failure inside a helper returns from the helper alone, and the case would go
// on with what the step did not get (a page not shown, a null item).
#define TARVIK_STEP(step)                                                                      \
    do {                                                                                       \
        step;                                                                                  \
        if (QTest::currentTestFailed())                                                        \
            return;                                                                            \
    } while (false)

struct GuiSiteOptions
{
    // The program's "--keyboard": the virtual keyboard's input method for the process.
    bool keyboard = false;
    // The program's "--kiosk": public-terminal mode, in which the display goes dark after the
    // client settings' idle time. The switch finds "/usr/bin/xset" below a temporary system
    // root; what it runs reaches `commands()`.
    bool kiosk = false;
    // False: no demonstration archive and no embedded server; saved connections and
    // settings come from the HOME.
    bool demonstration = true;
    // Runs with the temporary HOME in place, before the client starts.
    std::function<void(const QString &home)> prepareHome;
    // The clock of the client's server connection (its waits, back-offs and time-outs); the
    // system's when null. Must outlive the site.
    const Clock *communicatorClock = nullptr;
};

class GuiSite
{
public:
    static constexpr int WaitMs = 60000;
    static constexpr QSize WindowSize{1280, 800};

    using Options = GuiSiteOptions;

    // What the program does before its GUI application object exists, with the options of a
    // screen test: Mesa's software OpenGL on xcb. False when there is no display.
    static bool prepareProcess(const Options &site = {});
    // What it does right after.
    static void configureApplication(const Options &site = {});

    explicit GuiSite(const Options &site = {});

    ~GuiSite();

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
    QQuickWindow *showWindow(const QUrl &file);
    // Makes the main window, raised and shown, the window that the helpers act on again after
    // `showWindow`. Null, with a failure, when it is not shown.
    QQuickWindow *showMainWindow();

    // Stops the demonstration server, runs `seed` on its data folder and starts it again, so
    // the server opens what the seed wrote (a filled statistics store, say) as a store it found
    // at start; the client connects again by itself. False when the seed failed or the client
    // did not come back.
    bool seedBeforeStart(const std::function<bool(const QString &dataFolder)> &seed);

    // Ends the client as the program does after its event loop; the HOME stays for checks.
    void shutDown();

    // The local files the client asked the desktop to open, as file URLs in the order asked.
    QStringList openedFiles() const;

    // Until the client is Connected and its first zones and settings are in.
    bool waitConnected(int timeoutMs = WaitMs);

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
    QVariant evaluate(const QString &expression, QObject *scope = nullptr);
    // Resizes the window and waits until its content follows; false when it did not.
    bool resize(const QSize &size);
    // Whether every report the client collected (its Errors: refusals, errors screens logged)
    // has been read, as the central report's closing reads them. An unread one keeps the main
    // window's errors button pulsing, which redraws every shown window of the program at full
    // frame rate through the cases after it. False, with a failure naming the titles left, when
    // some are unread; they are marked read then, so that the failure stays with the case that
    // left them.
    bool reportsRead();
    // The item's text property, empty when it has none.
    QString text(const QString &objectName) const;

    // Until the window has drawn a frame that began after this call: positioners, layouts
    // and button boxes place their items while a frame is prepared, so only then is every
    // item where a person sees it. False when no frame came (a hidden window). Software
    // OpenGL under the sanitizers on a loaded machine can take seconds for one frame.
    bool waitForFrame(int timeoutMs = WaitMs);

    // Until no popup of the window is opening or closing, no page stack of it is sliding a
    // page and no swipe view's page stands off its place: Qt Quick Controls drop a click that
    // comes during a popup's exit transition, a stack keeps every press from its pages while
    // it moves them, which a loaded machine stretches over seconds, and a swipe view's page
    // still sliding takes a click on what stands there meanwhile. False, with a failure, when
    // that did not come in time.
    bool waitUntilSettled(int timeoutMs = WaitMs);
    // The popup whose item this is, or null: every shown popup's item stands in the window's
    // overlay, its QObject parent being the popup itself.
    static const QObject *popupOf(const QQuickItem *item);

    // The input helpers below first wait until the window has settled (`waitUntilSettled`), so
    // a click meets what the step before it opened or closed. Each returns false, with a
    // failure, when its step could not be done, and does nothing at all once the case has
    // failed: a case checks the result (or `QTest::currentTestFailed()`) where going on
    // without the step would use what it did not get.
    //
    // A click in the middle of the item as the window shows it (after the next frame, so
    // that a row or column that is still to move the item has moved it), or at a point of
    // the window.
    // An item that a view rebuilds meanwhile is gone by then: the test fails instead of
    // clicking freed memory (find such an item after `waitForFrame` and use `clickAt`).
    bool click(QQuickItem *target, Qt::MouseButton button = Qt::LeftButton);
    // Clicks the item that `find` gives once it stands still in the window (its centre the
    // same over frames a whole animation tick apart), and again, as a person would, while `done` does not follow within
    // `waitMs`: a loaded machine can move a sliding page or a row being laid out just as the
    // click goes. False when the item never stood still or `done` never held. `find` is asked
    // anew on every frame and must give an item that stands at that moment: one it found
    // before waiting for a frame of its own may have been made anew meanwhile.
    bool clickWhenStill(const std::function<QQuickItem *()> &find,
                        const std::function<bool()> &done, int attempts = 3, int waitMs = 3000);
    static QPoint centreOf(const QQuickItem *item);
    // A time stamp for an input event a test makes itself (a wheel's QWheelEvent), in
    // milliseconds on the monotonic clock and later than the one before, as the platform
    // stamps real events: a Flickable reckons a wheel's speed from the time since the last
    // one, and drops every wheel after the first when none carries a time.
    static ulong inputTimestamp();
    // Until the item that `find` gives stands still in the window (its centre the same over
    // frames a whole animation tick apart, inside the window); that centre, or nothing when it
    // never did. With `within`, the centre of the part of the item that lies inside that item
    // (a tab half scrolled out of its bar is clicked where it shows).
    std::optional<QPoint> stillCentre(const std::function<QQuickItem *()> &find,
                                      const QQuickItem *within = nullptr);
    // Until what `look` reads stays the same over a whole animation tick, and in a frame after
    // it (an invalid value is nothing yet); that value, or an invalid one when it never did.
    // Frames come more often than animations step, so two frames alike can be a slide half way.
    QVariant stillValue(const std::function<QVariant()> &look);
    bool clickAt(const QPoint &point, Qt::MouseButton button = Qt::LeftButton);
    bool pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Types the text (any script) into the item that has the focus, a key press and
    // release per character.
    bool typeText(const QString &text);

    // Until the model has `rows` rows.
    static bool waitForRows(const QAbstractItemModel &model, int rows, int timeoutMs = WaitMs);
    // Until some row holds `value` under `role`; the row, or -1.
    static int waitForRow(const QAbstractItemModel &model, int role, const QVariant &value,
                          int timeoutMs = WaitMs);

    // A request of the raw API client, logged in as "admin" on the demonstration server; the
    // reply document, or nothing when none came. A reply with errors is asked once more on a
    // fresh login: a restarted instance no longer knows the earlier session.
    std::optional<QVariantMap> api(const QString &method, const QString &link,
                                   const QVariant &data = {});
    std::optional<QVariantMap> apiCall(const QString &method, const QString &link,
                                       const QVariant &data);

    // The client connected to the demonstration server as its operator "user" (group
    // "user", added through the API on the first call) through a saved connection of its
    // own, or back through the saved "admin" connection; true once Connected in that group
    // with its zones in.
    bool loginAsUser();
    bool loginAsAdmin();
    // The same operator limited to the zones and plan parts of `objects` (its whitelist set
    // through the API), true once its record with that whitelist has reached the client;
    // loginAsUser lifts the limit again.
    bool loginAsGuard(const QSet<QUuid> &objects);

    // Saves the window as screenshots/<name>.png under the build tree; the file's path, or
    // an empty text when it could not be written.
    QString screenshot(const QString &name);

private:
    // Whether the window has a popup opening or closing or a stack moving a page, wherever
    // it was declared.
    bool inTransition() const;
    // The common start of every input helper: false once the case has failed or when the
    // window did not settle.
    bool readyForInput();

    // QDesktopServices hands each file URL (Qt.openUrlExternally included) to the handler's
    // method by name; a QML signal is such a method without a moc run for this header.
    void recordOpenedFiles();

    // A shown item first; a hidden one only when no shown item has the name (a stack keeps
    // the pages it hides, a loader the forms it dropped until they go).
    static QQuickItem *findItem(QQuickItem *root, const QString &objectName);
    static QQuickItem *findItem(QQuickItem *root, const QString &objectName, bool shownOnly);

    bool activateLogin(const QString &login, const QString &password, const QString &group);
    bool loginAsUserWith(const std::optional<QSet<QUuid>> &whitelist);

    static ClientOptions options(const Options &site);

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
    // Kiosk mode's stand-in for "/", with the tools the display switch looks for.
    std::unique_ptr<SystemTestRoot> m_systemRoot;
    std::unique_ptr<FrontendManager> m_shell;
    QQuickWindow *m_window = nullptr;
    // Windows of showWindow, gone before the engine that made them.
    std::vector<std::unique_ptr<QQuickWindow>> m_ownWindows;
    std::unique_ptr<Api> m_api;
    std::unique_ptr<QObject> m_fileOpener;
    bool m_userAdded = false;
    std::optional<QSet<QUuid>> m_userWhitelist;
};

// The entry of a screen test executable: the process prepared as the program prepares it,
// with the options its GuiSite is made with, and the test programs' animation clock.
#define TARVIK_GUI_TEST_MAIN_WITH(TestObject, siteOptions)                                     \
    int main(int argc, char *argv[])                                                           \
    {                                                                                          \
        if (!GuiSite::prepareProcess(siteOptions))                                             \
            return 1;                                                                          \
        QApplication app(argc, argv);                                                          \
        GuiSite::configureApplication(siteOptions);                                            \
        installTestFrameRate();                                                                \
        TestObject tc;                                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                                             \
        return QTest::qExec(&tc, argc, argv);                                                  \
    }
#define TARVIK_GUI_TEST_MAIN(TestObject) TARVIK_GUI_TEST_MAIN_WITH(TestObject, GuiSite::Options())
