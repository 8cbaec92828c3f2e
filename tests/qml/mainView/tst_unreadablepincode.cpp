// The PIN lock over a stored PIN that this client's key no longer opens (the key changed, say
// after the credential store was found missing once): the lock stays closed at start, no PIN
// opens it, an empty one included, five refused logins hold the next try as five wrong PINs
// do, and only the login of an administrator of the connected server opens it, with the new
// PIN that it then stores. Driven by keys in the main window of a client connected to a real
// server.
#include "foreignpincode.h"
#include "guisite.h"
#include "liveserver.h"
#include "sitesteps.h"

#include "communicator/connectionslistmodel.h"
#include "model/logentry.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QUuid>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

GuiSite::Options siteOptions()
{
    return foreignPinSite(true);
}

} // namespace

class tst_UnreadablePincode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fiveRefusedLoginsHoldTheNextTry();
    void lockStaysClosedForAnyPin_data();
    void lockStaysClosedForAnyPin();
    void serverAdministratorSetsANewPin();
    void cleanupTestCase();

private:
    QObject *lock() const { return m_site->object(u"pincodeLock"_s); }
    bool lockOpen() const { return lock() && lock()->property("visible").toBool(); }
    // The client started on the unreadable PIN, its lock open and connected to the server.
    void startClient();
    // The lock as the client starts with it, with at least `tries` refusals before its hold:
    // the client is started again where a case before set a readable PIN or used up the
    // tries, as neither comes back while it runs.
    void lockWithTries(int tries);
    // Clears the field and types into it, as a person does.
    void typeInto(const QString &field, const QString &text);
    // Checks by the button or by Enter in the focused field and waits for the refusal to pass.
    void checkAndWaitRefused(bool byEnter = false);

    LiveServer m_server;
    std::unique_ptr<GuiSite> m_site;
};

void tst_UnreadablePincode::initTestCase()
{
    QVERIFY(m_server.start());
    TARVIK_STEP(startClient());
}

void tst_UnreadablePincode::startClient()
{
    m_site.reset();
    m_site = std::make_unique<GuiSite>(siteOptions());
    QVERIFY(m_site->window());
    ConnectionsListModel &connections = *m_site->shell().connectionsListModel();
    QVERIFY(connections.add(u"Цех"_s, m_server.address(), u"admin"_s, u"rpjda"_s));
    connections.activate(0);
    // The server holds no site: it is connected once the login is in.
    QTRY_COMPARE(m_site->communicator().status(), int(AbstractBackendCommunicator::Connected));
    QTRY_VERIFY(lock() && lock()->property("opened").toBool());
    QVERIFY(!lock()->property("canBeDismissed").toBool());
    QVERIFY(m_site->evaluate(u"FrontendSettings.pincodeUnreadable"_s).toBool());
}

void tst_UnreadablePincode::lockWithTries(int tries)
{
    const bool asStarted = lockOpen()
            && m_site->evaluate(u"FrontendSettings.pincodeUnreadable"_s).toBool()
            && !lock()->property("waiting").toBool()
            && !lock()->property("checkingLogin").toBool()
            && 5 - lock()->property("wrongInRow").toInt() >= tries;
    if (!asStarted)
        TARVIK_STEP(startClient());
    QVERIFY(lockOpen());
    QTRY_VERIFY_WITH_TIMEOUT(m_site->item(u"pincodeOkButton"_s)->isEnabled(), GuiSite::WaitMs);
}

void tst_UnreadablePincode::typeInto(const QString &field, const QString &text)
{
    QQuickItem *found = nullptr;
    QTRY_VERIFY((found = m_site->item(field)));
    QTRY_VERIFY(found->isVisible());
    QVERIFY(::typeInto(*m_site, found, text));
    QCOMPARE(found->property("text").toString(), text);
}

void tst_UnreadablePincode::checkAndWaitRefused(bool byEnter)
{
    QQuickItem *check = m_site->item(u"pincodeOkButton"_s);
    QVERIFY(check);
    QTRY_VERIFY(check->isEnabled());
    if (byEnter)
        m_site->pressKey(Qt::Key_Return);
    else
        m_site->click(check);
    // The refusal shows, then the button comes back.
    QQuickItem *refused = m_site->item(u"invalidPinText"_s);
    QVERIFY(refused);
    QTRY_VERIFY(refused->opacity() > 0);
    QTRY_VERIFY(check->isEnabled());
    QVERIFY(lockOpen());
}

void tst_UnreadablePincode::lockStaysClosedForAnyPin_data()
{
    QTest::addColumn<QString>("pin");
    // Enter in an empty field checks nothing: the button does.
    QTest::addRow("empty, button") << QString();
    QTest::addRow("the old PIN, Enter") << u"1234"_s;
    QTest::addRow("another, Enter") << u"0000"_s;
}

// The lock says why, and no PIN opens it.
void tst_UnreadablePincode::lockStaysClosedForAnyPin()
{
    QFETCH(QString, pin);
    TARVIK_STEP(lockWithTries(1));
    QVERIFY(m_site->text(u"pincodeText"_s).startsWith(u"Сохранённый PIN-код не удаётся прочитать"_s));
    TARVIK_STEP(typeInto(u"pincodeField"_s, pin));
    TARVIK_STEP(checkAndWaitRefused(!pin.isEmpty()));
    QCOMPARE(m_site->evaluate(u"FrontendSettings.pincode"_s).toString(), QString());
}

