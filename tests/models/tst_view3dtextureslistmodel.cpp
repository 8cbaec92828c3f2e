// The textures of the 3D scene over the in-process communicator and a cache folder in the
// tests' cache location: readiness from verified cached images, the image requests of a
// bundle update and their 10-second gate on a manual clock, arriving images checked
// against their digest before they are written, and what each bundle tells the views.
#include "fakecommunicator.h"
#include "manualclock.h"
#include "modelnotifications.h"

#include "models/filecache.h"
#include "models/view3dtextureslistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Both constants are 17 bytes long, so wherever one stands in for the other only the digest can
// tell them apart, not the size.
const QByteArray brickBytes("brick image bytes");
const QByteArray stoneBytes("stone image bytes");

// Digests come from the model's own hash function, so the ids and file names expected here follow
// it if the algorithm changes.
QByteArray digestOf(const QByteArray &bytes)
{
    return Model::View3DImage::hash(bytes);
}

// The image itself is not part of a texture: the bytes only supply the digest. Two textures made
// from the same bytes therefore share one image under different names.
Model::View3DTexture texture(const QString &name, const QByteArray &bytes,
                             Model::View3DTexture::MipFilter filter = Model::View3DTexture::Linear)
{
    Model::View3DTexture result;
    result.name = name;
    result.generateMipmaps = true;
    result.mipFilter = filter;
    result.imageHash = digestOf(bytes);
    return result;
}

