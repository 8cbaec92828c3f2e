// The uid-keyed model base through a small zone-name model on the in-process communicator:
// the row merge of published lists (removal runs, a change of only the roles that changed,
// one append, never a reset), the lookups by uid text, and the JavaScript callbacks of an add
// that wait for the next merge.
#include "fakecommunicator.h"
#include "modelnotifications.h"

#include "communicator/clientcontext.h"
#include "conversion/jsonapizone.h"
#include "models/uidkeyabstractlistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>

#include <memory>

namespace {

// A uid per letter, so that a table names rows by letters.
QUuid letterUid(QChar letter)
{
    // 'B' is 0x42, so its uid is {5a000042-0000-0000-0000-000000000000}. The hex letter a makes
    // the upper case spelling differ from the lower case one.
    return QUuid(0x5a000000u + letter.unicode(), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// Rows of the test model: one zone's uid and name.
struct NameItem
{
    QUuid uid;
    QString name;
};

// The smallest model a later list follows the base with: rows from the published zones,
// adds through the communicator with deferred callbacks.
class ZoneNamesModel : public UidKeyAbstractListModel
{
    Q_OBJECT

public:
    // Qt::UserRole is 256, so UidRole is 257 and NameRole 258. merge_data() spells the latter as a
    // number in its expected notifications.
    enum Roles { UidRole = Qt::UserRole + 1, NameRole };

    explicit ZoneNamesModel(AbstractBackendCommunicator *communicator)
        : m_communicator(communicator)
    {
        // With this as the context object, Qt drops the connection when the model is destroyed, so
        // a later publication cannot reach a dead model.
        connect(communicator, &AbstractBackendCommunicator::zonesReceived, this,
                &ZoneNamesModel::onZonesReceived);
    }

    int rowCount(const QModelIndex & = QModelIndex()) const override { return int(rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Indexes that are invalid or past the last row give an invalid QVariant.
        if (!index.isValid() || index.row() >= int(rows.size()))
            return {};
        const NameItem &item = rows[std::size_t(index.row())];
        // The uid leaves the model as braced lower-case text, the spelling that getIndexByUid()
        // and getByUid() match.
        if (role == UidRole)
            return item.uid.toString();
        if (role == NameRole)
            return item.name;
        return {};
    }
    // These names are also the keys of the map that getByUid() returns.
    QHash<int, QByteArray> roleNames() const override
    {
        return {{UidRole, "uid"}, {NameRole, "name"}};
    }

    // Invokable because callbackThatAddsAgain() calls it from JavaScript. The zone goes out
    // without a uid; the reply brings one, and the wrapped callback then waits for the next
    // finished merge.
    Q_INVOKABLE void addZone(const QString &name, const QJSValue &callback)
    {
        Model::Zone zone;
        zone.name = name;
        m_communicator->addZones({zone}, deferUidCallback(callback));
    }
    // An add whose callback waits for the new rows, as the plan's models add.
    Q_INVOKABLE void addZoneWaitingForItsRow(const QString &name, const QJSValue &callback)
    {
        Model::Zone zone;
        zone.name = name;
        // This callback outlasts merges that lack its row. It gets the uids once the row is there,
        // or an empty list when the wait, measured on the communicator's clock, is over.
        m_communicator->addZones({zone},
                                 deferUidCallbackUntilRows(callback, m_communicator->clock()));
    }

    // The merge changes this vector in place. It is public so that the tests can read the rows
    // without going through data().
    std::vector<NameItem> rows;
    // Merges a list it discards afterwards: its items are moved into the rows.
    bool moveNewItems = false;

private:
    void onZonesReceived(const std::vector<Model::Zone> &zones)
    {
        std::vector<NameItem> items;
        for (const Model::Zone &zone : zones)
            items.push_back({zone.uid, zone.name});
        // The key by which the merge pairs old rows with new items.
        const auto uid = [](const NameItem &item) {
            return item.uid;
        };
        if (moveNewItems) {
            // Passing an rvalue selects the moving form; items must not be read after this line.
            DiffTransform<std::vector, NameItem>(rows, std::move(items), uid, this).apply();
        } else {
            DiffTransform<std::vector, NameItem> diff(rows, items, uid, this);
            diff.apply();
        }
        // Must follow apply(), since callbacks look up rows that the merge has just added. It is
        // called even when the list changed nothing, so a repeated list still releases waiting
        // callbacks.
        finishMerge();
    }

    AbstractBackendCommunicator *m_communicator;
};

// Zones named after their letter and their place in the list: "B0 D1 F2".
std::vector<JsonAPI::Entity> zoneList(const QString &letters)
{
    std::vector<JsonAPI::Entity> entities;
    for (qsizetype i = 0; i < letters.size(); ++i) {
        Model::Zone zone;
        zone.uid = letterUid(letters[i]);
        zone.name = letters[i] + QString::number(i);
        // Goes through the JSON:API variant form because publish() takes entities, not zones.
        entities.push_back(JsonAPI::Entity::fromVariant(JsonAPI::Zone::toVariant(zone)));
    }
    return entities;
}

QString rowNames(const ZoneNamesModel &model)
{
    QStringList names;
    for (const NameItem &item : model.rows)
        names << item.name;
    return names.join(u' ');
}

} // namespace

class tst_UidKeyAbstractListModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void merge_data();
    void merge();
    void lookups_data();
    void lookups();
    void lookupCopiesTheRow();

    void callbackWaitsForTheNextMerge();
    void callbackQueuedAfterTheDrainWaitsAgain();
    void callbacksOfOneDrainRunInReplyOrder();
    void failedAddNeverCalls();
    void addWhoseRowNeverComesGivesUp_data();
    void addWhoseRowNeverComesGivesUp();
    void nonFunctionCallbackDropped();
    void callbackThatAddsAgain();
    void destroyedModelDropsItsCallbacks();
    void noEngineWarns();

private:
    // A JavaScript function that appends its argument, as JSON, to the global "calls".
    QJSValue recorder(const QString &name);
    QStringList calls();

    // Declared so that reverse destruction is safe: the model goes before the communicator it
    // points to, and the context before its engine.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<ClientContext::Scope> m_context;
    std::unique_ptr<FakeCommunicator> m_comm;
    std::unique_ptr<ZoneNamesModel> m_model;
};

void tst_UidKeyAbstractListModel::init()
{
    // The engine comes first because the context scope takes a raw pointer to it. Through that
    // scope the model finds the engine when it runs callbacks.
    m_engine = std::make_unique<QQmlEngine>();
    m_context = std::make_unique<ClientContext::Scope>(
            ClientContext::Objects{nullptr, m_engine.get(), nullptr});
    // The array must exist before a recorder runs, as the recorders push into it.
    m_engine->evaluate(QStringLiteral("var calls = [];"));
    m_comm = std::make_unique<FakeCommunicator>();
    m_comm->login();
    m_model = std::make_unique<ZoneNamesModel>(m_comm.get());
}

void tst_UidKeyAbstractListModel::cleanup()
{
    // The model points to the communicator and the scope points to the engine, so both users are
    // reset first.
    m_model.reset();
    m_comm.reset();
    m_context.reset();
    m_engine.reset();
}

QJSValue tst_UidKeyAbstractListModel::recorder(const QString &name)
{
    // The outer parentheses make this a function expression, so that evaluate() returns the
    // function itself.
    return m_engine->evaluate(
            QStringLiteral("(function(uids) { calls.push('%1 ' + JSON.stringify(uids)); })")
                    .arg(name));
}

QStringList tst_UidKeyAbstractListModel::calls()
{
    return m_engine->globalObject().property(QStringLiteral("calls")).toVariant().toStringList();
}

// Expected lines read as action, first row, count and, for a change, the roles. The row numbers
// are those valid at the moment of the notification, after the earlier steps.
void tst_UidKeyAbstractListModel::merge_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("notifications");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<bool>("moved");

    // A surviving row is told only of the roles whose values changed: here the name, as the
    // letter's place in the list gives it.
    const QString name = QStringLiteral("[258]");
    // Both forms of the merge, copying and moving the new items, must give the same notifications
    // and rows.
    for (const bool moved : {false, true}) {
        const char *mode = moved ? "moved" : "copied";
        QTest::addRow("%s: first list into no rows", mode)
                << ""
                << "ABC" << QStringList{"insert 0 3"} << "A0 B1 C2" << moved;
        QTest::addRow("%s: empty list", mode) << "ABC"
                                              << "" << QStringList{"remove 0 3"} << "" << moved;
        QTest::addRow("%s: both empty", mode) << ""
                                              << "" << QStringList() << "" << moved;
        QTest::addRow("%s: same list", mode)
                << "ABC"
                << "ABC" << QStringList() << "A0 B1 C2" << moved;
        // A goes from row 0, which leaves BCDE; C is now at 1, which leaves BDE; E is at 2. Then
        // B1 becomes B0 and D3 becomes D1 in one change, and F is appended at row 2.
        QTest::addRow("%s: vanished runs front to back", mode)
                << "ABCDE"
                << "BDF"
                << QStringList{"remove 0 1", "remove 1 1", "remove 2 1", "change 0 2 " + name,
                               "insert 2 1"}
                << "B0 D1 F2" << moved;
        // B, C and D are neighbours, so one removal covers them. A0 keeps its name and is not
        // reported; E4 becomes E1.
        QTest::addRow("%s: one run in the middle", mode)
                << "ABCDE"
                << "AE" << QStringList{"remove 1 3", "change 1 1 " + name} << "A0 E1" << moved;
        // Rows keep their places and take the new values: A stays at row 0 but is now named A2. B1
        // is unchanged, which splits the change into two runs.
        QTest::addRow("%s: rows never move", mode)
                << "ABC"
                << "CBA" << QStringList{"change 0 1 " + name, "change 2 1 " + name} << "A2 B1 C0"
                << moved;
        // Uids are compared with the old rows, not among the new items, so both B1 and B2 count as
        // new.
        QTest::addRow("%s: new uid twice: both appended", mode)
                << "A"
                << "ABB" << QStringList{"insert 1 2"} << "A0 B1 B2" << moved;
        // The new items are B0, A1 and B2. Row B takes B0, and B2 is neither used nor appended.
        QTest::addRow("%s: known uid twice: the first wins", mode)
                << "AB"
                << "BAB" << QStringList{"change 0 2 " + name} << "A1 B0" << moved;
        // The rows are A0, A1 and B2. B2 goes, and both A rows take the single item A0: row 0
        // already equals it, so a change is reported for row 1 alone.
        QTest::addRow("%s: two rows of a kept uid", mode)
                << "AAB"
                << "A" << QStringList{"remove 2 1", "change 1 1 " + name} << "A0 A0" << moved;
        QTest::addRow("%s: two rows of a vanished uid", mode)
                << "AAB"
                << "B" << QStringList{"remove 0 2", "change 0 1 " + name} << "B0" << moved;
    }
}

void tst_UidKeyAbstractListModel::merge()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QStringList, notifications);
    QFETCH(QString, rows);
    QFETCH(bool, moved);

    // Set before the first list, so that the filling of the empty model uses the same form of
    // merge.
    m_model->moveNewItems = moved;
    QAbstractItemModelTester tester(m_model.get(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_comm->publish("zones", zoneList(before));
    QCOMPARE(m_model->rowCount(), before.size());
    // Attached after the first list, so the log holds the notifications of the second merge alone.
    ModelNotifications log(m_model.get());
    m_comm->publish("zones", zoneList(after));
    QCOMPARE(log.lines, notifications);
    QCOMPARE(rowNames(*m_model), rows);
}

void tst_UidKeyAbstractListModel::lookups_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<int>("row");

    const QString b = letterUid(u'B').toString();
    QTest::addRow("empty model") << "" << b << -1;
    QTest::addRow("braced lower case") << "ABC" << b << 1;
    // Lookup compares text and does not parse uids: another spelling of an existing uid gives -1.
    QTest::addRow("without braces")
            << "ABC" << letterUid(u'B').toString(QUuid::WithoutBraces) << -1;
    QTest::addRow("upper case") << "ABC" << b.toUpper() << -1;
    QTest::addRow("no such row") << "AC" << b << -1;
    QTest::addRow("not a uid") << "ABC"
                               << "B" << -1;
    // Rows 1 and 2 share the uid, and the lower one is returned.
    QTest::addRow("two rows: the lower") << "ABB" << b << 1;
}

