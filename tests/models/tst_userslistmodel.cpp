// The users list and the current user fed through the in-process communicator: the rows
// and roles of each list (published or requested), the current user found by the
// connection's login, the order of the notifications around the reset, and the record of a
// login that has just connected, which admits nothing until its own record arrives.
#include "fakecommunicator.h"
#include "modelnotifications.h"

#include "communicator/clientcontext.h"
#include "conversion/jsonapiuserinfo.h"
#include "models/userslistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>

#include <memory>

using Roles = UsersListModel::Roles;

namespace {

// Gives a distinct, repeatable uid for each number by adding it to the first field and leaving the
// others zero: 7 gives 05e70007-0000-0000-0000-000000000000.
QUuid numberedUid(quint32 number)
{
    return QUuid(0x05e70000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// "login" or "login:group"; the group defaults to "user".
Model::UserInfo userFrom(const QString &text)
{
    // "op:admin" gives login "op" and group "admin", and plain "anna" gives group "user". The
    // password and both optional lists stay unset, which for the whitelist means no restriction.
    Model::UserInfo user;
    user.login = text.section(u':', 0, 0);
    user.group = text.contains(u':') ? text.section(u':', 1) : QStringLiteral("user");
    return user;
}

// Encodes the records with the conversion for user entities, so the model has to decode them as it
// would a server's list. The order is kept, and row numbers in the tests rely on that.
std::vector<JsonAPI::Entity> userEntities(const std::vector<Model::UserInfo> &users)
{
    std::vector<JsonAPI::Entity> entities;
    for (const Model::UserInfo &user : users)
        entities.push_back(JsonAPI::Entity::fromVariant(JsonAPI::UserInfo::toVariant(user)));
    return entities;
}

std::vector<Model::UserInfo> usersFrom(const QStringList &texts)
{
    std::vector<Model::UserInfo> users;
    for (const QString &text : texts)
        users.push_back(userFrom(text));
    return users;
}

} // namespace

// The model is driven from outside in two ways, by publications and by replies to requests, and
// checked through its roles, its current user and its signals. Each data row gets a fresh set of
// objects.
class tst_UsersListModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void currentUser_data();
    void currentUser();
    void bothSourcesReplaceTheRows();
    void listPublishedAgainRedrawsOnlyWhatChanged_data();
    void listPublishedAgainRedrawsOnlyWhatChanged();
    void currentUserStaysWithoutItsLogin();
    void localRole_data();
    void localRole();
    void optionalListsInQml();
    void dataOutsideTheRows();
    void newLoginAdmitsNothingUntilItsRecord_data();
    void newLoginAdmitsNothingUntilItsRecord();

private:
    // Sends the whole list as a publication, that is, without the model or a controller having
    // asked for it.
    void publishUsers(const std::vector<Model::UserInfo> &users)
    {
        m_comm->publish("users", userEntities(users));
    }
    // Everything the model tells its listeners, in order.
    void recordSignals()
    {
        // The log is shared between the test and the four lambdas. It stays valid while the model
        // can still emit, even after cleanup() has dropped m_lines.
        auto lines = std::make_shared<QStringList>();
        connect(m_model.get(), &QAbstractItemModel::modelAboutToBeReset, this,
                [lines] { *lines << QStringLiteral("begin reset"); });
        connect(m_model.get(), &QAbstractItemModel::modelReset, this,
                [lines] { *lines << QStringLiteral("end reset"); });
        connect(m_model.get(), &UsersListModel::currentUserChanged, this,
                [lines] { *lines << QStringLiteral("current user"); });
        connect(m_model.get(), &UsersListModel::usersChanged, this,
                [lines] { *lines << QStringLiteral("users"); });
        // Set last; until recordSignals() has run, m_lines is null and must not be dereferenced.
        m_lines = lines;
    }
    // Reads the rows through data() and LoginRole as a view would, so it checks what the model
    // shows and not what it stores.
    QStringList logins() const
    {
        QStringList result;
        for (int row = 0; row < m_model->rowCount(); ++row)
            result << m_model->data(m_model->index(row, 0), Roles::LoginRole).toString();
        return result;
    }

    // Kept in order of dependency: each object is declared after those it uses, so reverse
    // destruction is sound even without cleanup().
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<ClientContext::Scope> m_context;
    std::unique_ptr<FakeCommunicator> m_comm;
    std::unique_ptr<UsersListModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    std::shared_ptr<QStringList> m_lines;
};

// No login is made here. Each test chooses its own, because the login and group of the connection
// decide the current user.
void tst_UsersListModel::init()
{
    m_engine = std::make_unique<QQmlEngine>();
    m_context = std::make_unique<ClientContext::Scope>(
            ClientContext::Objects{nullptr, m_engine.get(), nullptr});
    m_comm = std::make_unique<FakeCommunicator>(nullptr, true);
    // The model exists before any connection, so it sees every later change of status and every
    // publication.
    m_model = std::make_unique<UsersListModel>(m_comm.get());
    // The tester follows the model's signals through the whole test and reports a breach of the
    // model rules as a test failure, for example a reset that begins but does not end.
    m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

// The tester goes before the model it watches, and the model before its communicator. The engine
// is last.
void tst_UsersListModel::cleanup()
{
    m_lines.reset();
    m_tester.reset();
    m_model.reset();
    m_comm.reset();
    m_context.reset();
    m_engine.reset();
}

void tst_UsersListModel::currentUser_data()
{
    QTest::addColumn<QStringList>("users");
    // The row that becomes the current user; -1: the current user stays as it was.
    QTest::addColumn<int>("current");

    QTest::addRow("current login second") << QStringList{"anna", "op:admin", "boris"} << 1;
    QTest::addRow("login missing") << QStringList{"anna", "boris"} << -1;
    // Both rows match the login. Their groups differ, so the test can tell that row 0, the admin,
    // was taken and not the later one.
    QTest::addRow("login twice: the first") << QStringList{"op:admin", "op:user"} << 0;
    // Logins are compared with case: neither "OP" nor "Op" is the user "op".
    QTest::addRow("login in another case") << QStringList{"OP", "Op"} << -1;
    QTest::addRow("empty list") << QStringList() << -1;
}

void tst_UsersListModel::currentUser()
{
    QFETCH(QStringList, users);
    QFETCH(int, current);

    m_comm->login(QStringLiteral("user"), QStringLiteral("op"));
    m_comm->requests.clear();
    // The connection alone already gives a current user with its login. The rows without a match
    // expect exactly this record to remain.
    const Model::UserInfo before = m_model->currentUser();
    QCOMPARE(before.login, QStringLiteral("op"));

    // Recording starts after the login, so the signals of the connection itself are not among the
    // lines.
    recordSignals();
    const std::vector<Model::UserInfo> list = usersFrom(users);
    publishUsers(list);

    // Strips the groups before comparing: "op:admin" becomes "op". The list is copied first
    // because replaceInStrings() changes it in place.
    QCOMPARE(logins(), QStringList(users).replaceInStrings(QRegularExpression(":.*"), QString()));
    if (current >= 0) {
        // The whole record is taken over, not just the login. In the first row the group becomes
        // "admin", although the connection was made as "user".
        QCOMPARE(m_model->currentUser(), list[std::size_t(current)]);
        // Listeners of usersChanged find the current user already updated; those of
        // currentUserChanged see it before the views' reset ends.
        QCOMPARE(*m_lines, (QStringList{"begin reset", "current user", "end reset", "users"}));
    } else {
        QCOMPARE(m_model->currentUser(), before);
        // No rows before: an empty list is no change of them.
        const QStringList expected = users.isEmpty() ? QStringList{"users"}
                                                     : QStringList{"begin reset", "end reset", "users"};
        // usersChanged is sent even when neither the rows nor the current user changed, so a
        // listener can tell that a list has arrived.
        QCOMPARE(*m_lines, expected);
    }
}

// A list may arrive as the reply to a request or as a publication. Both must lead to the same rows
// and to one usersChanged each.
void tst_UsersListModel::bothSourcesReplaceTheRows()
{
    m_comm->login();
    // The controller asks for the list as the connection comes up.
    const FakeCommunicator::Request request = m_comm->take(QStringLiteral("users"));
    QCOMPARE(request.document.method, JsonAPI::Request::Get);
    QSignalSpy users(m_model.get(), &UsersListModel::usersChanged);

    JsonAPI::Response response(userEntities(usersFrom({"admin:admin", "op"})));
    response.serverVersion = JsonBackendCommunicator::clientVersion();
    m_comm->reply(request, response);
    QCOMPARE(logins(), (QStringList{"admin", "op"}));
    QCOMPARE(m_model->currentUser().group, QStringLiteral("admin"));
    QCOMPARE(users.size(), 1);

    // A publication replaces the rows whole, also with fewer of them.
    publishUsers(usersFrom({"boris", "admin:admin"}));
    QCOMPARE(logins(), (QStringList{"boris", "admin"}));
    QCOMPARE(users.size(), 2);
    // An empty publication counts as a list of no users: the rows go from two to none and the
    // signal is sent a third time.
    publishUsers({});
    QCOMPARE(m_model->rowCount(), 0);
    QCOMPARE(users.size(), 3);
}

// Each row is compared with the starting list anna, op:admin, boris. changedRows names the rows
// that must be reported as changed; madeAnew says that a full reset is expected instead.
void tst_UsersListModel::listPublishedAgainRedrawsOnlyWhatChanged_data()
{
    QTest::addColumn<QStringList>("published");
    QTest::addColumn<QList<int>>("changedRows");
    QTest::addColumn<bool>("madeAnew");
    QTest::addRow("the same list") << QStringList{"anna", "op:admin", "boris"} << QList<int>() << false;
    QTest::addRow("the first account changed") << QStringList{"anna:admin", "op:admin", "boris"} << QList<int>{0} << false;
    QTest::addRow("the last account changed") << QStringList{"anna", "op:admin", "boris:admin"} << QList<int>{2} << false;
    // As many accounts, one of them another login: its row is another account's, not the
    // same row changed, so what was open on it must not stay.
    QTest::addRow("another account in the last one's place")
            << QStringList{"anna", "op:admin", "vera"} << QList<int>() << true;
}

// The list published again after an account's save: no row is made anew, and only the
// account that changed is told.
void tst_UsersListModel::listPublishedAgainRedrawsOnlyWhatChanged()
{
    QFETCH(QStringList, published);
    QFETCH(QList<int>, changedRows);
    QFETCH(bool, madeAnew);

    m_comm->login(QStringLiteral("user"), QStringLiteral("op"));
    // Published before the spies exist, so the reset that fills the empty model is not counted.
    publishUsers(usersFrom({"anna", "op:admin", "boris"}));
    QCOMPARE(m_model->rowCount(), 3);
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsAboutToBeInserted);
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);

