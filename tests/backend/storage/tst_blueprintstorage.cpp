/*
 * Checks BlueprintStorage against a real SQLite database in a temporary directory, from creating
 * the schema through adding, changing, removing and loading blueprints. Tests build graphs with
 * sampleBlueprint(), pass them through the storage, then look at the result twice: as models
 * through load() and compareBlueprints(), and as raw rows through StorageTest queries on the
 * storage's own client. Upgrade tests write an old layout by hand on a plain client first, because
 * constructing the storage is what brings the schema up to date. Failure tests break the database
 * with a trigger or a generated column and check that stored data and the reported result stay
 * truthful.
 */
#include "storage/blueprintstorage.h"
#include "storage/storagedatabase.h"

#include "storagetestutils.h"
#include "tarviktest.h"

#include <QTemporaryDir>
#include <QVersionNumber>

#include <algorithm>

using Model::ActionBlueprint;
using Model::NodeInstance;
using Model::TypedValue;
using Control = Model::PropertyManualControl;

namespace {

// The uids are fixed so that a test can find the rows it wrote. Blueprints made by
// sampleBlueprint() share the two node uids, so a node uid alone does not tell which blueprint a
// row belongs to.
const QUuid blueprintUid{u"{b1b1b1b1-2222-4333-8444-555555555555}"_s};
const QUuid otherBlueprintUid{u"{b2b2b2b2-2222-4333-8444-555555555555}"_s};
const QUuid firstNodeUid{u"{c1c1c1c1-2222-4333-8444-555555555555}"_s};
const QUuid secondNodeUid{u"{c2c2c2c2-2222-4333-8444-555555555555}"_s};
const QUuid deviceUid{u"{d1d1d1d1-2222-4333-8444-555555555555}"_s};

// The tables that hang on a node through node_id. Tests loop over them to count rows or to look
// for rows whose node is gone.
const QStringList childTables{u"NodeInputInstances"_s, u"NodeOutputInstances"_s,
                              u"NodePropertyInstances"_s};

// Two nodes: the first with one input fed by the second, one output and two properties
// (an exposed integer with limits and a control, and a void one); the second with an
// unconnected input.
ActionBlueprint sampleBlueprint(const QUuid &uid, const QString &name)
{
    ActionBlueprint blueprint(name, uid);
    NodeInstance first(firstNodeUid, u"flowcontrol/gate"_s);
    // Both coordinates have a fraction and one is negative, so a column that rounded or dropped
    // the sign would show up. 12.5 and -3.25 are exact in binary.
    first.x = 12.5;
    first.y = -3.25;
    Model::NodeInputInstance input(u"in"_s);
    // The link names a node that comes later in the list, so storing this graph must not depend on
    // the source node being written first.
    input.connectionNode = secondNodeUid;
    input.connectionProperty = u"out"_s;
    first.inputs.push_back(input);
    first.outputs.emplace_back(u"out"_s);
    Model::NodePropertyInstance level(firstNodeUid, u"level"_s);
    level.userDescription = u"Яркость"_s;
    level.value = TypedValue::fromInteger(100);
    level.valueLimits = Model::ValueLimits::fromIntegerLimits(0, 255);
    level.exposed = true;
    level.control = Control::ControlSlider;
    first.properties.push_back(level);
    // Nothing but the name is set, which covers the defaults: columnEncodings() expects a NULL
    // value and ControlNone for this row.
    Model::NodePropertyInstance nothing(firstNodeUid, u"nothing"_s);
    first.properties.push_back(nothing);
    blueprint.nodes.push_back(first);

    NodeInstance second(secondNodeUid, u"device/property"_s);
    second.inputs.emplace_back(u"trigger"_s);
    Model::NodePropertyInstance device(secondNodeUid, u"device"_s);
    device.value = TypedValue::fromDeviceUid(deviceUid);
    device.control = Control::ControlMenu;
    second.properties.push_back(device);
    blueprint.nodes.push_back(second);
    return blueprint;
}

// Nodes, inputs, outputs and properties are compared by index, so load() has to return them in the
// order they were added. A failing check returns from this helper alone: the test is marked
// failed, but its caller goes on.
void compareBlueprints(const ActionBlueprint &actual, const ActionBlueprint &expected)
{
    QCOMPARE(actual.uid, expected.uid);
    QCOMPARE(actual.name, expected.name);
    QCOMPARE(actual.system, expected.system);
    // Sizes are checked before the loops, here and for the inner lists. QCOMPARE returns on a
    // mismatch, so the indexing below stays in range.
    QCOMPARE(actual.nodes.size(), expected.nodes.size());
    for (size_t n = 0; n < expected.nodes.size(); ++n) {
        const NodeInstance &a = actual.nodes[n];
        const NodeInstance &e = expected.nodes[n];
        QCOMPARE(a.uid, e.uid);
        QCOMPARE(a.type, e.type);
        QCOMPARE(a.x, e.x);
        QCOMPARE(a.y, e.y);
        QCOMPARE(a.inputs.size(), e.inputs.size());
        for (size_t i = 0; i < e.inputs.size(); ++i) {
            QCOMPARE(a.inputs[i].name, e.inputs[i].name);
            QCOMPARE(a.inputs[i].connectionNode, e.inputs[i].connectionNode);
            // An unconnected input has no output name to match, so emptiness is compared first and
            // the text after it when one is expected.
            QCOMPARE(a.inputs[i].connectionProperty.isEmpty(),
                     e.inputs[i].connectionProperty.isEmpty());
            if (!e.inputs[i].connectionProperty.isEmpty())
                QCOMPARE(a.inputs[i].connectionProperty, e.inputs[i].connectionProperty);
        }
        QCOMPARE(a.outputs.size(), e.outputs.size());
        for (size_t i = 0; i < e.outputs.size(); ++i)
            QCOMPARE(a.outputs[i].name, e.outputs[i].name);
        QCOMPARE(a.properties.size(), e.properties.size());
        for (size_t i = 0; i < e.properties.size(); ++i) {
            const Model::NodePropertyInstance &ap = a.properties[i];
            const Model::NodePropertyInstance &ep = e.properties[i];
            QCOMPARE(ap.name, ep.name);
            QCOMPARE(ap.userDescription, ep.userDescription);
            // The message carries the property's name, since a bare failed comparison would not
            // tell which pass of the loop it came from.
            QVERIFY2(ap.value == ep.value, qPrintable(ep.name));
            QVERIFY2(ap.valueLimits == ep.valueLimits, qPrintable(ep.name));
            QCOMPARE(ap.exposed, ep.exposed);
            QCOMPARE(ap.globalName, ep.globalName);
            QCOMPARE(ap.control, ep.control);
        }
    }
}

// Looks up by uid, so tests need not rely on the order of blueprints in load(). The pointer refers
// into the given list and is valid while that list lives unchanged; nullptr means the uid is
// absent.
const ActionBlueprint *findBlueprint(const std::vector<ActionBlueprint> &list, const QUuid &uid)
{
    auto it = std::find_if(list.begin(), list.end(),
                           [&uid](const auto &b) { return b.uid == uid; });
    return it == list.end() ? nullptr : &*it;
}

// The version-1 layout: the properties table without its control column.
const QStringList version1Tables{
        u"CREATE TABLE ActionBlueprints (uid BLOB PRIMARY KEY UNIQUE NOT NULL,"
        " name TEXT NOT NULL, system BOOLEAN NOT NULL)"_s,
        u"CREATE TABLE NodeInstances (id INTEGER PRIMARY KEY UNIQUE NOT NULL,"
        " uid BLOB NOT NULL, type TEXT NOT NULL, x REAL NOT NULL, y REAL NOT NULL,"
        " blueprint_uid BLOB NOT NULL,"
        " FOREIGN KEY (blueprint_uid) REFERENCES ActionBlueprints(uid) ON DELETE CASCADE)"_s,
        u"CREATE TABLE NodeInputInstances (id INTEGER PRIMARY KEY UNIQUE NOT NULL,"
        " name TEXT NOT NULL, connection_source BLOB, connection_output TEXT,"
        " node_id INTEGER NOT NULL,"
        " FOREIGN KEY (node_id) REFERENCES NodeInstances(id) ON DELETE CASCADE)"_s,
        u"CREATE TABLE NodeOutputInstances (id INTEGER PRIMARY KEY UNIQUE NOT NULL,"
        " name TEXT NOT NULL, node_id INTEGER NOT NULL,"
        " FOREIGN KEY (node_id) REFERENCES NodeInstances(id) ON DELETE CASCADE)"_s,
        u"CREATE TABLE NodePropertyInstances (id INTEGER PRIMARY KEY UNIQUE NOT NULL,"
        " name TEXT NOT NULL, user_description TEXT NOT NULL, value TEXT, value_limits TEXT,"
        " exposed BOOLEAN NOT NULL, global_name TEXT NOT NULL, node_id INTEGER NOT NULL,"
        " FOREIGN KEY (node_id) REFERENCES NodeInstances(id) ON DELETE CASCADE)"_s,
};

// Marks a hand-made database with a schema version. The row always has id 0, so a repeated call
// replaces the number instead of adding a second row. The checks in here return to the caller
// without stopping the test.
void writeVersion(DbManager::Client &client, int version)
{
    QVERIFY(client.exec(u"CREATE TABLE IF NOT EXISTS ActionBlueprints_version_table"
                        " (id INTEGER PRIMARY KEY NOT NULL UNIQUE, version INTEGER NOT NULL)"_s));
    QVERIFY(client.exec(u"INSERT OR REPLACE INTO ActionBlueprints_version_table VALUES (0, :v)"_s,
                        {{u":v"_s, version}}));
}

} // namespace

