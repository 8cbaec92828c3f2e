// The parts the main window holds once, driven in a real window of the client as an operator
// drives them: the PIN lock over the PIN of the client's settings file, the connections
// drawer over the saved connections, and the version dialog connected to a tarvik-backend of
// this build and to a scripted server of an older version.
#include "childprocess.h"
#include "guisite.h"
#include "refusedchanges.h"
#include "sitesteps.h"

#include "apiserverpeer.h"
#include "communicator/connectionslistmodel.h"
#include "sqlitefile.h"
#include "storage/appdirectory.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QQmlProperty>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString pin = u"1234"_s;

// The settings file of an operator who guards the connections with the PIN 1234.
void writePinSettings(const QString &)
{
    const QDir folder = AppDirectory(u"frontend"_s).dataDir();
    QVERIFY(QDir().mkpath(folder.path()));
    QFile file(folder.filePath(u"frontend_settings.json"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QVariantMap settings{{u"use_pincode"_s, true},
                               {u"pincode"_s, pin},
                               {u"pincode_areas"_s, QStringList{u"connections"_s}}};
    file.write(QJsonDocument::fromVariant(settings).toJson());
}

GuiSite::Options siteOptions()
{
    GuiSite::Options options;
    options.demonstration = false;
    options.prepareHome = writePinSettings;
    return options;
}

QByteArray loginReply(const QString &version, const QString &group)
{
    const QVariantMap document{{u"data"_s, QVariantMap{{u"type"_s, u"auth"_s},
                                                      {u"id"_s, u"01"_s},
                                                      {u"attributes"_s,
                                                       QVariantMap{{u"group"_s, group}}}}},
                               {u"server_version"_s, version}};
    return QJsonDocument::fromVariant(document).toJson(QJsonDocument::Compact);
}

} // namespace

class tst_MainView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void pinLockShowsItsText();
    void wrongPinKeepsTheLockFor1700Ms();
    void rightPinUnlocksOnce_data();
    void rightPinUnlocksOnce();
    void emptyPin();
    void nonDismissableLockStaysOpen();
    void dismissedLockReopensEmpty();

    void drawerWithoutConnections();
    void versionDialogWithoutServer();
    void drawerSwitchesToTheClickedServer();
    void versionDialogSameVersion();
    void versionDialogOlderServer();
    void versionDialogInALowWindow();
    void changelogAndLicenses();
    void drawerEditsOneConnectionBehindThePin();
    void drawerRemovesTheCurrentConnectionAndStaysOpen();
    void editDialogSavesTheConnectionItWasOpenedOn();
    void drawerAddButtonAsksForThePin();
    void editButtonsFollowTheRights_data();
    void editButtonsFollowTheRights();

private:
    QQuickItem *item(const QString &objectName) const { return m_site->item(objectName); }
    QObject *popup(const QString &objectName) const;
    bool isOpen(const QString &popupName) const
    {
        const QObject *found = popup(popupName);
        return found && found->property("opened").toBool();
    }
    int unlockCallbacks() const { return m_host->property("unlockCallbacks").toInt(); }
    void openLock(bool canBeDismissed);
    // Types into the PIN field, which has the focus, and presses Enter.
    void enterPin(const QString &text);
    void waitLockClosed();
    void answerLogins();
    // Opens the drawer from the 200-pixel connection button, as the tool bar does.
    void openDrawer();
    // Clicks the drawer's row of that address and waits for the login there.
    void switchTo(const QString &address);
    // The three connections that the switching case saves, as it saves them.
    QList<QVariantList> threeConnections() const
    {
        return {{u"Сервер"_s, u"127.0.0.1:%1"_s.arg(m_backendPort), u"admin"_s},
                {u"Старый сервер"_s, m_olderServer.address(), u"admin"_s},
                {u"Резерв"_s, u"127.0.0.1:1"_s, u"admin"_s}};
    }
    // Those three, the client on the one of that row ("Сервер" 0, "Старый сервер" 1); saved
    // anew where a case before edited, removed or added to them, and chosen so.
    void useSavedConnection(int row)
    {
        if (storedConnections() != threeConnections() || connections().count() != 3)
            TARVIK_STEP(drawerSwitchesToTheClickedServer());
        if (connections().currentIndex() != row)
            TARVIK_STEP(switchTo(row == 0 ? u"127.0.0.1:%1"_s.arg(m_backendPort)
                                          : m_olderServer.address()));
    }
    int addDialogOpenings() const { return popup(u"tabAddDialog"_s)->property("openings").toInt(); }
    ConnectionsListModel &connections() { return *m_site->shell().connectionsListModel(); }
    // Removes every saved connection, as a station that never had one: the client is then
    // disconnected.
    void forgetConnections();
    // The saved connections as stored: name, address and login of each, in row order.
    QList<QVariantList> storedConnections() const;

    std::unique_ptr<GuiSite> m_site;
    QQuickWindow *m_host = nullptr;
    ApiServerPeer m_olderServer;
    qsizetype m_seenRequests = 0;
    QTimer m_loginAnswers;
    QTemporaryDir m_backendData;
    QProcess m_backend;
    quint16 m_backendPort = 0;
    QString m_olderServerGroup = u"admin"_s;
    int m_loginsAnswered = 0;
};

QObject *tst_MainView::popup(const QString &objectName) const
{
    return m_host ? m_host->findChild<QObject *>(objectName) : nullptr;
}

