/*
 * Checks that ImageItemsStorage keeps image items in the ImageItems table, each with the file name
 * of its picture, and that it refuses file names of the wrong form. A test opens a StorageDatabase
 * in a temporary folder, builds the storage on its dbManager, and compares what load returns with
 * what went in. Each loaded row is a pair: the item first, the file name second. The database is
 * declared ahead of the storage, so it is destroyed after it.
 */
#include "storage/imageitemsstorage.h"
#include "storage/storagedatabase.h"

#include "storagetestutils.h"
#include "tarviktest.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

namespace {

const QUuid partUid{u"{11111111-2222-4333-8444-555555555555}"_s};

// Gives each item a new uid but the same part. The numbers all differ, so two swapped columns
// would show up in a comparison.
Model::ImageItem item(const QString &name)
{
    Model::ImageItem result(QUuid::createUuid());
    result.partUid = partUid;
    result.name = name;
    result.x = 1.5;
    result.y = 2;
    result.width = 300;
    result.height = 200.25;
    result.cropX = 3;
    result.cropY = 4;
    result.cropWidth = 100;
    result.cropHeight = 50.5;
    result.opacity = 0.75;
    result.onTop = true;
    result.locked = true;
    return result;
}

// The name comes from the uid and the type alone, so it can be made for an item that holds no
// picture.
QString fileNameOf(const Model::ImageItem &item, const QString &type = u"png"_s)
{
    return Model::imageFileName(item.uid, type);
}

// Puts loaded rows into a known order, so the comparison does not depend on the order load returns
// them in.
std::vector<ImageItemsStorage::Row> sortedByName(std::vector<ImageItemsStorage::Row> rows)
{
    std::sort(rows.begin(), rows.end(),
              [](const auto &a, const auto &b) { return a.first.name < b.first.name; });
    return rows;
}

} // namespace

class tst_ImageItemsStorage : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void freshDatabase();
    void itemsSurviveReopen();
    void changeKeepsFileName();
    void removeAndClear();
    void nullNameLoadsEmpty();
    void duplicateUidKeepsFirstRow();
    void unsafeFileNames_data();
    void unsafeFileNames();

private:
    std::unique_ptr<StorageDatabase> openDatabase();

    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs before each test and each data row, so they all begin without a stored database.
void tst_ImageItemsStorage::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Each call within one test opens the same path, so closing the database and calling this again
// reads back what was stored.
std::unique_ptr<StorageDatabase> tst_ImageItemsStorage::openDatabase()
{
    return std::make_unique<StorageDatabase>(m_dir->filePath(u"backend"_s));
}

void tst_ImageItemsStorage::freshDatabase()
{
    auto database = openDatabase();
    ImageItemsStorage storage(database->dbManager());
    QCOMPARE(StorageTest::columns(storage.client(), u"ImageItems"_s),
             (QStringList{u"uid"_s, u"part_uid"_s, u"name"_s, u"x"_s, u"y"_s, u"width"_s,
                          u"height"_s, u"crop_x"_s, u"crop_y"_s, u"crop_width"_s, u"crop_height"_s,
                          u"opacity"_s, u"on_top"_s, u"locked"_s, u"image_path"_s}));
    QCOMPARE(StorageTest::versionRows(storage.client(), u"ImageItems"_s), u"(0, 1)"_s);

    // A second storage on the same database must find the table in place and leave the version
    // entry as it was, without adding another.
    ImageItemsStorage again(database->dbManager());
    QCOMPARE(StorageTest::versionRows(again.client(), u"ImageItems"_s), u"(0, 1)"_s);
}

void tst_ImageItemsStorage::itemsSurviveReopen()
{
    Model::ImageItem withPicture = item(u"Схема"_s);
    withPicture.image = Model::ImageItem::Image("bytes", u"png"_s);
    // This item keeps its default values, which have to survive the round trip just as the filled
    // ones do.
    const Model::ImageItem plain(QUuid::createUuid());
    {
        // The block destroys the storage and the database, so the load below comes from disk and
        // not from memory.
        auto database = openDatabase();
        ImageItemsStorage storage(database->dbManager());
        QVERIFY(storage.add(withPicture, fileNameOf(withPicture)));
        QVERIFY(storage.add(plain, fileNameOf(plain, u"jpg"_s)));
    }
    auto database = openDatabase();
    ImageItemsStorage storage(database->dbManager());
    const auto rows = sortedByName(storage.load());
    QCOMPARE(rows.size(), size_t(2));

    // The picture itself is never stored in the table.
    Model::ImageItem expected = withPicture;
    expected.image.reset();
    // The plain item sorts ahead of the Cyrillic name, so it is row 0 although it was added
    // second.
    QCOMPARE(rows[0].first, plain);
    QCOMPARE(rows[0].second, fileNameOf(plain, u"jpg"_s));
    QCOMPARE(rows[1].first, expected);
    QCOMPARE(rows[1].second, fileNameOf(withPicture));
}