// Each test function, and each data row of one, starts from an empty directory because Qt Test
// calls init() before it. Tests therefore share no rows and can run alone or in any order.
class tst_BlueprintStorage : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void freshDatabase();
    void blueprintSurvivesReopen();
    void columnEncodings();
    void unknownControlReadsAsNone();
    void systemBlueprintsAreNotStored();
    void duplicateUidKeepsStoredBlueprint();
    void changeReplacesGraph();
    void failedChangeKeepsStoredBlueprint();
    void removeCascades();
    // Qt Test pairs a slot with its data by the _data suffix, so the two names must be changed
    // together.
    void upgradeFromVersion1_data();
    void upgradeFromVersion1();
    void newerVersionLeftAlone();
    void unreadableListIsReported();
    void unreadableGraphFailsTheLoad_data();
    void unreadableGraphFailsTheLoad();

private:
    std::unique_ptr<StorageDatabase> openDatabase();
    // Owns the directory that holds the database files and deletes it when destroyed, so it has to
    // outlive any database opened from it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_BlueprintStorage::init()
{
    // Assigning the new directory destroys the one of the previous test, together with its files.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Repeated calls within one test open the same path, which is how a reopen is simulated. Callers
// declare the result before the storage or client that uses it, so it is destroyed after them.
std::unique_ptr<StorageDatabase> tst_BlueprintStorage::openDatabase()
{
    return std::make_unique<StorageDatabase>(m_dir->filePath(u"backend"_s));
}

void tst_BlueprintStorage::freshDatabase()
{
    auto database = openDatabase();
    BlueprintStorage storage(database->dbManager());
    const QStringList tables = StorageTest::tables(storage.client());
    for (const QString &table : {u"ActionBlueprints"_s, u"NodeInstances"_s, u"NodeInputInstances"_s,
                                 u"NodeOutputInstances"_s, u"NodePropertyInstances"_s,
                                 u"ActionBlueprints_version_table"_s})
        QVERIFY2(tables.contains(table), qPrintable(table));
    // The order matters here: control stands after node_id, where ALTER TABLE ADD COLUMN puts a
    // new column, so fresh and upgraded tables look alike.
    QCOMPARE(StorageTest::columns(storage.client(), u"NodePropertyInstances"_s),
             (QStringList{u"id"_s, u"name"_s, u"user_description"_s, u"value"_s, u"value_limits"_s,
                          u"exposed"_s, u"global_name"_s, u"node_id"_s, u"control"_s}));
    // The text is the whole version table: one row with id 0 and schema version 3.
    QCOMPARE(StorageTest::versionRows(storage.client(), u"ActionBlueprints"_s), u"(0, 3)"_s);
    QVERIFY(storage.load().empty());

    // A second construction has nothing left to do and must not fail on the new column.
    BlueprintStorage again(database->dbManager());
    QCOMPARE(StorageTest::versionRows(again.client(), u"ActionBlueprints"_s), u"(0, 3)"_s);
    // Nine is the eight columns of version 1 plus control. A second construction that repeated the
    // upgrade would fail or change this count.
    QCOMPARE(StorageTest::columns(again.client(), u"NodePropertyInstances"_s).size(), 9);
}

void tst_BlueprintStorage::blueprintSurvivesReopen()
{
    const ActionBlueprint blueprint = sampleBlueprint(blueprintUid, u"Свет в зале"_s);
    {
        // The inner scope destroys the storage and the database, so the load further down reads
        // what reached the disk and not anything held in memory.
        auto database = openDatabase();
        BlueprintStorage storage(database->dbManager());
        QVERIFY(storage.add(blueprint));
        QVERIFY(storage.add(ActionBlueprint(u"Пустой"_s, otherBlueprintUid)));

        DbManager::Client &client = storage.client();
        // The expected counts come from sampleBlueprint(): two nodes, one input on each, one
        // output, and two plus one properties. The second blueprint is empty and adds a single row
        // to ActionBlueprints.
        QCOMPARE(StorageTest::count(client, u"ActionBlueprints"_s), 2);
        QCOMPARE(StorageTest::count(client, u"NodeInstances"_s), 2);
        QCOMPARE(StorageTest::count(client, u"NodeInputInstances"_s), 2);
        QCOMPARE(StorageTest::count(client, u"NodeOutputInstances"_s), 1);
        QCOMPARE(StorageTest::count(client, u"NodePropertyInstances"_s), 3);
        // The first node's children point at the first node's row.
        const QVariant firstId
                = StorageTest::firstRow(client, u"SELECT id FROM NodeInstances WHERE uid == :u"_s,
                                        {{u":u"_s, firstNodeUid.toRfc4122()}})
                          .value(0);
        // Two are the properties level and nothing; the third stored property, device, has to
        // point at the other node.
        QCOMPARE(StorageTest::firstRow(client,
                                       u"SELECT count(*) FROM NodePropertyInstances"
                                       " WHERE node_id == :id"_s,
                                       {{u":id"_s, firstId}})
                         .value(0)
                         .toInt(),
                 2);
        // The sample graph has one output in all, so the query needs no condition to find the
        // first node's row.
        QCOMPARE(StorageTest::firstRow(client, u"SELECT node_id FROM NodeOutputInstances"_s)
                         .value(0),
                 firstId);
    }

    auto database = openDatabase();
    BlueprintStorage storage(database->dbManager());
    const auto loaded = storage.load();
    QCOMPARE(loaded.size(), size_t(2));
    const ActionBlueprint *stored = findBlueprint(loaded, blueprintUid);
    QVERIFY(stored);
    compareBlueprints(*stored, blueprint);
    // A blueprint without nodes has no rows to join with, yet it must still be listed, with an
    // empty graph.
    const ActionBlueprint *empty = findBlueprint(loaded, otherBlueprintUid);
    QVERIFY(empty);
    QCOMPARE(empty->name, u"Пустой"_s);
    QVERIFY(empty->nodes.empty());
}

void tst_BlueprintStorage::columnEncodings()
{
    auto database = openDatabase();
    BlueprintStorage storage(database->dbManager());
    QVERIFY(storage.add(sampleBlueprint(blueprintUid, u"bp"_s)));
    DbManager::Client &client = storage.client();

    const QVariantList unconnected = StorageTest::firstRow(
            client, u"SELECT connection_source FROM NodeInputInstances WHERE name == 'trigger'"_s);
    // A missing connection is stored as the null uid, 16 zero bytes, and not as SQL NULL. A query
    // for unconnected inputs has to look for those bytes.
    QCOMPARE(unconnected.value(0).toByteArray(), QByteArray(16, '\0'));

    const QVariantList voidRow = StorageTest::firstRow(
            client, u"SELECT value, value_limits, control FROM NodePropertyInstances"
                    " WHERE name == 'nothing'"_s);
    // A void value becomes SQL NULL, while its limits are still written as text and its control as
    // the name of the enum value.
    QVERIFY(voidRow.value(0).isNull());
    QVERIFY(!voidRow.value(1).isNull());
    QCOMPARE(voidRow.value(2).toString(), u"ControlNone"_s);

    const QVariantList level = StorageTest::firstRow(
            client, u"SELECT value, control, exposed FROM NodePropertyInstances"
                    " WHERE name == 'level'"_s);
    // The JSON is parsed instead of compared as text, so key order and spacing do not matter. The
    // level property gives type "integer" and value 100.
    const QVariantMap value = jsonToVariant(level.value(0).toByteArray()).toMap();
    QCOMPARE(value.value(u"type"_s).toString(), u"integer"_s);
    QCOMPARE(value.value(u"value"_s).toInt(), 100);
    QCOMPARE(level.value(1).toString(), u"ControlSlider"_s);
    QCOMPARE(level.value(2).toInt(), 1);
}

void tst_BlueprintStorage::unknownControlReadsAsNone()
{
    auto database = openDatabase();
    BlueprintStorage storage(database->dbManager());
    QVERIFY(storage.add(sampleBlueprint(blueprintUid, u"bp"_s)));
    // The text differs from the stored "ControlSlider" in letter case alone, which shows that the
    // name is matched case-sensitively.
    QVERIFY(storage.client().exec(u"UPDATE NodePropertyInstances SET control = 'controlslider'"
                                  " WHERE name == 'level'"_s));
    const auto loaded = storage.load();
    QCOMPARE(loaded.size(), size_t(1));
    // The unreadable name costs the property its control but not the load. The device property of
    // the second node keeps ControlMenu.
    QCOMPARE(loaded[0].nodes[0].properties[0].control, Control::ControlNone);
    QCOMPARE(loaded[0].nodes[1].properties[0].control, Control::ControlMenu);
}

void tst_BlueprintStorage::systemBlueprintsAreNotStored()
{
    auto database = openDatabase();
    BlueprintStorage storage(database->dbManager());
    ActionBlueprint builtIn = sampleBlueprint(blueprintUid, u"Встроенный"_s);
    builtIn.system = true;
    // One warning is expected for each refused call below: add() and change() with the built-in
    // blueprint, then change() with the user's one. ignoreMessage() covers a single message per
    // call, hence the loop.
    const QRegularExpression refused(u"Built-in blueprint .* is not stored"_s);
    for (int i = 0; i < 3; ++i)
        QTest::ignoreMessage(QtWarningMsg, refused);
    QVERIFY(!storage.add(builtIn));
    QVERIFY(!storage.change(builtIn));
    // All five tables must stay empty, so the refusal has to come before any row is written, or be
    // undone completely.
    for (const QString &table :
         QStringList{u"ActionBlueprints"_s, u"NodeInstances"_s} + childTables)
        QCOMPARE(StorageTest::count(storage.client(), table), 0);

    // Changing a user blueprint into a built-in one must not remove the stored one either.
    ActionBlueprint user = sampleBlueprint(otherBlueprintUid, u"Свой"_s);
    QVERIFY(storage.add(user));
    user.system = true;
    QVERIFY(!storage.change(user));
    // The uid is the same as that of the stored blueprint, so a change() that deleted the old rows
    // before testing the system flag would leave nothing here.
    QCOMPARE(storage.load().size(), size_t(1));
}

void tst_BlueprintStorage::duplicateUidKeepsStoredBlueprint()
{
    auto database = openDatabase();
    BlueprintStorage storage(database->dbManager());
    const ActionBlueprint original = sampleBlueprint(blueprintUid, u"Первый"_s);
    QVERIFY(storage.add(original));
    ActionBlueprint copy(u"Второй"_s, blueprintUid);
    // The refused blueprint carries a node of its own, so that a node written despite the failure
    // would raise the count below from 2 to 3.
    copy.nodes.emplace_back(QUuid::createUuid(), u"math/sub"_s);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Can not execute sql"_s));
    QVERIFY(!storage.add(copy));

    QCOMPARE(StorageTest::count(storage.client(), u"NodeInstances"_s), 2);
    const auto loaded = storage.load();
    QCOMPARE(loaded.size(), size_t(1));
    // Name and graph must both be those of the first add(), so a clash of uids neither overwrites
    // nor merges.
    compareBlueprints(loaded[0], original);
}

void tst_BlueprintStorage::changeReplacesGraph()
{
    auto database = openDatabase();
    BlueprintStorage storage(database->dbManager());
    QVERIFY(storage.add(sampleBlueprint(blueprintUid, u"Старое имя"_s)));
    // The second blueprint uses the same node uids, so change() must pick the rows to replace by
    // blueprint and not by node uid.
    QVERIFY(storage.add(sampleBlueprint(otherBlueprintUid, u"Другой"_s)));

    ActionBlueprint changed = sampleBlueprint(blueprintUid, u"Новое имя"_s);
    // Dropping the first node leaves the device node at index 0, which is then moved. The new
    // graph has one node, one input and one property.
    changed.nodes.erase(changed.nodes.begin());
    changed.nodes[0].x = 99;
    QVERIFY(storage.change(changed));

    const auto loaded = storage.load();
    QCOMPARE(loaded.size(), size_t(2));
    compareBlueprints(*findBlueprint(loaded, blueprintUid), changed);
    compareBlueprints(*findBlueprint(loaded, otherBlueprintUid),
                      sampleBlueprint(otherBlueprintUid, u"Другой"_s));
    // One node of the changed blueprint plus two of the other make 3, and one plus three
    // properties make 4. With the old rows left behind the counts would be 5 and 7.
    QCOMPARE(StorageTest::count(storage.client(), u"NodeInstances"_s), 3);
    QCOMPARE(StorageTest::count(storage.client(), u"NodePropertyInstances"_s), 4);
}

void tst_BlueprintStorage::failedChangeKeepsStoredBlueprint()
{
    auto database = openDatabase();
    BlueprintStorage storage(database->dbManager());
    const ActionBlueprint original = sampleBlueprint(blueprintUid, u"Было"_s);
    QVERIFY(storage.add(original));

    // Stands in for any failure half-way through writing the new graph (a full disk,
    // a locked file): the node insert is refused.
    QVERIFY(storage.client().exec(
            u"CREATE TRIGGER refuse_node BEFORE INSERT ON NodeInstances"
            " WHEN NEW.type == 'broken' BEGIN SELECT RAISE(ABORT, 'refused'); END"_s));
    // The two sample nodes pass the trigger and the third is refused, so the failure can come
    // after part of the new graph is written. The old graph survives only if the whole change is
    // undone as one transaction.
    ActionBlueprint changed = sampleBlueprint(blueprintUid, u"Стало"_s);
    changed.nodes.emplace_back(QUuid::createUuid(), u"broken"_s);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"refused"_s));
    QVERIFY(!storage.change(changed));

    const auto loaded = storage.load();
    QCOMPARE(loaded.size(), size_t(1));
    // The comparison covers the name as well, so a change that kept the old nodes but had already
    // renamed the blueprint would fail here.
    compareBlueprints(loaded[0], original);
}