void tst_UidKeyAbstractListModel::lookups()
{
    QFETCH(QString, rows);
    QFETCH(QString, uid);
    QFETCH(int, row);

    m_comm->publish("zones", zoneList(rows));
    QCOMPARE(m_model->getIndexByUid(uid), row);
    const QVariantMap found = m_model->getByUid(uid);
    // A uid without a row gives -1 from the index lookup and an empty map from the other.
    if (row < 0) {
        QVERIFY(found.isEmpty());
        return;
    }
    const QVariantMap expected{{"uid", uid}, {"name", m_model->rows[std::size_t(row)].name}};
    QCOMPARE(found, expected);
}

// A in "AB" is named A0 and in "BA" A1. The map fetched before the second merge must still say A0,
// so callers may keep it across merges.
void tst_UidKeyAbstractListModel::lookupCopiesTheRow()
{
    m_comm->publish("zones", zoneList("AB"));
    const QString a = letterUid(u'A').toString();
    const QVariantMap before = m_model->getByUid(a);
    m_comm->publish("zones", zoneList("BA"));
    QCOMPARE(before.value("name").toString(), QStringLiteral("A0"));
    QCOMPARE(m_model->getByUid(a).value("name").toString(), QStringLiteral("A1"));
}

void tst_UidKeyAbstractListModel::callbackWaitsForTheNextMerge()
{
    // The callback notes the row of the first uid it receives: the new row is there.
    m_engine->globalObject().setProperty(QStringLiteral("model"),
                                         m_engine->newQObject(m_model.get()));
    // An object without a parent that newQObject() wraps belongs to JavaScript by default. Without
    // this line the garbage collector could delete the model that m_model owns.
    QQmlEngine::setObjectOwnership(m_model.get(), QQmlEngine::CppOwnership);
    const QJSValue select = m_engine->evaluate(
            QStringLiteral("(function(uids) { calls.push(JSON.stringify(uids) + ' at '"
                           " + model.getIndexByUid(uids[0])); })"));
    m_model->addZone(QStringLiteral("Hall"), select);
    const QUuid hall = letterUid(u'H');
    const QUuid other = letterUid(u'I');
    // The reply names two uids, of which one never gets a row. A plain deferred callback gets the
    // whole reply, with no check for rows.
    m_comm->replyUids(m_comm->take("zones"), {hall, other});
    // Gives a callback wrongly posted by the reply the chance to run, so that the check below
    // means something.
    QCoreApplication::processEvents();
    QVERIFY(calls().isEmpty());

    m_comm->publish("zones", zoneList("AH"));
    // Not from inside the merge: on a later pass of the event loop.
    QVERIFY(calls().isEmpty());
    // H is the second letter of "AH", so the lookup made inside the callback finds row 1.
    QTRY_COMPARE(calls(),
                 QStringList{"[\"" + hall.toString() + "\",\"" + other.toString() + "\"] at 1"});
}