Model::View3DBundle bundleOf(const std::vector<Model::View3DTexture> &textures)
{
    Model::View3DBundle bundle;
    bundle.textures = textures;
    return bundle;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function, and around each data row of
// requestGate(), so no test sees the rows, requests or files of another.
class tst_View3DTexturesListModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rolesAndReadiness();
    void cachedImageIsReadyAtInsertion();
    void damagedCachedImageIsRequested();
    void requestGate_data();
    void requestGate();
    void arrivingImage();
    void mismatchedImageChangesNothing();
    void imageForNoRowIsStillCached();
    void mipFilterChangeOnly();
    void newImageHashNotCached();
    void emptyBundleRemovesEveryRow();

private:
    static QString cacheFolder()
    {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                .filePath(QStringLiteral("view3dcache"));
    }
    // A cached image is named by the hexadecimal digest of its bytes, with no extension. The "png"
    // sent along with an arriving image does not show in the name.
    static QString cachedPath(const QByteArray &bytes)
    {
        return QDir(cacheFolder()).filePath(QString::fromLatin1(digestOf(bytes).toHex()));
    }
    // The first argument only chooses the file name, through its digest, and the second is what
    // the file holds. Passing different bytes makes a file whose content contradicts its name.
    static void writeCached(const QByteArray &name, const QByteArray &content)
    {
        QDir().mkpath(cacheFolder());
        QFile file(cachedPath(name));
        // The file is closed when the QFile goes out of scope at the end of this function, so the
        // content is complete on disk before a test goes on.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot prepare the cached image");
    }
    // The image hashes asked of the server since the last call, as hexadecimal ids.
    QStringList takeImageRequests()
    {
        QStringList ids;
        for (;;) {
            const FakeCommunicator::Request request = m_comm->take(QStringLiteral("view_3d_texture"));
            if (request.id.isEmpty())
                return ids;
            ids << request.document.id.value_or(QString());
        }
    }
    // The tester and the model go first because each uses the object below it. A test that
    // prepares files by hand calls this again, so that the new cache is constructed with those
    // files already in the folder.
    void remakeModel()
    {
        m_tester.reset();
        m_model.reset();
        // The cache and the model get the same manual clock, so one advance() moves the time for
        // both.
        m_cache = std::make_unique<FileCache>(QStringLiteral("view3dcache"), 2592000, *m_clock);
        m_model = std::make_unique<View3DTexturesListModel>(m_comm.get(), m_cache.get(), nullptr,
                                                            *m_clock);
        m_tester = std::make_unique<QAbstractItemModelTester>(
                m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    QVariant role(int row, int role) const { return m_model->data(m_model->index(row), role); }

    // Members are destroyed in reverse order of declaration, so the clock and the communicator
    // have to stay above the objects that hold pointers or references to them.
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<FakeCommunicator> m_comm;
    std::unique_ptr<FileCache> m_cache;
    std::unique_ptr<View3DTexturesListModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void tst_View3DTexturesListModel::init()
{
    // A run that was aborted never reaches cleanup(), so files it left behind are removed here
    // before the first cache is built.
    QDir(cacheFolder()).removeRecursively();
    m_clock = std::make_unique<ManualClock>(QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC));
    m_comm = std::make_unique<FakeCommunicator>(nullptr, true);
    m_comm->login();
    // Whatever login() has sent is dropped, so that the tests count only the requests of the
    // model.
    m_comm->requests.clear();
    remakeModel();
}

void tst_View3DTexturesListModel::cleanup()
{
    // From the user down to the used: tester, model, cache, communicator and finally the clock.
    // The folder goes once no cache is left that works on it.
    m_tester.reset();
    m_model.reset();
    m_cache.reset();
    m_comm.reset();
    m_clock.reset();
    QDir(cacheFolder()).removeRecursively();
}

void tst_View3DTexturesListModel::rolesAndReadiness()
{
    const QHash<int, QByteArray> names = m_model->roleNames();
    const QList<QByteArray> expected{"name", "generateMipmaps", "mipFilter", "uri", "ready"};
    QCOMPARE(names.size(), expected.size());
    // The roles are numbered from Qt::UserRole + 1: name 257, generateMipmaps 258, mipFilter 259,
    // uri 260, ready 261. The role lists in the notification texts below use these numbers.
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(names.value(Qt::UserRole + 1 + i), expected[i]);

    m_model->setBundle(bundleOf({texture(u"brick"_s, brickBytes, Model::View3DTexture::Nearest)}));
    QCOMPARE(m_model->rowCount(), 1);
    QCOMPARE(role(0, View3DTexturesListModel::NameRole).toString(), u"brick"_s);
    QCOMPARE(role(0, View3DTexturesListModel::GenerateMipmapsRole).toBool(), true);
    QCOMPARE(role(0, View3DTexturesListModel::MipFilterRole).toString(), u"Nearest"_s);
    QCOMPARE(role(0, View3DTexturesListModel::UriRole).toUrl(), QUrl());
    QCOMPARE(role(0, View3DTexturesListModel::ReadyRole).toBool(), false);
    QVERIFY(!role(0, View3DTexturesListModel::ReadyRole + 1).isValid());
    // A flat list has to report no children under a valid index, or a view would take the row for
    // a tree node.
    QCOMPARE(m_model->rowCount(m_model->index(0)), 0);

    // An empty name counts as ready, while a row still without its image and a name found in no
    // row both count as not ready.
    QVERIFY(m_model->isTextureReady(QString()));
    QVERIFY(!m_model->isTextureReady(u"brick"_s));
    QVERIFY(!m_model->isTextureReady(u"Brick"_s));
    QVERIFY(!m_model->isTextureReady(u"unknown"_s));
}

void tst_View3DTexturesListModel::cachedImageIsReadyAtInsertion()
{
    writeCached(brickBytes, brickBytes);
    remakeModel();
    QSignalSpy ready(m_model.get(), &View3DTexturesListModel::textureReady);
    m_model->setBundle(bundleOf({texture(u"brick"_s, brickBytes)}));
    // The file is checked off the window's thread: the row is ready once the check ends.
    QCOMPARE(ready.size(), 1);
    // The insertion announces false first, even though the file is there. A view must be prepared
    // for the second signal, which comes through the event loop after the check.
    QCOMPARE(ready[0], (QVariantList{u"brick"_s, false}));
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 2, 30000);
    QCOMPARE(ready[1], (QVariantList{u"brick"_s, true}));
    QCOMPARE(role(0, View3DTexturesListModel::UriRole).toUrl(),
             QUrl::fromLocalFile(cachedPath(brickBytes)));
    QVERIFY(m_model->isTextureReady(u"brick"_s));
    QCOMPARE(takeImageRequests(), QStringList());
}

void tst_View3DTexturesListModel::damagedCachedImageIsRequested()
{
    // Same size, other bytes: a damaged file is no image.
    QByteArray damaged = brickBytes;
    // Writing to one element detaches the copy from the shared data, so brickBytes keeps its
    // value.
    damaged[0] = 'X';
    writeCached(brickBytes, damaged);
    remakeModel();
    QSignalSpy ready(m_model.get(), &View3DTexturesListModel::textureReady);
    m_model->setBundle(bundleOf({texture(u"brick"_s, brickBytes)}));
    QCOMPARE(ready.size(), 1);
    QCOMPARE(ready[0], (QVariantList{u"brick"_s, false}));
    // Asked for once the check has found the file damaged.
    QStringList asked;
    // The macro evaluates its condition repeatedly, and once more after it has succeeded. Each
    // call empties the request list, so the ids are accumulated with +=; a plain assignment would
    // find an empty list in the last evaluation.
    QTRY_VERIFY_WITH_TIMEOUT(!(asked += takeImageRequests()).isEmpty(), 30000);
    QCOMPARE(asked, QStringList{QString::fromLatin1(digestOf(brickBytes).toHex())});
    // The row was announced as not ready at insertion, and finding the file damaged does not
    // announce it again.
    QCOMPARE(ready.size(), 1);

    // The arriving image replaces the damaged file under the same name, which the read below
    // confirms byte by byte.
    emit m_comm->view3DImageReceived(digestOf(brickBytes), {brickBytes, u"png"_s});
    QTRY_VERIFY(m_model->isTextureReady(u"brick"_s));
    QFile file(cachedPath(brickBytes));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), brickBytes);
}

