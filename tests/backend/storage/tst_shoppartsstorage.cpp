/*
 * Checks the storage of shop parts, pairs of uid and name in a SQLite table, including the
 * creation of the database file itself. Each test opens a StorageDatabase on a subfolder of its
 * own temporary folder and works through a ShopPartsStorage built on that database's manager. The
 * storage is declared after the database and is therefore destroyed before it. Tests that load
 * several parts sort them by name first, so they do not depend on the row order.
 */
#include "storage/shoppartsstorage.h"
#include "storage/storagedatabase.h"

#include "storagetestutils.h"
#include "tarviktest.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

class tst_ShopPartsStorage : public QObject
{
    Q_OBJECT

private slots:
    // Replaces the temporary folder before each test function, so each test begins without a
    // database file.
    void init();

    void freshDataFolder();
    void addChangeRemove();
    void emptyName();
    void duplicateUidKeepsStoredRow();
    void legacyReplacement();
    void survivesReopen();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_ShopPartsStorage::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_ShopPartsStorage::freshDataFolder()
{
    // QTemporaryDir creates just its own folder, so this subfolder does not exist yet and has to
    // be made by StorageDatabase.
    const QString backend = m_dir->filePath(u"backend"_s);
    StorageDatabase database(backend);
    ShopPartsStorage storage(database.dbManager());

    QVERIFY(QFile::exists(backend + u"/storage.sqlite"_s));
    // Asks SQLite itself for the journal mode, which shows that write-ahead logging is really in
    // force on the storage's connection.
    QCOMPARE(StorageTest::firstRow(storage.client(), u"PRAGMA journal_mode"_s).value(0).toString(),
             u"wal"_s);
    // The exact list also shows that opening the database creates no tables for storages that were
    // not constructed.
    QCOMPARE(StorageTest::tables(storage.client()),
             (QStringList{u"ShopParts"_s, u"ShopParts_version_table"_s}));
    QCOMPARE(StorageTest::columns(storage.client(), u"ShopParts"_s),
             (QStringList{u"uid"_s, u"name"_s}));
    QCOMPARE(StorageTest::versionRows(storage.client(), u"ShopParts"_s), u"(0, 1)"_s);
    QVERIFY(storage.load().empty());

    // A second construction finds everything in place.
    ShopPartsStorage again(database.dbManager());
    QCOMPARE(StorageTest::versionRows(again.client(), u"ShopParts"_s), u"(0, 1)"_s);
}

void tst_ShopPartsStorage::addChangeRemove()
{
    StorageDatabase database(m_dir->filePath(u"backend"_s));
    ShopPartsStorage storage(database.dbManager());
    const Model::ShopPart first(QUuid::createUuid(), u"Первый этаж"_s);
    const Model::ShopPart second(QUuid::createUuid(), u"Второй этаж"_s);
    QVERIFY(storage.add(first));
    QVERIFY(storage.add(second));

    // The copy keeps the uid, by which change() finds the row to rename.
    Model::ShopPart renamed = first;
    renamed.name = u"Цокольный этаж"_s;
    QVERIFY(storage.change(renamed));
    // An unknown uid makes change() return false without adding a part, as the count of one after
    // load() confirms.
    QVERIFY(!storage.change(Model::ShopPart(QUuid::createUuid(), u"нет такого"_s)));
    QVERIFY(storage.remove(second.uid));
    QVERIFY(!storage.remove(QUuid::createUuid()));

    const auto parts = storage.load();
    QCOMPARE(parts.size(), size_t(1));
    QCOMPARE(parts.front(), renamed);

    QVERIFY(storage.clear());
    QVERIFY(storage.load().empty());
}

void tst_ShopPartsStorage::emptyName()
{
    StorageDatabase database(m_dir->filePath(u"backend"_s));
    ShopPartsStorage storage(database.dbManager());
    // A null QString must be accepted as a name. isEmpty() below is true for null and empty
    // strings alike, so the test leaves open which of the two comes back.
    const Model::ShopPart part(QUuid::createUuid(), QString());
    QVERIFY(storage.add(part));
    const auto parts = storage.load();
    QCOMPARE(parts.size(), size_t(1));
    QCOMPARE(parts.front().uid, part.uid);
    QVERIFY(parts.front().name.isEmpty());
}

void tst_ShopPartsStorage::duplicateUidKeepsStoredRow()
{
    StorageDatabase database(m_dir->filePath(u"backend"_s));
    ShopPartsStorage storage(database.dbManager());
    const QUuid uid = QUuid::createUuid();
    QVERIFY(storage.add(Model::ShopPart(uid, u"первый"_s)));
    // The refused insert logs a warning that names the table. It must be announced before add()
    // runs, or Qt Test would not treat it as expected.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"ShopParts"_s));
    QVERIFY(!storage.add(Model::ShopPart(uid, u"второй"_s)));
    const auto parts = storage.load();
    QCOMPARE(parts.size(), size_t(1));
    // The first name must survive: add() refuses a known uid and does not overwrite the row.
    QCOMPARE(parts.front().name, u"первый"_s);
}

void tst_ShopPartsStorage::legacyReplacement()
{
    StorageDatabase database(m_dir->filePath(u"backend"_s));
    ShopPartsStorage storage(database.dbManager());
    QVERIFY(storage.add(Model::ShopPart(QUuid::createUuid(), u"старый"_s)));

    const std::vector<Model::ShopPart> legacy{Model::ShopPart(QUuid::createUuid(), u"A"_s),
                                              Model::ShopPart(QUuid::createUuid(), u"B"_s)};
    // Clearing comes first, otherwise the old part would stay beside the new ones and the
    // comparison would find three parts instead of two.
    QVERIFY(storage.clear());
    for (const auto &part : legacy)
        QVERIFY(storage.add(part));

    auto parts = storage.load();
    std::sort(parts.begin(), parts.end(),
              [](const auto &a, const auto &b) { return a.name < b.name; });
    // Works as a plain vector comparison because legacy is already listed in name order, A before
    // B.
    QCOMPARE(parts, legacy);
}

void tst_ShopPartsStorage::survivesReopen()
{
    const std::vector<Model::ShopPart> parts{Model::ShopPart(QUuid::createUuid(), u"Корпус 1"_s),
                                             Model::ShopPart(QUuid::createUuid(), u"Корпус 2"_s)};
    {
        // This database lives in an inner block, so it is closed before the same folder is opened
        // again below.
        StorageDatabase database(m_dir->filePath(u"backend"_s));
        ShopPartsStorage storage(database.dbManager());
        for (const auto &part : parts)
            QVERIFY(storage.add(part));
    }
    StorageDatabase database(m_dir->filePath(u"backend"_s));
    ShopPartsStorage storage(database.dbManager());
    auto loaded = storage.load();
    std::sort(loaded.begin(), loaded.end(),
              [](const auto &a, const auto &b) { return a.name < b.name; });
    QCOMPARE(loaded, parts);
    // Opening an existing file must leave the version row as it was, with no second row added.
    QCOMPARE(StorageTest::versionRows(storage.client(), u"ShopParts"_s), u"(0, 1)"_s);
}

TARVIK_TEST_MAIN(tst_ShopPartsStorage)
#include "tst_shoppartsstorage.moc"