void tst_BlueprintStorage::removeCascades()
{
    auto database = openDatabase();
    BlueprintStorage storage(database->dbManager());
    QVERIFY(storage.add(sampleBlueprint(blueprintUid, u"Удаляемый"_s)));
    // The kept blueprint has the same node uids as the removed one, so a removal by node uid would
    // damage it.
    const ActionBlueprint kept = sampleBlueprint(otherBlueprintUid, u"Остаётся"_s);
    QVERIFY(storage.add(kept));
    DbManager::Client &client = storage.client();

    // Child rows are linked with ON DELETE CASCADE, which SQLite honours only on connections where
    // foreign key enforcement is turned on.
    QVERIFY(storage.remove(blueprintUid));
    QVERIFY(!storage.remove(QUuid::createUuid())); // nothing stored under it: nothing goes, and it says so

    // What remains is exactly one sample blueprint: 2 nodes, 2 inputs, 1 output and 3 properties.
    QCOMPARE(StorageTest::count(client, u"ActionBlueprints"_s), 1);
    QCOMPARE(StorageTest::count(client, u"NodeInstances"_s), 2);
    QCOMPARE(StorageTest::count(client, u"NodeInputInstances"_s), 2);
    QCOMPARE(StorageTest::count(client, u"NodeOutputInstances"_s), 1);
    QCOMPARE(StorageTest::count(client, u"NodePropertyInstances"_s), 3);
    for (const QString &table : childTables) {
        // Right totals could still hide the wrong rows, so this counts rows whose node no longer
        // exists. The table name is inserted as text because SQL parameters can not stand for
        // identifiers.
        QCOMPARE(StorageTest::firstRow(client, u"SELECT count(*) FROM %1 WHERE node_id NOT IN"
                                               " (SELECT id FROM NodeInstances)"_s.arg(table))
                         .value(0)
                         .toInt(),
                 0);
    }
    const auto loaded = storage.load();
    QCOMPARE(loaded.size(), size_t(1));
    compareBlueprints(loaded[0], kept);
}

