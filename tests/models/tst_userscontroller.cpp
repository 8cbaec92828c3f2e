// The users controller called from JavaScript as QML calls it, through the in-process
// communicator: the one record each change sends (passwords, whitelists, null and undefined
// kept apart), the callback with the login and the list that follows a successful change
// only, the list asked for on every connection, and no password in the log.
#include "fakecommunicator.h"
#include "messagecapture.h"

#include "communicator/clientcontext.h"
#include "conversion/jsonapiuserinfo.h"
#include "models/userscontroller.h"

#include "tarviktest.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QSignalSpy>

#include <memory>

namespace {

// One uid serves both sides: the expected C++ records use it directly, and init() hands its text
// to the scripts as P.
const QUuid partUid(0x0a570001u, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);

// Builds the record a call is expected to send. Both optionals keep "not given" apart from "given
// but empty": std::nullopt is no password or no whitelist, while "" and an empty set are values of
// their own.
Model::UserInfo record(const QString &login, std::optional<QString> password, const QString &group,
                       std::optional<QSet<QUuid>> whitelist)
{
    Model::UserInfo user;
    user.login = login;
    user.password = std::move(password);
    user.group = group;
    user.zonesWhitelist = std::move(whitelist);
    return user;
}

// A successful reply that reports the client's own version as the server's. Without entities it
// serves both as the answer to a change and as a users list of length zero.
JsonAPI::Response success(const std::vector<JsonAPI::Entity> &entities = {})
{
    JsonAPI::Response response(entities);
    response.serverVersion = JsonBackendCommunicator::clientVersion();
    return response;
}

} // namespace

// Each test runs against a fresh engine, communicator and controller. Calls go in as JavaScript
// text, requests queue up in m_comm, and the test answers them by hand, so it can check the state
// between a request and its reply.
class tst_UsersController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sentRecord_data();
    void sentRecord();
    void changeCallbackAndRefresh_data();
    void changeCallbackAndRefresh();
    void changeFailsSilently_data();
    void changeFailsSilently();
    void removeRefreshesOnSuccessOnly();
    void listOnEveryConnection_data();
    void listOnEveryConnection();
    void requestedListIsEmitted();
    void noPasswordInTheLog();

private:
    // Evaluates a script in the engine that holds the usersController global. A script error is
    // logged and returned but does not fail the test by itself, so a caller that depends on
    // success has to check isError().
    QJSValue js(const QString &code)
    {
        const QJSValue result = m_engine->evaluate(code);
        if (result.isError())
            qWarning() << result.toString();
        return result;
    }
    // Counts the users requests still waiting in the queue and leaves them there. A request
    // already removed with take() is no longer counted.
    int userRequests(JsonAPI::Request::Method method) const
    {
        int count = 0;
        for (const FakeCommunicator::Request &request : m_comm->requests) {
            if (request.resource() == u"users" && request.document.method == method)
                ++count;
        }
        return count;
    }

    // Declared in order of dependency, so that destruction in reverse order, like cleanup(), ends
    // the controller before the communicator and the engine last.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<ClientContext::Scope> m_context;
    std::unique_ptr<FakeCommunicator> m_comm;
    std::unique_ptr<UsersController> m_controller;
};

// Runs before every data row, so neither requests nor the script globals carry over from one row
// to the next.
void tst_UsersController::init()
{
    m_engine = std::make_unique<QQmlEngine>();
    // The scope gets the engine just made and is in place before the communicator and the
    // controller are constructed.
    m_context = std::make_unique<ClientContext::Scope>(
            ClientContext::Objects{nullptr, m_engine.get(), nullptr});
    m_comm = std::make_unique<FakeCommunicator>(nullptr, true);
    m_controller = std::make_unique<UsersController>(m_comm.get());
    // The controller has no QObject parent, so newQObject() would otherwise let the JavaScript
    // garbage collector own it. It would then be deleted both there and by m_controller.
    QJSEngine::setObjectOwnership(m_controller.get(), QJSEngine::CppOwnership);
    m_engine->globalObject().setProperty(QStringLiteral("usersController"),
                                         m_engine->newQObject(m_controller.get()));
    // Scripts see the uid as a string, so [P] reaches the controller as a list of texts that it
    // has to parse.
    m_engine->globalObject().setProperty(QStringLiteral("P"), partUid.toString());
    // The remember callback appends each login it is given to the global array received, which the
    // tests read back to see whether it was called, how often and with what.
    js("var received = [];"
       "function remember(login) { received.push(login); }");
    m_comm->login();
    // The connection itself asks for the users list. Dropping that request lets a test count from
    // zero.
    m_comm->requests.clear();
}

