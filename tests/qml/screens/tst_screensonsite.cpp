// The screens in a window of the client on the demonstration site: the loading screen while
// connected, while the communicator knocks at a closed port (its wait counted on the
// connection's clock, which the test moves by hand), after giving up, and without any saved
// connection.
#include "guisite.h"
#include "manualclock.h"
#include "sitesteps.h"

#include "communicator/connectionslistmodel.h"

#include <QColor>

using namespace std::chrono_literals;

using namespace Qt::StringLiterals;

class tst_ScreensOnSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void loadingScreenWhileConnected();
    void loadingScreenCountsWhileConnecting();
    void loadingScreenNamesTheServersPort();
    void loadingScreenTexts_data();
    void loadingScreenTexts();
    void loadingScreenDisconnectsAndReconnects();
    void loadingScreenWithoutSavedConnections();
    void createConnectionByKeys();

private:
    ConnectionsListModel &connections() { return *m_site->shell().connectionsListModel(); }
    QObject *loadingScreen() const
    {
        return m_site->window()->property("loadingScreen").value<QObject *>();
    }
    int status() { return m_site->communicator().status(); }
    bool statusShown() { return m_site->item(u"loadingStatus"_s)->isVisible(); }
    int shownSeconds() const { return loadingScreen()->property("connectingSeconds").toInt(); }
    // Chooses the saved connection at `address` anew, as from the drawer, after the client has
    // let go of the one it tried: a phase of connecting of its own. True once connecting.
    bool connectAgain(const QString &address)
    {
        const int row = connections().getConnectionIndex(address, u"admin"_s, u"rpjda"_s);
        if (row < 0)
            return false;
        m_site->communicator().disconnectFromServer();
        connections().activate(row);
        return QTest::qWaitFor([this] { return status() == AbstractBackendCommunicator::Connecting; },
                               GuiSite::WaitMs);
    }

    // The saved connection to a port where nobody listens, which the counting case adds and
    // chooses; added here where a case runs without that one before it.
    QString closedAddress()
    {
        if (m_closed.isEmpty()) {
            const QString address = u"127.0.0.1:%1"_s.arg(ApiTest::freePortPair());
            if (connections().add(u"Закрытый порт"_s, address, u"admin"_s, u"rpjda"_s))
                m_closed = address;
        }
        return m_closed;
    }

    // The client's server connection waits, counts its back-offs and time-outs on this clock;
    // its sleeps return at once.
    ManualClock m_clock{QDateTime(QDate(2026, 12, 29), QTime(20, 54), Qt::UTC)};
    std::unique_ptr<GuiSite> m_site;
    // The saved connection's address where nobody listens.
    QString m_closed;
};

void tst_ScreensOnSite::initTestCase()
{
    m_clock.release();
    GuiSite::Options options;
    options.communicatorClock = &m_clock;
    m_site = std::make_unique<GuiSite>(options);
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    QVERIFY(m_site->showWindow(QUrl::fromLocalFile(u"" TARVIK_TEST_QML_DIR "/ScreensSite.qml"_s)));
    QVERIFY(loadingScreen());
}

// Each case starts connected to the site as its administrator through a saved connection,
// whatever the case before left: another saved connection chosen, none saved, disconnected.
void tst_ScreensOnSite::init()
{
    QVERIFY(m_site->loginAsAdmin());
}

void tst_ScreensOnSite::loadingScreenWhileConnected()
{
    QCOMPARE(status(), int(AbstractBackendCommunicator::Connected));
    QCOMPARE(m_site->text(u"infoLabel"_s), u"Подключение..."_s);
    QVERIFY(!statusShown());
    QVERIFY(!m_site->item(u"loadingConnectionButton"_s)->isVisible());
    QVERIFY(!m_site->item(u"noConnectionsPlaceholder"_s)->isVisible());
}

void tst_ScreensOnSite::loadingScreenCountsWhileConnecting()
{
    // A saved connection to a port where nobody listens, chosen as from the drawer.
    m_closed = u"127.0.0.1:%1"_s.arg(ApiTest::freePortPair());
    QVERIFY(connections().add(u"Закрытый порт"_s, m_closed, u"admin"_s, u"rpjda"_s));
    connections().activate(connections().count() - 1);
    QTRY_COMPARE(status(), int(AbstractBackendCommunicator::Connecting));
    // Each connecting phase counts from 0: the seconds the connection has waited on its clock,
    // however often the screen's tick comes (only a bounded wait, longer than a tick, shows
    // that no second is shown before its time).
    QCOMPARE(shownSeconds(), 0);
    m_clock.advance(999ms);
    QTest::qWait(600);
    QCOMPARE(shownSeconds(), 0);
    m_clock.advance(1ms);
    QTRY_COMPARE_WITH_TIMEOUT(shownSeconds(), 1, GuiSite::WaitMs);
    QCOMPARE(m_site->text(u"loadingConnectionButton"_s), u"Отключиться"_s);
    QVERIFY(m_site->item(u"loadingConnectionButton"_s)->isVisible());

    m_clock.advance(5s);
    // The line names where the client knocks, so the operator sees which server is silent.
    QTRY_COMPARE_WITH_TIMEOUT(m_site->text(u"loadingStatus"_s),
                              u"Сервер %1 не отвечает больше 5 секунд"_s.arg(m_closed),
                              GuiSite::WaitMs);
    QVERIFY(!m_site->screenshot(u"loading-screen"_s).isEmpty());
}