void tst_BlueprintStorage::upgradeFromVersion1_data()
{
    QTest::addColumn<QByteArray>("value");
    // Tells whether the upgrade should fill the limits from the item names held in an enum value.
    QTest::addColumn<bool>("gainsItems");

    QTest::addRow("enum with items")
            << QByteArray(R"({"type":"enum","value":{"index":1,"values":["Off","On"]}})") << true;
    // With no names in the value there is nothing to copy, so the old limits stay.
    QTest::addRow("enum without items")
            << QByteArray(R"({"type":"enum","value":{"index":0,"values":[]}})") << false;
    QTest::addRow("integer") << QByteArray(R"({"type":"integer","value":5})") << false;
    // Text that does not parse must pass through the upgrade untouched and must not stop it.
    QTest::addRow("not json") << QByteArray("{broken") << false;
}

void tst_BlueprintStorage::upgradeFromVersion1()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, gainsItems);

    const QByteArray oldLimits = R"({"type":"void","inputHint":"none"})";
    {
        auto database = openDatabase();
        // A plain client is used because constructing BlueprintStorage here would create the
        // current tables before the old ones could be written.
        DbManager::Client client = database->dbManager()->open();
        for (const QString &sql : version1Tables)
            QVERIFY(client.exec(sql));
        writeVersion(client, 1);
        QVERIFY(client.exec(u"INSERT INTO ActionBlueprints VALUES (:uid, 'Старый', 0)"_s,
                            {{u":uid"_s, blueprintUid.toRfc4122()}}));
        // The row id 7 is chosen by hand and repeated as node_id in the property below, which ties
        // the two together.
        QVERIFY(client.exec(
                u"INSERT INTO NodeInstances VALUES (7, :uid, 'logic/select', 1, 2,"
                " :bp)"_s,
                {{u":uid"_s, firstNodeUid.toRfc4122()}, {u":bp"_s, blueprintUid.toRfc4122()}}));
        // Values are given by position and follow the eight version-1 columns: id 3, exposed 1,
        // global name 'g', node_id 7. There is no control among them.
        QVERIFY(client.exec(u"INSERT INTO NodePropertyInstances VALUES (3, 'mode', 'Режим',"
                            " :value, :limits, 1, 'g', 7)"_s,
                            {{u":value"_s, value}, {u":limits"_s, oldLimits}}));
    }

    auto database = openDatabase();
    // The constructor performs the upgrade, so the checks that follow see its result before
    // anything is loaded.
    BlueprintStorage storage(database->dbManager());
    DbManager::Client &client = storage.client();
    QCOMPARE(StorageTest::versionRows(client, u"ActionBlueprints"_s), u"(0, 3)"_s);
    const QVariantList row = StorageTest::firstRow(
            client, u"SELECT value, value_limits, control FROM NodePropertyInstances"_s);
    QCOMPARE(row.value(0).toByteArray(), value);
    // Rows from version 1 get no control name, unlike new ones, which store "ControlNone". load()
    // reads both as ControlNone.
    QCOMPARE(row.value(2).toString(), QString(u""_s));
    // For the value with "Off" and "On" the limits become enum limits with those two items. In the
    // other cases the old text must come back byte for byte, so the expected JSON is built with
    // the same serialiser.
    const QByteArray expectedLimits
            = gainsItems ? variantToJson(Model::ValueLimits::fromEnumLimits({u"Off"_s, u"On"_s})
                                                 .toVariant(QVersionNumber(5, 8, 0)))
                         : oldLimits;
    QCOMPARE(row.value(1).toByteArray(), expectedLimits);

    const auto loaded = storage.load();
    QCOMPARE(loaded.size(), size_t(1));
    QCOMPARE(loaded[0].nodes.size(), size_t(1));
    const Model::NodePropertyInstance &property = loaded[0].nodes[0].properties.at(0);
    QCOMPARE(property.control, Control::ControlNone);
    QCOMPARE(property.userDescription, u"Режим"_s);
    QVERIFY(property.exposed);
    if (gainsItems)
        QCOMPARE(property.valueLimits.enumItems(), (QStringList{u"Off"_s, u"On"_s}));
}