void tst_MainView::initTestCase()
{
    // The older server answers every login as version 5.7.0.
    QVERIFY(m_olderServer.start());
    connect(&m_loginAnswers, &QTimer::timeout, this, &tst_MainView::answerLogins);
    m_loginAnswers.start(20);

    m_backendPort = ApiTest::freePortPair();
    QVERIFY(m_backendPort);
    QVERIFY(m_backendData.isValid());
    TarvikTest::endWithTest(m_backend);
    m_backend.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_backend.setStandardOutputFile(QProcess::nullDevice());
    m_backend.start(QStringLiteral(TARVIK_BACKEND_PROGRAM),
                    {u"--data-dir"_s, m_backendData.path(), u"--port"_s,
                     QString::number(m_backendPort), u"--bind"_s, u"127.0.0.1"_s});
    QVERIFY(m_backend.waitForStarted());

    m_site = std::make_unique<GuiSite>(siteOptions());
    QVERIFY(m_site->window());
    m_host = m_site->showWindow(QUrl::fromLocalFile(QStringLiteral(TARVIK_MAIN_VIEW_HOST)));
    QVERIFY(m_host);
    // Keys go to the active window.
    m_host->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_host));
}

void tst_MainView::cleanupTestCase()
{
    m_loginAnswers.stop();
    m_site.reset();
    if (m_backend.state() != QProcess::NotRunning) {
        m_backend.terminate();
        if (!m_backend.waitForFinished(30000))
            m_backend.kill();
        m_backend.waitForFinished();
    }
}

void tst_MainView::cleanup()
{
    // A failed case leaves nothing open for the next one.
    for (const QString &name : {u"pincodeLock"_s, u"versionInfoDialog"_s, u"changelogDialog"_s,
                                u"licenseDialog"_s, u"connectionsDrawer"_s, u"tabDropdown"_s,
                                u"tabEditDialog"_s, u"tabAddDialog"_s}) {
        if (QObject *found = popup(name); found && found->property("visible").toBool()) {
            QMetaObject::invokeMethod(found, "close");
            QTRY_VERIFY(!found->property("visible").toBool());
        }
    }
    // A refusal's central report read by the case that caused it: left unread, it would keep
    // the main window redrawing at full frame rate through every case after it.
    QVERIFY(m_site->reportsRead());
}

void tst_MainView::answerLogins()
{
    for (; m_seenRequests < m_olderServer.requests.size(); ++m_seenRequests) {
        const ApiServerPeer::Request &request = m_olderServer.requests.at(m_seenRequests);
        if (request.id().startsWith("auth")) {
            m_olderServer.reply(request, loginReply(u"5.7.0"_s, m_olderServerGroup));
            ++m_loginsAnswered;
        }
    }
}

void tst_MainView::openLock(bool canBeDismissed)
{
    QVERIFY(!isOpen(u"pincodeLock"_s));
    QMetaObject::invokeMethod(m_host, "openCountingLock", Q_ARG(QVariant, canBeDismissed));
    QTRY_VERIFY(isOpen(u"pincodeLock"_s));
    QQuickItem *field = item(u"pincodeField"_s);
    QVERIFY(field);
    QTRY_VERIFY(field->hasActiveFocus());
}

void tst_MainView::enterPin(const QString &text)
{
    m_site->typeText(text);
    m_site->pressKey(Qt::Key_Return);
}

void tst_MainView::waitLockClosed()
{
    QTRY_VERIFY(!popup(u"pincodeLock"_s)->property("visible").toBool());
}

void tst_MainView::pinLockShowsItsText()
{
    const int callbacks = unlockCallbacks();
    TARVIK_STEP(openLock(false));
    QCOMPARE(m_site->text(u"pincodeText"_s),
             u"Для доступа к управлению системой необходимо ввести PIN-код"_s);
    QCOMPARE(item(u"invalidPinText"_s)->opacity(), 0.0);
    QCOMPARE(m_site->text(u"pincodeField"_s), QString());
    QCOMPARE(popup(u"pincodeLock"_s)->property("width").toReal(), 400.0);
    QVERIFY(!m_site->screenshot(u"pin-lock"_s).isEmpty());
    enterPin(pin);
    TARVIK_STEP(waitLockClosed());
    QCOMPARE(unlockCallbacks(), callbacks + 1);
}