// An address that leaves the port to the default is named with the port the client knocks at.
void tst_ScreensOnSite::loadingScreenNamesTheServersPort()
{
    // An address of the documentation range, which no machine answers.
    QVERIFY(connections().add(u"Без порта"_s, u"192.0.2.1"_s, u"admin"_s, u"rpjda"_s));
    QVERIFY(connectAgain(u"192.0.2.1"_s));
    QCOMPARE(shownSeconds(), 0);
    m_clock.advance(6s);
    QTRY_COMPARE_WITH_TIMEOUT(m_site->text(u"loadingStatus"_s),
                              u"Сервер 192.0.2.1:23140 не отвечает больше 5 секунд"_s,
                              GuiSite::WaitMs);
    // The logo pulses on: the picture is never still.
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"loading-screen-default-port"_s).isEmpty());
}

void tst_ScreensOnSite::loadingScreenTexts_data()
{
    QTest::addColumn<int>("waitedMs");
    // The wall clock set that many seconds back (negative) or forward after the wait.
    QTest::addColumn<int>("wallStep");
    QTest::addColumn<QString>("headline");
    QTest::addColumn<QString>("silence");

    const QString connecting = u"Подключение..."_s;
    const QString noConnection = u"Нет подключения..."_s;
    QTest::addRow("0 s") << 0 << 0 << connecting << QString();
    QTest::addRow("5 s") << 5000 << 0 << connecting << QString();
    QTest::addRow("5.999 s") << 5999 << 0 << connecting << QString();
    QTest::addRow("6 s") << 6000 << 0 << noConnection << u"Сервер %1 не отвечает больше 5 секунд"_s;
    QTest::addRow("9 s") << 9000 << 0 << noConnection << u"Сервер %1 не отвечает больше 5 секунд"_s;
    QTest::addRow("10 s") << 10000 << 0 << noConnection << u"Сервер %1 не отвечает больше 10 секунд"_s;
    QTest::addRow("10 s, the clock set back an hour")
            << 10000 << -3600 << noConnection << u"Сервер %1 не отвечает больше 10 секунд"_s;
    QTest::addRow("10 s, the clock set forward an hour")
            << 10000 << 3600 << noConnection << u"Сервер %1 не отвечает больше 10 секунд"_s;
    QTest::addRow("29.999 s") << 29999 << 0 << noConnection << u"Сервер %1 не отвечает больше 25 секунд"_s;
    QTest::addRow("30 s") << 30000 << 0 << noConnection << u"Сервер %1 не отвечает больше 30 секунд"_s;
    QTest::addRow("299 s") << 299000 << 0 << noConnection << u"Сервер %1 не отвечает больше 295 секунд"_s;
    QTest::addRow("300 s") << 300000 << 0 << noConnection << u"Сервер %1 не отвечает больше 300 секунд"_s;
    QTest::addRow("301 s") << 301000 << 0 << noConnection << u"Сервер %1 не отвечает больше 5 минут"_s;
    QTest::addRow("599 s") << 599000 << 0 << noConnection << u"Сервер %1 не отвечает больше 5 минут"_s;
    QTest::addRow("600 s") << 600000 << 0 << noConnection << u"Сервер %1 не отвечает больше 10 минут"_s;
}

// What the screen says after the connection has waited that long, on its clock: the time said
// is never more than the time waited.
void tst_ScreensOnSite::loadingScreenTexts()
{
    QFETCH(int, waitedMs);
    QFETCH(int, wallStep);
    QFETCH(QString, headline);
    QFETCH(QString, silence);

    QVERIFY(connectAgain(closedAddress()));
    QCOMPARE(shownSeconds(), 0);
    m_clock.advance(std::chrono::milliseconds(waitedMs));
    if (wallStep != 0)
        m_clock.set(m_clock.now().addSecs(wallStep));
    QTRY_COMPARE_WITH_TIMEOUT(shownSeconds(), waitedMs / 1000, GuiSite::WaitMs);
    QCOMPARE(m_site->text(u"infoLabel"_s), headline);
    QCOMPARE(m_site->text(u"loadingStatus"_s), silence.isEmpty() ? silence : silence.arg(m_closed));
    QCOMPARE(statusShown(), !silence.isEmpty());
    // The next tick reads the same.
    QTest::qWait(600);
    QCOMPARE(shownSeconds(), waitedMs / 1000);
}