// Tears down in the reverse order of init(): the controller goes before the communicator it was
// given, and the engine after all that was made with it.
void tst_UsersController::cleanup()
{
    m_controller.reset();
    m_comm.reset();
    m_context.reset();
    m_engine.reset();
}

// Each row pairs a script call with the record it must send and with the raw password attribute,
// since the decoded record alone does not show how the password was written.
void tst_UsersController::sentRecord_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("method");
    QTest::addColumn<Model::UserInfo>("expected");
    // The "password" attribute as it goes out: absent (invalid), null for an empty one,
    // else the Base64 text of the UTF-8 bytes.
    QTest::addColumn<QVariant>("wirePassword");

    const auto post = int(JsonAPI::Request::Post);
    const QSet<QUuid> onlyP{partUid};
    // A default QVariant is invalid, which is also what value() returns for a missing key, so it
    // stands for an attribute that was not sent.
    const QVariant absent;

    // The two bytes of "pw", 0x70 and 0x77, give "cHc=" in Base64, with one padding sign because
    // they fall one short of a group of three.
    QTest::addRow("add with a whitelist")
            << "usersController.addUser('op', 'pw', 'user', [P], remember)" << post
            << record("op", "pw", "user", onlyP) << QVariant("cHc=");
    QTest::addRow("add, whitelist null")
            << "usersController.addUser('op', 'pw', 'user', null, remember)" << post
            << record("op", "pw", "user", std::nullopt) << QVariant("cHc=");
    // An undefined whitelist gives the same record as null, and an undefined callback is accepted
    // too.
    QTest::addRow("add, whitelist undefined")
            << "usersController.addUser('boss', 'pw', 'admin', undefined, undefined)" << post
            << record("boss", "pw", "admin", std::nullopt) << QVariant("cHc=");
    // An empty array stays an empty set, and must not turn into the missing whitelist that null
    // gives.
    QTest::addRow("add, whitelist empty")
            << "usersController.addUser('op', 'pw', 'user', [], null)" << post
            << record("op", "pw", "user", QSet<QUuid>()) << QVariant("cHc=");
    // A text that does not parse is kept as the null uid and not dropped: ['hall', P] becomes a
    // set of two, QUuid() and partUid.
    QTest::addRow("add, a whitelist text that is no uid")
            << "usersController.addUser('op', 'pw', 'user', ['hall', P], null)" << post
            << record("op", "pw", "user", QSet<QUuid>{QUuid(), partUid}) << QVariant("cHc=");
    QTest::addRow("add, empty password")
            << "usersController.addUser('op', '', 'user', null, null)" << post
            << record("op", "", "user", std::nullopt) << QVariant::fromValue(nullptr);
    // Six Cyrillic letters take twelve bytes in UTF-8, hence sixteen Base64 characters. A
    // conversion through Latin-1 would lose the letters and fail here.
    QTest::addRow("add, password outside ASCII")
            << "usersController.addUser('op', 'пароль', 'user', null, null)" << post
            << record("op", "пароль", "user", std::nullopt)
            << QVariant(QString::fromLatin1(QStringLiteral("пароль").toUtf8().toBase64()));
    // Null means that the password is not part of the change, so the attribute is left out
    // altogether. Compare the row with '', where the attribute is present and null.
    QTest::addRow("change, password null")
            << "usersController.changeUser('op', null, 'user', [P], remember)" << post
            << record("op", std::nullopt, "user", onlyP) << absent;
    QTest::addRow("change, password undefined")
            << "usersController.changeUser('op', undefined, 'user', [P], null)" << post
            << record("op", std::nullopt, "user", onlyP) << absent;
    QTest::addRow("change, password empty")
            << "usersController.changeUser('op', '', 'user', null, null)" << post
            << record("op", "", "user", std::nullopt) << QVariant::fromValue(nullptr);
    QTest::addRow("change, new password")
            << "usersController.changeUser('op', 'pw', 'admin', null, null)" << post
            << record("op", "pw", "admin", std::nullopt) << QVariant("cHc=");
    QTest::addRow("change, whitelist empty")
            << "usersController.changeUser('op', null, 'user', [], null)" << post
            << record("op", std::nullopt, "user", QSet<QUuid>()) << absent;
    // A removal is told by its method and carries the login, with the group empty and both
    // optionals unset.
    QTest::addRow("remove") << "usersController.removeUser('op')" << int(JsonAPI::Request::Delete)
                            << record("op", std::nullopt, "", std::nullopt) << absent;
}