void tst_MainView::wrongPinKeepsTheLockFor1700Ms()
{
    QQuickItem *caption = nullptr;
    QQuickItem *okButton = nullptr;
    QElapsedTimer clock;
    int callbacks = 0;
    // While the message shows, even the right PIN is not checked, by Enter or the button. The
    // Enter counts only if the message still showed once it was handled: a machine that
    // stalls past the 1700 ms lets the PIN through, and the lock is tried again.
    bool heldThroughEnter = false;
    for (int attempt = 0; attempt < 3 && !heldThroughEnter; ++attempt) {
        if (attempt > 0 && isOpen(u"pincodeLock"_s))
            QTRY_VERIFY_WITH_TIMEOUT(okButton->isEnabled(), GuiSite::WaitMs);
        if (isOpen(u"pincodeLock"_s)) {
            m_site->click(okButton);
            TARVIK_STEP(waitLockClosed());
        }
        callbacks = unlockCallbacks();
        TARVIK_STEP(openLock(false));
        caption = item(u"invalidPinText"_s);
        okButton = item(u"pincodeOkButton"_s);
        enterPin(u"0000"_s);
        clock.start();
        QTRY_VERIFY(!okButton->isEnabled());
        QTRY_COMPARE(caption->opacity(), 1.0);
        QCOMPARE(m_site->text(u"invalidPinText"_s), u"Неверный PIN-код"_s);

        QQuickItem *field = item(u"pincodeField"_s);
        QCOMPARE(field->property("text").toString(), u"0000"_s);
        field->setProperty("text", QString());
        enterPin(pin);
        heldThroughEnter = !okButton->isEnabled();
    }
    QVERIFY2(heldThroughEnter, "the message never outlasted an Enter");
    QCOMPARE(unlockCallbacks(), callbacks);
    m_site->click(okButton);
    if (!okButton->isEnabled())
        QCOMPARE(unlockCallbacks(), callbacks);
    QVERIFY(isOpen(u"pincodeLock"_s));
    // The screenshot comes after the checks: its grab can take a good part of the 1700 ms on
    // a loaded machine.
    QVERIFY(!m_site->screenshot(u"pin-lock-wrong"_s).isEmpty());

    QTRY_VERIFY_WITH_TIMEOUT(okButton->isEnabled(), GuiSite::WaitMs);
    const qint64 shown = clock.elapsed();
    QCOMPARE(caption->opacity(), 0.0);
    // The scene graph times animations by frames of 16.67 ms, which a display without
    // vsync (Xvfb) shows somewhat faster than that: a bound well below 1700 ms, but above
    // what the message would last without its 1000 ms of holding.
    QVERIFY2(shown >= 1300, qPrintable(u"the message went after %1 ms"_s.arg(shown)));
    QVERIFY(isOpen(u"pincodeLock"_s));
    QCOMPARE(unlockCallbacks(), callbacks);

    // Now the typed PIN is checked.
    m_site->click(okButton);
    TARVIK_STEP(waitLockClosed());
    QCOMPARE(unlockCallbacks(), callbacks + 1);
}

void tst_MainView::rightPinUnlocksOnce_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<bool>("canBeDismissed");
    QTest::addRow("Enter, start-up lock") << false << false;
    QTest::addRow("check button, start-up lock") << true << false;
    QTest::addRow("Enter, guarded action") << false << true;
    QTest::addRow("check button, guarded action") << true << true;
}

void tst_MainView::rightPinUnlocksOnce()
{
    QFETCH(bool, byButton);
    QFETCH(bool, canBeDismissed);
    const int callbacks = unlockCallbacks();
    QSignalSpy unlocked(popup(u"pincodeLock"_s), SIGNAL(unlocked()));
    TARVIK_STEP(openLock(canBeDismissed));
    m_site->typeText(pin);
    if (byButton)
        m_site->click(item(u"pincodeOkButton"_s));
    else
        m_site->pressKey(Qt::Key_Return);
    TARVIK_STEP(waitLockClosed());
    QCOMPARE(unlocked.size(), 1);
    QCOMPARE(unlockCallbacks(), callbacks + 1);
    // Only the exact PIN: a longer one is wrong.
    TARVIK_STEP(openLock(canBeDismissed));
    enterPin(pin + u"5"_s);
    QTRY_COMPARE(item(u"invalidPinText"_s)->opacity(), 1.0);
    QTRY_VERIFY_WITH_TIMEOUT(item(u"pincodeOkButton"_s)->isEnabled(), GuiSite::WaitMs);
    item(u"pincodeField"_s)->setProperty("text", QString());
    enterPin(pin);
    TARVIK_STEP(waitLockClosed());
    QCOMPARE(unlocked.size(), 2);
}

void tst_MainView::emptyPin()
{
    const int callbacks = unlockCallbacks();
    TARVIK_STEP(openLock(false));
    QQuickItem *caption = item(u"invalidPinText"_s);
    QQuickItem *okButton = item(u"pincodeOkButton"_s);
    // Enter in an empty field is not acceptable input: nothing is checked.
    QVERIFY(m_site->pressKey(Qt::Key_Return));
    // Only a bounded wait shows that no check starts late.
    QTest::qWait(300);
    QCOMPARE(caption->opacity(), 0.0);
    QVERIFY(okButton->isEnabled());
    // The button checks it, and the configured PIN is not empty.
    m_site->click(okButton);
    QTRY_VERIFY(!okButton->isEnabled());
    QTRY_COMPARE(caption->opacity(), 1.0);
    QTRY_VERIFY_WITH_TIMEOUT(okButton->isEnabled(), GuiSite::WaitMs);
    QVERIFY(isOpen(u"pincodeLock"_s));
    // The button took the focus: back into the field.
    m_site->click(item(u"pincodeField"_s));
    enterPin(pin);
    TARVIK_STEP(waitLockClosed());
    QCOMPARE(unlockCallbacks(), callbacks + 1);
}

void tst_MainView::nonDismissableLockStaysOpen()
{
    TARVIK_STEP(openLock(false));
    QQuickItem *cancelButton = item(u"pincodeCancelButton"_s);
    QVERIFY(cancelButton->isVisible());
    QVERIFY(!cancelButton->isEnabled());
    m_site->pressKey(Qt::Key_Escape);
    m_site->clickAt(QPoint(10, 10));
    QVERIFY(m_site->click(cancelButton));
    // Only a bounded wait shows that the lock does not close late.
    QTest::qWait(300);
    QVERIFY(isOpen(u"pincodeLock"_s));
    enterPin(pin);
    TARVIK_STEP(waitLockClosed());
}