    publishUsers(usersFrom(published));
    // The first two logins are the same in every data row, so just the last is read from the data:
    // "boris:admin" gives "boris", and "vera" stays "vera".
    QCOMPARE(logins(), QStringList({"anna", "op", published.constLast().section(u':', 0, 0)}));
    if (madeAnew) {
        QCOMPARE(reset.size(), 1);
        // After a reset the views read everything again, so there are no single row changes to
        // check.
        return;
    }
    QCOMPARE(reset.size(), 0);
    QCOMPARE(removed.size(), 0);
    QCOMPARE(inserted.size(), 0);
    QList<int> rows;
    // dataChanged carries the first and last changed index, and the range is unfolded into row
    // numbers. Reporting all three rows would give 0, 1, 2 and fail against the expected {0}; a
    // row told twice would fail too.
    for (const QList<QVariant> &signal : std::as_const(changed)) {
        for (int row = signal.at(0).toModelIndex().row(); row <= signal.at(1).toModelIndex().row(); ++row)
            rows.append(row);
    }
    QCOMPARE(rows, changedRows);
    // The signals could be right while the stored values are old, so the new groups are read back
    // from every row.
    for (int row = 0; row < published.size(); ++row) {
        QCOMPARE(m_model->data(m_model->index(row, 0), Roles::RoleRole).toString(),
                 userFrom(published[row]).group);
    }
}

