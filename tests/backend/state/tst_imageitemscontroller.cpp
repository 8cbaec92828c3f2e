/*
 * Drives ImageItemsController through adding, changing, removing and loading image items, and
 * checks what each step leaves behind in three places: the picture files in the folder, the rows
 * of the ImageItems table and the journal texts. A shared fixture supplies the storage, the
 * journal, the folder and one plan part for items to belong to. A test makes a controller, calls
 * load() on it and then works with it; making a second controller on the same fixture stands for a
 * restart. Faults such as a renamed table, a failing write or a full disk are set up just before
 * the call under test, so that the counts taken earlier show what that call alone changed.
 */
#include "state/imageitemscontroller.h"
#include "state/shoppartscontroller.h"

#include "readonlyfolder.h"
#include "smallfilesystem.h"
#include "statetestutils.h"
#include "tarviktest.h"

#include <QFile>
#include <QSignalSpy>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Plan parts and image items on one site, as the backend state builds them.
struct Pictures
{
    // The plan part is added here because item() gives its uid to every item it builds. The parts
    // are loaded before the first one is added.
    Pictures()
        : parts(site.storage, site.journal)
    {
        parts.load({});
        part = parts.addParts(Model::ShopPart({}, u"Цех"_s));
    }

    QString backendFolder() const { return site.dir.filePath(u"backend"_s); }
    // The controller is handed only backendFolder() and puts its pictures in this subfolder by
    // itself, so the tests spell out the path they expect to find.
    QString folder() const { return backendFolder() + u"/imagelayers"_s; }

    // Can be called more than once on one fixture. Each controller starts with nothing in memory
    // but shares the storage, the journal and the folder, so a second one sees what the first one
    // left.
    std::unique_ptr<ImageItemsController> make()
    {
        return std::make_unique<ImageItemsController>(parts, site.storage, site.journal,
                                                      backendFolder());
    }

    // Every call draws a fresh uid. addImageItem() replaces it with one of its own, while an item
    // passed to load() as a legacy document keeps it, so the restart tests can name the file in
    // advance.
    Model::ImageItem item(const QString &name, const QString &type,
                          const QByteArray &bytes = "picture") const
    {
        Model::ImageItem item(QUuid::createUuid());
        item.partUid = part;
        item.name = name;
        item.image = Model::ImageItem::Image(bytes, type);
        return item;
    }

    // Has to stay above parts: members are constructed in the order of declaration, and parts is
    // constructed from the storage and journal inside site.
    StateTest::Site site;
    ShopPartsController parts;
    QUuid part;
};