void tst_UidKeyAbstractListModel::callbackQueuedAfterTheDrainWaitsAgain()
{
    m_model->addZone(QStringLiteral("Hall"), recorder("late"));
    // The publication comes before the reply: its drain finds nothing.
    m_comm->publish("zones", zoneList("H"));
    QCoreApplication::processEvents();
    m_comm->replyUids(m_comm->take("zones"), {letterUid(u'H')});
    QCoreApplication::processEvents();
    QVERIFY(calls().isEmpty());
    // The list equals the one before, so no row changes, but the finished merge still releases the
    // callback.
    m_comm->publish("zones", zoneList("H"));
    QTRY_COMPARE(calls().size(), 1);
}

void tst_UidKeyAbstractListModel::callbacksOfOneDrainRunInReplyOrder()
{
    m_model->addZone(QStringLiteral("first"), recorder("first"));
    m_model->addZone(QStringLiteral("second"), recorder("second"));
    const FakeCommunicator::Request first = m_comm->take("zones");
    const FakeCommunicator::Request second = m_comm->take("zones");
    // The second request is answered first. Callbacks are queued as replies arrive, so "second"
    // runs before "first", whatever the order of the adds or of the rows.
    m_comm->replyUids(second, {letterUid(u'S')});
    m_comm->replyUids(first, {letterUid(u'F')});
    m_comm->publish("zones", zoneList("FS"));
    QCoreApplication::processEvents();
    QCOMPARE(calls(), (QStringList{"second [\"" + letterUid(u'S').toString() + "\"]",
                                   "first [\"" + letterUid(u'F').toString() + "\"]"}));
}