void tst_MainView::dismissedLockReopensEmpty()
{
    const int callbacks = unlockCallbacks();
    // Escape, a press outside and the cancel button each close a dismissable lock, also in
    // the middle of the wrong-PIN message, and never run the guarded action.
    for (int way = 0; way < 3; ++way) {
        TARVIK_STEP(openLock(true));
        QQuickItem *okButton = item(u"pincodeOkButton"_s);
        QVERIFY(item(u"pincodeCancelButton"_s)->isEnabled());
        enterPin(u"99"_s);
        QTRY_VERIFY(!okButton->isEnabled());
        if (way == 0)
            m_site->pressKey(Qt::Key_Escape);
        else if (way == 1)
            m_site->clickAt(QPoint(10, 10));
        else
            m_site->click(item(u"pincodeCancelButton"_s));
        TARVIK_STEP(waitLockClosed());
        QCOMPARE(unlockCallbacks(), callbacks);

        TARVIK_STEP(openLock(true));
        QCOMPARE(m_site->text(u"pincodeField"_s), QString());
        QCOMPARE(item(u"invalidPinText"_s)->opacity(), 0.0);
        QVERIFY(item(u"pincodeOkButton"_s)->isEnabled());
        m_site->pressKey(Qt::Key_Escape);
        TARVIK_STEP(waitLockClosed());
    }
}

void tst_MainView::versionDialogWithoutServer()
{
    TARVIK_STEP(forgetConnections());
    QCOMPARE(m_site->communicator().status(), int(AbstractBackendCommunicator::Disconnected));
    QMetaObject::invokeMethod(popup(u"versionInfoDialog"_s), "open");
    QTRY_VERIFY(isOpen(u"versionInfoDialog"_s));
    QCOMPARE(m_site->text(u"clientVersionLabel"_s), u"Версия 5.8.0"_s);
    // No revision is recorded in this build ("N/A").
    QVERIFY(!item(u"revisionLabel"_s)->isVisible());
    QVERIFY(!item(u"serverVersionLabel"_s)->isVisible());
    m_site->pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!popup(u"versionInfoDialog"_s)->property("visible").toBool());
}

void tst_MainView::versionDialogSameVersion()
{
    TARVIK_STEP(useSavedConnection(0));
    QCOMPARE(m_site->communicator().address(), u"127.0.0.1:%1"_s.arg(m_backendPort));
    QMetaObject::invokeMethod(popup(u"versionInfoDialog"_s), "open");
    QTRY_VERIFY(isOpen(u"versionInfoDialog"_s));
    QQuickItem *label = item(u"serverVersionLabel"_s);
    QVERIFY(label->isVisible());
    QCOMPARE(label->property("text").toString(), u"Версия сервера 5.8.0"_s);
    QCOMPARE(label->property("color").value<QColor>(),
             m_host->property("secondaryTextColor").value<QColor>());
    QVERIFY(!m_site->screenshot(u"version-dialog"_s).isEmpty());
    m_site->pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!popup(u"versionInfoDialog"_s)->property("visible").toBool());
}

void tst_MainView::versionDialogOlderServer()
{
    TARVIK_STEP(useSavedConnection(0));
    TARVIK_STEP(switchTo(m_olderServer.address()));
    QMetaObject::invokeMethod(popup(u"versionInfoDialog"_s), "open");
    QTRY_VERIFY(isOpen(u"versionInfoDialog"_s));
    QQuickItem *label = item(u"serverVersionLabel"_s);
    QVERIFY(label->isVisible());
    QCOMPARE(label->property("text").toString(), u"Версия сервера 5.7.0"_s);
    // Material red, shade 800.
    QCOMPARE(label->property("color").value<QColor>(), QColor(u"#c62828"_s));
    QVERIFY(!m_site->screenshot(u"version-dialog-older-server"_s).isEmpty());
    m_site->pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!popup(u"versionInfoDialog"_s)->property("visible").toBool());
}

void tst_MainView::versionDialogInALowWindow()
{
    QObject *dialog = popup(u"versionInfoDialog"_s);
    QMetaObject::invokeMethod(dialog, "open");
    QTRY_VERIFY(isOpen(u"versionInfoDialog"_s));
    const qreal contentHeight = dialog->property("implicitHeight").toReal();
    QCOMPARE(dialog->property("height").toReal(), contentHeight);
    QQuickItem *flickable = item(u"versionInfoFlickable"_s);
    QVERIFY(!flickable->property("interactive").toBool());

    const QSize size = m_host->size();
    m_host->resize(size.width(), int(contentHeight) - 100);
    QTRY_COMPARE(dialog->property("height").toReal(), qreal(m_host->height() - 64));
    QVERIFY(flickable->property("interactive").toBool());
    QCOMPARE(dialog->property("y").toReal(), 32.0);
    m_host->resize(size);
    QTRY_COMPARE(dialog->property("height").toReal(), contentHeight);
    m_site->pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!dialog->property("visible").toBool());
}