// Gives the stem of a picture's file name, with the braces kept: an item of type png is stored as
// "{uid}.png".
QString braced(const QUuid &uid)
{
    return uid.toString(QUuid::WithBraces);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table of rows for
// the slot it is named after. Every test builds its own Pictures, so none depends on what another
// left behind.
class tst_ImageItemsController : public QObject
{
    Q_OBJECT

private slots:
    void addWritesFileNamedByUid();
    void unsafeOrMissingTypeIsRefused_data();
    void unsafeOrMissingTypeIsRefused();
    void changeKeepsPictureAndJournals();
    void removeSkipsUnknownUids();
    void removedPartTakesItsPictures();
    void strayFilesRemovedAtLoad();
    void vanishedFileReadsAsEmptyImage();
    void itemsSurviveRestart();
    void failedLoadRemovesNothing_data();
    void failedLoadRemovesNothing();
    void legacyPictureSuffixes_data();
    void legacyPictureSuffixes();
    void unwritablePictureIsRefused_data();
    void unwritablePictureIsRefused();
    void failedDeleteKeepsItemAndPicture();
};

void tst_ImageItemsController::addWritesFileNamedByUid()
{
    Pictures p;
    auto controller = p.make();
    controller->load({});
    QSignalSpy updated(controller.get(), &ImageItemsController::imageItemsUpdated);
    // The same item is sent twice on purpose. Two new uids must come back, neither of them the uid
    // that was sent, so the caller's uid cannot overwrite an item that exists.
    const Model::ImageItem sent = p.item(u"Схема"_s, u"png"_s);
    const QUuid first = controller->addImageItem(sent);
    const QUuid second = controller->addImageItem(sent);
    QVERIFY(!first.isNull());
    QVERIFY(first != sent.uid && second != first);
    QCOMPARE(updated.size(), 2);
    QFile file(p.folder() + u"/"_s + braced(first) + u".png"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("picture"));
    QVERIFY(QFile::exists(p.folder() + u"/"_s + braced(second) + u".png"_s));
    // The list carries no pictures; the bytes are there only when a single item is asked for by
    // its uid, as the next checks do.
    for (const Model::ImageItem &item : controller->imageItems())
        QVERIFY(!item.image);
    QCOMPARE(controller->imageItem(first)->image->data, QByteArray("picture"));
    QCOMPARE(controller->imageItem(first)->image->format, u"png"_s);
    QVERIFY(p.site.journalTexts().contains(u"Добавлено изображение 'Схема'"_s));
    // The uid is matched as upper-case hex because SQLite's hex() returns upper case. The row must
    // hold the bare file name without a folder.
    const auto paths = p.site.storageFile().rows(
            u"SELECT image_path FROM ImageItems WHERE hex(uid) = '%1'"_s.arg(
                    QString::fromLatin1(first.toRfc4122().toHex().toUpper())));
    QCOMPARE(paths, QList<QVariantList>({QVariantList{braced(first) + u".png"_s}}));
}

void tst_ImageItemsController::unsafeOrMissingTypeIsRefused_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("withImage");
    // The type is a good one here, so only the absent picture can cause the refusal.
    QTest::addRow("no picture") << u"png"_s << false;
    QTest::addRow("parent folder") << u"../x"_s << true;
    QTest::addRow("slash") << u"a/b"_s << true;
    QTest::addRow("backslash") << u"a\\b"_s << true;
    QTest::addRow("dots") << u"..png"_s << true;
    QTest::addRow("empty") << QString() << true;
    // Nine letters, one more than the longest suffix that legacyPictureSuffixes() sees accepted.
    QTest::addRow("too long") << u"abcdefghi"_s << true;
}

