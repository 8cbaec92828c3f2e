/*
 * Saves mappings through BacnetStorage and loads them back from a real database in a temporary
 * folder. Beside the storage under test, a second client of the same database reads and damages
 * the tables directly, so stored rows can be checked and faults provoked without the storage's
 * help. Mappings are compared as text from describe(), and what was saved passes through
 * asStored() first, since some fields are not meant to survive. The database is made anew for each
 * test and data row.
 */
#include "storage/bacnetstorage.h"

#include "storagetestutils.h"
#include "tarviktest.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using Model::BacnetMapping;

namespace {

// Every stored field of a mapping as text, so that a failed comparison shows what differs.
QString describe(const BacnetMapping &m)
{
    const auto n = [](auto value) {
        return QString::number(value);
    };
    QStringList lines;
    lines << QStringList({n(m.enabled), m.deviceName, n(m.deviceId), m.interfaceName, n(m.port),
                          m.natGlobalIPv4, m.broadcastIPv4, n(m.apduTimeout), n(m.apduRetries),
                          m.location, n(m.allowTimeChange), m.locale,
                          m.availableInterfaces.join(u',')})
                     .join(u'|');
    for (const auto &e : m.entries) {
        lines << QStringList({u"entry"_s, n(int(e.type)), n(int(e.objectType)), n(e.instanceId),
                              n(int(e.units)), e.name, e.description, e.uid.toString(), e.property,
                              n(e.arrayIndex), n(e.multiplier), e.enumItems.join(u',')})
                         .join(u'|');
    }
    for (const auto &v : m.views) {
        // Of the members only the number is compared. That is enough here, because a loaded view
        // is expected to have none.
        lines << QStringList({u"view"_s, v.name, n(v.instanceId), n(v.groupKind), v.uid.toString(),
                              n(v.members.size())})
                         .join(u'|');
    }
    return lines.join(u'\n');
}

// Sets only what tells entries apart; the remaining fields keep their defaults until the caller
// changes them.
BacnetMapping::Entry entry(BacnetMapping::EntryType type, BacnetMapping::ObjectType objectType,
                           quint32 instance, const QString &name)
{
    BacnetMapping::Entry e;
    e.type = type;
    e.objectType = objectType;
    e.instanceId = instance;
    e.name = name;
    // Derived from the name, so the same name gives the same uid on each call. Two separately
    // built samples therefore compare equal, but entries of one mapping need different names to
    // have different uids.
    e.uid = QUuid::createUuidV5(QUuid(), name);
    return e;
}

BacnetMapping sampleMapping()
{
    BacnetMapping m;
    m.enabled = true;
    m.deviceName = u"Корпус 2"_s;
    // Larger than 2147483647, the greatest signed 32-bit number, so a signed conversion on the way
    // to the database or back would change it.
    m.deviceId = 4000000000u;
    m.interfaceName = u"eth0"_s;
    m.port = 47809;
    m.natGlobalIPv4 = u"203.0.113.5"_s;
    m.broadcastIPv4 = u"192.168.1.255"_s;
    m.apduTimeout = 60000;
    m.apduRetries = 250;
    m.location = u"Щитовая"_s;
    m.allowTimeChange = true;
    m.locale = u"en_GB"_s;

    auto zone = entry(BacnetMapping::EntryZonePower, BacnetMapping::ObjectAnalogValue, 7, u"Z"_s);
    zone.units = Model::BacnetEngineeringUnits::UNITS_PERCENT;
    zone.description = u"Мощность"_s;
    auto array = entry(BacnetMapping::EntryDeviceArrayValue, BacnetMapping::ObjectAnalogInput, 3,
                       u"A"_s);
    array.property = u"values"_s;
    // Set together with the property and the multiplier in this entry alone, so a column mixed up
    // between entries shows.
    array.arrayIndex = 2;
    array.multiplier = 0.25;
    auto button = entry(BacnetMapping::EntryButton, BacnetMapping::ObjectNone, 1, u"B"_s);
    // Instance numbers run 7, 3, 1 and names Z, A, B: an order by either would differ from the
    // order of the list.
    m.entries = {zone, array, button};

    BacnetMapping::View second(u"Second"_s, 2, QUuid::createUuidV5(QUuid(), u"v2"_s));
    second.instanceId = 20;
    BacnetMapping::View first(u"First"_s, 1, QUuid::createUuidV5(QUuid(), u"v1"_s));
    first.instanceId = 10;
    // The view with instance 20 stands before the one with 10, so loading them sorted by number or
    // by name would fail the comparison.
    m.views = {second, first};
    return m;
}

// What load gives back for a saved mapping: views keep only uid and instance number,
// entries lose their state texts, and the server fills the interfaces itself.
BacnetMapping asStored(BacnetMapping m)
{
    m.availableInterfaces.clear();
    for (auto &e : m.entries)
        e.enumItems.clear();
    for (auto &v : m.views) {
        // Starting from a fresh view drops the name, group kind and members at once; only the uid
        // and, below, the instance number are carried over.
        BacnetMapping::View stored(QString(), 0, v.uid);
        stored.instanceId = v.instanceId;
        v = stored;
    }
    return m;
}

} // namespace