void tst_MainView::changelogAndLicenses()
{
    QObject *dialog = popup(u"versionInfoDialog"_s);
    QMetaObject::invokeMethod(dialog, "open");
    QTRY_VERIFY(isOpen(u"versionInfoDialog"_s));
    m_site->click(item(u"changelogButton"_s));
    QTRY_VERIFY(isOpen(u"changelogDialog"_s));
    QVERIFY(!dialog->property("visible").toBool());
    QTRY_VERIFY(m_site->text(u"changelogText"_s).startsWith(u"Версия 5.8.0\n- "_s));
    QObject *changelog = popup(u"changelogDialog"_s);
    QVERIFY(!changelog->property("negativeButton").value<QQuickItem *>()->isVisible());
    m_site->click(changelog->property("positiveButton").value<QQuickItem *>());
    QTRY_VERIFY(!popup(u"changelogDialog"_s)->property("visible").toBool());
    // Closing it does not bring the version dialog back.
    QVERIFY(!dialog->property("visible").toBool());

    QMetaObject::invokeMethod(dialog, "open");
    QTRY_VERIFY(isOpen(u"versionInfoDialog"_s));
    m_site->click(item(u"licensesButton"_s));
    QTRY_VERIFY(isOpen(u"licenseDialog"_s));
    QVERIFY(!dialog->property("visible").toBool());
    QTRY_VERIFY(m_site->text(u"licenseText"_s).contains(u"GNU GENERAL PUBLIC LICENSE"_s));
    QVERIFY(m_site->text(u"licenseText"_s).contains(u"Version 3, 29 June 2007"_s));
    QVERIFY(!m_site->screenshot(u"licenses"_s).isEmpty());

    const QPointF page = item(u"licenseText"_s)->mapToScene(QPointF(0, 0));
    m_site->click(item(u"thirdPartyTab"_s));
    QTRY_COMPARE(item(u"licenseSwipeView"_s)->property("currentIndex").toInt(), 1);
    // The other text slides in where the first one was.
    QTRY_COMPARE(item(u"thirdPartyText"_s)->mapToScene(QPointF(0, 0)), page);
    const QString thirdParty = m_site->text(u"thirdPartyText"_s);
    QVERIFY(thirdParty.startsWith(
            u"TarvikDured использует следущие компоненты третьих сторон:\n\n- "_s));
    // What the program carries, each with its licence; Fluid is not among them.
    for (const QString &component : {u"Qt"_s, u"SQLite"_s, u"Boost"_s, u"ZeroMQ"_s, u"cppzmq"_s,
                                     u"QuaZip"_s, u"libxlsxwriter"_s, u"kainjow mustache"_s,
                                     u"hidapi"_s, u"libusb"_s, u"zlib"_s, u"Roboto"_s,
                                     u"Material Design icons font"_s, u"DejaVu Sans"_s}) {
        QVERIFY2(thirdParty.contains(u"\n- "_s + component), qPrintable(component));
    }
    QVERIFY(!thirdParty.contains(u"Fluid"_s));
    for (const QString &line : thirdParty.split(u'\n').mid(2, -1)) {
        if (!line.isEmpty())
            QVERIFY2(line.startsWith(u"- "_s) && line.contains(u": "_s), qPrintable(line));
    }
    QVERIFY(!m_site->screenshot(u"licenses-third-party"_s).isEmpty());
    m_site->pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!popup(u"licenseDialog"_s)->property("visible").toBool());
}

QList<QVariantList> tst_MainView::storedConnections() const
{
    const QDir folder = AppDirectory(u"db"_s).dataDir();
    return SqliteFile(folder.filePath(u"client_connections.sqlite"_s))
            .rows(u"SELECT name, address, login FROM Connections ORDER BY id"_s);
}

void tst_MainView::openDrawer()
{
    QVERIFY(!isOpen(u"connectionsDrawer"_s));
    m_site->click(item(u"connectionButton"_s));
    QTRY_VERIFY(isOpen(u"connectionsDrawer"_s));
}

void tst_MainView::switchTo(const QString &address)
{
    TARVIK_STEP(openDrawer());
    const int row = connections().getConnectionIndex(address, u"admin"_s, u"rpjda"_s);
    QVERIFY(row >= 0);
    m_site->click(item(u"connectionRow%1"_s.arg(row)));
    QTRY_VERIFY(!popup(u"connectionsDrawer"_s)->property("visible").toBool());
    QCOMPARE(connections().currentIndex(), row);
    QCOMPARE(m_site->communicator().address(), address);
    QTRY_COMPARE_WITH_TIMEOUT(m_site->communicator().status(),
                              int(AbstractBackendCommunicator::Connected), GuiSite::WaitMs);
}

void tst_MainView::forgetConnections()
{
    // The client's own way back to a saved connection: off a temporary copy first.
    if (connections().count() > 0 && connections().currentIndex() >= 0
        && connections().index(connections().currentIndex())
                   .data(ConnectionsListModel::TemporaryRole).toBool())
        connections().activate(0);
    while (connections().count() > 0)
        QVERIFY2(connections().remove(connections().count() - 1),
                 qPrintable(connections().get(connections().count() - 1).toMap()
                                    .value(u"name"_s).toString()));
    QCOMPARE(storedConnections(), QList<QVariantList>());
    QTRY_COMPARE_WITH_TIMEOUT(m_site->communicator().status(),
                              int(AbstractBackendCommunicator::Disconnected), GuiSite::WaitMs);
}

void tst_MainView::drawerWithoutConnections()
{
    TARVIK_STEP(forgetConnections());
    QCOMPARE(connections().count(), 0);
    TARVIK_STEP(openDrawer());
    QObject *drawer = popup(u"connectionsDrawer"_s);
    QQuickItem *placeholder = item(u"connectionsPlaceholder"_s);
    QVERIFY(placeholder->isVisible());
    QVERIFY(!item(u"connectionsList"_s)->isVisible());
    QCOMPARE(drawer->property("height").toReal(), placeholder->implicitHeight());
    QCOMPARE(drawer->property("current").value<QObject *>(), nullptr);
    QVERIFY(!m_site->screenshot(u"connections-drawer-empty"_s).isEmpty());

    // The placeholder's button adds a connection at once, even with the PIN on connections.
    const int openings = addDialogOpenings();
    m_site->click(item(u"placeholderButton"_s));
    QTRY_VERIFY(!drawer->property("visible").toBool());
    QCOMPARE(addDialogOpenings(), openings + 1);
    QVERIFY(!isOpen(u"pincodeLock"_s));
}