void tst_ImageItemsController::unsafeOrMissingTypeIsRefused()
{
    QFETCH(QString, type);
    QFETCH(bool, withImage);
    Pictures p;
    auto controller = p.make();
    controller->load({});
    QSignalSpy updated(controller.get(), &ImageItemsController::imageItemsUpdated);
    Model::ImageItem item = p.item(u"x"_s, type);
    if (!withImage)
        item.image.reset();
    QVERIFY(controller->addImageItem(item).isNull());
    QCOMPARE(updated.size(), 0);
    QVERIFY(controller->imageItems().empty());
    QCOMPARE(QDir(p.folder()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    // Looks one level above the picture folder, because the type "../x" spells a path that leads
    // out of it to a file named x.
    QCOMPARE(QDir(p.backendFolder()).entryList({u"x*"_s}, QDir::Files), QStringList());
}

// A change takes over the fields of the item but not its picture: the jpg sent along is ignored,
// and the stored png comes back with its old bytes and format.
void tst_ImageItemsController::changeKeepsPictureAndJournals()
{
    Pictures p;
    auto controller = p.make();
    controller->load({});
    Model::ImageItem item = p.item(u"Старое"_s, u"png"_s);
    item.uid = controller->addImageItem(item);
    item.name = u"Новое"_s;
    item.x = 42;
    item.image = Model::ImageItem::Image("other", u"jpg"_s);
    QCOMPARE(controller->changeImageItem(item), ChangeResult::Done);
    // The repeated call changes nothing, yet it is Done and journaled. The first call logs the
    // rename with both names; by the second the stored name is already the new one, so that text
    // has a single name.
    QCOMPARE(controller->changeImageItem(item), ChangeResult::Done);
    const Model::ImageItem read = *controller->imageItem(item.uid);
    QCOMPARE(read.x, 42.0);
    QCOMPARE(read.image->data, QByteArray("picture"));
    QCOMPARE(read.image->format, u"png"_s);
    const QStringList texts = p.site.journalTexts();
    QVERIFY(texts.contains(u"Изменено изображение 'Старое' -> 'Новое'"_s));
    QVERIFY(texts.contains(u"Изменено изображение 'Новое'"_s));

    Model::ImageItem unknown = item;
    unknown.uid = QUuid::createUuid();
    QCOMPARE(controller->changeImageItem(unknown), ChangeResult::NotFound);
}

void tst_ImageItemsController::removeSkipsUnknownUids()
{
    Pictures p;
    auto controller = p.make();
    controller->load({});
    const QUuid a = controller->addImageItem(p.item(u"A"_s, u"png"_s));
    const QUuid b = controller->addImageItem(p.item(u"B"_s, u"gif"_s));
    QSignalSpy updated(controller.get(), &ImageItemsController::imageItemsUpdated);
    const QUuid unknown = QUuid::createUuid();
    // The results follow the order of the uids passed in, and an unknown uid in the middle does
    // not stop the ones after it. The whole batch gives one signal and one journal entry with both
    // names.
    QCOMPARE(controller->removeImageItems({a, unknown, b}),
             (std::vector<ChangeResult>{ChangeResult::Done, ChangeResult::NotFound, ChangeResult::Done}));
    QCOMPARE(updated.size(), 1);
    QVERIFY(controller->imageItems().empty());
    QCOMPARE(QDir(p.folder()).entryList(QDir::Files), QStringList());
    QVERIFY(p.site.journalTexts().contains(u"Удалены изображения [A, B]"_s));

    const int entries = p.site.journalTexts().size();
    // With nothing but an unknown uid the signal is still emitted, raising the count from 1 to 2,
    // but no journal entry is written.
    controller->removeImageItems({unknown});
    QCOMPARE(updated.size(), 2);
    QCOMPARE(p.site.journalTexts().size(), entries);
}

void tst_ImageItemsController::removedPartTakesItsPictures()
{
    Pictures p;
    auto controller = p.make();
    controller->load({});
    const QUuid otherPart = p.parts.addParts(Model::ShopPart({}, u"Склад"_s));
    controller->addImageItem(p.item(u"A"_s, u"png"_s));
    controller->addImageItem(p.item(u"B"_s, u"png"_s));
    Model::ImageItem kept = p.item(u"C"_s, u"png"_s);
    kept.partUid = otherPart;
    const QUuid keptUid = controller->addImageItem(kept);
    // Nothing is called on the image controller here. It has to follow the removal of the part by
    // itself, deleting the items, files and all, and journaling them as one batch in either order.
    QCOMPARE(p.parts.removeParts(p.part), ChangeResult::Done);
    QCOMPARE(controller->imageItems().size(), 1u);
    QCOMPARE(controller->imageItems().front().uid, keptUid);
    QCOMPARE(QDir(p.folder()).entryList(QDir::Files), QStringList({braced(keptUid) + u".png"_s}));
    const QStringList texts = p.site.journalTexts();
    QVERIFY(texts.contains(u"Удалены изображения [A, B]"_s) || texts.contains(u"Удалены изображения [B, A]"_s));
}

// At load a file is removed when its name is a braced uid that belongs to no item. The known uid
// with another suffix stays, and so does readme.txt, whose name is not a uid at all.
void tst_ImageItemsController::strayFilesRemovedAtLoad()
{
    Pictures p;
    QUuid uid;
    {
        auto controller = p.make();
        controller->load({});
        uid = controller->addImageItem(p.item(u"A"_s, u"png"_s));
    }
    const auto touch = [&](const QString &name) {
        QFile file(p.folder() + u"/"_s + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    };
    const QString stray = braced(QUuid::createUuid()) + u".png"_s;
    touch(stray);
    touch(u"readme.txt"_s);
    touch(braced(uid) + u".jpg"_s);
    auto controller = p.make();
    controller->load({});
    QStringList files = QDir(p.folder()).entryList(QDir::Files);
    files.sort();
    QStringList expected{braced(uid) + u".jpg"_s, braced(uid) + u".png"_s, u"readme.txt"_s};
    // The uid is random, so the expected order is not known beforehand; sorting both lists the
    // same way makes them comparable.
    expected.sort();
    QCOMPARE(files, expected);
}

// A known item whose file is gone still has an image, only with empty data, which keeps it apart
// from an unknown uid, for which no item is returned.
void tst_ImageItemsController::vanishedFileReadsAsEmptyImage()
{
    Pictures p;
    auto controller = p.make();
    controller->load({});
    const QUuid uid = controller->addImageItem(p.item(u"A"_s, u"png"_s));
    QVERIFY(QFile::remove(p.folder() + u"/"_s + braced(uid) + u".png"_s));
    const auto item = controller->imageItem(uid);
    QVERIFY(item && item->image);
    QVERIFY(item->image->data.isEmpty());
    QVERIFY(!controller->imageItem(QUuid::createUuid()));
}

// The first load takes the legacy documents over into the storage, and the second, given none,
// must find them there. A document without a file on disk is dropped and load() still returns
// true.
void tst_ImageItemsController::itemsSurviveRestart()
{
    Pictures p;
    Model::ImageItem legacy = p.item(u"Старый"_s, u"png"_s);
    {
        QDir().mkpath(p.folder());
        QFile file(p.folder() + u"/"_s + braced(legacy.uid) + u".png"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Differs from the "picture" bytes in the legacy document, so the final check shows that
        // the file on disk is what counts.
        file.write("old");
    }
    Model::ImageItem withoutFile = p.item(u"Без файла"_s, u"png"_s);
    {
        auto controller = p.make();
        QVERIFY(controller->load({{legacy.uid, legacy}, {withoutFile.uid, withoutFile}}));
        QCOMPARE(controller->imageItems().size(), 1u);
    }
    auto controller = p.make();
    QVERIFY(controller->load({}));
    const auto item = controller->imageItem(legacy.uid);
    QVERIFY(item);
    QCOMPARE(item->name, u"Старый"_s);
    QCOMPARE(item->image->data, QByteArray("old"));
}

void tst_ImageItemsController::failedLoadRemovesNothing_data()
{
    // Each fault leaves one item whose plan part was removed while no controller listened,
    // and one whose part is still there.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("loaded");
    QTest::addRow("items table unreadable") << u"items unreadable"_s << false;
    QTest::addRow("items store unwritable") << u"items unwritable"_s << false;
    // The load succeeds here, but with the parts unreadable nothing tells a removed part from an
    // existing one, so the orphaned item must stay too.
    QTest::addRow("plan parts unreadable") << u"parts unreadable"_s << true;
}

void tst_ImageItemsController::failedLoadRemovesNothing()
{
    QFETCH(QString, fault);
    QFETCH(bool, loaded);
    Pictures p;
    const QUuid otherPart = p.parts.addParts(Model::ShopPart({}, u"Склад"_s));
    QStringList files;
    {
        auto controller = p.make();
        QVERIFY(controller->load({}));
        const QUuid kept = controller->addImageItem(p.item(u"A"_s, u"png"_s));
        Model::ImageItem orphan = p.item(u"B"_s, u"png"_s);
        orphan.partUid = otherPart;
        const QUuid orphaned = controller->addImageItem(orphan);
        files = QStringList{braced(kept) + u".png"_s, braced(orphaned) + u".png"_s};
        files.sort();
    }
    // Done only after the controller above is destroyed, since a living one would delete the
    // orphan's item and file at once and leave nothing for the load to be tested on.
    QCOMPARE(p.parts.removeParts(otherPart), ChangeResult::Done);
    const SqliteFile file = p.site.storageFile();
    QString itemsTable = u"ImageItems"_s;
    if (fault == u"items unreadable") {
        // The version row says the table exists, so nothing re-creates it.
        itemsTable = u"Elsewhere"_s;
        QVERIFY(file.exec(u"ALTER TABLE ImageItems RENAME TO Elsewhere"_s));
    } else if (fault == u"items unwritable") {
        // An upgrade that cannot write its version leaves the store refusing writes.
        QVERIFY(file.exec(u"DELETE FROM ImageItems_version_table"_s));
        QVERIFY(p.site.failWrites(u"ImageItems_version_table"_s, u"INSERT"_s));
    }
    std::unique_ptr<ShopPartsController> parts;
    if (fault == u"parts unreadable") {
        QVERIFY(file.exec(u"ALTER TABLE ShopParts RENAME TO Elsewhere"_s));
        // A new parts controller is needed because p.parts read its data before the table was
        // renamed. It fails its load and is then handed to the image controller in that state.
        parts = std::make_unique<ShopPartsController>(p.site.storage, p.site.journal);
        QVERIFY(!parts->load({}));
    }
    // Counted after all the setup, so the comparison below covers the load alone.
    const int entries = p.site.journalTexts().size();

    ImageItemsController controller(parts ? *parts : p.parts, p.site.storage, p.site.journal,
                                    p.backendFolder());
    QCOMPARE(controller.load({}), loaded);

    QStringList left = QDir(p.folder()).entryList(QDir::Files);
    left.sort();
    QCOMPARE(left, files);
    // Both rows must still be there, the orphan's included. When the table was renamed they are
    // counted under its new name.
    QCOMPARE(file.value(u"SELECT count(*) FROM %1"_s.arg(itemsTable)).toInt(), 2);
    QCOMPARE(p.site.journalTexts().size(), entries);
    // After a failed load the controller takes no new items either. The item has a good type and
    // an existing part, so the failed load is the only reason left to refuse it.
    if (!loaded)
        QVERIFY(controller.addImageItem(p.item(u"C"_s, u"png"_s)).isNull());
}

void tst_ImageItemsController::legacyPictureSuffixes_data()
{
    // The suffix of the legacy picture's file; the name it is kept under once taken over,
    // empty when it cannot be taken over.
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("placedAs");
    QTest::addRow("lower case") << u"png"_s << u"png"_s;
    QTest::addRow("upper case") << u"PNG"_s << u"png"_s;
    QTest::addRow("mixed case") << u"Jpeg"_s << u"jpeg"_s;
    QTest::addRow("eight letters") << u"ABCDEFGH"_s << u"abcdefgh"_s;
    QTest::addRow("nine letters") << u"ABCDEFGHI"_s << QString();
    QTest::addRow("not a plain type") << u"p_g"_s << QString();
}

void tst_ImageItemsController::legacyPictureSuffixes()
{
    QFETCH(QString, suffix);
    QFETCH(QString, placedAs);
    Pictures p;
    // The document gives the type in lower case while the file keeps its own spelling. For "Jpeg"
    // the document says jpeg, the file is "{uid}.Jpeg", and it must end up as "{uid}.jpeg".
    const Model::ImageItem legacy = p.item(u"Старый"_s, suffix.toLower());
    const QString original = braced(legacy.uid) + u'.' + suffix;
    {
        QVERIFY(QDir().mkpath(p.folder()));
        QFile file(p.folder() + u"/"_s + original);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("old"), 3);
    }
    const bool placeable = !placedAs.isEmpty();
    // Has to be set before the load that logs the warning. Qt Test also fails the test if the
    // expected message never arrives.
    if (!placeable)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"could not be taken over"_s));
    {
        auto controller = p.make();
        // A picture left behind keeps the legacy documents, which still describe it.
        QCOMPARE(controller->load({{legacy.uid, legacy}}), placeable);
        QCOMPARE(controller->imageItems().size(), placeable ? 1u : 0u);
    }
    // The next start, with the legacy documents set aside, leaves the file where it is.
    auto controller = p.make();
    QVERIFY(controller->load({}));
    const QString kept = placeable ? braced(legacy.uid) + u'.' + placedAs : original;
    // Comparing the whole listing shows that a file taken over was renamed and not copied, and
    // that a refused one survives a load even though no item has its uid.
    QCOMPARE(QDir(p.folder()).entryList(QDir::Files), QStringList{kept});
    if (!placeable) {
        QVERIFY(!controller->imageItem(legacy.uid));
        // A picture that was left behind does not block the controller after the restart: new
        // items are accepted as usual.
        QVERIFY(!controller->addImageItem(p.item(u"Новый"_s, u"png"_s)).isNull());
        return;
    }
    const auto item = controller->imageItem(legacy.uid);
    QVERIFY(item && item->image);
    QCOMPARE(item->image->data, QByteArray("old"));
    QCOMPARE(item->image->format, placedAs);
}

void tst_ImageItemsController::unwritablePictureIsRefused_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<QByteArray>("picture");
    QTest::addRow("read-only folder") << false << QByteArray("picture");
    // One buffer's worth: what a buffered write takes and the disk refuses only as it is
    // flushed.
    QTest::addRow("full disk") << true << QByteArray(6144, 'p');
}