void tst_BlueprintStorage::newerVersionLeftAlone()
{
    {
        auto database = openDatabase();
        DbManager::Client client = database->dbManager()->open();
        for (const QString &sql : version1Tables)
            QVERIFY(client.exec(sql));
        // Version 4 is above the 3 this storage writes. The tables keep the version-1 layout, so
        // any upgrade step that ran would be visible as a new column.
        writeVersion(client, 4);
    }
    auto database = openDatabase();
    BlueprintStorage storage(database->dbManager());
    QCOMPARE(StorageTest::versionRows(storage.client(), u"ActionBlueprints"_s), u"(0, 4)"_s);
    QVERIFY(!StorageTest::columns(storage.client(), u"NodePropertyInstances"_s)
                     .contains(u"control"_s));
}

void tst_BlueprintStorage::unreadableListIsReported()
{
    auto database = openDatabase();
    BlueprintStorage storage(database->dbManager());
    QVERIFY(storage.add(sampleBlueprint(blueprintUid, u"Свет"_s)));
    // Starts as false so that the check after the first load proves that load() sets it on
    // success.
    bool ok = false;
    QCOMPARE(storage.load(&ok).size(), size_t(1));
    QVERIFY(ok);
    // Reads of the list fail: a column that cannot be computed.
    QVERIFY(storage.client().exec(u"ALTER TABLE ActionBlueprints RENAME COLUMN system TO kept"_s));
    // The column keeps its old name but is now computed at each read, where json() raises an error
    // on the malformed text. Being VIRTUAL, it is not evaluated when added, and SQLite does not
    // accept a STORED one in ADD COLUMN.
    QVERIFY(storage.client().exec(u"ALTER TABLE ActionBlueprints ADD COLUMN system BOOLEAN"
                                  " GENERATED ALWAYS AS (json('not json')) VIRTUAL"_s));
    // An empty list alone could mean that nothing is stored; ok tells the two apart. It is still
    // true from the load above, so load() must actively clear it.
    QVERIFY(storage.load(&ok).empty());
    QVERIFY(!ok);
}