void tst_MainView::drawerSwitchesToTheClickedServer()
{
    TARVIK_STEP(forgetConnections());
    for (const auto &[name, address] : {std::pair{u"Сервер"_s, u"127.0.0.1:%1"_s.arg(m_backendPort)},
                                        std::pair{u"Старый сервер"_s, m_olderServer.address()},
                                        std::pair{u"Резерв"_s, u"127.0.0.1:1"_s}})
        QVERIFY(connections().add(name, address, u"admin"_s, u"rpjda"_s, {}));
    QCOMPARE(storedConnections(), threeConnections());

    TARVIK_STEP(openDrawer());
    QObject *drawer = popup(u"connectionsDrawer"_s);
    QQuickItem *button = item(u"connectionButton"_s);
    // Over the button that opened it, as wide as it.
    QCOMPARE(button->width(), 200.0);
    QCOMPARE(drawer->property("width").toReal(), 200.0);
    const QPointF corner = button->mapToScene(QPointF(0, 0));
    QCOMPARE(drawer->property("x").toReal(), corner.x());
    QCOMPARE(drawer->property("y").toReal(), corner.y());
    QQuickItem *list = item(u"connectionsList"_s);
    QVERIFY(list->isVisible());
    QVERIFY(!item(u"connectionsPlaceholder"_s)->isVisible());
    QCOMPARE(drawer->property("height").toReal(), list->property("contentHeight").toReal());
    QCOMPARE(m_site->text(u"connectionRow1"_s), u"Старый сервер"_s);
    QCOMPARE(item(u"connectionRow1"_s)->property("subText").toString(), m_olderServer.address());
    m_site->pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!drawer->property("visible").toBool());

    TARVIK_STEP(switchTo(u"127.0.0.1:%1"_s.arg(m_backendPort)));
    QCOMPARE(connections().currentConnectionName(), u"Сервер"_s);
    TARVIK_STEP(openDrawer());
    QTRY_VERIFY(item(u"connectionRow0"_s)->property("highlighted").toBool());
    QCOMPARE(drawer->property("current").value<QObject *>()->property("name").toString(),
             u"Сервер"_s);
    QVERIFY(!m_site->screenshot(u"connections-drawer"_s).isEmpty());
    // A press outside closes it and changes nothing.
    m_site->clickAt(QPoint(100, 700));
    QTRY_VERIFY(!drawer->property("visible").toBool());
    QCOMPARE(connections().currentIndex(), 0);
}

void tst_MainView::drawerEditsOneConnectionBehindThePin()
{
    TARVIK_STEP(useSavedConnection(1));
    const QList<QVariantList> before = storedConnections();
    QCOMPARE(before.size(), 3);
    // Dismissing the PIN skips the menu.
    TARVIK_STEP(openDrawer());
    m_site->click(item(u"editButton2"_s));
    QTRY_VERIFY(isOpen(u"pincodeLock"_s));
    QCOMPARE(m_site->text(u"pincodeText"_s),
             u"Для редактирования подключения требуется ввод PIN-кода"_s);
    QVERIFY(item(u"pincodeCancelButton"_s)->isEnabled());
    m_site->pressKey(Qt::Key_Escape);
    TARVIK_STEP(waitLockClosed());
    // Only a bounded wait shows that the menu does not open late.
    QTest::qWait(200);
    QVERIFY(!isOpen(u"tabDropdown"_s));

    if (!isOpen(u"connectionsDrawer"_s))
        TARVIK_STEP(openDrawer());
    m_site->click(item(u"editButton2"_s));
    QTRY_VERIFY(isOpen(u"pincodeLock"_s));
    enterPin(pin);
    TARVIK_STEP(waitLockClosed());
    QTRY_VERIFY(isOpen(u"tabDropdown"_s));
    m_site->click(item(u"editConnectionItem"_s));
    QTRY_VERIFY(isOpen(u"tabEditDialog"_s));
    QTRY_VERIFY(!isOpen(u"connectionsDrawer"_s));
    QVERIFY(!isOpen(u"tabDropdown"_s));
    QCOMPARE(m_site->text(u"connectionNameField"_s), u"Резерв"_s);
    QCOMPARE(m_site->text(u"connectionAddressField"_s), u"127.0.0.1:1"_s);
    QCOMPARE(m_site->text(u"connectionLoginField"_s), u"admin"_s);
    QCOMPARE(m_site->text(u"connectionPasswordField"_s), u"rpjda"_s);

    m_site->click(item(u"connectionNameField"_s));
    m_site->pressKey(Qt::Key_End);
    m_site->typeText(u" 2"_s);
    QVERIFY(typeInto(*m_site, item(u"connectionAddressField"_s), u"127.0.0.1:2"_s));
    QVERIFY(!m_site->screenshot(u"connections-edit"_s).isEmpty());
    m_site->click(popup(u"tabEditDialog"_s)->property("positiveButton").value<QQuickItem *>());
    QTRY_VERIFY(!popup(u"tabEditDialog"_s)->property("visible").toBool());

    // That record, and only that one.
    QTRY_COMPARE(storedConnections().value(2),
                 (QVariantList{u"Резерв 2"_s, u"127.0.0.1:2"_s, u"admin"_s}));
    const QList<QVariantList> after = storedConnections();
    QCOMPARE(after.size(), 3);
    QCOMPARE(after.mid(0, 2), before.mid(0, 2));
    QCOMPARE(connections().get(2).toMap().value(u"name"_s).toString(), u"Резерв 2"_s);
    QCOMPARE(connections().currentIndex(), 1);

    // Cancelling changes nothing.
    TARVIK_STEP(openDrawer());
    m_site->click(item(u"editButton0"_s));
    QTRY_VERIFY(isOpen(u"pincodeLock"_s));
    enterPin(pin);
    QTRY_VERIFY(isOpen(u"tabDropdown"_s));
    m_site->click(item(u"editConnectionItem"_s));
    QTRY_VERIFY(isOpen(u"tabEditDialog"_s));
    m_site->click(item(u"connectionNameField"_s));
    m_site->typeText(u"x"_s);
    m_site->click(popup(u"tabEditDialog"_s)->property("negativeButton").value<QQuickItem *>());
    QTRY_VERIFY(!popup(u"tabEditDialog"_s)->property("visible").toBool());
    QCOMPARE(storedConnections(), after);
}