void tst_UsersController::sentRecord()
{
    QFETCH(QString, call);
    QFETCH(int, method);
    QFETCH(Model::UserInfo, expected);
    QFETCH(QVariant, wirePassword);

    QVERIFY(!js(call).isError());
    // One request and no more: the list must not be asked for while the change is still
    // unanswered.
    QCOMPARE(m_comm->requests.size(), 1);
    const FakeCommunicator::Request request = m_comm->take(QStringLiteral("users"));
    QCOMPARE(int(request.document.method), method);
    QCOMPARE(request.document.data.size(), std::size_t(1));
    const JsonAPI::Entity &entity = request.document.data.front();
    // This goes through the project's own conversion, so an encoding error mirrored in both
    // directions could cancel out. The raw attribute is therefore compared next.
    QCOMPARE(JsonAPI::UserInfo::fromVariant(entity), expected);
    QCOMPARE(entity.attributes.value(QStringLiteral("password")), wirePassword);
    // A missing key and a key holding an invalid value look alike through value(); contains()
    // tells them apart.
    QCOMPARE(entity.attributes.contains(QStringLiteral("password")), wirePassword.isValid());
}

// The received column holds the logins the callback must have been given by the time the change is
// answered: {"op"} with a function, empty without one.
void tst_UsersController::changeCallbackAndRefresh_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QStringList>("received");
    QTest::addColumn<int>("method");

    const int post = int(JsonAPI::Request::Post);
    QTest::addRow("add with a function")
            << "usersController.addUser('op', 'pw', 'user', null, remember)" << QStringList{"op"}
            << post;
    // A string that merely names a function is not callable. It is ignored, and the change and the
    // refresh still take place.
    QTest::addRow("add with no function")
            << "usersController.addUser('op', 'pw', 'user', null, 'remember')" << QStringList()
            << post;
    QTest::addRow("change with a function")
            << "usersController.changeUser('op', null, 'user', [P], remember)" << QStringList{"op"}
            << post;
    QTest::addRow("change with null")
            << "usersController.changeUser('op', null, 'user', [P], null)" << QStringList() << post;
    QTest::addRow("remove with a function") << "usersController.removeUser('op', remember)"
                                            << QStringList{"op"} << int(JsonAPI::Request::Delete);
    QTest::addRow("remove without one")
            << "usersController.removeUser('op')" << QStringList() << int(JsonAPI::Request::Delete);
}