void tst_UidKeyAbstractListModel::failedAddNeverCalls()
{
    // Two ways to fail: the first add is answered with an error, the second gets no answer before
    // expire().
    m_model->addZone(QStringLiteral("refused"), recorder("refused"));
    m_model->addZone(QStringLiteral("late"), recorder("late"));
    m_comm->replyErrors(m_comm->take("zones"), {{"refused", "Refused", ""}});
    m_comm->expire();
    // Two merges with an event pass after each, so a callback that was queued by mistake would
    // show up here.
    m_comm->publish("zones", zoneList("A"));
    QCoreApplication::processEvents();
    m_comm->publish("zones", zoneList("A"));
    QCoreApplication::processEvents();
    QCOMPARE(calls().join(";"), QString());
}

void tst_UidKeyAbstractListModel::addWhoseRowNeverComesGivesUp_data()
{
    QTest::addColumn<QString>("listAfterTheWait"); // null: no list comes at all
    QTest::addColumn<bool>("found");

    // Another operator removed the zone before the list that would have held it.
    QTest::addRow("removed meanwhile") << "A" << false;
    // The whitelist hides it: no list ever names it.
    QTest::addRow("hidden, no list") << QString() << false;
    // The list that holds it is the one that comes with the wait over.
    QTest::addRow("row with the last list") << "AH" << true;
}