// The edit form saves the connection it was opened on. A change of user on the older server
// leaves its temporary copy waiting for the server's answer; the operator saves another
// connection, listed after the copy, and opens its form. The server refuses the change of user
// meanwhile: the copy goes, and the rows after it move up. OK saves the connection the form was
// opened on, and no other.
void tst_MainView::editDialogSavesTheConnectionItWasOpenedOn()
{
    if (connections().getConnectionIndex(m_olderServer.address(), u"admin"_s, u"rpjda"_s) < 0)
        QVERIFY(connections().add(u"Старый сервер"_s, m_olderServer.address(), u"admin"_s,
                                  u"rpjda"_s, {}));
    const int older = connections().getConnectionIndex(m_olderServer.address(), u"admin"_s, u"rpjda"_s);
    if (connections().currentIndex() != older)
        TARVIK_STEP(switchTo(m_olderServer.address()));
    QCOMPARE(connections().currentIndex(), older);
    const QList<QVariantList> before = storedConnections();
    // The older server's answers wait: the change of user stays unanswered.
    m_loginAnswers.stop();
    const auto answerAgain = qScopeGuard([this] {
        m_loginAnswers.start(20);
        const int added = connections().getConnectionIndex(u"127.0.0.1:3"_s, u"admin"_s, u"rpjda"_s);
        if (added >= 0)
            connections().remove(added);
        const int edited = connections().getConnectionIndex(u"127.0.0.1:4"_s, u"admin"_s, u"rpjda"_s);
        if (edited >= 0)
            connections().remove(edited);
    });
    const qsizetype asked = m_olderServer.requests.size();
    connections().relogin(older, u"operator"_s, u"wrong"_s);
    QTRY_VERIFY_WITH_TIMEOUT(m_olderServer.requests.size() > asked, GuiSite::WaitMs);
    QVERIFY(connections().add(u"Запасной"_s, u"127.0.0.1:3"_s, u"admin"_s, u"rpjda"_s, {}));
    const int row = connections().count() - 1;
    QVERIFY(connections().index(row - 1).data(ConnectionsListModel::TemporaryRole).toBool());

    TARVIK_STEP(openDrawer());
    m_site->click(item(u"editButton%1"_s.arg(row)));
    QTRY_VERIFY_WITH_TIMEOUT(isOpen(u"pincodeLock"_s), GuiSite::WaitMs);
    enterPin(pin);
    TARVIK_STEP(waitLockClosed());
    QTRY_VERIFY_WITH_TIMEOUT(isOpen(u"tabDropdown"_s), GuiSite::WaitMs);
    m_site->click(item(u"editConnectionItem"_s));
    QTRY_VERIFY_WITH_TIMEOUT(isOpen(u"tabEditDialog"_s), GuiSite::WaitMs);
    QCOMPARE(m_site->text(u"connectionNameField"_s), u"Запасной"_s);

    // The server refuses the change of user: the copy before the row goes.
    bool refused = false;
    for (qsizetype at = asked; at < m_olderServer.requests.size(); ++at) {
        const ApiServerPeer::Request &request = m_olderServer.requests.at(at);
        if (!request.id().startsWith("auth"))
            continue;
        m_olderServer.reply(request, QJsonDocument::fromVariant(QVariantMap{
                {u"errors"_s, QVariantList{QVariantMap{{u"code"_s, u"auth_error"_s},
                                                       {u"title"_s, u"Неверный пароль"_s}}}},
                {u"server_version"_s, u"5.7.0"_s}}).toJson(QJsonDocument::Compact));
        refused = true;
    }
    m_seenRequests = m_olderServer.requests.size();
    QVERIFY(refused);
    m_loginAnswers.start(20);
    QTRY_COMPARE_WITH_TIMEOUT(connections().count(), row, GuiSite::WaitMs);
    TARVIK_STEP(closeCentralReport(*m_site, u"Неверный пароль"_s));
    QVERIFY(isOpen(u"tabEditDialog"_s));

    QVERIFY(typeInto(*m_site, item(u"connectionAddressField"_s), u"127.0.0.1:4"_s));
    m_site->click(popup(u"tabEditDialog"_s)->property("positiveButton").value<QQuickItem *>());
    QTRY_VERIFY_WITH_TIMEOUT(!popup(u"tabEditDialog"_s)->property("visible").toBool(), GuiSite::WaitMs);
    QList<QVariantList> expected = before;
    expected << QVariantList{u"Запасной"_s, u"127.0.0.1:4"_s, u"admin"_s};
    QTRY_COMPARE_WITH_TIMEOUT(storedConnections(), expected, GuiSite::WaitMs);
    QCOMPARE(connections().get(row - 1).toMap().value(u"address"_s).toString(), u"127.0.0.1:4"_s);
}