void tst_BlueprintStorage::unreadableGraphFailsTheLoad_data()
{
    // The table whose rows of the first blueprint cannot be read, the column made to fail
    // and the column that picks those rows.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("key");
    // Nodes are picked by the blueprint they belong to, while rows of the other three tables are
    // picked by their node.
    QTest::addRow("nodes") << u"NodeInstances"_s << u"type"_s << u"blueprint_uid"_s;
    QTest::addRow("inputs") << u"NodeInputInstances"_s << u"name"_s << u"node_id"_s;
    QTest::addRow("outputs") << u"NodeOutputInstances"_s << u"name"_s << u"node_id"_s;
    QTest::addRow("properties") << u"NodePropertyInstances"_s << u"name"_s << u"node_id"_s;
}

void tst_BlueprintStorage::unreadableGraphFailsTheLoad()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, key);
    auto database = openDatabase();
    BlueprintStorage storage(database->dbManager());
    QVERIFY(storage.add(sampleBlueprint(blueprintUid, u"Свет"_s)));
    QVERIFY(storage.add(ActionBlueprint(u"Пустой"_s, otherBlueprintUid)));
    bool ok = false;
    QCOMPARE(storage.load(&ok).size(), size_t(2));
    QVERIFY(ok);

    DbManager::Client &client = storage.client();
    // Builds the SQL literal that the key is compared with: the blueprint uid as a blob, X'...'
    // with 32 hex digits for 16 bytes, or the integer row id of the first node. It goes in as text
    // because a column definition can not hold bound parameters.
    const QString picked = key == u"blueprint_uid"_s
            ? u"X'%1'"_s.arg(QString::fromLatin1(blueprintUid.toRfc4122().toHex()))
            : StorageTest::scalar(client, u"SELECT id FROM NodeInstances WHERE uid == X'%1'"_s.arg(
                                                  QString::fromLatin1(firstNodeUid.toRfc4122().toHex())))
                      .toString();
    // An empty literal would mean that the node row was not found, and would make the statement
    // below invalid.
    QVERIFY(!picked.isEmpty());
    // Only the picked rows give a value that cannot be computed.
    QVERIFY(client.exec(u"ALTER TABLE %1 RENAME COLUMN %2 TO kept"_s.arg(table, column)));
    // For inputs, with a first node of row id 1, the expression reads CASE WHEN node_id == 1 THEN
    // json('not json') ELSE kept END. Rows of other nodes still return their real name.
    QVERIFY(client.exec(u"ALTER TABLE %1 ADD COLUMN %2 TEXT GENERATED ALWAYS AS"
                        " (CASE WHEN %3 == %4 THEN json('not json') ELSE kept END) VIRTUAL"_s.arg(
                                table, column, key, picked)));

    // Two warnings are expected, one for the failed statement and one saying that the blueprint is
    // incomplete. Qt Test fails the test if either does not arrive.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Can not execute sql"_s));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"could not be read whole"_s));
    const auto loaded = storage.load(&ok);
    // One unreadable part is enough to clear ok. The test does not settle whether the other,
    // intact blueprint is still returned.
    QVERIFY(!ok);
    // Nothing half read is handed out.
    QVERIFY(!findBlueprint(loaded, blueprintUid));
}

// The moc output is included after this because a Q_OBJECT class declared in a .cpp file needs its
// meta-object code in the same translation unit.
TARVIK_TEST_MAIN(tst_BlueprintStorage)
#include "tst_blueprintstorage.moc"