// The record kept has a whitelist, so the comparison would notice if the restriction were lost
// together with the row.
void tst_UsersListModel::currentUserStaysWithoutItsLogin()
{
    m_comm->login(QStringLiteral("user"), QStringLiteral("op"));
    Model::UserInfo op = userFrom(QStringLiteral("op"));
    op.zonesWhitelist = QSet<QUuid>{numberedUid(1)};
    publishUsers({op});
    // The record from the list has replaced the one made at the connection, whitelist included.
    QCOMPARE(m_model->currentUser(), op);

    // A list that lacks the login (an administrator removed it meanwhile) leaves the last
    // record in place rather than some other user's.
    QSignalSpy current(m_model.get(), &UsersListModel::currentUserChanged);
    publishUsers(usersFrom({"anna"}));
    QCOMPARE(m_model->currentUser(), op);
    QCOMPARE(current.size(), 0);
}

// The exact text "admin" gives the administrator's label. Other groups, the empty one included,
// are shown as an ordinary user.
void tst_UsersListModel::localRole_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("localRole");

    QTest::addRow("admin") << "admin"
                           << "Администратор";
    QTest::addRow("user") << "user"
                          << "Пользователь";
    QTest::addRow("Admin is no administrator") << "Admin"
                                               << "Пользователь";
    QTest::addRow("empty") << ""
                           << "Пользователь";
}