class tst_BacnetStorage : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_db = std::make_unique<DbManager>(QDir(m_dir->path()), u"storage"_s, DbManager::Wal);
        // A client of its own, apart from those the storage uses, for looking at the tables
        // directly.
        m_raw = m_db->open();
    }
    void cleanup()
    {
        // Released in the reverse order of init(): the client depends on the manager, and the
        // manager's files lie in the folder.
        m_raw = DbManager::Client();
        m_db.reset();
        m_dir.reset();
    }

    void freshDatabaseGivesDefaultMapping()
    {
        BacnetStorage storage(m_db.get());
        QCOMPARE(describe(storage.load()), describe(BacnetMapping()));
        // Constructing the storage creates the tables and records their version in exactly one
        // row.
        QCOMPARE(StorageTest::count(m_raw, u"BacnetMapping_version_table"_s), 1);
        QCOMPARE(StorageTest::scalar(m_raw, u"SELECT version FROM BacnetMapping_version_table"_s)
                         .toInt(),
                 1);
    }

    void savedMappingLoadsInOrder()
    {
        // Fills in the interfaces, state texts and a view member on purpose, although they are not
        // stored: the comparison then shows that they are really left out and do not disturb the
        // rest.
        const BacnetMapping saved = [] {
            BacnetMapping m = sampleMapping();
            m.availableInterfaces = {u"eth0"_s, u"wlan0"_s};
            m.entries[0].enumItems = {u"off"_s, u"on"_s};
            BacnetMapping::ObjectReference member(3, 7, 1, 1);
            m.views[0].members.push_back(member);
            return m;
        }();
        {
            // The inner block ends this storage before the next one is made, so nothing it keeps
            // in memory can stand in for the file.
            BacnetStorage storage(m_db.get());
            QVERIFY(storage.save(saved));
        }
        // A new storage on the same file, as at the next start.
        BacnetStorage storage(m_db.get());
        QCOMPARE(describe(storage.load()), describe(asStored(saved)));
    }

    void nullTextsStoreTheColumnDefaults()
    {
        BacnetStorage storage(m_db.get());
        BacnetMapping m;
        // Set to null explicitly, so the test does not depend on what a new mapping holds.
        m.deviceName = QString();
        m.locale = QString();
        m.location = QString();
        QVERIFY(storage.save(m));
        const BacnetMapping loaded = storage.load();
        QCOMPARE(loaded.deviceName, u""_s);
        // A null locale comes back as the default of its column, unlike the other two texts, whose
        // default is empty.
        QCOMPARE(loaded.locale, u"ru_RU"_s);
        QCOMPARE(loaded.location, u""_s);
    }

    void saveReplacesEverything()
    {
        BacnetStorage storage(m_db.get());
        QVERIFY(storage.save(sampleMapping()));

        // One entry and no views, fewer than the sample has, so rows left from the first save
        // would show in the counts and in the loaded mapping.
        BacnetMapping second;
        second.deviceName = u"Other"_s;
        second.entries = {
                entry(BacnetMapping::EntryZoneMode, BacnetMapping::ObjectBinaryValue, 9, u"M"_s)};
        QVERIFY(storage.save(second));
        QCOMPARE(describe(storage.load()), describe(asStored(second)));
        QCOMPARE(StorageTest::count(m_raw, u"BacnetMapping"_s), 1);
        QCOMPARE(StorageTest::count(m_raw, u"BacnetMappingViews"_s), 0);

        // Saving a default mapping clears the entries but still keeps one row of settings.
        QVERIFY(storage.save(BacnetMapping()));
        QCOMPARE(StorageTest::count(m_raw, u"BacnetMappingEntries"_s), 0);
        QCOMPARE(StorageTest::count(m_raw, u"BacnetMapping"_s), 1);
        QCOMPARE(describe(storage.load()), describe(BacnetMapping()));
    }

    void entriesAreStoredWithTheirTexts()
    {
        BacnetStorage storage(m_db.get());
        QVERIFY(storage.save(sampleMapping()));
        // The id is the position in the list, counted from 0, and the types are stored as words
        // and not as enum numbers. The button has ObjectNone, which becomes an empty text, so its
        // row reads "2|button|".
        QCOMPARE(StorageTest::rowTexts(
                         m_raw,
                         u"SELECT id, type, object_type FROM BacnetMappingEntries ORDER BY id"_s),
                 QStringList({u"0|zone_power|analog_value"_s, u"1|array_value|analog_input"_s,
                              u"2|button|"_s}));
    }

    void unstorableMappingIsRefused_data()
    {
        // The columns are plain ints so that rows can carry 6 and 12 as well as named enum values;
        // the test casts them back.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("objectType");
        QTest::addRow("invalid source")
                << int(BacnetMapping::EntryInvalid) << int(BacnetMapping::ObjectAnalogValue);
        QTest::addRow("source out of range") << 6 << int(BacnetMapping::ObjectAnalogValue);
        QTest::addRow("object type out of range") << int(BacnetMapping::EntryButton) << 12;
    }
    void unstorableMappingIsRefused()
    {
        QFETCH(int, type);
        QFETCH(int, objectType);
        BacnetStorage storage(m_db.get());
        const BacnetMapping previous = sampleMapping();
        QVERIFY(storage.save(previous));

        BacnetMapping bad;
        bad.deviceName = u"Bad"_s;
        // The good entry comes first. A save that stopped only at the bad one would have replaced
        // the previous entries by then, and the comparison at the end would fail.
        bad.entries = {
                entry(BacnetMapping::EntryZonePower, BacnetMapping::ObjectAnalogValue, 1, u"ok"_s),
                entry(BacnetMapping::EntryType(type), BacnetMapping::ObjectType(objectType), 2,
                      u"bad"_s)};
        // Has to be set before the call. Qt Test also fails the test if the announced warning
        // never comes, so this checks the report as well as silencing it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^BACnet mapping not saved"_s));
        QVERIFY(!storage.save(bad));
        QCOMPARE(describe(storage.load()), describe(asStored(previous)));
    }

    void failedWriteKeepsThePreviousMapping()
    {
        BacnetStorage storage(m_db.get());
        const BacnetMapping previous = sampleMapping();
        QVERIFY(storage.save(previous));
        // The views are written last: their failure must undo the settings and entries.
        QVERIFY(m_raw.exec(u"DROP TABLE BacnetMappingViews"_s));

        BacnetMapping next;
        next.deviceName = u"Next"_s;
        next.entries
                = {entry(BacnetMapping::EntryButton, BacnetMapping::ObjectBinaryValue, 4, u"N"_s)};
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"BacnetMappingViews"_s));
        QVERIFY(!storage.save(next));
        // Read through the raw client, because load() needs the views table that was just dropped.
        QCOMPARE(StorageTest::scalar(m_raw, u"SELECT device_name FROM BacnetMapping"_s).toString(),
                 previous.deviceName);
        QCOMPARE(StorageTest::count(m_raw, u"BacnetMappingEntries"_s),
                 int(previous.entries.size()));
    }

    void unknownStoredTextsLoadAsNone()
    {
        BacnetStorage storage(m_db.get());
        // Written past the storage, with values save() would not produce. "zone_light" is no known
        // source, "Analog_Value" differs from the stored "analog_value" only in case, and the uid
        // is one byte long instead of 16.
        QVERIFY(m_raw.exec(u"INSERT INTO BacnetMappingEntries"
                           "  (id, type, object_type, instance_id, units, uid)"
                           "  VALUES (0, 'zone_light', 'Analog_Value', 5, 62, x'00')"_s));
        const BacnetMapping loaded = storage.load();
        // The row is kept, with the unreadable parts set to none, while its readable numbers
        // (instance 5, units 62) come through.
        QCOMPARE(loaded.entries.size(), size_t(1));
        const auto &e = loaded.entries.front();
        QCOMPARE(e.type, BacnetMapping::EntryInvalid);
        QCOMPARE(e.objectType, BacnetMapping::ObjectNone);
        QCOMPARE(e.instanceId, 5u);
        QCOMPARE(e.units, Model::BacnetEngineeringUnits::UNITS_DEGREES_CELSIUS);
        QVERIFY(e.uid.isNull());
        QVERIFY(e.name.isEmpty());
        QCOMPARE(e.arrayIndex, 0);
    }

    void unreadableMappingIsReported_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addRow("settings") << u"BacnetMapping"_s;
        QTest::addRow("entries") << u"BacnetMappingEntries"_s;
        QTest::addRow("views") << u"BacnetMappingViews"_s;
    }

    void unreadableMappingIsReported()
    {
        QFETCH(QString, table);
        BacnetStorage storage(m_db.get());
        QVERIFY(storage.save(sampleMapping()));
        // Starts as false, so the true checked below can only come from load().
        bool ok = false;
        QCOMPARE(describe(storage.load(&ok)), describe(asStored(sampleMapping())));
        QVERIFY(ok);
        // The version row says the tables exist, so nothing makes them again.
        QVERIFY(m_raw.exec(u"ALTER TABLE %1 RENAME TO Elsewhere"_s.arg(table)));
        // Whichever of the three tables is unreadable, the result is a complete default mapping
        // and never a mixture of loaded and default parts. The flag tells this apart from a
        // database that really holds defaults.
        QCOMPARE(describe(storage.load(&ok)), describe(BacnetMapping()));
        QVERIFY(!ok);
    }

    void secondConstructionKeepsTheTables()
    {
        {
            BacnetStorage storage(m_db.get());
            QVERIFY(storage.save(sampleMapping()));
        }
        // The constructor runs again on existing tables and must neither empty them nor change the
        // recorded version.
        BacnetStorage again(m_db.get());
        QCOMPARE(again.load().entries.size(), sampleMapping().entries.size());
        QCOMPARE(StorageTest::scalar(m_raw, u"SELECT version FROM BacnetMapping_version_table"_s)
                         .toInt(),
                 1);
    }

private:
    // Declared in the order they depend on each other, so that plain destruction also runs from
    // the client back to the folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DbManager> m_db;
    DbManager::Client m_raw;
};

TARVIK_TEST_MAIN(tst_BacnetStorage)
#include "tst_bacnetstorage.moc"