void tst_View3DTexturesListModel::requestGate_data()
{
    QTest::addColumn<int>("afterSecs");
    QTest::addColumn<bool>("again");
    // The limit is exclusive: at exactly 10 s the gate is still closed, and at 11 s it is open.
    QTest::addRow("at once") << 0 << false;
    QTest::addRow("10 s") << 10 << false;
    QTest::addRow("11 s") << 11 << true;
    QTest::addRow("a minute") << 60 << true;
}

void tst_View3DTexturesListModel::requestGate()
{
    QFETCH(int, afterSecs);
    QFETCH(bool, again);
    const Model::View3DBundle bundle =
            bundleOf({texture(u"brick"_s, brickBytes), texture(u"stone"_s, stoneBytes)});
    m_model->setBundle(bundle);
    const QStringList both{QString::fromLatin1(digestOf(brickBytes).toHex()),
                           QString::fromLatin1(digestOf(stoneBytes).toHex())};
    QCOMPARE(takeImageRequests(), both);

    // A ready row is never asked for.
    emit m_comm->view3DImageReceived(digestOf(stoneBytes), {stoneBytes, u"png"_s});
    QTRY_VERIFY(m_model->isTextureReady(u"stone"_s));
    // The clock stood still since the first setBundle(), so afterSecs is exactly the time between
    // the two bundles.
    m_clock->advance(std::chrono::seconds(afterSecs));
    m_model->setBundle(bundle);
    // Where the gate has opened, mid(0, 1) leaves only the digest of the brick image, since the
    // stone row is ready by now.
    QCOMPARE(takeImageRequests(), again ? both.mid(0, 1) : QStringList());
}

void tst_View3DTexturesListModel::arrivingImage()
{
    // Two names over one image: one arrival serves both, each row told on its own.
    m_model->setBundle(bundleOf({texture(u"a"_s, brickBytes), texture(u"other"_s, stoneBytes),
                                 texture(u"b"_s, brickBytes)}));
    // Requests are made per row and not per image: the brick digest is asked for twice.
    QCOMPARE(takeImageRequests().size(), 3);
    ModelNotifications notes(m_model.get());
    QSignalSpy ready(m_model.get(), &View3DTexturesListModel::textureReady);
    emit m_comm->view3DImageReceived(digestOf(brickBytes), {brickBytes, u"png"_s});
    QTRY_COMPARE(ready.size(), 2);
    // Each line gives the first row, the number of rows and the roles. Rows 0 and 2 change
    // separately, in ready (261) and uri (260), and row 1 between them is left alone.
    QCOMPARE(notes.lines, (QStringList{u"change 0 1 [261,260]"_s, u"change 2 1 [261,260]"_s}));
    QCOMPARE(ready[0], (QVariantList{u"a"_s, true}));
    QCOMPARE(ready[1], (QVariantList{u"b"_s, true}));
    const QUrl url = QUrl::fromLocalFile(cachedPath(brickBytes));
    QCOMPARE(role(0, View3DTexturesListModel::UriRole).toUrl(), url);
    QCOMPARE(role(2, View3DTexturesListModel::UriRole).toUrl(), url);
    QVERIFY(!m_model->isTextureReady(u"other"_s));

    // The same image again changes nothing.
    notes.lines.clear();
    emit m_comm->view3DImageReceived(digestOf(brickBytes), {brickBytes, u"png"_s});
    // Receiving the image starts a check even when it is already cached. Waiting for its end
    // matters: comparing at once would pass before a late notification could arrive.
    QVERIFY(m_cache->isChecking(digestOf(brickBytes)));
    QTRY_VERIFY(!m_cache->isChecking(digestOf(brickBytes)));
    QCOMPARE(notes.lines, QStringList());
    QCOMPARE(ready.size(), 2);

    // A second model over the same folder finds the image without asking.
    m_tester.reset();
    m_model.reset();
    m_cache.reset();
    remakeModel();
    m_model->setBundle(bundleOf({texture(u"a"_s, brickBytes)}));
    QTRY_VERIFY_WITH_TIMEOUT(m_model->isTextureReady(u"a"_s), 30000);
    QCOMPARE(takeImageRequests(), QStringList());
}

