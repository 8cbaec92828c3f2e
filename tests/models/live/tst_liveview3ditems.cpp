// The 3D items against a real server instance: a small bundle archive (manifest, one mesh,
// one texture image, one material) built here and sent through `add` onto a new plan part
// comes back as one published row; its mesh and texture image are asked for once each,
// land in the cache folder under their digests, and make the row ready; the add's
// callback runs once the row exists. A second model over the same folder needs no request.
#include "liveserver.h"
#include "meshfiles.h"

#include "communicator/clientcontext.h"
#include "models/userslistmodel.h"
#include "models/view3ditemslistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

using namespace Qt::StringLiterals;

namespace {

// A real mesh: the server refuses an archive whose mesh Quick 3D could not read.
const QByteArray PumpMesh = MeshFiles::balsamPlane();
const QByteArray WoodImage = "\x89PNG wood";

QByteArray zip(const std::vector<std::pair<QString, QByteArray>> &entries)
{
    QBuffer buffer;
    QuaZip archive(&buffer);
    if (!archive.open(QuaZip::mdCreate))
        return {};
    for (const auto &[name, data] : entries) {
        QuaZipNewInfo info(name);
        info.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QuaZipFile file(&archive);
        if (!file.open(QIODevice::WriteOnly, info))
            return {};
        file.write(data);
        file.close();
    }
    archive.close();
    return buffer.data();
}

QByteArray pumpArchive()
{
    const QJsonObject manifest{
            {u"textures"_s, QJsonArray{QJsonObject{{u"name"_s, u"wood"_s}, {u"imageHash"_s, u"wood"_s}}}},
            {u"materials"_s, QJsonArray{QJsonObject{{u"name"_s, u"painted"_s}, {u"baseColor"_s, u"wood"_s}}}},
            {u"items"_s, QJsonArray{QJsonObject{{u"name"_s, u"Pump"_s},
                                                {u"modelHash"_s, u"pump"_s},
                                                {u"materials"_s, QJsonArray{u"painted"_s}}}}}};
    return zip({{u"manifest.json"_s, QJsonDocument(manifest).toJson()},
                {u"pump.mesh"_s, PumpMesh},
                {u"images/wood.png"_s, WoodImage}});
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The real communicator, counting the 3D requests the model makes.
class CountingCommunicator : public JsonBackendCommunicator
{
public:
    void addView3DBundle(QByteArrayView archive, const QUuid &partUid,
                         UidListCallback callback) override
    {
        ++bundles;
        JsonBackendCommunicator::addView3DBundle(archive, partUid, std::move(callback));
    }
    void getView3DModel(const QByteArray &hash) override
    {
        meshes << QString::fromLatin1(hash.toHex());
        JsonBackendCommunicator::getView3DModel(hash);
    }
    void getView3DImage(const QByteArray &hash) override
    {
        images << QString::fromLatin1(hash.toHex());
        JsonBackendCommunicator::getView3DImage(hash);
    }

    int bundles = 0;
    QStringList meshes;
    QStringList images;
};

struct Client
{
    explicit Client(const QString &address)
    {
        QJSEngine::setObjectOwnership(&items, QJSEngine::CppOwnership);
        connected = communicator.init(address, u"admin"_s, u"rpjda"_s);
    }

    CountingCommunicator communicator;
    UsersListModel users{&communicator};
    View3DItemsListModel items{&communicator, &users};
    QAbstractItemModelTester tester{&items, QAbstractItemModelTester::FailureReportingMode::QtTest};
    bool connected = false;
};

QString cacheFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
            .filePath(u"view3dcache"_s);
}

} // namespace

class tst_LiveView3DItems : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void archiveBecomesAReadyRow();

private:
    std::unique_ptr<LiveServer> m_server;
};

void tst_LiveView3DItems::initTestCase()
{
    QDir(cacheFolder()).removeRecursively();
    m_server = std::make_unique<LiveServer>();
    QVERIFY(m_server->start());
}