void tst_UsersListModel::localRole()
{
    QFETCH(QString, group);
    QFETCH(QString, localRole);

    Model::UserInfo user;
    user.login = QStringLiteral("someone");
    user.group = group;
    // Published without a login, so the roles are shown not to depend on there being a current
    // user.
    publishUsers({user});
    const QModelIndex row = m_model->index(0, 0);
    // The raw group stays available unchanged beside its label: "Admin" is still "Admin" here
    // while the label says user.
    QCOMPARE(m_model->data(row, Roles::RoleRole).toString(), group);
    QCOMPARE(m_model->data(row, Roles::LocalRoleRole).toString(), localRole);
}

// The three users cover the states of an optional list: unset must reach QML as undefined, empty
// as [], and filled as an array. QML code can then tell "no restriction" from "nothing allowed".
void tst_UsersListModel::optionalListsInQml()
{
    Model::UserInfo free = userFrom(QStringLiteral("admin:admin"));
    Model::UserInfo none = userFrom(QStringLiteral("none"));
    none.zonesWhitelist = QSet<QUuid>();
    none.accessList = QSet<QString>();
    Model::UserInfo some = userFrom(QStringLiteral("some"));
    // One element in each set, because QSet has no fixed order and a longer list could be printed
    // in a different order from run to run.
    some.zonesWhitelist = QSet<QUuid>{numberedUid(7)};
    some.accessList = QSet<QString>{QStringLiteral("export")};
    publishUsers({free, none, some});

    // As a view's delegate reads the roles.
    m_engine->rootContext()->setContextProperty(QStringLiteral("usersModel"), m_model.get());
    QQmlComponent component(m_engine.get());
    component.setData(R"(
        import QtQml
        import QtQml.Models
        Instantiator {
            model: usersModel
            delegate: QtObject {
                readonly property string text: login + " "
                    + (zonesWhitelist === undefined ? "undefined" : JSON.stringify(zonesWhitelist))
                    + " " + (acl === undefined ? "undefined" : JSON.stringify(acl))
            }
        })",
                      QUrl());
    // create() hands the object to its caller. Held here, it is destroyed when the test returns,
    // before cleanup() deletes the model and the engine it uses.
    std::unique_ptr<QObject> instantiator(component.create());
    // create() returns null if the QML does not compile, and the component's error text then says
    // why.
    QVERIFY2(instantiator, qPrintable(component.errorString()));
    QStringList texts;
    for (int row = 0; row < 3; ++row) {
        // Starts as null, so a failed call to objectAt is caught by the check below and not by a
        // crash. The method is called by name because the Instantiator is held as a plain QObject.
        QObject *delegate = nullptr;
        QMetaObject::invokeMethod(instantiator.get(), "objectAt", Q_RETURN_ARG(QObject *, delegate),
                                  Q_ARG(int, row));
        QVERIFY(delegate);
        texts << delegate->property("text").toString();
    }
    // The uid appears as its text with braces, quoted by JSON.stringify, and each user's whitelist
    // comes before its access list.
    QCOMPARE(texts, (QStringList{"admin undefined undefined", "none [] []",
                                 "some [\"" + numberedUid(7).toString() + "\"] [\"export\"]"}));
}

// One row is published, so row 0 is valid while 1 and -1 lie just outside on either side. Each bad
// request must give an invalid QVariant and not a value from some other row or role.
void tst_UsersListModel::dataOutsideTheRows()
{
    publishUsers(usersFrom({"anna"}));
    QVERIFY(m_model->data(m_model->index(0, 0), Roles::LoginRole).isValid());
    // The access list is the last role, so the number after it belongs to none. The display role
    // is not served either, since delegates read the named roles.
    QVERIFY(!m_model->data(m_model->index(0, 0), Roles::AclRole + 1).isValid());
    QVERIFY(!m_model->data(m_model->index(0, 0), Qt::DisplayRole).isValid());
    QVERIFY(!m_model->data(m_model->index(1, 0), Roles::LoginRole).isValid());
    QVERIFY(!m_model->data(m_model->index(-1, 0), Roles::LoginRole).isValid());
    QVERIFY(!m_model->data(QModelIndex(), Roles::LoginRole).isValid());
    // 33 is Qt::ItemIsEnabled (32) plus Qt::ItemIsSelectable (1), so the rows can be selected but
    // not edited.
    QCOMPARE(int(m_model->flags(m_model->index(0, 0))), 33);
    // The numbers start at Qt::UserRole + 1, which is 257. Delegates bind to the names, so
    // renaming one here means changing the QML that reads it.
    QCOMPARE(m_model->roleNames(), (QHash<int, QByteArray>{{257, "login"},
                                                           {258, "role"},
                                                           {259, "localRole"},
                                                           {260, "zonesWhitelist"},
                                                           {261, "acl"}}));
}

