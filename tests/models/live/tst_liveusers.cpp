// Users, plan parts and the shop controller against a real server instance: the
// administrator adds two parts and a user restricted to one of them through the models as
// QML calls them; a second connection logs in as that user, sees only its part and has
// plan editing switched off; a change without a password keeps the user's password, and
// lifting the whitelist shows every part without a new publication of the parts. The
// administrator's editing survives a reconnect, and an action sequence runs as one request.
#include "liveserver.h"

#include "communicator/clientcontext.h"
#include "conversion/standardblueprints.h"
#include "models/shopcontroller.h"
#include "models/shoppartslistmodel.h"
#include "models/userslistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QJSEngine>
#include <QQmlEngine>

#include <algorithm>

using UserRoles = UsersListModel::Roles;

namespace {

int rowOf(const UsersListModel &model, const QString &login)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.data(model.index(row, 0), UserRoles::LoginRole).toString() == login)
            return row;
    }
    return -1;
}

QStringList partUids(const ShopPartsListModel &model)
{
    QStringList uids;
    for (const Model::ShopPart &part : model.parts())
        uids << part.uid.toString();
    return uids;
}

} // namespace

class tst_LiveUsers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void restrictedUserSeesItsParts();
    void actionSequenceRunsInOneRequest();

private:
    std::unique_ptr<LiveServer> m_server;
};

void tst_LiveUsers::initTestCase()
{
    m_server = std::make_unique<LiveServer>();
    QVERIFY(m_server->start());
}

void tst_LiveUsers::cleanupTestCase()
{
    m_server.reset();
}