void tst_ScreensOnSite::loadingScreenDisconnectsAndReconnects()
{
    QObject *screen = loadingScreen();
    QQuickItem *button = m_site->item(u"loadingConnectionButton"_s);
    QQuickItem *logo = m_site->item(u"loadingLogo"_s);
    QVERIFY(connectAgain(closedAddress()));
    m_clock.advance(42s);
    QTRY_COMPARE_WITH_TIMEOUT(shownSeconds(), 42, GuiSite::WaitMs);
    QCOMPARE(button->property("text").toString(), u"Отключиться"_s);
    QTRY_COMPARE(logo->property("color").value<QColor>(), QColor(u"#00a74b"_s));

    m_site->click(button);
    QTRY_COMPARE(status(), int(AbstractBackendCommunicator::Disconnected));
    QCOMPARE(m_site->text(u"infoLabel"_s), u"Сервер отключен"_s);
    QCOMPARE(button->property("text").toString(), u"Переподключиться"_s);
    QVERIFY(button->isVisible());
    QVERIFY(!statusShown());
    QCOMPARE(screen->property("connectingSeconds").toInt(), 0);
    QTRY_COMPARE(logo->property("color").value<QColor>(),
                 m_site->shell().models()->colorTheme.blue());
    // The count stays stopped while disconnected: only a bounded wait, longer than its tick,
    // shows that.
    m_clock.advance(5s);
    QTest::qWait(1500);
    QCOMPARE(screen->property("connectingSeconds").toInt(), 0);

    m_site->click(button);
    QTRY_COMPARE(status(), int(AbstractBackendCommunicator::Connecting));
    QCOMPARE(button->property("text").toString(), u"Отключиться"_s);
    QCOMPARE(shownSeconds(), 0);
    m_clock.advance(1s);
    QTRY_COMPARE_WITH_TIMEOUT(shownSeconds(), 1, GuiSite::WaitMs);
}

void tst_ScreensOnSite::loadingScreenWithoutSavedConnections()
{
    QQuickItem *placeholder = m_site->item(u"noConnectionsPlaceholder"_s);
    QVERIFY(placeholder);
    QVERIFY(!placeholder->isVisible());
    while (connections().count() > 0)
        QVERIFY(connections().remove(connections().count() - 1));
    // Whatever the connection state, it covers the whole screen.
    QTRY_VERIFY(placeholder->isVisible());
    const QQuickItem *screen = m_site->item(u"loadingScreen"_s);
    QCOMPARE(placeholder->size(), screen->size());
    QCOMPARE(placeholder->position(), QPointF(0, 0));
    QCOMPARE(placeholder->property("text").toString(),
             u"Не создано ни одного подключения к серверу"_s);
    QCOMPARE(placeholder->property("title").toString(), QString());

    QObject *dialog = nullptr;
    for (QObject *child : m_site->window()->findChildren<QObject *>(u"tabAddDialog"_s))
        dialog = child;
    QVERIFY(dialog);
    // The screen's own button lies under the cover and takes no click.
    const int before = status();
    QSignalSpy statusChanges(&m_site->communicator(), &AbstractBackendCommunicator::statusChanged);
    QVERIFY(m_site->click(m_site->item(u"loadingConnectionButton"_s)));
    // Only a bounded wait shows that the click starts nothing late.
    QTest::qWait(200);
    QCOMPARE(status(), before);
    QCOMPARE(statusChanges.count(), 0);
    QQuickItem *create = m_site->item(u"placeholderButton"_s);
    QCOMPARE(create->property("text").toString(), u"Создать подключение"_s);
    // Counted from here: the case that creates one by keys may have asked for the dialog before.
    const int asked = dialog->property("opened").toInt();
    m_site->click(create);
    QCOMPARE(dialog->property("opened").toInt(), asked + 1);
    QVERIFY(!m_site->screenshot(u"loading-screen-no-connections"_s).isEmpty());
}

// Without a saved connection the keyboard alone gets the operator on: Tab to "Создать
// подключение" and Enter, the keypad's as well, ask the window for the connection dialog, as
// Space does.
void tst_ScreensOnSite::createConnectionByKeys()
{
    QObject *dialog = nullptr;
    for (QObject *child : m_site->window()->findChildren<QObject *>(u"tabAddDialog"_s))
        dialog = child;
    QVERIFY(dialog);
    // No saved connection, as the case before leaves the client.
    while (connections().count() > 0)
        QVERIFY(connections().remove(connections().count() - 1));
    QTRY_VERIFY(m_site->item(u"noConnectionsPlaceholder"_s)->isVisible());
    QQuickItem *create = m_site->item(u"placeholderButton"_s);
    QVERIFY(create);
    QCOMPARE(create->property("text").toString(), u"Создать подключение"_s);
    const int before = dialog->property("opened").toInt();
    QVERIFY(tabTo(*m_site, create));
    QVERIFY(m_site->pressKey(Qt::Key_Return));
    QTRY_COMPARE(dialog->property("opened").toInt(), before + 1);
    QVERIFY(create->hasActiveFocus());
    QVERIFY(m_site->pressKey(Qt::Key_Enter, Qt::KeypadModifier));
    QTRY_COMPARE(dialog->property("opened").toInt(), before + 2);
    QVERIFY(!m_site->screenshot(u"loading-screen-connection-by-keys"_s).isEmpty());
}

TARVIK_GUI_TEST_MAIN(tst_ScreensOnSite)

#include "tst_screensonsite.moc"
