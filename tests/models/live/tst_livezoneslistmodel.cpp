// The zones list against a real server instance: zones added through `addZone` get their
// uids in the callback once their rows exist, the second placed beside the first; an image
// chosen as a PNG file URL goes up with its zone and comes back through the zone list; a
// second model, started with an empty cache, fetches the image by its digest and keeps the
// same bytes.
#include "liveserver.h"

#include "communicator/clientcontext.h"
#include "models/colortheme.h"
#include "models/enddeviceslistmodel.h"
#include "models/hostdeviceslistmodel.h"
#include "models/userslistmodel.h"
#include "models/zoneslistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QCryptographicHash>
#include <QImage>
#include <QQmlEngine>
#include <QStandardPaths>

using Roles = ZonesListModel::Roles;

namespace {

// The models a client screen reads, over one connection.
struct Client
{
    // The models are already built from the member initialisers when this body runs, so the
    // connection starts with them in place.
    explicit Client(const QString &address)
    {
        // `newQObject` hands a parentless object to the JavaScript garbage collector unless its
        // ownership was set before. `zones` is a member of this struct, so a collector deleting it
        // would corrupt memory.
        QJSEngine::setObjectOwnership(&zones, QJSEngine::CppOwnership);
        // The result is stored because a failing QVERIFY here would leave only the constructor;
        // the test body checks it.
        connected = communicator.init(address, QStringLiteral("admin"), QStringLiteral("rpjda"));
    }

    // Declaration order matters: each model takes the addresses of members above it, and
    // destruction runs in reverse, so the communicator outlives the models that point to it.
    JsonBackendCommunicator communicator;
    HostDevicesListModel gateways{&communicator};
    EndDevicesListModel devices{&communicator, &gateways};
    UsersListModel users{&communicator};
    ColorTheme colors;
    ZonesListModel zones{&communicator, &devices, &users, &colors};
    // Listens to the signals of `zones` and reports a broken model contract, such as an insert
    // with wrong row counts, as a failure of the running test.
    QAbstractItemModelTester tester{&zones, QAbstractItemModelTester::FailureReportingMode::QtTest};
    bool connected = false;
};

// Has to name the folder the zones model stores images in; the path comparison at the end of the
// test depends on it.
QString cacheFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
            .filePath(QStringLiteral("zone_images"));
}

} // namespace

class tst_LiveZonesListModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void zonesAndTheirImage();

private:
    // Held by pointer so that the server starts in `initTestCase` and ends in `cleanupTestCase`,
    // not with the test object.
    std::unique_ptr<LiveServer> m_server;
};

void tst_LiveZonesListModel::initTestCase()
{
    // Images left by an interrupted run must not be there when the first client looks for its own.
    QDir(cacheFolder()).removeRecursively();
    m_server = std::make_unique<LiveServer>();
    // A failure here makes Qt Test skip the test functions, so none runs without a server.
    QVERIFY(m_server->start());
}

void tst_LiveZonesListModel::cleanupTestCase()
{
    m_server.reset();
    QDir(cacheFolder()).removeRecursively();
}