// A picture that cannot be written must leave no trace: a null uid, no item, no row, no new file,
// no signal and no journal entry.
void tst_ImageItemsController::unwritablePictureIsRefused()
{
    QFETCH(bool, fullDisk);
    QFETCH(QByteArray, picture);
    Pictures p;
    auto controller = p.make();
    QVERIFY(controller->load({}));
    QSignalSpy updated(controller.get(), &ImageItemsController::imageItemsUpdated);
    const int entries = p.site.journalTexts().size();
    std::optional<SmallFileSystem> disk;
    if (fullDisk) {
        disk.emplace(p.folder());
        if (!disk->isMounted())
            QSKIP("no right to mount a small file system here");
        QVERIFY(disk->fill());
    }
    // Listed after the disk has been filled, so that anything the filling put in the folder is not
    // mistaken for a leftover of the refused picture.
    const QStringList before = QDir(p.folder()).entryList(QDir::Files);
    QUuid uid;
    {
        // Lives in an inner block so that it is gone before the second attempt below, which needs
        // to write to the same folder.
        std::optional<ReadOnlyFolder> readOnly;
        if (!fullDisk)
            readOnly.emplace(p.folder());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Could not write the picture"_s));
        uid = controller->addImageItem(p.item(u"Схема"_s, u"png"_s, picture));
    }
    QVERIFY(uid.isNull());
    QVERIFY(controller->imageItems().empty());
    QCOMPARE(p.site.storageFile().value(u"SELECT count(*) FROM ImageItems"_s).toInt(), 0);
    QCOMPARE(QDir(p.folder()).entryList(QDir::Files), before);
    QCOMPARE(updated.size(), 0);
    QCOMPARE(p.site.journalTexts().size(), entries);

    // With room again the same picture goes in, whole.
    if (disk)
        QVERIFY(disk->free());
    uid = controller->addImageItem(p.item(u"Схема"_s, u"png"_s, picture));
    QVERIFY(!uid.isNull());
    // Compares all the bytes, since a picture cut short would also have given a valid uid and a
    // file.
    QCOMPARE(controller->imageItem(uid)->image->data, picture);
}

// When the row cannot be deleted, the item is reported as Refused and must stay complete. The
// picture's bytes are read back too, because a file deleted ahead of its row would leave an item
// with an empty image.
void tst_ImageItemsController::failedDeleteKeepsItemAndPicture()
{
    Pictures p;
    auto controller = p.make();
    QVERIFY(controller->load({}));
    const QUuid uid = controller->addImageItem(p.item(u"Схема"_s, u"png"_s, "bytes"));
    QVERIFY(!uid.isNull());
    const int entries = p.site.journalTexts().size();
    // Set only after the item was added, and only for DELETE, so the removal is the one step that
    // fails.
    QVERIFY(p.site.failWrites(u"ImageItems"_s, u"DELETE"_s));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"injected failure"_s));
    QCOMPARE(controller->removeImageItems({uid}), std::vector<ChangeResult>{ChangeResult::Refused});
    const auto item = controller->imageItem(uid);
    QVERIFY(item && item->image);
    QCOMPARE(item->image->data, QByteArray("bytes"));
    QCOMPARE(p.site.journalTexts().size(), entries);
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_ImageItemsController)
#include "tst_imageitemscontroller.moc"
