/*
 * Checks that ModbusMappingStorage saves a mapping as a whole and returns it in the user's order,
 * although its items are spread over one table for each kind. Maps are written as short words:
 * mapFrom() builds a mapping from them, the storage saves and loads it, and wordsOf() turns the
 * result back into words for a plain string comparison. A second client, m_raw, works on the same
 * database to inspect rows or to break tables behind the storage's back. The failure tests save a
 * good mapping first, so they can tell a refused or rolled back write from a partial one.
 */
#include "storage/modbusmappingstorage.h"

#include "storagetestutils.h"
#include "tarviktest.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using Model::ModbusMapping;
using MapItem = ModbusMapping::MapItem;

namespace {

// The target of a word: its kind, address and property name, not its cast.
QUuid uidOf(const QString &word)
{
    // A version 5 uuid depends only on its input, so the expected uid can be computed again from
    // the loaded word. Both "p3:int16:power" and "p3:float64:power" hash "p3power", which lets a
    // test change the cast without changing the target.
    return QUuid::createUuidV5(QUuid(), word.section(u':', 0, 0) + word.section(u':', 2, 2));
}

// A map written as words: "z<address>" a zone, "b<address>" a button,
// "p<address>:<cast text>:<property>" a device property; uids follow from the words.
ModbusMapping mapFrom(const QString &words)
{
    ModbusMapping mapping;
    for (const QString &word : words.split(u' ', Qt::SkipEmptyParts)) {
        // For "p9:float32:power" this drops the letter and takes "9" before the first colon. A
        // word without a colon, such as "z1", gives its whole rest, "1".
        const auto address = quint16(word.mid(1).section(u':', 0, 0).toUInt());
        switch (word.at(0).unicode()) {
        case 'z':
            mapping.items.emplace_back(address, ModbusMapping::ZoneItem(uidOf(word)));
            break;
        case 'b':
            mapping.items.emplace_back(address, ModbusMapping::ButtonItem(uidOf(word)));
            break;
        default: {
            ModbusMapping::PropertyItem property;
            property.uid = uidOf(word);
            // The multiplier 1.5 here and the array index 3 below are fixed marks. wordsOf()
            // expects exactly these, so change them in both places.
            property.conversion = {ModbusMapping::castFromString(word.section(u':', 1, 1)), 1.5};
            property.property = word.section(u':', 2, 2);
            property.arrayIndex = 3;
            mapping.items.emplace_back(address, property);
        }
        }
    }
    return mapping;
}

// The map back as the words it was made from, with every stored field checked.
QString wordsOf(const ModbusMapping &mapping)
{
    QStringList words;
    for (const MapItem &item : mapping.items) {
        QString word;
        QUuid uid;
        switch (item.type) {
        case MapItem::TypeZone:
            word = u"z%1"_s.arg(item.address);
            // std::get throws if the type tag and the stored alternative disagree, so such an item
            // cannot pass unnoticed.
            uid = std::get<ModbusMapping::ZoneItem>(item.item).uid;
            break;
        case MapItem::TypeButton:
            word = u"b%1"_s.arg(item.address);
            uid = std::get<ModbusMapping::ButtonItem>(item.item).uid;
            break;
        case MapItem::TypeProperty: {
            const auto &property = std::get<ModbusMapping::PropertyItem>(item.item);
            word = u"p%1:%2:%3"_s.arg(item.address)
                           .arg(ModbusMapping::castToString(property.conversion.cast),
                                property.property);
            uid = property.uid;
            if (property.conversion.multiplier != 1.5 || property.arrayIndex != 3)
                word += u"!fields"_s;
            break;
        }
        }
        // The mark is cut off before hashing. Otherwise "p2:int32:power!fields" would hash
        // "p2power!fields" and report a wrong uid as well.
        if (uid != uidOf(word.section(u'!', 0, 0)))
            word += u"!uid"_s;
        words << word;
    }
    return words.join(u' ');
}

QString settingsOf(const ModbusMapping &m)
{
    return u"%1|%2|%3|%4"_s.arg(m.enabled).arg(m.port).arg(m.bindAddress).arg(m.deviceId);
}

} // namespace