void tst_UidKeyAbstractListModel::addWhoseRowNeverComesGivesUp()
{
    QFETCH(QString, listAfterTheWait);
    QFETCH(bool, found);

    m_comm->publish("zones", zoneList("A"));
    m_model->addZoneWaitingForItsRow(QStringLiteral("Hall"), recorder("hall"));
    m_comm->replyUids(m_comm->take("zones"), {letterUid(u'H')});
    // The list lacks H. A callback from addZone() would run after this merge; this one has to stay
    // queued.
    m_comm->publish("zones", zoneList("A"));
    QCoreApplication::processEvents();
    QVERIFY(calls().isEmpty());

    // Waiting longer than a reply may take.
    m_comm->expire();
    // Without a list no merge can end the wait, so the model must give up by itself.
    if (!listAfterTheWait.isNull())
        m_comm->publish("zones", zoneList(listAfterTheWait));
    // Giving up still calls the function, with an empty array, so the caller learns that no row
    // came.
    const QString expected = found ? "hall [\"" + letterUid(u'H').toString() + "\"]"
                                   : QStringLiteral("hall []");
    // The long limit leaves room for the case in which time alone ends the wait. The macro polls
    // and returns as soon as the values match.
    QTRY_COMPARE_WITH_TIMEOUT(calls(), QStringList{expected}, 30000);
    // Once: a later list calls nothing more.
    m_comm->publish("zones", zoneList("AH"));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(calls(), QStringList{expected});
}