void tst_View3DTexturesListModel::mismatchedImageChangesNothing()
{
    m_model->setBundle(bundleOf({texture(u"brick"_s, brickBytes)}));
    ModelNotifications notes(m_model.get());
    QSignalSpy ready(m_model.get(), &View3DTexturesListModel::textureReady);
    emit m_comm->view3DImageReceived(digestOf(brickBytes), {stoneBytes, u"png"_s});
    emit m_comm->view3DImageReceived(digestOf(brickBytes), {QByteArray(), u"png"_s});
    QCOMPARE(notes.lines, QStringList());
    QCOMPARE(ready.size(), 0);
    // Nothing is stored under the digest that was announced, nor under the digest of the bytes
    // that really came.
    QVERIFY(!QFile::exists(cachedPath(brickBytes)));
    QVERIFY(!QFile::exists(cachedPath(stoneBytes)));
}

void tst_View3DTexturesListModel::imageForNoRowIsStillCached()
{
    emit m_comm->view3DImageReceived(digestOf(stoneBytes), {stoneBytes, u"png"_s});
    QTRY_VERIFY(!m_cache->isChecking(digestOf(stoneBytes)));
    QVERIFY(QFile::exists(cachedPath(stoneBytes)));
    QVERIFY(m_cache->contains(cachedPath(stoneBytes)));
    m_model->setBundle(bundleOf({texture(u"stone"_s, stoneBytes)}));
    // No waiting here, unlike for a file prepared on disk: this cache has already checked the
    // image on arrival, so the row is ready as soon as it is inserted.
    QVERIFY(m_model->isTextureReady(u"stone"_s));
    QCOMPARE(takeImageRequests(), QStringList());
}

void tst_View3DTexturesListModel::mipFilterChangeOnly()
{
    m_model->setBundle(bundleOf({texture(u"brick"_s, brickBytes), texture(u"stone"_s, stoneBytes)}));
    ModelNotifications notes(m_model.get());
    QSignalSpy ready(m_model.get(), &View3DTexturesListModel::textureReady);
    m_model->setBundle(bundleOf({texture(u"brick"_s, brickBytes, Model::View3DTexture::None),
                                 texture(u"stone"_s, stoneBytes)}));
    // Only the texture whose filter changed.
    QCOMPARE(notes.lines, QStringList{u"change 0 1 [258,259]"_s});
    QCOMPARE(ready.size(), 0);
    QCOMPARE(role(0, View3DTexturesListModel::MipFilterRole).toString(), u"None"_s);
}

void tst_View3DTexturesListModel::newImageHashNotCached()
{
    writeCached(brickBytes, brickBytes);
    remakeModel();
    m_model->setBundle(bundleOf({texture(u"wall"_s, brickBytes)}));
    QTRY_VERIFY_WITH_TIMEOUT(m_model->isTextureReady(u"wall"_s), 30000);
    ModelNotifications notes(m_model.get());
    QSignalSpy ready(m_model.get(), &View3DTexturesListModel::textureReady);
    m_model->setBundle(bundleOf({texture(u"wall"_s, stoneBytes)}));
    // Rows are matched by name: a new digest under the same name changes the row in place, and
    // takes back its url and readiness in the same step.
    QCOMPARE(notes.lines, QStringList{u"change 0 1 [261,260]"_s});
    QCOMPARE(ready.size(), 1);
    QCOMPARE(ready[0], (QVariantList{u"wall"_s, false}));
    QCOMPARE(role(0, View3DTexturesListModel::UriRole).toUrl(), QUrl());
    // The clock has not moved since the first bundle, and the new digest is still asked for at
    // once.
    QCOMPARE(takeImageRequests(), QStringList{QString::fromLatin1(digestOf(stoneBytes).toHex())});
}

void tst_View3DTexturesListModel::emptyBundleRemovesEveryRow()
{
    m_model->setBundle(bundleOf({texture(u"a"_s, brickBytes), texture(u"b"_s, stoneBytes),
                                 texture(u"c"_s, brickBytes)}));
    ModelNotifications notes(m_model.get());
    QSignalSpy ready(m_model.get(), &View3DTexturesListModel::textureReady);
    m_model->setBundle({});
    // Rows go one by one from the front. After each removal the next row has moved up to index 0,
    // which is why the same line appears three times. No textureReady is sent for them.
    QCOMPARE(notes.lines, (QStringList{u"remove 0 1"_s, u"remove 0 1"_s, u"remove 0 1"_s}));
    QCOMPARE(ready.size(), 0);
    QCOMPARE(m_model->rowCount(), 0);
}

// The generated moc code is included after this line because the Q_OBJECT class is declared in a
// .cpp file; without it the class's meta-object would be undefined at link time.
TARVIK_TEST_MAIN(tst_View3DTexturesListModel)
#include "tst_view3dtextureslistmodel.moc"
