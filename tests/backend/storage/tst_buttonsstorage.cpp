/*
 * Checks that ButtonsStorage keeps buttons intact in a SQLite table and brings older tables up to
 * date. Buttons made by the helpers go through add(), change() and remove() and are compared as
 * whole models after load(), while column layout, schema version and the JSON text of the
 * blueprints are read directly through the storage's client. Upgrade tests write the old table on
 * a plain client before constructing the storage, since its constructor does the upgrade.
 */
#include "storage/buttonsstorage.h"
#include "storage/storagedatabase.h"

#include "storagetestutils.h"
#include "tarviktest.h"

#include <QTemporaryDir>

#include <algorithm>

namespace {

const QUuid partUid{u"{11111111-2222-4333-8444-555555555555}"_s};
const QUuid blueprintUid{u"{bbbbbbbb-2222-4333-8444-555555555555}"_s};
const QUuid nodeUid{u"{cccccccc-2222-4333-8444-555555555555}"_s};
const QUuid zoneUid{u"{dddddddd-2222-4333-8444-555555555555}"_s};

// Each call gives a new random uid, so buttons made here never clash on the primary key. The
// fields are given distinct values so that swapped columns are noticed.
Model::Button button(const QString &name)
{
    Model::Button result;
    result.uid = QUuid::createUuid();
    result.partUid = partUid;
    result.name = name;
    result.x = 12.5;
    result.y = 7;
    result.width = 90;
    result.height = 45.5;
    result.onColor = u"#00ff00"_s;
    // Colours are kept as plain text, so a string that names no colour has to come back unchanged.
    result.offColor = u"not a colour"_s;
    result.toggle = true;
    // This is the opposite of what buttons upgraded from version 1 get, so a value that was not
    // really stored would show.
    result.visible = false;
    return result;
}

Model::Button buttonWithBlueprints()
{
    Model::Button result = button(u"Свет"_s);
    using Control = Model::PropertyManualControl;
    // Covers both kinds of property, one bound to a node with a control and one known by a global
    // name without a control, and then an instance with empty lists.
    result.blueprints = {
            Model::ActionBlueprintInstance(
                    blueprintUid,
                    {Model::ExposedPropertyValue(nodeUid, u"level"_s,
                                                 Model::TypedValue::fromInteger(70),
                                                 Control::ControlSlider),
                     Model::ExposedPropertyValue(
                             u"global"_s, Model::TypedValue::fromString(u"текст"_s), std::nullopt)},
                    {zoneUid}),
            Model::ActionBlueprintInstance(QUuid::createUuid(), {}, {}),
    };
    return result;
}

// Works on a copy and removes the dependence on row order. Names must differ within a list, or
// equal ones could end up in either order.
std::vector<Model::Button> sortedByName(std::vector<Model::Button> buttons)
{
    std::sort(buttons.begin(), buttons.end(),
              [](const auto &a, const auto &b) { return a.name < b.name; });
    return buttons;
}

// The table as it was before the visible column: eleven columns, ending with action_sequence,
// which may be NULL.
const QString version1Table = u"CREATE TABLE Buttons (uid BLOB PRIMARY KEY UNIQUE NOT NULL, "
                              "part_uid BLOB NOT NULL, name TEXT NOT NULL, x REAL NOT NULL, "
                              "y REAL NOT NULL, width REAL NOT NULL, height REAL NOT NULL, "
                              "on_color TEXT NOT NULL, off_color TEXT NOT NULL, "
                              "toggle BOOL NOT NULL, action_sequence TEXT)"_s;

// Must be called once per database, because the table is created without IF NOT EXISTS. The single
// row has id 0, as versionRows() shows it later.
void writeVersionTable(DbManager::Client &client, int version)
{
    QVERIFY(client.exec(u"CREATE TABLE Buttons_version_table (id INTEGER PRIMARY KEY NOT NULL "
                        "UNIQUE, version INTEGER NOT NULL)"_s));
    QVERIFY(client.exec(u"INSERT INTO Buttons_version_table VALUES (0, :v)"_s,
                        {{u":v"_s, version}}));
}

} // namespace

class tst_ButtonsStorage : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void freshDatabase();
    void buttonsSurviveReopen();
    void blueprintColumn();
    void changeAndRemove();
    void upgradeFromVersion1();
    void newerVersionLeftAlone();

private:
    std::unique_ptr<StorageDatabase> openDatabase();

    // Removes the directory when destroyed or replaced by init(), so databases opened from it must
    // be closed before that.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_ButtonsStorage::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

std::unique_ptr<StorageDatabase> tst_ButtonsStorage::openDatabase()
{
    // The path is fixed within a test, so a second call after the first database is gone reopens
    // the same data.
    return std::make_unique<StorageDatabase>(m_dir->filePath(u"backend"_s));
}

void tst_ButtonsStorage::freshDatabase()
{
    auto database = openDatabase();
    ButtonsStorage storage(database->dbManager());
    QCOMPARE(StorageTest::columns(storage.client(), u"Buttons"_s),
             (QStringList{u"uid"_s, u"part_uid"_s, u"name"_s, u"x"_s, u"y"_s, u"width"_s,
                          u"height"_s, u"on_color"_s, u"off_color"_s, u"toggle"_s,
                          u"action_sequence"_s, u"visible"_s}));
    QCOMPARE(StorageTest::versionRows(storage.client(), u"Buttons"_s), u"(0, 2)"_s);

    // Constructing the storage again on a current database must leave the version alone and not
    // add the column twice.
    ButtonsStorage again(database->dbManager());
    QCOMPARE(StorageTest::versionRows(again.client(), u"Buttons"_s), u"(0, 2)"_s);
}