void tst_UidKeyAbstractListModel::nonFunctionCallbackDropped()
{
    // A default QJSValue is undefined and cannot be called. Its add is sent and answered like the
    // other, and must not keep the later callback from running.
    m_model->addZone(QStringLiteral("no callback"), QJSValue());
    m_model->addZone(QStringLiteral("recorded"), recorder("recorded"));
    m_comm->replyUids(m_comm->take("zones"), {letterUid(u'N')});
    m_comm->replyUids(m_comm->take("zones"), {letterUid(u'R')});
    m_comm->publish("zones", zoneList("NR"));
    QTRY_COMPARE(calls().size(), 1);
    QVERIFY(calls().first().startsWith("recorded"));
}

void tst_UidKeyAbstractListModel::callbackThatAddsAgain()
{
    // The callback adds another zone from inside the drain: no deadlock, and the second
    // callback waits for the merge after its own reply.
    m_engine->globalObject().setProperty(QStringLiteral("model"),
                                         m_engine->newQObject(m_model.get()));
    QQmlEngine::setObjectOwnership(m_model.get(), QQmlEngine::CppOwnership);
    // The inner add is sent while the outer callback is still running, so the model's queue may be
    // touched during its own drain.
    const QJSValue again = m_engine->evaluate(
            QStringLiteral("(function(uids) { calls.push('outer'); "
                           "model.addZone('inner', function(inner) { calls.push('inner'); }); })"));
    m_model->addZone(QStringLiteral("outer"), again);
    m_comm->replyUids(m_comm->take("zones"), {letterUid(u'O')});
    m_comm->publish("zones", zoneList("O"));
    QTRY_COMPARE(calls(), QStringList{"outer"});
    // The inner request was sent by the callback, so it can be taken only after "outer" has been
    // recorded.
    m_comm->replyUids(m_comm->take("zones"), {letterUid(u'I')});
    QCoreApplication::processEvents();
    QCOMPARE(calls(), QStringList{"outer"});
    m_comm->publish("zones", zoneList("OI"));
    QTRY_COMPARE(calls(), (QStringList{"outer", "inner"}));
}

// The two callbacks are caught at different stages: "queued" has its reply and its merge and waits
// for the event loop, while "pending" has no reply yet.
void tst_UidKeyAbstractListModel::destroyedModelDropsItsCallbacks()
{
    m_model->addZone(QStringLiteral("queued"), recorder("queued"));
    m_model->addZone(QStringLiteral("pending"), recorder("pending"));
    m_comm->replyUids(m_comm->take("zones"), {letterUid(u'Q')});
    m_comm->publish("zones", zoneList("Q"));
    // The drain is posted; the model goes first, then the second reply comes.
    m_model.reset();
    QCoreApplication::processEvents();
    // The communicator outlives the model and still holds the wrapped callback, which has to cope
    // with the model being gone.
    m_comm->replyUids(m_comm->take("zones"), {letterUid(u'P')});
    QCoreApplication::processEvents();
    QVERIFY(calls().isEmpty());
}

void tst_UidKeyAbstractListModel::noEngineWarns()
{
    m_model->addZone(QStringLiteral("Hall"), recorder("hall"));
    m_comm->replyUids(m_comm->take("zones"), {letterUid(u'H')});
    m_comm->publish("zones", zoneList("H"));
    // Replaces the context of init() with an empty one until the end of the test. It comes after
    // the merge, so the posted drain is what meets the missing engine.
    ClientContext::Scope noEngine({});
    // QtTest fails the test if this warning does not appear, so the line also checks that the
    // callback is not dropped silently.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No QML engine"));
    QCoreApplication::processEvents();
    QVERIFY(calls().isEmpty());
}

// The moc file is included below for ZoneNamesModel and the test class, which are both defined in
// this source file.
TARVIK_TEST_MAIN(tst_UidKeyAbstractListModel)
#include "tst_uidkeyabstractlistmodel.moc"