void tst_LiveZonesListModel::zonesAndTheirImage()
{
    QQmlEngine engine;
    // Declared after `engine`, so the context ends before the engine it points to is destroyed.
    ClientContext::Scope context({nullptr, &engine, nullptr});
    QTemporaryDir folder;
    // These three outlive the first client's block, because the second client is checked against
    // them.
    QString imageHash;
    QByteArray pngBytes;
    QString secondUid;
    {
        Client client(m_server->address());
        QVERIFY(client.connected);
        // A true result from `init` is not taken as a finished connection; the macro runs the
        // event loop until the status changes or the time is up.
        QTRY_COMPARE_WITH_TIMEOUT(client.communicator.status(),
                                  int(AbstractBackendCommunicator::Connected), LiveServer::WaitMs);

        // A plan part of our own.
        std::vector<QUuid> partUids;
        // The part goes out with a null uid; the uid used from here on is the one the callback
        // delivers.
        client.communicator.addShopParts({Model::ShopPart(QUuid(), QStringLiteral("Hall"))},
                                         [&partUids](const std::vector<QUuid> &uids) {
                                             partUids = uids;
                                         });
        QTRY_COMPARE_WITH_TIMEOUT(partUids.size(), 1u, LiveServer::WaitMs);
        const QString part = partUids.front().toString();

        engine.globalObject().setProperty(QStringLiteral("zones"),
                                          engine.newQObject(&client.zones));
        engine.evaluate(QStringLiteral("var added = []; var found = [];"));
        // The index is looked up inside the callback, so `found` keeps what the model held at that
        // moment, whatever arrives later. Both adds share this function, and their results sit at
        // 0 and 1.
        const QJSValue callback = engine.evaluate(QStringLiteral(
                "(function(uids) { added.push(uids[0]); found.push(zones.getIndexByUid(uids[0])); })"));
        // The parentheses make the script an object literal; a leading brace alone would be parsed
        // as a block.
        client.zones.addZone(engine.evaluate(QStringLiteral("({partUid: '%1', width: 96, height: 50})")
                                                     .arg(part)),
                             callback);
        QTRY_COMPARE_WITH_TIMEOUT(engine.evaluate(QStringLiteral("added.length")).toInt(), 1,
                                  LiveServer::WaitMs);
        // The row existed when the callback ran.
        QVERIFY(engine.evaluate(QStringLiteral("found[0]")).toInt() >= 0);
        const QString first = engine.evaluate(QStringLiteral("added[0]")).toString();
        QVariantMap row = client.zones.getByUid(first);
        QCOMPARE(row.value("partName").toString(), QStringLiteral("Hall"));
        QCOMPARE(row.value("x").toDouble(), 0.0);
        QCOMPARE(row.value("y").toDouble(), 0.0);
        QCOMPARE(row.value("statusText").toString(), QStringLiteral("100%"));

        // The next goes to its right, bottom-aligned.
        client.zones.addZone(engine.evaluate(QStringLiteral("({partUid: '%1', width: 40, height: 20})")
                                                     .arg(part)),
                             callback);
        QTRY_COMPARE_WITH_TIMEOUT(engine.evaluate(QStringLiteral("added.length")).toInt(), 2,
                                  LiveServer::WaitMs);
        QVERIFY(engine.evaluate(QStringLiteral("found[1]")).toInt() >= 0);
        secondUid = engine.evaluate(QStringLiteral("added[1]")).toString();
        row = client.zones.getByUid(secondUid);
        QCOMPARE(row.value("x").toDouble(), 96.0);
        // The first zone spans y 0 to 50, so a zone 20 high ends level with it at 50 - 20 = 30; x
        // is the first one's width, 96.
        QCOMPARE(row.value("y").toDouble(), 30.0);

        // A picture chosen in the file dialog.
        QImage image(8, 6, QImage::Format_RGB32);
        // A new QImage has uninitialised pixels.
        image.fill(Qt::darkCyan);
        const QString png = folder.filePath(QStringLiteral("zone.png"));
        QVERIFY(image.save(png, "PNG"));
        QFile file(png);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The digest covers the encoded file, not the pixels, so the bytes are read back from
        // disk.
        pngBytes = file.readAll();
        imageHash = QString::fromLatin1(
                QCryptographicHash::hash(pngBytes, QCryptographicHash::Sha256).toHex());
        client.zones.changeZone(secondUid, {{"shape", int(ZonesListModel::ShapeImage)},
                                            {"imagePath", QUrl::fromLocalFile(png).toString()}});
        // Until the hash arrives the lookup yields an invalid QVariant, which does not equal the
        // expected one, so the wait goes on.
        QTRY_COMPARE_WITH_TIMEOUT(
                client.zones.getByUid(secondUid).value("shapeParameters").toMap().value("hash"),
                QVariant(imageHash), LiveServer::WaitMs);
        QCOMPARE(client.zones.getByUid(secondUid).value("shape").toInt(),
                 int(ZonesListModel::ShapeImage));
        // This client fetches it too: nothing of the upload was kept locally.
        QTRY_VERIFY_WITH_TIMEOUT(
                !client.zones.getByUid(secondUid).value("imageUrl").toUrl().isEmpty(),
                LiveServer::WaitMs);
        // Leaves the image zone as the single row the second client should receive.
        client.zones.removeZones({first});
        QTRY_COMPARE_WITH_TIMEOUT(client.zones.rowCount(), 1, LiveServer::WaitMs);
    }

    // A second client with an empty cache asks the server for the digest.
    QDir(cacheFolder()).removeRecursively();
    // Built only after the first client is gone and the folder removed, so a file found below was
    // stored since then.
    Client second(m_server->address());
    QVERIFY(second.connected);
    QTRY_COMPARE_WITH_TIMEOUT(second.zones.rowCount(), 1, LiveServer::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!second.zones.getByUid(secondUid).value("imageUrl").toUrl().isEmpty(),
                             LiveServer::WaitMs);
    const QString path = second.zones.getByUid(secondUid).value("imageUrl").toUrl().toLocalFile();
    // The cached file is named by the bare digest, without a suffix.
    QCOMPARE(path, QDir(cacheFolder()).filePath(imageHash));
    QFile cached(path);
    QVERIFY(cached.open(QIODevice::ReadOnly));
    QCOMPARE(cached.readAll(), pngBytes);
    // With no suffix to go by, QImage recognises the format from the content.
    QVERIFY(!QImage(path).isNull());
}

TARVIK_TEST_MAIN(tst_LiveZonesListModel)
#include "tst_livezoneslistmodel.moc"