void tst_ButtonsStorage::buttonsSurviveReopen()
{
    // The default-constructed button checks that unset fields satisfy the NOT NULL columns.
    const std::vector<Model::Button> buttons{buttonWithBlueprints(), button(u"Пустая"_s),
                                             Model::Button()};
    {
        auto database = openDatabase();
        ButtonsStorage storage(database->dbManager());
        for (const auto &b : buttons)
            QVERIFY(storage.add(b));
    }
    auto database = openDatabase();
    ButtonsStorage storage(database->dbManager());
    const auto loaded = sortedByName(storage.load());
    QCOMPARE(loaded.size(), buttons.size());
    QVERIFY(loaded == sortedByName(buttons));
    // Sorted by code unit, "Пустая" comes before "Свет", so the button with blueprints is last, at
    // index 2.
    QCOMPARE(loaded[2].blueprints.size(), size_t(2));
    QCOMPARE(loaded[2].blueprints[0].properties[0].control,
             std::optional(Model::PropertyManualControl::ControlSlider));
}

void tst_ButtonsStorage::blueprintColumn()
{
    auto database = openDatabase();
    ButtonsStorage storage(database->dbManager());
    const Model::Button empty = button(u"a"_s);
    QVERIFY(storage.add(empty));
    // An empty list is written as the JSON text [] and not as NULL.
    QCOMPARE(StorageTest::firstRow(storage.client(), u"SELECT action_sequence FROM Buttons"_s)
                     .value(0)
                     .toByteArray(),
             QByteArray("[]"));

    // Both NULL and text that does not parse read as no blueprints, and neither loses the button:
    // its other fields still load.
    QVERIFY(storage.client().exec(u"UPDATE Buttons SET action_sequence = NULL"_s));
    QVERIFY(storage.load().front().blueprints.empty());
    QVERIFY(storage.client().exec(u"UPDATE Buttons SET action_sequence = '{broken'"_s));
    const auto loaded = storage.load();
    QCOMPARE(loaded.size(), size_t(1));
    QVERIFY(loaded.front().blueprints.empty());
    QCOMPARE(loaded.front().offColor, u"not a colour"_s);
}

void tst_ButtonsStorage::changeAndRemove()
{
    auto database = openDatabase();
    ButtonsStorage storage(database->dbManager());
    Model::Button a = button(u"a"_s);
    const Model::Button b = button(u"b"_s);
    QVERIFY(storage.add(a));
    QVERIFY(storage.add(b));

    const QUuid uid = a.uid;
    a = buttonWithBlueprints();
    // The helper made a new uid, so the old one is put back; change() finds the row by it.
    a.uid = uid;
    a.name = u"a"_s;
    QVERIFY(storage.change(a));
    // Changing a button that was never added must report failure, and the comparison below shows
    // that it adds no row either.
    QVERIFY(!storage.change(button(u"нет в базе"_s)));
    QVERIFY(sortedByName(storage.load()) == sortedByName({a, b}));

    QVERIFY(storage.remove(a.uid));
    QVERIFY(storage.load() == std::vector<Model::Button>{b});
    QVERIFY(storage.clear());
    QVERIFY(storage.load().empty());
}

void tst_ButtonsStorage::upgradeFromVersion1()
{
    // Supplies the uid and the blueprint list alone; the other fields of the old row are the
    // literals in the statement.
    const Model::Button old = buttonWithBlueprints();
    {
        auto database = openDatabase();
        DbManager::Client client = database->dbManager()->open();
        QVERIFY(client.exec(version1Table));
        // Values follow the column order of version1Table: 1, 2, 3, 4 are x, y, width and height,
        // and the 0 before the blueprints is toggle.
        QVERIFY(client.exec(
                u"INSERT INTO Buttons VALUES (:uid, :part, 'Старая', 1, 2, 3, 4, '#fff', '#000', "
                "0, :actions)"_s,
                {{u":uid"_s, old.uid.toRfc4122()},
                 {u":part"_s, partUid.toRfc4122()},
                 {u":actions"_s,
                  variantToJson(Model::ActionBlueprintInstance::listToVariant(old.blueprints))}}));
        writeVersionTable(client, 1);
    }
    auto database = openDatabase();
    ButtonsStorage storage(database->dbManager());
    QCOMPARE(StorageTest::versionRows(storage.client(), u"Buttons"_s), u"(0, 2)"_s);

    Model::Button expected;
    expected.uid = old.uid;
    expected.partUid = partUid;
    expected.name = u"Старая"_s;
    expected.x = 1;
    expected.y = 2;
    expected.width = 3;
    expected.height = 4;
    expected.onColor = u"#fff"_s;
    expected.offColor = u"#000"_s;
    expected.blueprints = old.blueprints;
    // Version 1 had no such column, so upgraded buttons must come out visible and not vanish from
    // view.
    expected.visible = true;
    QVERIFY(storage.load() == std::vector<Model::Button>{expected});
}

void tst_ButtonsStorage::newerVersionLeftAlone()
{
    {
        auto database = openDatabase();
        DbManager::Client client = database->dbManager()->open();
        QVERIFY(client.exec(version1Table));
        writeVersionTable(client, 3);
    }
    auto database = openDatabase();
    ButtonsStorage storage(database->dbManager());
    QCOMPARE(StorageTest::versionRows(storage.client(), u"Buttons"_s), u"(0, 3)"_s);
    // Version 3 is newer than the 2 this storage writes. Eleven columns mean that visible was not
    // added, so the table was left as found.
    QCOMPARE(StorageTest::columns(storage.client(), u"Buttons"_s).size(), 11);
}

TARVIK_TEST_MAIN(tst_ButtonsStorage)
#include "tst_buttonsstorage.moc"
