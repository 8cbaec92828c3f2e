// The plan parts list fed through the in-process communicator: the published parts
// filtered through the current user's whitelist and merged by uid, filtered again from the
// data cache whenever that whitelist changes (lifted included), and the add, rename and
// removal that QML asks for as the requests they send.
#include "clientmodelfixture.h"
#include "modelnotifications.h"

#include "models/shoppartslistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <memory>
#include <optional>

using Roles = ShopPartsListModel::Roles;

namespace {

// Part 2 gets a uid beginning with 0a570002, so a number in a data table can be turned into the
// same uid anywhere in the tests.
QUuid partUid(quint32 number)
{
    return QUuid(0x0a570000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// Without a name the part is called after its number, "Part 3" for 3. The expected lists are
// written with these names.
Model::ShopPart part(quint32 number, const QString &name = {})
{
    return Model::ShopPart(partUid(number),
                           name.isEmpty() ? QStringLiteral("Part %1").arg(number) : name);
}

std::vector<Model::ShopPart> parts(const QList<quint32> &numbers)
{
    std::vector<Model::ShopPart> result;
    for (quint32 number : numbers)
        result.push_back(part(number));
    return result;
}

// "absent" or a list of part numbers.
std::optional<QSet<QUuid>> whitelist(const QVariant &numbers)
{
    // An invalid variant stands for no whitelist, which lets every part through. An empty list
    // gives an empty set, which lets none through. The two must not be merged.
    if (!numbers.isValid())
        return std::nullopt;
    QSet<QUuid> uids;
    for (const QVariant &number : numbers.toList())
        uids.insert(partUid(number.toUInt()));
    return uids;
}

} // namespace

// The fixture brings the communicator, the users model, the engine and the helpers that publish
// parts. QObject has to stay the first base, as moc requires. A test publishes users and parts
// through the communicator and then reads the rows, so no test writes to the model's rows
// directly.
class tst_ShopPartsListModel
    : public QObject
    , private ClientModelFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void filter_data();
    void filter();
    void whitelistChangeFiltersTheCachedParts_data();
    void whitelistChangeFiltersTheCachedParts();
    void mergeNotifications();
    void roles();
    void addShopPart();
    void changeShopPartName_data();
    void changeShopPartName();
    void removeShopParts_data();
    void removeShopParts();

private:
    // The users list with the logged-in "op" under `allowed`.
    void publishOp(const std::optional<QSet<QUuid>> &allowed)
    {
        // A second user without a whitelist is published beside "op", so the filter has to pick
        // the entry of the user who is logged in and not simply the first one.
        Model::UserInfo admin;
        admin.login = QStringLiteral("admin");
        admin.group = QStringLiteral("admin");
        Model::UserInfo op;
        op.login = QStringLiteral("op");
        op.group = QStringLiteral("user");
        op.zonesWhitelist = allowed;
        // The list is published as a whole. A second call with another whitelist therefore reaches
        // the client as a change of the same two users.
        m_comm->publish("users", {JsonAPI::Entity::fromVariant(JsonAPI::UserInfo::toVariant(admin)),
                                  JsonAPI::Entity::fromVariant(JsonAPI::UserInfo::toVariant(op))});
    }
    // Gives the names in row order and unsorted, since the order of the rows is a part of what the
    // tests check.
    QStringList names() const
    {
        QStringList result;
        for (const Model::ShopPart &item : m_model->parts())
            result << item.name;
        return result;
    }

    std::unique_ptr<ShopPartsListModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void tst_ShopPartsListModel::init()
{
    startClient();
    // startClient() has to come first: the model is built on the communicator and the users model.
    m_model = std::make_unique<ShopPartsListModel>(m_comm.get(), m_users.get());
    m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The login name matches the "op" of publishOp(). With another name the published whitelist
    // would not be the current user's.
    m_comm->login(QStringLiteral("user"), QStringLiteral("op"));
    // Drops what starting and logging in have sent, so the tests see only their own requests.
    m_comm->requests.clear();
}

void tst_ShopPartsListModel::cleanup()
{
    // The tester watches the model, and the model was given objects of the fixture, so they go in
    // this order and stopClient() comes last.
    m_tester.reset();
    m_model.reset();
    stopClient();
}

void tst_ShopPartsListModel::filter_data()
{
    QTest::addColumn<QVariant>("allowed");
    QTest::addColumn<QStringList>("shown");

    const QStringList all{"Part 1", "Part 2", "Part 3", "Part 4", "Part 5"};
    QTest::addRow("no whitelist") << QVariant() << all;
    QTest::addRow("empty whitelist") << QVariant(QVariantList()) << QStringList();
    // The whitelist names 4 before 2, yet the rows are "Part 2" and "Part 4". It only lets parts
    // through, the order comes from the publication.
    QTest::addRow("two of five, published order")
            << QVariant(QVariantList{4, 2}) << QStringList{"Part 2", "Part 4"};
    // Part 9 is not published. A whitelist without a match hides everything, it does not count as
    // no whitelist.
    QTest::addRow("uids of no part") << QVariant(QVariantList{9}) << QStringList();
}

void tst_ShopPartsListModel::filter()
{
    QFETCH(QVariant, allowed);
    QFETCH(QStringList, shown);

    publishOp(whitelist(allowed));
    publishParts(parts({1, 2, 3, 4, 5}));
    QCOMPARE(names(), shown);
}

void tst_ShopPartsListModel::whitelistChangeFiltersTheCachedParts_data()
{
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<QVariant>("after");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("notified");

    const QStringList all{"Part 1", "Part 2", "Part 3"};
    QTest::addRow("whitelist narrowed") << QVariant(QVariantList{1, 2}) << QVariant(QVariantList{2})
                                        << QStringList{"Part 2"} << true;
    QTest::addRow("whitelist given")
            << QVariant() << QVariant(QVariantList{3}) << QStringList{"Part 3"} << true;
    // Rows never move in a merge: the newly admitted parts follow the one shown before.
    QTest::addRow("whitelist lifted") << QVariant(QVariantList{2}) << QVariant()
                                      << QStringList{"Part 2", "Part 1", "Part 3"} << true;
    QTest::addRow("whitelist emptied")
            << QVariant(QVariantList{2}) << QVariant(QVariantList()) << QStringList() << true;
    // The users list is published again with equal content. Nothing must be announced, or views
    // would redraw on each publication of the users.
    QTest::addRow("whitelist the same") << QVariant(QVariantList{2}) << QVariant(QVariantList{2})
                                        << QStringList{"Part 2"} << false;
    QTest::addRow("still none") << QVariant() << QVariant() << all << false;
}

void tst_ShopPartsListModel::whitelistChangeFiltersTheCachedParts()
{
    QFETCH(QVariant, before);
    QFETCH(QVariant, after);
    QFETCH(QStringList, shown);
    QFETCH(bool, notified);

    publishOp(whitelist(before));
    publishParts(parts({1, 2, 3}));
    // Attached once the first rows are in place, so it records only what the new whitelist causes.
    ModelNotifications notifications(m_model.get());
    // No new publication of the parts: the cached ones are filtered again.
    publishOp(whitelist(after));
    QCOMPARE(names(), shown);
    // Only whether something was announced is checked here. The exact lines are the matter of
    // mergeNotifications().
    QCOMPARE(!notifications.lines.isEmpty(), notified);
}

void tst_ShopPartsListModel::mergeNotifications()
{
    publishOp(std::nullopt);
    publishParts(parts({1, 2, 3}));
    QCOMPARE(names(), (QStringList{"Part 1", "Part 2", "Part 3"}));

    ModelNotifications notifications(m_model.get());
    // Compared with the three parts before, part 1 has a new name, part 2 is gone, part 3 is as it
    // was and part 4 is new.
    publishParts({part(1, "Hall"), part(3), part(4)});
    // Of the kept parts only the renamed one is told, of its name and sort key.
    QCOMPARE(notifications.lines,
             (QStringList{"remove 1 1", "change 0 1 [258,259]", "insert 2 1"}));
    QCOMPARE(names(), (QStringList{"Hall", "Part 3", "Part 4"}));

    // The connection falling back empties the cache, and so the rows.
    notifications.lines.clear();
    m_comm->disconnectFromServer();
    publishParts({});
    QCOMPARE(m_model->rowCount(), 0);
    // The three rows go in one removal, not one by one.
    QCOMPARE(notifications.lines, (QStringList{"remove 0 3"}));
}

void tst_ShopPartsListModel::roles()
{
    publishOp(std::nullopt);
    publishParts({part(1, "Hall")});
    const QModelIndex row = m_model->index(0, 0);
    QCOMPARE(m_model->data(row, Roles::UidRole).toString(), partUid(1).toString());
    QCOMPARE(m_model->data(row, Roles::NameRole).toString(), QStringLiteral("Hall"));
    // The sort key is the same text as the name, which is why a rename is announced for both
    // roles.
    QCOMPARE(m_model->data(row, Roles::SortRole).toString(), QStringLiteral("Hall"));
    QVERIFY(!m_model->data(row, Qt::DisplayRole).isValid());
    // A row past the end and an invalid index both give an invalid variant.
    QVERIFY(!m_model->data(m_model->index(1, 0), Roles::NameRole).isValid());
    QVERIFY(!m_model->data(QModelIndex(), Roles::NameRole).isValid());
    // 33 is Qt::ItemIsSelectable (1) and Qt::ItemIsEnabled (32) together: a name cannot be edited
    // in place through the model, it goes through changeShopPartName().
    QCOMPARE(int(m_model->flags(row)), 33);
    // The map holds the same three values as the roles, keyed by "uid", "name" and "sort".
    QCOMPARE(m_model->getByUid(partUid(1).toString()),
             (QVariantMap{{"uid", partUid(1).toString()}, {"name", "Hall"}, {"sort", "Hall"}}));
    QCOMPARE(m_model->getIndexByUid(partUid(1).toString()), 0);
}

void tst_ShopPartsListModel::addShopPart()
{
    m_engine->evaluate("var received = [];");
    // The callback stores its argument as JSON text, so the array of uids can be compared as a
    // plain string, for example ["{...}"].
    const QJSValue callback
            = m_engine->evaluate("(function(uids) { received.push(JSON.stringify(uids)); })");

    // A callback that is no function: the part is still sent, with the null uid and the
    // default name.
    m_model->addShopPart(QJSValue(QStringLiteral("not a function")));
    const FakeCommunicator::Request first = m_comm->take(QStringLiteral("shop_parts"));
    QCOMPARE(first.document.method, JsonAPI::Request::Post);
    // The null uid marks a part that has none yet. The uid comes with the server's reply, which
    // the callback then receives.
    QCOMPARE(sentRecords(first, JsonAPI::ShopPart::fromVariant),
             (std::vector<Model::ShopPart>{Model::ShopPart(QUuid(), "Объект")}));
    // The reply meets a callback that cannot be called and must simply pass. The comparison
    // further down shows that uid 7 was not recorded.
    m_comm->replyUids(first, {partUid(7)});

    m_model->addShopPart(callback);
    m_comm->replyUids(m_comm->take(QStringLiteral("shop_parts")), {partUid(8)});
    QCOMPARE(m_engine->evaluate("received").toVariant().toStringList(),
             QStringList{"[\"" + partUid(8).toString() + "\"]"});
    // No row of its own: the part comes with the server's publication.
    QCOMPARE(m_model->rowCount(), 0);

    // A refused add and an expired one call nothing.
    m_model->addShopPart(callback);
    m_model->addShopPart(callback);
    m_comm->replyErrors(m_comm->take(QStringLiteral("shop_parts")), {{"refused", "Refused", ""}});
    m_comm->expire();
    // Still the one call from the successful add, so QML hears nothing through this callback when
    // an add fails.
    QCOMPARE(m_engine->evaluate("received.length").toInt(), 1);
}

void tst_ShopPartsListModel::changeShopPartName_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("name");
    // Empty: nothing is sent.
    QTest::addColumn<QString>("sentName");

    const QString uid = partUid(2).toString();
    QTest::addRow("braced") << uid << "Workshop"
                            << "Workshop";
    // The braced text has 38 characters, and mid(1, 36) cuts off the braces. The spaces around the
    // name also show that it is sent untrimmed.
    QTest::addRow("without braces") << uid.mid(1, 36) << " Workshop "
                                    << " Workshop ";
    QTest::addRow("upper case") << uid.toUpper() << "W"
                                << "W";
    // An empty string is not a null one. "" expects a request with an empty name, while QString()
    // in the rows below expects no request, and the test tells them apart with isNull().
    QTest::addRow("empty name sent as it is") << uid << ""
                                              << "";
    QTest::addRow("no such row") << partUid(9).toString() << "Workshop" << QString();
    // Part 3 is published but not on the whitelist, so it has no row. Renaming looks among the
    // rows and not in the cached parts.
    QTest::addRow("hidden by the whitelist") << partUid(3).toString() << "Workshop" << QString();
    QTest::addRow("no uid") << "hall"
                            << "Workshop" << QString();
}

void tst_ShopPartsListModel::changeShopPartName()
{
    QFETCH(QString, uid);
    QFETCH(QString, name);
    QFETCH(QString, sentName);

    // Leaves parts 1 and 2 as rows out of the three published, which gives the table both a hidden
    // part and an unknown one.
    publishOp(QSet<QUuid>{partUid(1), partUid(2)});
    publishParts(parts({1, 2, 3}));
    m_model->changeShopPartName(uid, name);
    if (sentName.isNull()) {
        QVERIFY(m_comm->requests.isEmpty());
        return;
    }
    const FakeCommunicator::Request request = m_comm->take(QStringLiteral("shop_parts"));
    QCOMPARE(request.document.method, JsonAPI::Request::Post);
    // The request carries the uid of the row however it was spelled in the call, together with the
    // new name. The other part is not sent along.
    QCOMPARE(sentRecords(request, JsonAPI::ShopPart::fromVariant),
             (std::vector<Model::ShopPart>{Model::ShopPart(partUid(2), sentName)}));
    // The row keeps its name until the server publishes the change.
    QCOMPARE(names(), (QStringList{"Part 1", "Part 2"}));
}

void tst_ShopPartsListModel::removeShopParts_data()
{
    QTest::addColumn<QStringList>("uids");
    QTest::addColumn<QList<QUuid>>("sentUids");

    // One uid comes with braces and one without, and both are read. The order of the call is kept,
    // 3 before 1.
    QTest::addRow("two, in the given order")
            << QStringList{partUid(3).toString(), partUid(1).toString(QUuid::WithoutBraces)}
            << QList<QUuid>{partUid(3), partUid(1)};
    // The text is not dropped: it is sent as the null uid, so the number of records equals the
    // number of uids given.
    QTest::addRow("a text that is no uid") << QStringList{"hall"} << QList<QUuid>{QUuid()};
    QTest::addRow("none") << QStringList() << QList<QUuid>();
}

// No parts are published here, so the model has no rows. Unlike a rename, a removal is sent
// without looking the uids up first.
void tst_ShopPartsListModel::removeShopParts()
{
    QFETCH(QStringList, uids);
    QFETCH(QList<QUuid>, sentUids);

    m_model->removeShopParts(uids);
    // One request for the whole list, and the row "none" shows that an empty list sends one too,
    // with no records.
    QCOMPARE(m_comm->requests.size(), 1);
    const FakeCommunicator::Request request = m_comm->take(QStringLiteral("shop_parts"));
    QCOMPARE(request.document.method, JsonAPI::Request::Delete);
    QList<QUuid> uidsSent;
    // Only the uids are compared, as a removal needs nothing else of a part.
    for (const Model::ShopPart &item : sentRecords(request, JsonAPI::ShopPart::fromVariant))
        uidsSent << item.uid;
    QCOMPARE(uidsSent, sentUids);
}

TARVIK_TEST_MAIN(tst_ShopPartsListModel)
#include "tst_shoppartslistmodel.moc"
