// The plan pictures fed through the in-process communicator: rows under the current
// user's whitelist and their roles; pictures fetched by uid into the file cache under the
// tests' cache folder, never fetched when cached, and kept past their age while used; the
// edits as the requests they send, with x, y and the crop's left and top moving one edge.
#include "clientmodelfixture.h"
#include "manualclock.h"
#include "messagecapture.h"
#include "modelnotifications.h"

#include "conversion/jsonapiimageitem.h"
#include "models/imageitemslistmodel.h"

#include "pipereleaser.h"
#include "smallfilesystem.h"
#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Roles = ImageItemsListModel::Roles;


namespace {

// The number goes into the first group of the uid and the rest stays fixed, so pictures differ
// only there. imageUid(1) is 13000001-1234-5678-9abc-def001020304, which rolesOfARow() relies on
// when it spells out a cache file name.
QUuid imageUid(quint32 number)
{
    return QUuid(0x13000000u + number, 0x1234, 0x5678, 0x9a, 0xbc, 0xde, 0xf0, 1, 2, 3, 4);
}
QUuid partUid(quint32 number)
{
    return QUuid(0x9a000000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// The bytes of a PNG picture of that size.
QByteArray pngOfSize(const QSize &size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray bytes;
    // The buffer writes straight into bytes and has to be open before save() can use it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// The crop, the opacity and onTop get values that are neither zero nor equal to each other, so a
// field lost or swapped on its way through JSON or the roles shows up in a comparison. The locked
// flag is left at its default, which rolesOfARow() expects to be false.
Model::ImageItem imageItem(quint32 number, const QRectF &rect = QRectF(0, 0, 100, 50))
{
    Model::ImageItem item(imageUid(number));
    item.partUid = partUid(1);
    item.name = QStringLiteral("plan%1.png").arg(number);
    item.x = rect.x();
    item.y = rect.y();
    item.width = rect.width();
    item.height = rect.height();
    item.cropX = 5;
    item.cropY = 6;
    item.cropWidth = 70;
    item.cropHeight = 40;
    item.opacity = 0.75;
    item.onTop = true;
    return item;
}

} // namespace

// Qt Test runs init() and cleanup() around every test and every data row, so each one starts with
// an empty cache folder, a new client and a new model. A slot whose name ends in _data fills the
// table for the slot of the same name.
class tst_ImageItemsListModel
    : public QObject
    , private ClientModelFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void oldNegativeSizesShownAsZero();

    void rolesOfARow();
    void whitelist_data();
    void whitelist();
    void pictureFetchedIntoTheCache();
    void pictureBeforeItsRow();
    void pictureOnAFullDiskIsNotKept();
    void cachedPictureIsNeverRequested();
    void usedPictureOutlivesItsAge();
    void addSendsThePicture();
    void newPictureIsPlacedInView_data();
    void newPictureIsPlacedInView();
    void pictureIsReadOffTheWindowsThread();
    void unreadablePictureIsRefused_data();
    void unreadablePictureIsRefused();
    void change_data();
    void change();
    void oldEmptyPictureMoves();
    void movesAndRemoval();

private:
    QVariant role(int row, int role) const { return m_items->data(m_items->index(row, 0), role); }
    // Sends the items through the fake communicator as a list from the server, in the order given.
    // The tests count on rows coming out in that order.
    void publishItems(const std::vector<Model::ImageItem> &items)
    {
        m_comm->publish("image_items", entities(items, JsonAPI::ImageItem::toVariant));
    }
    // The picture downloads asked for, by uid text.
    QStringList pictureRequests() const
    {
        // Edits go to the same resource with other methods, so only Get counts as a download. The
        // requests are read and not taken: they stay in the list until a test clears it or
        // replyPicture() removes one.
        QStringList result;
        for (const FakeCommunicator::Request &request : m_comm->requests) {
            if (request.resource() == u"image_items"
                && request.document.method == JsonAPI::Request::Get)
                result << request.document.id.value_or(QString());
        }
        return result;
    }
    // Answers the first request that carries this uid, as the server would, with the bytes and a
    // format of png. QFAIL leaves only this helper, so the calling test runs on after the failure
    // is recorded.
    void replyPicture(const QUuid &uid, const QByteArray &data)
    {
        for (qsizetype i = 0; i < m_comm->requests.size(); ++i) {
            // This has to be a copy: removeAt() below destroys the element, and the reply still
            // needs the request.
            const FakeCommunicator::Request request = m_comm->requests[i];
            if (request.resource() == u"image_items"
                && request.document.id == uid.toString()) {
                m_comm->requests.removeAt(i);
                KeyValueMessage message("image_items");
                message.add("image", data);
                message.add("format", "png");
                m_comm->replyKeyValue(request, message);
                return;
            }
        }
        QFAIL("no picture request for that uid");
    }
    // This must name the folder the model itself uses, because the tests both plant files here for
    // the model to find and look here for what it has stored.
    static QString cacheFolder()
    {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                .filePath(QStringLiteral("imageitemscache"));
    }
    static QString cacheFile(const QUuid &uid)
    {
        return QDir(cacheFolder()).filePath(ImageItemsListModel::cacheName(uid));
    }
    static void writeFile(const QString &path, const QByteArray &data)
    {
        // init() removes the whole cache folder, so a test that plants a file has to create the
        // folder again first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            qFatal("cannot write %s", qPrintable(path));
    }
    // A file that is missing reads as empty, which lets a test poll for content before the file
    // exists. To tell a missing file from an empty one, the tests ask QFileInfo::exists() instead.
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Replaces the model as a restart of the program would, with the cache folder left as it is.
    // The tester watches the model and so goes first. The old model is destroyed before the new
    // one is built; a plain assignment would have both alive over the same folder for a moment.
    void remakeModel()
    {
        m_tester.reset();
        m_items.reset();
        m_items = std::make_unique<ImageItemsListModel>(m_comm.get(), m_users.get(), nullptr,
                                                        *m_clock);
        m_tester = std::make_unique<QAbstractItemModelTester>(
                m_items.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    // The model gets this clock by reference, so the clock has to outlive it. Members are
    // destroyed in reverse order, so the order tester, model, clock holds even without cleanup().
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ImageItemsListModel> m_items;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void tst_ImageItemsListModel::init()
{
    // The order matters: the folder is emptied before a model can look at it, startClient() has to
    // run before remakeModel() passes on the communicator and the users, and the clock must exist
    // before it is dereferenced there.
    QDir(cacheFolder()).removeRecursively();
    startClient();
    m_clock = std::make_unique<ManualClock>(QDateTime(QDate(2025, 6, 1), QTime(12, 0)));
    remakeModel();
    connectClient();
}

void tst_ImageItemsListModel::cleanup()
{
    // The model holds plain pointers to the communicator and the users, so it goes before
    // stopClient(). The folder is removed last, when no model is left that could still touch its
    // files.
    m_tester.reset();
    m_items.reset();
    m_clock.reset();
    stopClient();
    QDir(cacheFolder()).removeRecursively();
}

void tst_ImageItemsListModel::rolesOfARow()
{
    const QHash<int, QByteArray> names = m_items->roleNames();
    const QList<QByteArray> expected{"uid",   "partUid", "name",      "x",          "y",
                                     "width", "height",  "opacity",   "cropX",      "cropY",
                                     "cropWidth", "cropHeight", "onTop", "locked",  "url"};
    QCOMPARE(names.size(), expected.size());
    // Role numbers run without a gap from Qt::UserRole + 1, which is 257, in the order of this
    // list. The url is the 15th name and so has number 257 + 14 = 271, the number
    // pictureFetchedIntoTheCache() looks for.
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(names.value(257 + i), expected[i]);

    publishItems({imageItem(1, QRectF(1, 2, 3, 4))});
    QCOMPARE(m_items->rowCount(), 1);
    QCOMPARE(role(0, Roles::UidRole).toString(), imageUid(1).toString());
    QCOMPARE(role(0, Roles::PartUidRole).toString(), partUid(1).toString());
    QCOMPARE(role(0, Roles::NameRole).toString(), QStringLiteral("plan1.png"));
    QCOMPARE(role(0, Roles::XRole).toDouble(), 1.0);
    QCOMPARE(role(0, Roles::YRole).toDouble(), 2.0);
    QCOMPARE(role(0, Roles::WidthRole).toDouble(), 3.0);
    QCOMPARE(role(0, Roles::HeightRole).toDouble(), 4.0);
    QCOMPARE(role(0, Roles::OpacityRole).toDouble(), 0.75);
    QCOMPARE(role(0, Roles::CropXRole).toDouble(), 5.0);
    QCOMPARE(role(0, Roles::CropYRole).toDouble(), 6.0);
    QCOMPARE(role(0, Roles::CropWidthRole).toDouble(), 70.0);
    QCOMPARE(role(0, Roles::CropHeightRole).toDouble(), 40.0);
    QCOMPARE(role(0, Roles::OnTopRole).toBool(), true);
    QCOMPARE(role(0, Roles::LockedRole).toBool(), false);
    // The row is shown before its picture is there; until then the url is empty.
    QCOMPARE(role(0, Roles::UrlRole).toUrl(), QUrl());
    // One past the last role, an invalid index and a row taken as a parent are the edges of a flat
    // list: the first two give no value, the third no children.
    QVERIFY(!role(0, Roles::UrlRole + 1).isValid());
    QVERIFY(!m_items->data(QModelIndex(), Roles::UidRole).isValid());
    QCOMPARE(m_items->rowCount(m_items->index(0, 0)), 0);
    // The cache name is the 32 hex digits of the uid, without braces, hyphens or a file extension.
    QCOMPARE(ImageItemsListModel::cacheName(imageUid(1)),
             QStringLiteral("13000001123456789abcdef001020304"));
}

void tst_ImageItemsListModel::whitelist_data()
{
    // A separate flag is needed because an empty list of numbers could mean either no whitelist,
    // which shows every picture, or a whitelist with nothing on it, which shows none.
    QTest::addColumn<bool>("restricted");
    QTest::addColumn<QList<int>>("allowed");
    QTest::addColumn<int>("rows");

    QTest::addRow("no whitelist: all") << false << QList<int>() << 2;
    QTest::addRow("one listed") << true << QList<int>{2} << 1;
    QTest::addRow("present but empty: none") << true << QList<int>() << 0;
}

void tst_ImageItemsListModel::whitelist()
{
    QFETCH(bool, restricted);
    QFETCH(QList<int>, allowed);
    QFETCH(int, rows);
    const std::optional<QSet<QUuid>> whitelist = whitelistOf(restricted, allowed, imageUid);
    // The users come before the pictures, so the first list is already filtered. The other way
    // round, the pictures to be hidden would have been requested before the whitelist arrived.
    publishUsers(whitelist);
    publishItems({imageItem(1), imageItem(2)});
    QCOMPARE(m_items->rowCount(), rows);
    // Hidden pictures are not fetched either.
    QCOMPARE(pictureRequests().size(), rows);
    // Lifting the whitelist shows every picture without a new list.
    publishUsers(std::nullopt);
    QCOMPARE(m_items->rowCount(), 2);
}

void tst_ImageItemsListModel::pictureFetchedIntoTheCache()
{
    publishItems({imageItem(1), imageItem(2)});
    QCOMPARE(pictureRequests(), (QStringList{imageUid(1).toString(), imageUid(2).toString()}));
    ModelNotifications log(m_items.get());
    // These bytes only begin like a PNG and cannot be decoded. They are still expected in the
    // cache unchanged, so the model stores what arrives without looking into it.
    const QByteArray picture("\x89PNG picture two", 16);
    replyPicture(imageUid(2), picture);
    // The signal reaches the model through the event queue.
    QTRY_COMPARE(log.lines, QStringList{"change 1 1 [271]"});
    QCOMPARE(readFile(cacheFile(imageUid(2))), picture);
    QCOMPARE(role(1, Roles::UrlRole).toUrl(), QUrl::fromLocalFile(cacheFile(imageUid(2))));
    QCOMPARE(role(0, Roles::UrlRole).toUrl(), QUrl());
    // A picture that arrives empty is not kept: the row waits for the next try.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("arrived empty")));
    // The row's url stays empty and no file is made, since an empty file would count as cached and
    // the picture would not be asked for again.
    replyPicture(imageUid(1), QByteArray());
    QTRY_VERIFY(!pictureRequests().contains(imageUid(1).toString()));
    // replyPicture() has already taken the request off the list, so the wait above can end at
    // once. This call lets the queued signal reach the model before the file is looked for.
    QCoreApplication::processEvents();
    QVERIFY(!QFileInfo::exists(cacheFile(imageUid(1))));
    QCOMPARE(role(0, Roles::UrlRole).toUrl(), QUrl());
    // The next list asks again only for the one still missing.
    m_comm->requests.clear();
    publishItems({imageItem(1), imageItem(2)});
    QCOMPARE(pictureRequests(), QStringList{imageUid(1).toString()});
    QCOMPARE(role(1, Roles::UrlRole).toUrl(), QUrl::fromLocalFile(cacheFile(imageUid(2))));
}

// A picture the disk cannot take leaves no file that the cache would trust, and the row
// without a picture; with room again the next list fetches it.
void tst_ImageItemsListModel::pictureOnAFullDiskIsNotKept()
{
    // The small file system is mounted on the cache folder, which init() has removed, so the
    // folder has to be made first.
    QVERIFY(QDir().mkpath(cacheFolder()));
    const SmallFileSystem disk(cacheFolder());
    if (!disk.isMounted())
        QSKIP("no right to mount a small file system here");
    QVERIFY(disk.fill());
    // The capture has to be alive before the picture arrives, or the warning polled for below
    // would be missed.
    const MessageCapture capture;
    const auto warned = [] {
        return !MessageCapture::warnings().filter(QStringLiteral("Cannot write the picture")).isEmpty();
    };
    publishItems({imageItem(1)});
    // One buffer's worth, which a buffered write takes and the disk refuses only as it is
    // flushed.
    const QByteArray picture(6144, 'p');
    replyPicture(imageUid(1), picture);
    QTRY_VERIFY_WITH_TIMEOUT(warned(), 10000);
    // The write itself reports success here, so only a check of the flush can notice the failure.
    // A cut-off file left behind would be taken for a cached picture from then on.
    QVERIFY(!QFileInfo::exists(cacheFile(imageUid(1))));
    QCOMPARE(role(0, Roles::UrlRole).toUrl(), QUrl());

    QVERIFY(disk.free());
    m_comm->requests.clear();
    publishItems({imageItem(1)});
    QCOMPARE(pictureRequests(), QStringList{imageUid(1).toString()});
    replyPicture(imageUid(1), picture);
    QTRY_COMPARE_WITH_TIMEOUT(role(0, Roles::UrlRole).toUrl(),
                              QUrl::fromLocalFile(cacheFile(imageUid(1))), 10000);
    QCOMPARE(readFile(cacheFile(imageUid(1))), picture);
}

// The model stores a picture even when it has no row for that uid yet. When a list later brings
// the row, the url is there at once and only picture 1, whose request was dropped unanswered, is
// asked for again.
void tst_ImageItemsListModel::pictureBeforeItsRow()
{
    publishItems({imageItem(1)});
    m_comm->requests.clear();
    // The download is started past the model, directly at the communicator, because the model asks
    // only for pictures of its own rows.
    m_comm->getImage(imageUid(3));
    replyPicture(imageUid(3), "three");
    QTRY_COMPARE(readFile(cacheFile(imageUid(3))), QByteArray("three"));
    publishItems({imageItem(1), imageItem(3)});
    QCOMPARE(pictureRequests(), QStringList{imageUid(1).toString()});
    QCOMPARE(role(1, Roles::UrlRole).toUrl(), QUrl::fromLocalFile(cacheFile(imageUid(3))));
}

void tst_ImageItemsListModel::cachedPictureIsNeverRequested()
{
    // The file is in place before the model is built, as after a restart. Its content is no
    // picture, which shows that the presence of the file is enough to spare the request.
    writeFile(cacheFile(imageUid(1)), "cached");
    remakeModel();
    publishItems({imageItem(1)});
    QVERIFY(pictureRequests().isEmpty());
    QCOMPARE(role(0, Roles::UrlRole).toUrl(), QUrl::fromLocalFile(cacheFile(imageUid(1))));
}

void tst_ImageItemsListModel::usedPictureOutlivesItsAge()
{
    // Both files were last used 40 days ago; only the one a row shows stays.
    const QDateTime old = m_clock->now().addDays(-40);
    for (quint32 number : {1u, 2u}) {
        writeFile(cacheFile(imageUid(number)), "picture");
        QFile file(cacheFile(imageUid(number)));
        // setFileTime() needs an open file. ReadWrite keeps the content, and the time is set after
        // writeFile() has finished, because writing would set it to the present again.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    remakeModel();
    publishItems({imageItem(1)});
    QVERIFY(pictureRequests().isEmpty());
    // The files are checked only after the model is gone, so that whatever it does to them at its
    // start or its end has been done.
    m_tester.reset();
    m_items.reset();
    QVERIFY(QFileInfo::exists(cacheFile(imageUid(1))));
    // Showing a picture renews its file time, and with the model's clock, not the system's. This
    // is what keeps picture 1 while picture 2, equally old but without a row, is deleted. Whole
    // seconds are compared because file systems differ in how finely they store times.
    QCOMPARE(QFileInfo(cacheFile(imageUid(1))).lastModified().toSecsSinceEpoch(),
             m_clock->now().toSecsSinceEpoch());
    QVERIFY(!QFileInfo::exists(cacheFile(imageUid(2))));
    remakeModel();
}

void tst_ImageItemsListModel::addSendsThePicture()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("floor plan.png"));
    const QByteArray picture = pngOfSize(QSize(40, 30));
    writeFile(path, picture);
    // Without this the script engine would take ownership of an object that has no parent, and its
    // garbage collector could delete the model that m_items still owns.
    QJSEngine::setObjectOwnership(m_items.get(), QJSEngine::CppOwnership);
    m_engine->globalObject().setProperty(QStringLiteral("items"),
                                         m_engine->newQObject(m_items.get()));
    // The value -2 is no row number, so a callback that never ran cannot be mistaken for one that
    // found row 0.
    js(QStringLiteral("var got = null; var found = -2;"));
    // The row is looked up inside the callback, which proves that the new picture is already in
    // the model when the callback runs.
    const QJSValue callback = js(QStringLiteral(
            "(function(uids) { got = uids; found = items.getIndexByUid(uids[0]); })"));
    // A picture of 40 x 30 at (12, 34) lies wholly inside the visible area, so the position and
    // size are expected in the request unchanged.
    m_items->add(QUrl::fromLocalFile(path).toString(), partUid(2).toString(), 12, 34,
                 QRectF(0, 0, 1000, 700), callback);
    // The file is read off the window's thread; the request follows.
    QTRY_VERIFY_WITH_TIMEOUT(!m_comm->requests.isEmpty(), 30000);
    const FakeCommunicator::Request request = m_comm->take(QStringLiteral("image_items"));
    QVERIFY(request.keyValue);
    // A missing key gives a readable text instead of a null pointer, so the comparison fails with
    // a message and does not crash.
    const auto value = [&request](const char *key) {
        const KeyValueMessage::Pair *pair = request.message.find(key);
        return pair ? pair->second : QByteArray("<missing>");
    };
    // The uid travels as its 16 raw bytes, while the numbers below travel as decimal text.
    QCOMPARE(value("part_uid"), partUid(2).toRfc4122());
    QCOMPARE(value("image"), picture);
    QCOMPARE(value("format"), QByteArray("png"));
    QCOMPARE(value("x"), QByteArray("12"));
    QCOMPARE(value("y"), QByteArray("34"));
    // Its own size, which the server would not know.
    QCOMPARE(value("width"), QByteArray("40"));
    QCOMPARE(value("height"), QByteArray("30"));
    QCOMPARE(value("name"), QByteArray("floor plan.png"));

    // The reply alone only names the new uid. The callback is held back until a list brings that
    // row, since a script told earlier would look for a row that does not exist yet.
    m_comm->replyUids(request, {imageUid(7)});
    QCoreApplication::processEvents();
    QVERIFY(js(QStringLiteral("got === null")).toBool());
    publishItems({imageItem(7)});
    QTRY_VERIFY_WITH_TIMEOUT(!js(QStringLiteral("got")).isNull(), 30000);
    QCOMPARE(js(QStringLiteral("got")).toVariant().toStringList(),
             QStringList{imageUid(7).toString()});
    QCOMPARE(js(QStringLiteral("found")).toInt(), 0);
}

void tst_ImageItemsListModel::newPictureIsPlacedInView_data()
{
    QTest::addColumn<QSize>("own");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QRectF>("visible");
    QTest::addColumn<QRectF>("placed");

    // This view reaches from 100 to 1100 across and from 50 to 750 down. The point is the wanted
    // top left corner, and a picture that would cross an edge is pushed back just far enough: 900
    // + 200 = 1100 still fits, while 901 becomes 900.
    const QRectF view(100, 50, 1000, 700);
    QTest::addRow("fits at the point") << QSize(200, 150) << QPointF(164, 304) << view
                                       << QRectF(164, 304, 200, 150);
    QTest::addRow("right edge on the view's") << QSize(200, 150) << QPointF(900, 304) << view
                                              << QRectF(900, 304, 200, 150);
    QTest::addRow("one past the right edge") << QSize(200, 150) << QPointF(901, 304) << view
                                             << QRectF(900, 304, 200, 150);
    QTest::addRow("bottom edge on the view's") << QSize(200, 150) << QPointF(164, 600) << view
                                               << QRectF(164, 600, 200, 150);
    QTest::addRow("one past the bottom edge") << QSize(200, 150) << QPointF(164, 601) << view
                                              << QRectF(164, 600, 200, 150);
    QTest::addRow("left of the view") << QSize(200, 150) << QPointF(99, 304) << view
                                      << QRectF(100, 304, 200, 150);
    QTest::addRow("above the view") << QSize(200, 150) << QPointF(164, 49) << view
                                    << QRectF(164, 50, 200, 150);
    // Exactly the view's size needs no scaling and leaves one possible place, so the point has no
    // effect.
    QTest::addRow("as large as the view") << QSize(1000, 700) << QPointF(592, 416) << view
                                          << QRectF(100, 50, 1000, 700);
    // A larger picture is shrunk in proportion and its size cut to whole units. The height becomes
    // 700 * 1000 / 1001 = 699.3, so 699, and the lowest top edge is 750 - 699 = 51.
    QTest::addRow("one wider than the view") << QSize(1001, 700) << QPointF(592, 416) << view
                                             << QRectF(100, 51, 1000, 699);
    // Here the width becomes 1000 * 700 / 701 = 998.6 and is cut to 998, not rounded to 999. The
    // rightmost left edge is then 1100 - 998 = 102.
    QTest::addRow("one taller than the view") << QSize(1000, 701) << QPointF(592, 416) << view
                                              << QRectF(102, 50, 998, 700);
    // A quarter of the size, 1000 x 500, fits the width. The top edge moves up from 416 to 750 -
    // 500 = 250.
    QTest::addRow("a wide photo at the centre") << QSize(4000, 2000) << QPointF(592, 416) << view
                                                << QRectF(100, 250, 1000, 500);
    QTest::addRow("a tall scan at the centre") << QSize(1000, 2800) << QPointF(592, 416) << view
                                               << QRectF(592, 50, 250, 700);
    // The view is first narrowed to the whole units inside it: 10.5 to 511.2 becomes 11 to 511,
    // and 20.2 to 321.1 becomes 21 to 321. In those 500 x 300 units the picture shrinks to 500 x
    // 250.
    QTest::addRow("a view of fractional units") << QSize(600, 300) << QPointF(0, 0)
                                                << QRectF(10.5, 20.2, 500.7, 300.9)
                                                << QRectF(11, 21, 500, 250);
    // The same narrowed view ends at 511 and 321, so the corner goes to 511 - 200 = 311 and 321 -
    // 100 = 221.
    QTest::addRow("a view of fractional units, past its far edges")
            << QSize(200, 100) << QPointF(400, 400) << QRectF(10.5, 20.2, 500.7, 300.9)
            << QRectF(311, 221, 200, 100);
    QTest::addRow("no view") << QSize(200, 150) << QPointF(592, 416) << QRectF()
                             << QRectF(592, 416, 200, 150);
    // Not one whole unit lies inside this view, so it counts as no view: dividing by its size
    // would leave nothing of the picture, and the picture stays as asked.
    QTest::addRow("a view of less than a unit") << QSize(200, 150) << QPointF(592, 416)
                                                << QRectF(0, 0, 0.5, 0.5)
                                                << QRectF(592, 416, 200, 150);
}

void tst_ImageItemsListModel::newPictureIsPlacedInView()
{
    QFETCH(QSize, own);
    QFETCH(QPointF, point);
    QFETCH(QRectF, visible);
    QFETCH(QRectF, placed);

    QCOMPARE(ImageItemsListModel::placeNewPicture(own, point, visible), placed);
}

// A picture file that does not answer at once (here a pipe nobody writes yet, as a slow or
// hung disk would) must not hold up the window: the add returns, and the picture goes to
// the server once it has been read.
void tst_ImageItemsListModel::pictureIsReadOffTheWindowsThread()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("slow.png"));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const TarvikTest::PipeReleaser releaser{QFile::encodeName(path)};
    // Opening a pipe for reading blocks until somebody opens it for writing. If add() read the
    // file itself, the test would hang in this call. The empty rectangle means no view, and the
    // default value no callback.
    m_items->add(QUrl::fromLocalFile(path).toString(), partUid(2).toString(), 1, 2, QRectF(),
                 QJSValue());
    QVERIFY(m_comm->requests.isEmpty());

    // The writer's end opens only while a reader holds the other.
    int writer = -1;
    // A non-blocking open for writing fails while no reader has the pipe, so success shows that
    // the model's reader has arrived. The check for an open writer is needed because the waiting
    // macro evaluates its condition again after it has become true.
    const auto openWriter = [&writer, &path] {
        if (writer < 0)
            writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        return writer >= 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(openWriter(), 30000);
    const QByteArray bytes = pngOfSize(QSize(8, 6));
    // The few bytes fit into the pipe at once, so one write takes them all. The reader sees the
    // end of the file only when the writer is closed, so the request can follow only after that.
    QCOMPARE(::write(writer, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(writer);
    QTRY_VERIFY_WITH_TIMEOUT(!m_comm->requests.isEmpty(), 30000);
    const FakeCommunicator::Request request = m_comm->take(QStringLiteral("image_items"));
    QVERIFY(request.keyValue);
    QCOMPARE(request.message.find("image")->second, bytes);
}

void tst_ImageItemsListModel::unreadablePictureIsRefused_data()
{
    QTest::addColumn<QString>("name"); // in a fresh folder; a null name gives no file URL
    QTest::addColumn<QByteArray>("content"); // null: no such file

    QTest::addRow("missing file") << "floor.png" << QByteArray();
    // An empty QByteArray made from "" is not null, and the test tells the two apart: this row
    // creates a file of 0 bytes, the one above creates none.
    QTest::addRow("empty file") << "floor.png" << QByteArray("");
    QTest::addRow("a folder") << "folder.png" << QByteArray();
    QTest::addRow("bytes that are no picture") << "floor.png" << QByteArray("picture bytes");
    QTest::addRow("no file URL") << QString() << QByteArray();
}

void tst_ImageItemsListModel::unreadablePictureIsRefused()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);

    QTemporaryDir folder;
    QString url = QStringLiteral("https://example.com/floor.png");
    if (!name.isNull()) {
        const QString path = folder.filePath(name);
        // The start of the name decides that a folder is made in place of a file. Its url looks
        // like that of a picture, so only reading it can show the difference.
        if (name.startsWith(u"folder"))
            QVERIFY(QDir(folder.path()).mkdir(name));
        else if (!content.isNull())
            writeFile(path, content);
        url = QUrl::fromLocalFile(path).toString();
    }
    js(QStringLiteral("var got = null;"));
    const QJSValue callback = js(QStringLiteral("(function(uids) { got = uids; })"));
    // The spy and the expected warning are set up before add(), since neither would catch what
    // came earlier. The test also fails if the warning does not come.
    QSignalSpy errors(m_comm.get(), &AbstractBackendCommunicator::errorsReceived);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("image_unreadable"));
    m_items->add(url, partUid(2).toString(), 12, 34, QRectF(0, 0, 1000, 700), callback);
    // Nothing goes to the server; the operator is told, and the screen learns of no item.
    QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, 30000);
    QVERIFY(m_comm->requests.isEmpty());
    const auto reported = errors.first().first().value<std::vector<Model::Result::Error>>();
    QCOMPARE(reported.size(), std::size_t(1));
    QCOMPARE(reported.front().code, QStringLiteral("image_unreadable"));
    QVERIFY(!reported.front().detail.isEmpty());
    // The callback runs on failure too, with an empty list, so a waiting screen is released. The
    // variable starts as null, which tells a callback with no uids from no callback at all.
    QTRY_VERIFY_WITH_TIMEOUT(!js(QStringLiteral("got")).isNull(), 30000);
    QCOMPARE(js(QStringLiteral("got.length")).toInt(), 0);
}

void tst_ImageItemsListModel::change_data()
{
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QRectF>("crop");

    // The row: (0, 0, 100, 50), crop (5, 6, 70, 40).
    QTest::addRow("x alone moves the left edge") << QVariantMap{{"x", 10}}
                                                 << QRectF(10, 0, 90, 50) << QRectF(5, 6, 70, 40);
    // With the width given as well, nothing is derived: the right edge moves from 100 to 110.
    QTest::addRow("x and width: that rectangle")
            << QVariantMap{{"x", 10}, {"width", 100}} << QRectF(10, 0, 100, 50)
            << QRectF(5, 6, 70, 40);
    // The bottom edge stays at 50, so moving the top up by 10 makes the height 50 + 10 = 60.
    QTest::addRow("y alone moves the top edge") << QVariantMap{{"y", -10}}
                                                << QRectF(0, -10, 100, 60) << QRectF(5, 6, 70, 40);
    // The crop's far edges lie at 5 + 70 = 75 and 6 + 40 = 46, which leaves 75 - 15 = 60 and 46 -
    // 16 = 30. The picture's own rectangle is not touched.
    QTest::addRow("cropX and cropY keep the crop's far edges")
            << QVariantMap{{"cropX", 15}, {"cropY", 16}} << QRectF(0, 0, 100, 50)
            << QRectF(15, 16, 60, 30);
    QTest::addRow("crop size") << QVariantMap{{"cropWidth", 1}, {"cropHeight", 2}}
                               << QRectF(0, 0, 100, 50) << QRectF(5, 6, 1, 2);
    // An empty map still sends a request, with the row as it is.
    QTest::addRow("empty map: unchanged") << QVariantMap() << QRectF(0, 0, 100, 50)
                                          << QRectF(5, 6, 70, 40);
    // An edge moved past the opposite one leaves a size of 0, never one below.
    QTest::addRow("x one past the right edge") << QVariantMap{{"x", 101}}
                                               << QRectF(101, 0, 0, 50) << QRectF(5, 6, 70, 40);
    QTest::addRow("x onto the right edge") << QVariantMap{{"x", 100}} << QRectF(100, 0, 0, 50)
                                           << QRectF(5, 6, 70, 40);
    // The height would be 50 - 80 = -30 and becomes 0. The top edge stays where it was asked for,
    // at 80, and is not pulled back to 50.
    QTest::addRow("y past the bottom edge") << QVariantMap{{"y", 80}} << QRectF(0, 80, 100, 0)
                                            << QRectF(5, 6, 70, 40);
    QTest::addRow("cropX past the crop's right edge")
            << QVariantMap{{"cropX", 90}} << QRectF(0, 0, 100, 50) << QRectF(90, 6, 0, 40);
    // The crop's bottom edge is at 46, so 47 is the first whole value past it: -1 becomes 0.
    QTest::addRow("cropY past the crop's bottom edge")
            << QVariantMap{{"cropY", 47}} << QRectF(0, 0, 100, 50) << QRectF(5, 47, 70, 0);
}

// An old picture stored without a size (0 x 0) that is moved by its x alone only moves.
void tst_ImageItemsListModel::oldEmptyPictureMoves()
{
    publishItems({imageItem(1, QRectF(0, 0, 0, 0))});
    m_comm->requests.clear();
    // Keeping the right edge at 0 would give a width of 0 - 120; it is held at 0, so only x
    // differs in what is sent.
    m_items->change(imageUid(1).toString(), {{QStringLiteral("x"), 120}});
    const FakeCommunicator::Request request = m_comm->take(QStringLiteral("image_items"));
    QCOMPARE(request.document.data.size(), 1u);
    QCOMPARE(JsonAPI::ImageItem::fromVariant(request.document.data[0]),
             imageItem(1, QRectF(120, 0, 0, 0)));
}

void tst_ImageItemsListModel::change()
{
    QFETCH(QVariantMap, changes);
    QFETCH(QRectF, rect);
    QFETCH(QRectF, crop);
    publishItems({imageItem(1)});
    m_comm->requests.clear();
    m_items->change(imageUid(1).toString(), changes);
    const FakeCommunicator::Request request = m_comm->take(QStringLiteral("image_items"));
    QCOMPARE(request.document.method, JsonAPI::Request::Post);
    QCOMPARE(request.document.data.size(), 1u);
    Model::ImageItem expected = imageItem(1, rect);
    expected.cropX = crop.x();
    expected.cropY = crop.y();
    expected.cropWidth = crop.width();
    expected.cropHeight = crop.height();
    // The request carries the whole item and not only the changed fields. Comparing all of it also
    // catches an edit that alters something it was not asked to.
    QCOMPARE(JsonAPI::ImageItem::fromVariant(request.document.data[0]), expected);
}

void tst_ImageItemsListModel::movesAndRemoval()
{
    publishItems({imageItem(1, QRectF(0, 0, 10, 10)), imageItem(2, QRectF(20, 0, 10, 10))});
    m_comm->requests.clear();
    // An unknown uid sends nothing, neither for an edit nor for a move, not even a request with an
    // empty list.
    m_items->change(imageUid(9).toString(), {{QStringLiteral("name"), QStringLiteral("x")}});
    m_items->moveImageItemsByOffset({imageUid(9).toString()}, 1, 1);
    QVERIFY(m_comm->requests.isEmpty());

    // The uids are given in reverse, yet the request lists the items in row order. Both go in a
    // single request, so the server gets the move as one edit.
    m_items->moveImageItemsByOffset({imageUid(2).toString(), imageUid(1).toString()}, 3, 4);
    FakeCommunicator::Request request = m_comm->take(QStringLiteral("image_items"));
    QCOMPARE(request.document.data.size(), 2u);
    QCOMPARE(JsonAPI::ImageItem::fromVariant(request.document.data[0]),
             imageItem(1, QRectF(3, 4, 10, 10)));
    QCOMPARE(JsonAPI::ImageItem::fromVariant(request.document.data[1]),
             imageItem(2, QRectF(23, 4, 10, 10)));

    js(QStringLiteral("var removed = 0;"));
    // Removing nothing still sends a Delete with an empty list, so the callback comes by the same
    // path as always: after the server's reply and not from within remove().
    m_items->remove({}, js(QStringLiteral("(function() { removed += 1; })")));
    request = m_comm->take(QStringLiteral("image_items"));
    QCOMPARE(request.document.method, JsonAPI::Request::Delete);
    QVERIFY(request.document.data.empty());
    QCOMPARE(js(QStringLiteral("removed")).toInt(), 0);
    m_comm->replyUids(request, {});
    QCOMPARE(js(QStringLiteral("removed")).toInt(), 1);
}

// A picture stored with a size or crop size below 0 before the server refused one is shown
// as 0 wide or high, and a move sends that 0: the server takes it, where it would refuse the
// old size.
void tst_ImageItemsListModel::oldNegativeSizesShownAsZero()
{
    // A row with true zeros stands beside the old one to show that a size of 0 is passed on as it
    // is and its other sizes are left alone.
    Model::ImageItem sound = imageItem(1, QRectF(0, 0, 0, 50));
    sound.cropHeight = 0;
    // The values just below 0, -0.5 and -0.001, make sure that every negative size is raised and
    // not only those of a whole unit or more.
    Model::ImageItem old = imageItem(2, QRectF(10, 20, -30, -0.5));
    old.cropWidth = -1;
    old.cropHeight = -0.001;
    publishItems({sound, old});
    QCOMPARE(m_items->rowCount(), 2);
    QCOMPARE(role(0, Roles::WidthRole).toDouble(), 0.0);
    QCOMPARE(role(0, Roles::HeightRole).toDouble(), 50.0);
    QCOMPARE(role(0, Roles::CropHeightRole).toDouble(), 0.0);
    QCOMPARE(role(1, Roles::WidthRole).toDouble(), 0.0);
    QCOMPARE(role(1, Roles::HeightRole).toDouble(), 0.0);
    QCOMPARE(role(1, Roles::CropWidthRole).toDouble(), 0.0);
    QCOMPARE(role(1, Roles::CropHeightRole).toDouble(), 0.0);

    m_comm->requests.clear();
    m_items->moveImageItemsByOffset({imageUid(2).toString()}, 5, 0);
    const FakeCommunicator::Request request = m_comm->take(QStringLiteral("image_items"));
    QCOMPARE(request.document.data.size(), 1u);
    // The corner moves from (10, 20) to (15, 20). The negative width is dropped and not read as a
    // rectangle reaching to the left, which would have put x at 10 - 30 + 5 = -15.
    Model::ImageItem shown = imageItem(2, QRectF(15, 20, 0, 0));
    shown.cropWidth = 0;
    shown.cropHeight = 0;
    QCOMPARE(JsonAPI::ImageItem::fromVariant(request.document.data[0]), shown);
}

// The moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header; without it the class would have no meta-object code to link with.
TARVIK_TEST_MAIN(tst_ImageItemsListModel)
#include "tst_imageitemslistmodel.moc"