void tst_LiveView3DItems::cleanupTestCase()
{
    m_server.reset();
    QDir(cacheFolder()).removeRecursively();
}

void tst_LiveView3DItems::archiveBecomesAReadyRow()
{
    QQmlEngine engine;
    ClientContext::Scope context({nullptr, &engine, nullptr});
    QTemporaryDir folder;
    const QString archivePath = folder.filePath(u"pump.zip"_s);
    {
        QFile file(archivePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray archive = pumpArchive();
        QVERIFY(!archive.isEmpty());
        file.write(archive);
    }
    {
        Client client(m_server->address());
        QVERIFY(client.connected);
        QTRY_COMPARE_WITH_TIMEOUT(client.communicator.status(),
                                  int(AbstractBackendCommunicator::Connected), LiveServer::WaitMs);
        std::vector<QUuid> partUids;
        client.communicator.addShopParts({Model::ShopPart(QUuid(), u"Pump room"_s)},
                                         [&partUids](const std::vector<QUuid> &uids) {
                                             partUids = uids;
                                         });
        QTRY_COMPARE_WITH_TIMEOUT(partUids.size(), 1u, LiveServer::WaitMs);

        engine.globalObject().setProperty(u"items"_s, engine.newQObject(&client.items));
        engine.evaluate(u"var added = []; var found = -1;"_s);
        const QJSValue callback = engine.evaluate(
                u"(function(uids) { added = uids; found = items.getIndexByUid(uids[0]); })"_s);
        client.items.add(QUrl::fromLocalFile(archivePath).toString(),
                         partUids.front().toString(), callback);
        // The archive is read in the thread pool and sent once read.
        QTRY_COMPARE_WITH_TIMEOUT(client.communicator.bundles, 1, LiveServer::WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(engine.evaluate(u"added.length"_s).toInt(), 1,
                                  LiveServer::WaitMs);
        // The row existed when the callback ran.
        QCOMPARE(engine.evaluate(u"found"_s).toInt(), 0);
        const QString uid = engine.evaluate(u"added[0]"_s).toString();
        QCOMPARE(client.items.rowCount(), 1);
        QCOMPARE(client.items.getByUid(uid).value(u"partUid"_s).toString(),
                 partUids.front().toString());

        QTRY_VERIFY_WITH_TIMEOUT(client.items.getByUid(uid).value(u"meshReady"_s).toBool(),
                                 LiveServer::WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(client.items.getByUid(uid).value(u"materialsReady"_s).toBool(),
                                 LiveServer::WaitMs);
        QCOMPARE(client.communicator.meshes, QStringList{hex(PumpMesh)});
        QCOMPARE(client.communicator.images, QStringList{hex(WoodImage)});
        QStringList files = QDir(cacheFolder()).entryList(QDir::Files);
        files.sort();
        QStringList expected{hex(PumpMesh), hex(WoodImage)};
        expected.sort();
        QCOMPARE(files, expected);
    }
    {
        // A restarted client finds everything in its cache: once the cached files are checked
        // (in the thread pool, not the window's thread) the row is ready without a download.
        Client client(m_server->address());
        QVERIFY(client.connected);
        QTRY_COMPARE_WITH_TIMEOUT(client.items.rowCount(), 1, LiveServer::WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(
                client.items.data(client.items.index(0), View3DItemsListModel::MeshReadyRole).toBool(),
                LiveServer::WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(client.items.data(client.items.index(0),
                                                   View3DItemsListModel::MaterialsReadyRole)
                                         .toBool(),
                                 LiveServer::WaitMs);
        QCOMPARE(client.communicator.meshes, QStringList());
        QCOMPARE(client.communicator.images, QStringList());
    }
}

TARVIK_TEST_MAIN(tst_LiveView3DItems)
#include "tst_liveview3ditems.moc"