void tst_MainView::drawerRemovesTheCurrentConnectionAndStaysOpen()
{
    TARVIK_STEP(useSavedConnection(1));
    const QList<QVariantList> before = storedConnections();
    QCOMPARE(connections().currentIndex(), 1);
    TARVIK_STEP(openDrawer());
    m_site->click(item(u"editButton1"_s));
    QTRY_VERIFY(isOpen(u"pincodeLock"_s));
    enterPin(pin);
    QTRY_VERIFY(isOpen(u"tabDropdown"_s));
    m_site->click(item(u"removeConnectionItem"_s));
    QTRY_COMPARE(connections().count(), 2);
    QTRY_VERIFY(!isOpen(u"tabDropdown"_s));
    QVERIFY(m_site->waitUntilSettled());
    // Only a bounded wait shows that the drawer does not close late.
    QTest::qWait(200);
    QVERIFY(isOpen(u"connectionsDrawer"_s));
    QCOMPARE(storedConnections(), (QList<QVariantList>{before.at(0), before.at(2)}));
    // The third moves up.
    QCOMPARE(m_site->text(u"connectionRow1"_s), before.at(2).value(0).toString());
    QCOMPARE(popup(u"connectionsDrawer"_s)->property("height").toReal(),
             item(u"connectionsList"_s)->property("contentHeight").toReal());
    m_site->pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!isOpen(u"connectionsDrawer"_s));
}

void tst_MainView::drawerAddButtonAsksForThePin()
{
    // Saved connections, as the cases before leave them: without any the drawer offers the
    // first one freely.
    if (storedConnections().isEmpty())
        TARVIK_STEP(useSavedConnection(0));
    const int openings = addDialogOpenings();
    TARVIK_STEP(openDrawer());
    m_site->click(item(u"addConnectionButton"_s));
    QTRY_VERIFY(isOpen(u"pincodeLock"_s));
    QVERIFY(!isOpen(u"connectionsDrawer"_s));
    QCOMPARE(m_site->text(u"pincodeText"_s), u"Для добавления подключения требуется ввод PIN-кода"_s);
    // A wrong PIN keeps the lock; dismissing it adds nothing.
    enterPin(u"0000"_s);
    QTRY_COMPARE(item(u"invalidPinText"_s)->opacity(), 1.0);
    QVERIFY(isOpen(u"pincodeLock"_s));
    m_site->click(item(u"pincodeCancelButton"_s));
    TARVIK_STEP(waitLockClosed());
    QCOMPARE(addDialogOpenings(), openings);

    TARVIK_STEP(openDrawer());
    m_site->click(item(u"addConnectionButton"_s));
    QTRY_VERIFY(isOpen(u"pincodeLock"_s));
    enterPin(pin);
    TARVIK_STEP(waitLockClosed());
    QCOMPARE(addDialogOpenings(), openings + 1);
}

void tst_MainView::editButtonsFollowTheRights_data()
{
    QTest::addColumn<bool>("lockConnections");
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("editable");
    QTest::addRow("open, administrator") << false << u"admin"_s << true;
    QTest::addRow("open, user") << false << u"user"_s << true;
    QTest::addRow("locked, administrator") << true << u"admin"_s << true;
    QTest::addRow("locked, user") << true << u"user"_s << false;
}

void tst_MainView::editButtonsFollowTheRights()
{
    QFETCH(bool, lockConnections);
    QFETCH(QString, group);
    QFETCH(bool, editable);
    // The cases after this one log into the older server as its administrator, with the
    // connections open, also where this one failed.
    const auto putBack = qScopeGuard([this] {
        m_olderServerGroup = u"admin"_s;
        QMetaObject::invokeMethod(m_host, "setLockConnections", Q_ARG(QVariant, false));
    });
    QVERIFY(QMetaObject::invokeMethod(m_host, "setLockConnections",
                                      Q_ARG(QVariant, lockConnections)));
    m_olderServerGroup = group;
    if (connections().getConnectionIndex(m_olderServer.address(), u"admin"_s, u"rpjda"_s) < 0)
        QVERIFY(connections().add(u"Старый сервер"_s, m_olderServer.address(), u"admin"_s,
                                  u"rpjda"_s, {}));
    const int row = connections().getConnectionIndex(m_olderServer.address(), u"admin"_s,
                                                     u"rpjda"_s);
    // A user change makes a temporary copy, which the drawer never edits.
    const int logins = m_loginsAnswered;
    connections().relogin(row, u"admin"_s, u"rpjda"_s);
    const int temporary = connections().count() - 1;
    QCOMPARE(connections().currentIndex(), temporary);
    QVERIFY(connections().index(temporary).data(ConnectionsListModel::TemporaryRole).toBool());
    QTRY_COMPARE_WITH_TIMEOUT(m_loginsAnswered, logins + 1, GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_site->communicator().status(),
                              int(AbstractBackendCommunicator::Connected), GuiSite::WaitMs);
    QCOMPARE(m_site->communicator().userGroup(), group);

    TARVIK_STEP(openDrawer());
    for (int i = 0; i < connections().count(); ++i) {
        QQuickItem *editButton = item(u"editButton%1"_s.arg(i));
        QVERIFY(editButton);
        QCOMPARE(editButton->isVisible(), editable && i != temporary);
    }
    // Switching is open to everyone.
    m_site->click(item(u"connectionRow0"_s));
    QTRY_VERIFY(!isOpen(u"connectionsDrawer"_s));
    QCOMPARE(connections().currentIndex(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_site->communicator().status(),
                              int(AbstractBackendCommunicator::Connected), GuiSite::WaitMs);
}

TARVIK_GUI_TEST_MAIN_WITH(tst_MainView, siteOptions())
#include "tst_mainview.moc"