void tst_LiveUsers::restrictedUserSeesItsParts()
{
    QQmlEngine engine;
    ClientContext::Scope context({nullptr, &engine, nullptr});
    using Mode = QAbstractItemModelTester::FailureReportingMode;

    // The administrator's client; its models exist before the connection, as in the program.
    JsonBackendCommunicator admin;
    UsersListModel adminUsers(&admin);
    ShopPartsListModel adminParts(&admin, &adminUsers);
    QAbstractItemModelTester adminUsersTester(&adminUsers, Mode::QtTest);
    QAbstractItemModelTester adminPartsTester(&adminParts, Mode::QtTest);
    QJSEngine::setObjectOwnership(&adminParts, QJSEngine::CppOwnership);
    QJSEngine::setObjectOwnership(adminUsers.usersController(), QJSEngine::CppOwnership);
    engine.globalObject().setProperty(QStringLiteral("parts"), engine.newQObject(&adminParts));
    engine.globalObject().setProperty(QStringLiteral("usersController"),
                                      engine.newQObject(adminUsers.usersController()));
    QVERIFY(m_server->connectAs(admin, QStringLiteral("admin"), QStringLiteral("rpjda")));
    // Until the users list arrives the connection's login stands with an empty whitelist.
    QTRY_VERIFY_WITH_TIMEOUT(adminUsers.currentUser().group == QStringLiteral("admin")
                                     && !adminUsers.currentUser().zonesWhitelist,
                             LiveServer::WaitMs);

    // Two parts P and Q, added as the plan editor adds them.
    engine.evaluate("var added = [];"
                    "function remember(uids) { added.push(uids[0]); }"
                    "parts.addShopPart(remember); parts.addShopPart(remember);");
    QTRY_COMPARE_WITH_TIMEOUT(engine.evaluate("added.length").toInt(), 2, LiveServer::WaitMs);
    const QString p = engine.evaluate("added[0]").toString();
    const QString q = engine.evaluate("added[1]").toString();
    QTRY_VERIFY_WITH_TIMEOUT(adminParts.getIndexByUid(p) >= 0 && adminParts.getIndexByUid(q) >= 0,
                             LiveServer::WaitMs);
    adminParts.changeShopPartName(p, QStringLiteral("Hall"));
    QTRY_COMPARE_WITH_TIMEOUT(adminParts.getByUid(p).value("name").toString(),
                              QStringLiteral("Hall"), LiveServer::WaitMs);

    // The user "op", restricted to P.
    engine.globalObject().setProperty(QStringLiteral("P"), p);
    engine.evaluate("var logins = [];"
                    "function done(login) { logins.push(login); }"
                    "usersController.addUser('op', 'pw', 'user', [P], done);");
    QTRY_COMPARE_WITH_TIMEOUT(engine.evaluate("logins").toVariant().toStringList(),
                              QStringList{"op"}, LiveServer::WaitMs);
    // The list asked for after the change brings the new row.
    QTRY_VERIFY_WITH_TIMEOUT(rowOf(adminUsers, QStringLiteral("op")) >= 0, LiveServer::WaitMs);
    const QModelIndex opRow = adminUsers.index(rowOf(adminUsers, QStringLiteral("op")), 0);
    QCOMPARE(adminUsers.data(opRow, UserRoles::LocalRoleRole).toString(),
             QStringLiteral("Пользователь"));
    QCOMPARE(adminUsers.data(opRow, UserRoles::ZonesWhitelistRole).toStringList(), QStringList{p});
    const QModelIndex adminRow = adminUsers.index(rowOf(adminUsers, QStringLiteral("admin")), 0);
    QCOMPARE(adminUsers.data(adminRow, UserRoles::LocalRoleRole).toString(),
             QStringLiteral("Администратор"));
    QVERIFY(!adminUsers.data(adminRow, UserRoles::ZonesWhitelistRole).isValid());

    // A second client logs in as "op" and sees P only.
    JsonBackendCommunicator op;
    UsersListModel opUsers(&op);
    ShopPartsListModel opParts(&op, &opUsers);
    ShopController opShop(&op);
    QAbstractItemModelTester opUsersTester(&opUsers, Mode::QtTest);
    QAbstractItemModelTester opPartsTester(&opParts, Mode::QtTest);
    opShop.setEditingEnabled(true);
    QSignalSpy opEditing(&opShop, &ShopController::isEditingEnabledChanged);
    QVERIFY(m_server->connectAs(op, QStringLiteral("op"), QStringLiteral("pw")));
    QCOMPARE(op.userGroup(), QStringLiteral("user"));
    QVERIFY(!opShop.isEditingEnabled());
    QCOMPARE(opEditing.size(), 1);
    QCOMPARE(opEditing.front().front().toBool(), false);
    QTRY_COMPARE_WITH_TIMEOUT(opUsers.currentUser().zonesWhitelist,
                              std::optional<QSet<QUuid>>(QSet<QUuid>{QUuid::fromString(p)}),
                              LiveServer::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(partUids(opParts), QStringList{p}, LiveServer::WaitMs);

    // A change without a password keeps "pw"; the whitelist goes.
    engine.evaluate("usersController.changeUser('op', null, 'user', null, done);");
    QTRY_COMPARE_WITH_TIMEOUT(engine.evaluate("logins").toVariant().toStringList(),
                              (QStringList{"op", "op"}), LiveServer::WaitMs);
    // The users page of op's client asks for the list: every part shows, from the parts
    // op's client already holds.
    QSignalSpy partsPublished(&op.cache(), &BackendDataCache::shopPartsChanged);
    opUsers.usersController()->requestUserList();
    QTRY_VERIFY_WITH_TIMEOUT(!opUsers.currentUser().zonesWhitelist, LiveServer::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(opParts.rowCount(), adminParts.rowCount(), LiveServer::WaitMs);
    QVERIFY(opParts.getIndexByUid(q) >= 0);
    QCOMPARE(partsPublished.size(), 0);

    op.disconnectFromServer();
    QVERIFY(m_server->connectAs(op, QStringLiteral("op"), QStringLiteral("pw")));

    // The administrator's editing stays on through a reconnect.
    ShopController adminShop(&admin);
    adminShop.setEditingEnabled(true);
    QSignalSpy adminEditing(&adminShop, &ShopController::isEditingEnabledChanged);
    admin.disconnectFromServer();
    QVERIFY(m_server->connectAs(admin, QStringLiteral("admin"), QStringLiteral("rpjda")));
    QVERIFY(adminShop.isEditingEnabled());
    QCOMPARE(adminEditing.size(), 0);

    // Removed, the user leaves the list.
    adminUsers.usersController()->removeUser(QStringLiteral("op"));
    QTRY_COMPARE_WITH_TIMEOUT(rowOf(adminUsers, QStringLiteral("op")), -1, LiveServer::WaitMs);
}

void tst_LiveUsers::actionSequenceRunsInOneRequest()
{
    auto admin = m_server->connect();
    QVERIFY(admin);
    ShopController shop(admin.get());
    const QDateTime from = QDateTime::currentDateTimeUtc().addSecs(-60);
    // Three runs of the built-in set-power blueprint, for no zone.
    Model::ActionSequence sequence;
    for (int power : {10, 20, 30})
        sequence.emplace_back(Model::standardBlueprintUid2(),
                              std::vector<Model::ExposedPropertyValue>{Model::ExposedPropertyValue(
                                      QStringLiteral("power"),
                                      Model::TypedValue::fromInteger(power), std::nullopt)},
                              QSet<QUuid>());
    QVERIFY(QMetaObject::invokeMethod(&shop, "runActionSequence",
                                      Q_ARG(Model::ActionSequence, sequence)));

    // The server's journal has one run for the one request.
    const auto runs = [&]() -> qsizetype {
        QSignalSpy received(admin.get(), &AbstractBackendCommunicator::logReceived);
        const QUuid requestId = QUuid::createUuid();
        admin->getLog(from, QDateTime::currentDateTimeUtc().addSecs(60), requestId);
        if (!received.wait(LiveServer::WaitMs))
            return -1;
        const auto log = received.front().front().value<std::vector<Model::LogEntry>>();
        return std::count_if(log.cbegin(), log.cend(), [](const Model::LogEntry &entry) {
            return entry.action == QStringLiteral("Выполнение последовательности действий");
        });
    };
    QTRY_COMPARE_WITH_TIMEOUT(runs(), qsizetype(1), LiveServer::WaitMs);
}

TARVIK_TEST_MAIN(tst_LiveUsers)
#include "tst_liveusers.moc"