void tst_UsersController::changeCallbackAndRefresh()
{
    QFETCH(QString, call);
    QFETCH(QStringList, received);
    QFETCH(int, method);

    QSignalSpy updated(m_controller.get(), &UsersController::usersListUpdated);
    js(call);
    QCOMPARE(userRequests(JsonAPI::Request::Method(method)), 1);
    // Nothing is refreshed on sending; the list request has to wait for the server's answer.
    QCOMPARE(userRequests(JsonAPI::Request::Get), 0);

    // The callback first, then the list is asked for again.
    js("received = [];"
       "usersController.usersListUpdated.connect(function() { received.push('list'); });");
    m_comm->reply(m_comm->take(QStringLiteral("users")), success());
    // Read before the list is answered, so "list" cannot be in it yet. For an add with a function
    // it is ["op"] here and ["op", "list"] at the end.
    QCOMPARE(js("received").toVariant().toStringList(), received);
    QCOMPARE(m_comm->requests.size(), 1);
    const FakeCommunicator::Request list = m_comm->take(QStringLiteral("users"));
    QCOMPARE(list.document.method, JsonAPI::Request::Get);

    Model::UserInfo op;
    op.login = QStringLiteral("op");
    op.group = QStringLiteral("user");
    m_comm->reply(list, success({JsonAPI::Entity::fromVariant(JsonAPI::UserInfo::toVariant(op))}));
    QCOMPARE(updated.size(), 1);
    // The spy stores signal arguments as QVariants, so the vector is unpacked before the records
    // are compared.
    QCOMPARE(updated.front().front().value<std::vector<Model::UserInfo>>(),
             std::vector<Model::UserInfo>{op});
    QCOMPARE(js("received").toVariant().toStringList(), received + QStringList{"list"});
}

// Both ways to fail, an error reply and an expired request, are run for each of the three changes,
// all with a callback that must stay uncalled.
void tst_UsersController::changeFailsSilently_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("expire");

    const QString add
            = QStringLiteral("usersController.addUser('op', 'pw', 'user', null, remember)");
    const QString change
            = QStringLiteral("usersController.changeUser('op', 'pw', 'user', null, remember)");
    QTest::addRow("add refused") << add << false;
    QTest::addRow("add expired") << add << true;
    QTest::addRow("change refused") << change << false;
    QTest::addRow("change expired") << change << true;
    const QString remove = QStringLiteral("usersController.removeUser('op', remember)");
    QTest::addRow("remove refused") << remove << false;
    QTest::addRow("remove expired") << remove << true;
}

void tst_UsersController::changeFailsSilently()
{
    QFETCH(QString, call);
    QFETCH(bool, expire);

    js(call);
    if (expire)
        m_comm->expire();
    else
        m_comm->replyErrors(m_comm->take(QStringLiteral("users")),
                            {{"users_error", "Refused", ""}});
    // The array is still empty, so the failure was not passed on to the script as if it were a
    // login.
    QCOMPARE(js("received.length").toInt(), 0);
    QCOMPARE(userRequests(JsonAPI::Request::Get), 0);
}

// Called from C++ without a callback, so the refresh is shown not to depend on one. The second
// removal succeeds on the same controller, so a refusal does not block later refreshes.
void tst_UsersController::removeRefreshesOnSuccessOnly()
{
    m_controller->removeUser(QStringLiteral("op"));
    m_comm->replyErrors(m_comm->take(QStringLiteral("users")), {{"users_error", "Refused", ""}});
    QVERIFY(m_comm->requests.isEmpty());

    m_controller->removeUser(QStringLiteral("op"));
    m_comm->reply(m_comm->take(QStringLiteral("users")), success());
    QCOMPARE(m_comm->requests.size(), 1);
    QCOMPARE(m_comm->requests.front().document.method, JsonAPI::Request::Get);
}

// Both groups are covered because the list is requested for an ordinary user just as for an
// administrator.
void tst_UsersController::listOnEveryConnection_data()
{
    QTest::addColumn<QString>("group");
    QTest::addRow("admin") << "admin";
    QTest::addRow("user") << "user";
}