void tst_ImageItemsStorage::changeKeepsFileName()
{
    auto database = openDatabase();
    ImageItemsStorage storage(database->dbManager());
    Model::ImageItem changed = item(u"до"_s);
    QVERIFY(storage.add(changed, fileNameOf(changed)));

    changed.name = u"после"_s;
    changed.opacity = 0.1;
    // onTop stays true while locked becomes false, so a mix-up of these two columns would be
    // noticed here.
    changed.locked = false;
    changed.partUid = QUuid::createUuid();
    changed.image = Model::ImageItem::Image("new picture", u"jpg"_s);
    // The row is found by uid. No file name is passed, and the new jpg picture does not alter the
    // stored png name.
    QVERIFY(storage.change(changed));
    // An unknown uid gives false and adds no row, as the row count below confirms.
    QVERIFY(!storage.change(item(u"нет в базе"_s)));

    const auto rows = storage.load();
    QCOMPARE(rows.size(), size_t(1));
    changed.image.reset();
    QCOMPARE(rows[0].first, changed);
    QCOMPARE(rows[0].second, fileNameOf(changed));
}

void tst_ImageItemsStorage::removeAndClear()
{
    auto database = openDatabase();
    ImageItemsStorage storage(database->dbManager());
    const Model::ImageItem a = item(u"a"_s);
    const Model::ImageItem b = item(u"b"_s);
    QVERIFY(storage.add(a, fileNameOf(a)));
    QVERIFY(storage.add(b, fileNameOf(b)));
    QVERIFY(storage.remove(a.uid));
    // Removing a uid that is not in the table reports false and leaves the other rows alone.
    QVERIFY(!storage.remove(QUuid::createUuid()));
    const auto rows = storage.load();
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].first.uid, b.uid);
    QVERIFY(storage.clear());
    QVERIFY(storage.load().empty());
}

void tst_ImageItemsStorage::nullNameLoadsEmpty()
{
    auto database = openDatabase();
    ImageItemsStorage storage(database->dbManager());
    const Model::ImageItem unnamed = item(QString());
    QVERIFY(storage.add(unnamed, fileNameOf(unnamed)));
    // A null name is stored as SQL NULL, not as empty text. On loading it only has to be empty, so
    // callers should not rely on telling null from empty.
    QCOMPARE(StorageTest::firstRow(storage.client(), u"SELECT name IS NULL FROM ImageItems"_s),
             QVariantList{1});
    const auto rows = storage.load();
    QCOMPARE(rows.size(), size_t(1));
    QVERIFY(rows[0].first.name.isEmpty());
}

void tst_ImageItemsStorage::duplicateUidKeepsFirstRow()
{
    auto database = openDatabase();
    ImageItemsStorage storage(database->dbManager());
    const Model::ImageItem first = item(u"первый"_s);
    Model::ImageItem second = first;
    second.name = u"второй"_s;
    QVERIFY(storage.add(first, fileNameOf(first)));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"ImageItems"_s));
    // The second add must fail with a warning instead of replacing the row, so both the first name
    // and the first png file name stay.
    QVERIFY(!storage.add(second, fileNameOf(second, u"gif"_s)));
    const auto rows = storage.load();
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].first.name, u"первый"_s);
    QCOMPARE(rows[0].second, fileNameOf(first));
}

// Each of these names is refused twice over: when an item is added and when a stored row is
// loaded. Among them are missing names, names with folder separators of either kind, and image
// types that are too long or in upper case.
void tst_ImageItemsStorage::unsafeFileNames_data()
{
    QTest::addColumn<QString>("path");

    QTest::addRow("null") << QString();
    QTest::addRow("empty") << u""_s;
    QTest::addRow("parent folder") << u"../../backend/storage.png"_s;
    QTest::addRow("absolute") << u"/etc/passwd.png"_s;
    QTest::addRow("windows folder") << u"..\\..\\x.png"_s;
    QTest::addRow("image type with a folder") << u"{x}.png/../../y"_s;
    QTest::addRow("long image type") << u"{x}.verylongtype"_s;
    QTest::addRow("upper-case image type") << u"{x}.PNG"_s;
}

void tst_ImageItemsStorage::unsafeFileNames()
{
    QFETCH(QString, path);

    auto database = openDatabase();
    ImageItemsStorage storage(database->dbManager());
    const Model::ImageItem refused = item(u"a"_s);
    // One announcement covers one message, so the load further down needs its own.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"file name refused"_s));
    QVERIFY(!storage.add(refused, path));
    // The refused add leaves no row behind, which lets the direct insert below use the same uid.
    QVERIFY(storage.load().empty());

    // A row that reached the table some other way, as from a restored archive, keeps its
    // item but hands out no file name.
    QVERIFY(storage.client().exec(
            u"INSERT INTO ImageItems (uid, part_uid, image_path) VALUES (:uid, :part, :path)"_s,
            {{u":uid"_s, refused.uid.toRfc4122()},
             {u":part"_s, partUid.toRfc4122()},
             {u":path"_s, path.isNull() ? u""_s : path}}));
    // The insert above turns the null case into empty text, since a null QString would be bound as
    // SQL NULL.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"file name refused"_s));
    const auto rows = storage.load();
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].first.uid, refused.uid);
    // An empty file name tells the caller that the item has no usable picture file, while the item
    // itself is not lost.
    QVERIFY(rows[0].second.isEmpty());
}

TARVIK_TEST_MAIN(tst_ImageItemsStorage)
#include "tst_imageitemsstorage.moc"