class tst_ModbusMappingStorage : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_db = std::make_unique<DbManager>(QDir(m_dir->path()), u"storage"_s, DbManager::Wal);
        // The tests use this client for raw SQL, while the storage under test gets the manager
        // itself.
        m_raw = m_db->open();
    }
    void cleanup()
    {
        // Goes from user to owner: the client is released before its manager, and the manager
        // before the directory that holds the database file.
        m_raw = DbManager::Client();
        m_db.reset();
        m_dir.reset();
    }

    void freshDatabaseGivesDefaultMapping()
    {
        ModbusMappingStorage storage(m_db.get());
        const ModbusMapping loaded = storage.load();
        QCOMPARE(settingsOf(loaded), settingsOf(ModbusMapping()));
        QVERIFY(loaded.items.empty());
        QCOMPARE(StorageTest::scalar(m_raw, u"SELECT version FROM ModbusMapping_version_table"_s)
                         .toInt(),
                 1);
    }

    void mapReloadsInTheUsersOrder_data()
    {
        QTest::addColumn<QString>("words");
        // The kinds live in separate tables, so their common order must be rebuilt on load. A load
        // that merely joined the tables one after another would break up this mix.
        QTest::addRow("button, zone, property") << u"b4 z1 p9:float32:power"_s;
        QTest::addRow("interleaved") << u"p0:int16:a z0 b0 p2:uint32:b z1 b7 p6:float64:c"_s;
        QTest::addRow("grouped") << u"z0 z1 p0:int64:x b0"_s;
        // Sorting by address would turn this into "z2 z5 z9"; the saved order has to win.
        QTest::addRow("one kind, unsorted addresses") << u"z9 z2 z5"_s;
        QTest::addRow("empty") << u""_s;
    }
    void mapReloadsInTheUsersOrder()
    {
        QFETCH(QString, words);
        ModbusMapping saved = mapFrom(words);
        saved.enabled = true;
        saved.port = 1502;
        saved.bindAddress = u"127.0.0.1"_s;
        saved.deviceId = 247;
        {
            ModbusMappingStorage storage(m_db.get());
            QVERIFY(storage.save(saved));
        }
        // A new storage object, so the result cannot come from anything the saving object kept in
        // memory.
        ModbusMappingStorage storage(m_db.get());
        const ModbusMapping loaded = storage.load();
        QCOMPARE(wordsOf(loaded), words);
        QCOMPARE(settingsOf(loaded), settingsOf(saved));
    }

    void rowsFollowTheListPositions()
    {
        ModbusMappingStorage storage(m_db.get());
        QVERIFY(storage.save(mapFrom(u"z0 z1 z2 z3 p0:int16:a"_s)));
        // Three items replace five. Rows left over from the first save would appear below as ids 3
        // and 4 or as extra zones.
        QVERIFY(storage.save(mapFrom(u"b4 z1 p9:float32:power"_s)));
        // The id is the position in the list, counted from 0, so "0|4" is the first item, b4, at
        // address 4.
        QCOMPARE(StorageTest::rowTexts(m_raw,
                                       u"SELECT id, address FROM ModbusMapping ORDER BY id"_s),
                 QStringList({u"0|4"_s, u"1|1"_s, u"2|9"_s}));
        // mapping_id repeats that position and ties the row to its address: b4 is 0, z1 is 1 and
        // p9 is 2.
        QCOMPARE(StorageTest::rowTexts(m_raw, u"SELECT mapping_id FROM ModbusMappingButton"_s),
                 QStringList({u"0"_s}));
        QCOMPARE(StorageTest::rowTexts(m_raw, u"SELECT mapping_id FROM ModbusMappingZone"_s),
                 QStringList({u"1"_s}));
        QCOMPARE(StorageTest::rowTexts(
                         m_raw,
                         u"SELECT mapping_id, number_cast FROM ModbusMappingDeviceProperty"_s),
                 QStringList({u"2|float32"_s}));
        QCOMPARE(StorageTest::count(m_raw, u"ModbusMappingStatus"_s), 1);

        // Saving an empty mapping clears the item tables, but the settings keep their single row.
        QVERIFY(storage.save(ModbusMapping()));
        for (const QString &table : {u"ModbusMapping"_s, u"ModbusMappingZone"_s,
                                     u"ModbusMappingDeviceProperty"_s, u"ModbusMappingButton"_s})
            QCOMPARE(StorageTest::count(m_raw, table), 0);
        QCOMPARE(StorageTest::count(m_raw, u"ModbusMappingStatus"_s), 1);
    }

    void nullBindAddressStoresTheDefault()
    {
        ModbusMappingStorage storage(m_db.get());
        ModbusMapping m;
        // Qt binds a null QString as SQL NULL, so the storage has to put a usable address in its
        // place.
        m.bindAddress = QString();
        QVERIFY(storage.save(m));
        QCOMPARE(storage.load().bindAddress, u"0.0.0.0"_s);
    }

    void unknownCastLoadsAsFloat64_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addRow("column default") << u""_s;
        QTest::addRow("unknown name") << u"int8"_s;
        // Cast names are matched with their case, so "INT16" counts as unknown even though "int16"
        // is valid.
        QTest::addRow("other case") << u"INT16"_s;
    }
    void unknownCastLoadsAsFloat64()
    {
        QFETCH(QString, stored);
        ModbusMappingStorage storage(m_db.get());
        QVERIFY(storage.save(mapFrom(u"p3:int16:power"_s)));
        // Writes the text directly, since save() would only store names that belong to a cast.
        QVERIFY(m_raw.exec(u"UPDATE ModbusMappingDeviceProperty SET number_cast = :cast"_s,
                           {{u":cast"_s, stored}}));
        QCOMPARE(wordsOf(storage.load()), u"p3:float64:power"_s);
    }

    void unstorableMappingIsRefused_data()
    {
        QTest::addColumn<int>("defect");
        QTest::addRow("property without name") << 0;
        QTest::addRow("property with null name") << 1;
        QTest::addRow("target of another kind") << 2;
    }
    void unstorableMappingIsRefused()
    {
        QFETCH(int, defect);
        ModbusMappingStorage storage(m_db.get());
        const QString previous = u"z1 p2:int32:power b3"_s;
        QVERIFY(storage.save(mapFrom(previous)));

        ModbusMapping bad = mapFrom(u"z7 p8:int16:x b9"_s);
        // The earlier save left this off, so the last check shows whether the settings of a
        // refused mapping reached the database.
        bad.enabled = true;
        auto &property = std::get<ModbusMapping::PropertyItem>(bad.items[1].item);
        switch (defect) {
        case 0:
            property.property = u""_s;
            break;
        case 1:
            property.property = QString();
            break;
        default:
            // The tag now says zone while the variant still holds the button b9, so tag and
            // content contradict each other.
            bad.items[2].type = MapItem::TypeZone;
        }
        // Must be registered before the call. The test also fails if the warning does not appear,
        // so the refusal has to be logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Modbus mapping not saved"_s));
        QVERIFY(!storage.save(bad));
        const ModbusMapping loaded = storage.load();
        QCOMPARE(wordsOf(loaded), previous);
        QVERIFY(!loaded.enabled);
    }

    void failedWriteKeepsThePreviousMapping()
    {
        ModbusMappingStorage storage(m_db.get());
        const QString previous = u"z1 p2:int32:power b3"_s;
        QVERIFY(storage.save(mapFrom(previous)));
        // Without the button table the save cannot be completed, since b6 has nowhere to go.
        // Whatever was written up to that point has to be rolled back.
        QVERIFY(m_raw.exec(u"DROP VIEW ModbusMappingButtonView"_s));
        QVERIFY(m_raw.exec(u"DROP TABLE ModbusMappingButton"_s));

        ModbusMapping next = mapFrom(u"z5 b6"_s);
        next.port = 1000;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"ModbusMappingButton"_s));
        QVERIFY(!storage.save(next));
        // The first save left the port at its default, 502. Finding 1000 here would mean that the
        // settings were kept without their items.
        QCOMPARE(StorageTest::scalar(m_raw, u"SELECT port FROM ModbusMappingStatus"_s).toInt(),
                 502);
        QCOMPARE(StorageTest::rowTexts(m_raw, u"SELECT address FROM ModbusMapping ORDER BY id"_s),
                 QStringList({u"1"_s, u"2"_s, u"3"_s}));
    }

    void unreadableTableFailsTheLoad_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addRow("settings") << u"ModbusMappingStatus"_s << u"bind_address"_s;
        QTest::addRow("zones") << u"ModbusMappingZone"_s << u"uid"_s;
        QTest::addRow("properties") << u"ModbusMappingDeviceProperty"_s << u"property"_s;
        QTest::addRow("buttons") << u"ModbusMappingButton"_s << u"uid"_s;
    }

    // Nothing of a map read in part is handed out: the rest would be served without it.
    void unreadableTableFailsTheLoad()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        ModbusMappingStorage storage(m_db.get());
        ModbusMapping stored = mapFrom(u"z1 p2:int32:power b3"_s);
        // Differs from the default port, so the final comparison also catches settings that were
        // read correctly but should have been dropped with the rest.
        stored.port = 1502;
        QVERIFY(storage.save(stored));
        // Starts false here and is true before the second load, so each result must really be
        // written by load().
        bool ok = false;
        QCOMPARE(wordsOf(storage.load(&ok)), u"z1 p2:int32:power b3"_s);
        QVERIFY(ok);
        QVERIFY(m_raw.exec(u"ALTER TABLE %1 RENAME COLUMN %2 TO kept"_s.arg(table, column)));
        // The renamed column frees its name for one that is computed on reading. A query on it can
        // still be prepared, but json() raises an error as soon as a row is read, so the failure
        // comes during execution.
        QVERIFY(m_raw.exec(u"ALTER TABLE %1 ADD COLUMN %2 TEXT GENERATED ALWAYS AS"
                           " (json('not json')) VIRTUAL"_s.arg(table, column)));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Can not execute sql"_s));
        const ModbusMapping loaded = storage.load(&ok);
        QVERIFY(!ok);
        QVERIFY(loaded.items.empty());
        QCOMPARE(settingsOf(loaded), settingsOf(ModbusMapping()));
    }

    void childWithoutItemRowLoadsAtAddressZero()
    {
        ModbusMappingStorage storage(m_db.get());
        // No ModbusMapping row has id 5, so this zone has no address. It must still be loaded,
        // with address 0, and not be lost.
        QVERIFY(m_raw.exec(u"INSERT INTO ModbusMappingZone (uid, mapping_id) VALUES (:uid, 5)"_s,
                           {{u":uid"_s, uidOf(u"z0"_s).toRfc4122()}}));
        QCOMPARE(wordsOf(storage.load()), u"z0"_s);
    }

private:
    // Declared so that destruction, which runs in reverse, also releases the client first and the
    // directory last.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DbManager> m_db;
    DbManager::Client m_raw;
};

TARVIK_TEST_MAIN(tst_ModbusMappingStorage)
#include "tst_modbusmappingstorage.moc"