void tst_UsersController::listOnEveryConnection()
{
    QFETCH(QString, group);

    QSignalSpy updated(m_controller.get(), &UsersController::usersListUpdated);
    // Connecting and Disconnected ask for nothing.
    m_comm->disconnectFromServer();
    QCOMPARE(m_comm->requests.size(), 0);
    m_comm->init(QStringLiteral("127.0.0.1:1"), QStringLiteral("op"), QStringLiteral("pw"));
    // Connecting queues a sign-in request of its own, so this counts list requests and not the
    // whole queue, which is then emptied.
    QCOMPARE(userRequests(JsonAPI::Request::Get), 0);
    m_comm->requests.clear();

    // The second round signs in again on the same objects, which shows that the request is tied to
    // each connection and not just to the first.
    for (int connection = 1; connection <= 2; ++connection) {
        m_comm->login(group, QStringLiteral("op"));
        QCOMPARE(userRequests(JsonAPI::Request::Get), 1);
        // Whatever its length, the list goes out.
        m_comm->reply(m_comm->take(QStringLiteral("users")), success());
        // One signal per answered list: 1 after the first connection, 2 after the second. The
        // reply has no entities, and an empty list is still emitted.
        QCOMPARE(updated.size(), connection);
        QVERIFY(updated.back().front().value<std::vector<Model::UserInfo>>().empty());
        m_comm->requests.clear();
    }
}

void tst_UsersController::requestedListIsEmitted()
{
    QSignalSpy updated(m_controller.get(), &UsersController::usersListUpdated);
    js("usersController.requestUserList()");
    m_comm->replyErrors(m_comm->take(QStringLiteral("users")), {{"users_error", "Refused", ""}});
    // A refused list emits nothing, so listeners keep what they had and do not receive an empty
    // list.
    QCOMPARE(updated.size(), 0);

    js("usersController.requestUserList()");
    Model::UserInfo a;
    a.login = QStringLiteral("a");
    Model::UserInfo b;
    b.login = QStringLiteral("b");
    // One record has a whitelist and the other none, so the comparison below covers both states as
    // well as the order of the users.
    b.zonesWhitelist = QSet<QUuid>{partUid};
    m_comm->reply(m_comm->take(QStringLiteral("users")),
                  success({JsonAPI::Entity::fromVariant(JsonAPI::UserInfo::toVariant(a)),
                           JsonAPI::Entity::fromVariant(JsonAPI::UserInfo::toVariant(b))}));
    QCOMPARE(updated.size(), 1);
    QCOMPARE(updated.front().front().value<std::vector<Model::UserInfo>>(),
             (std::vector<Model::UserInfo>{a, b}));
}

void tst_UsersController::noPasswordInTheLog()
{
    const QString password = QStringLiteral("Tr1cky-Secret");
    // The password travels as Base64, so a logged request body would reveal it in this form and
    // not as plain text. Both forms are searched for.
    const QString encoded = QString::fromLatin1(password.toUtf8().toBase64());
    // Created before the calls, so that it collects what they log.
    MessageCapture capture;
    m_controller->addUser(QStringLiteral("op"), password, QStringLiteral("user"),
                          QVariantList{partUid.toString()}, QJSValue());
    m_controller->changeUser(QStringLiteral("op"), password, QStringLiteral("user"),
                             QVariantList{partUid.toString()}, QJSValue());
    m_comm->reply(m_comm->take(QStringLiteral("users")), success());
    m_comm->replyErrors(m_comm->take(QStringLiteral("users")), {{"users_error", "Refused", ""}});
    // The change's whitelist is logged; the capture sees the debug log.
    QVERIFY(MessageCapture::logged(partUid.toString()));
    // An empty log would pass these two checks as well; the uid found just above rules that out.
    QVERIFY(!MessageCapture::logged(password));
    QVERIFY(!MessageCapture::logged(encoded));
}

// The moc output is included below because the Q_OBJECT class is declared in this .cpp and not in
// a header.
TARVIK_TEST_MAIN(tst_UsersController)
#include "tst_userscontroller.moc"