// Each try is a login at the server, and a refused one is a wrong try like a wrong PIN: five
// in a row hold the next for 30 s, so a server password is not tried as fast as the server
// answers. The server holds back its own logins only after its fifth failure, so each of the
// five is a password it checked and refused: a right login at the server first ends any run of
// failures before, and the hold over, another ends this one's for the cases after it.
void tst_UnreadablePincode::fiveRefusedLoginsHoldTheNextTry()
{
    TARVIK_STEP(lockWithTries(5));
    QVERIFY(m_server.connect());
    const QDateTime from = QDateTime::currentDateTimeUtc().addSecs(-1);
    QVERIFY(lockOpen());
    TARVIK_STEP(typeInto(u"pincodeAdminLogin"_s, u"admin"_s));
    TARVIK_STEP(typeInto(u"pincodeAdminPassword"_s, u"wrong"_s));
    TARVIK_STEP(typeInto(u"pincodeField"_s, u"2468"_s));
    QQuickItem *check = m_site->item(u"pincodeOkButton"_s);
    QQuickItem *refused = m_site->item(u"invalidPinText"_s);
    QQuickItem *waitText = m_site->item(u"pincodeWaitText"_s);
    QVERIFY(check && refused && waitText);
    for (int tries = 1; tries < 5; ++tries) {
        TARVIK_STEP(checkAndWaitRefused());
        QCOMPARE(m_site->text(u"invalidPinText"_s), u"Сервер не принял логин и пароль"_s);
        QVERIFY2(!waitText->isVisible(), qPrintable(QString::number(tries)));
    }

    // The fifth: once its refusal has passed, the button stays disabled through the wait.
    QVERIFY(m_site->click(check));
    QTRY_VERIFY(refused->opacity() > 0);
    QCOMPARE(m_site->text(u"invalidPinText"_s), u"Сервер не принял логин и пароль"_s);
    QTRY_VERIFY(!lock()->property("refusing").toBool());
    QVERIFY(!check->isEnabled());
    QVERIFY(waitText->isVisible());
    QCOMPARE(m_site->text(u"pincodeWaitText"_s),
             u"Пять неверных PIN-кодов подряд. Следующая попытка через 30 секунд"_s);
    QVERIFY(m_site->evaluate(u"pincodeLock.retryDelay.running"_s).toBool());
    QVERIFY(lockOpen());
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"pincode-unreadable-held"_s).isEmpty());

    // The hold is over after its 30 s, the server's own shorter one with it.
    QTRY_VERIFY_WITH_TIMEOUT(check->isEnabled(), 60000);
    QVERIFY(!waitText->isVisible());
    auto admin = m_server.connect();
    QVERIFY(admin);
    const auto failures = [&]() -> qsizetype {
        QSignalSpy received(admin.get(), &AbstractBackendCommunicator::logReceived);
        const QUuid requestId = QUuid::createUuid();
        admin->getLog(from, QDateTime::currentDateTimeUtc().addSecs(60), requestId);
        if (!received.wait(LiveServer::WaitMs))
            return -1;
        const auto log = received.front().front().value<std::vector<Model::LogEntry>>();
        return std::count_if(log.cbegin(), log.cend(), [](const Model::LogEntry &entry) {
            return entry.username == u"admin"_s
                    && entry.action == u"Авторизация пользователя не удалась"_s;
        });
    };
    QTRY_COMPARE_WITH_TIMEOUT(failures(), qsizetype(5), LiveServer::WaitMs);
    // The cases after this one start from empty fields, as the lock opened.
    TARVIK_STEP(typeInto(u"pincodeAdminLogin"_s, QString()));
    TARVIK_STEP(typeInto(u"pincodeAdminPassword"_s, QString()));
}

// A login that is not an administrator's is refused; the administrator's opens the lock with
// the new PIN, which then opens it as PINs do.
void tst_UnreadablePincode::serverAdministratorSetsANewPin()
{
    TARVIK_STEP(lockWithTries(2));
    TARVIK_STEP(typeInto(u"pincodeAdminLogin"_s, u"admin"_s));
    TARVIK_STEP(typeInto(u"pincodeAdminPassword"_s, u"wrong"_s));
    TARVIK_STEP(typeInto(u"pincodeField"_s, u"2468"_s));
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"pincode-unreadable"_s).isEmpty());
    TARVIK_STEP(checkAndWaitRefused());
    QCOMPARE(m_site->text(u"invalidPinText"_s), u"Сервер не принял логин и пароль"_s);
    QCOMPARE(m_site->evaluate(u"FrontendSettings.pincodeUnreadable"_s).toBool(), true);

    TARVIK_STEP(typeInto(u"pincodeAdminPassword"_s, u"rpjda"_s));
    TARVIK_STEP(typeInto(u"pincodeField"_s, u"2468"_s));
    m_site->pressKey(Qt::Key_Return);
    QTRY_VERIFY(!lockOpen());
    QCOMPARE(m_site->evaluate(u"FrontendSettings.pincode"_s).toString(), u"2468"_s);
    QCOMPARE(m_site->evaluate(u"FrontendSettings.pincodeUnreadable"_s).toBool(), false);
    // The station's session is still the one it had.
    QCOMPARE(m_site->communicator().status(), int(AbstractBackendCommunicator::Connected));

    // The new PIN is the lock's now.
    m_site->evaluate(u"mainWindow.openStartupPincode()"_s);
    QTRY_VERIFY(lock()->property("opened").toBool());
    QVERIFY(!m_site->item(u"pincodeAdminLogin"_s)->isVisible());
    TARVIK_STEP(typeInto(u"pincodeField"_s, u"2468"_s));
    m_site->pressKey(Qt::Key_Return);
    QTRY_VERIFY(!lockOpen());
}

void tst_UnreadablePincode::cleanupTestCase()
{
    m_site.reset();
}

TARVIK_GUI_TEST_MAIN_WITH(tst_UnreadablePincode, siteOptions())
#include "tst_unreadablepincode.moc"