void tst_UsersListModel::newLoginAdmitsNothingUntilItsRecord_data()
{
    QTest::addColumn<QString>("secondLogin");
    QTest::addColumn<QString>("secondAddress");
    QTest::addColumn<bool>("replaced");

    QTest::addRow("another login") << "op"
                                   << "127.0.0.1:1" << true;
    // The same name on another server is another account, so the record known from the first
    // server must not be carried over.
    QTest::addRow("same login, another server") << "admin"
                                                << "127.0.0.2:1" << true;
    QTest::addRow("same login reconnecting") << "admin"
                                             << "127.0.0.1:1" << false;
}

void tst_UsersListModel::newLoginAdmitsNothingUntilItsRecord()
{
    QFETCH(QString, secondLogin);
    QFETCH(QString, secondAddress);
    QFETCH(bool, replaced);

    m_comm->login();
    // The first connection's login admits nothing until its record has come.
    QCOMPARE(m_model->currentUser().login, QStringLiteral("admin"));
    QCOMPARE(m_model->currentUser().group, QStringLiteral("admin"));
    // The set is present but empty, which admits no zone. An unset optional would mean the
    // opposite, no restriction, so the two must not be mixed up.
    QCOMPARE(m_model->currentUser().zonesWhitelist, std::optional<QSet<QUuid>>(QSet<QUuid>()));
    publishUsers(usersFrom({"admin:admin", "op"}));
    const Model::UserInfo admin = m_model->currentUser();
    // The published record has no whitelist, and the restriction of the first moments is lifted
    // with it.
    QVERIFY(!admin.zonesWhitelist);

    QSignalSpy current(m_model.get(), &UsersListModel::currentUserChanged);
    QSignalSpy users(m_model.get(), &UsersListModel::usersChanged);
    // The status passes through Connecting: no user is taken then.
    m_comm->init(secondAddress, secondLogin, QStringLiteral("pw"));
    // The second sign-in is not answered yet, so the old user remains even if the new login is a
    // different one.
    QCOMPARE(m_model->currentUser(), admin);
    QCOMPARE(users.size(), 0);
    JsonAPI::Entity entity(QStringLiteral("auth"), QStringLiteral("1"));
    // The reply says "user" while the known record says "admin". When the same login reconnects,
    // the record must therefore survive untouched, group included.
    entity.setAttribute(QStringLiteral("group"), QStringLiteral("user"));
    JsonAPI::Response response(entity.toVariant());
    response.serverVersion = JsonBackendCommunicator::clientVersion();
    // The latest sign-in request is the one that belongs to the init() call above.
    m_comm->reply(m_comm->takeLast(QStringLiteral("auth")), response);
    QCOMPARE(m_comm->status(), int(AbstractBackendCommunicator::Connected));

    // Same login on the same server: the known record stays in force, and since nothing changed,
    // no signal is sent.
    if (!replaced) {
        QCOMPARE(m_model->currentUser(), admin);
        QCOMPARE(current.size(), 0);
        QCOMPARE(users.size(), 0);
        return;
    }
    // What stands in until the record comes: the new login, the group from the sign-in reply and
    // an empty whitelist.
    Model::UserInfo placeholder;
    placeholder.login = secondLogin;
    placeholder.group = QStringLiteral("user");
    placeholder.zonesWhitelist = QSet<QUuid>();
    QCOMPARE(m_model->currentUser(), placeholder);
    // One signal of each kind for the replacement, although no list has arrived yet.
    QCOMPARE(current.size(), 1);
    QCOMPARE(users.size(), 1);
    // The rows of the other connection stay until the new list replaces them.
    QCOMPARE(m_model->rowCount(), 2);

    Model::UserInfo record = userFrom(secondLogin);
    publishUsers({record});
    QCOMPARE(m_model->currentUser(), record);
    // The first of the two signals came with the connection, the second with this list.
    QCOMPARE(users.size(), 2);
}

TARVIK_TEST_MAIN(tst_UsersListModel)
#include "tst_userslistmodel.moc"
