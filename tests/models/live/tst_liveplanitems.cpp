// The plan buttons and pictures against a real server on the demonstration site: a button
// added through `addButton` reports its uid once its row exists, is made a toggle through
// `changeButton`, and a press through `setButtonState` comes back as the published state
// of that row; a picture added through
// `add` comes back as a row whose cached file holds exactly the bytes that were sent.
#include "liveserver.h"

#include "communicator/clientcontext.h"
#include "models/buttonslistmodel.h"
#include "models/imageitemslistmodel.h"
#include "models/userslistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QRectF>
#include <QTemporaryDir>

namespace {

// A client with its models, in an order that matters: the models take the communicator's address
// and the testers the models', so each is built after what it uses and destroyed before it.
struct Client
{
    explicit Client(const QString &address)
    {
        // newQObject() would otherwise hand these parentless objects to the JavaScript engine,
        // whose garbage collector could then delete members of this struct.
        QJSEngine::setObjectOwnership(&buttons, QJSEngine::CppOwnership);
        QJSEngine::setObjectOwnership(&images, QJSEngine::CppOwnership);
        // Runs in the constructor's body, when the models and their testers already exist, so they
        // are there for the first data.
        connected = communicator.init(address, QStringLiteral("admin"), QStringLiteral("rpjda"));
    }

    JsonBackendCommunicator communicator;
    UsersListModel users{&communicator};
    ButtonsListModel buttons{&communicator, &users};
    ImageItemsListModel images{&communicator, &users};
    QAbstractItemModelTester buttonsTester{&buttons,
                                           QAbstractItemModelTester::FailureReportingMode::QtTest};
    QAbstractItemModelTester imagesTester{&images,
                                          QAbstractItemModelTester::FailureReportingMode::QtTest};
    // Holds only what init() returned; the test still waits for the Connected status before it
    // sends anything.
    bool connected = false;
};

// Has to name the folder the pictures' model caches into: the test compares the row's path with
// it, and the set-up and clean-up delete it with all it holds.
QString cacheFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
            .filePath(QStringLiteral("imageitemscache"));
}

} // namespace

class tst_LivePlanItems : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pressedButtonAndAddedPicture();

private:
    std::unique_ptr<LiveServer> m_server;
};

void tst_LivePlanItems::initTestCase()
{
    // Clears what an earlier run may have left, so a cached file found later was written by this
    // one.
    QDir(cacheFolder()).removeRecursively();
    m_server = std::make_unique<LiveServer>();
    QVERIFY(m_server->loadArchive(QStringLiteral(":/embedded_presets/Цех Тарвик.tkb2")));
    QVERIFY(m_server->start());
}

void tst_LivePlanItems::cleanupTestCase()
{
    // The server goes first, then the folder.
    m_server.reset();
    QDir(cacheFolder()).removeRecursively();
}

void tst_LivePlanItems::pressedButtonAndAddedPicture()
{
    // Declared before the client, so it outlives the models that are exposed to it and the
    // callbacks they are given.
    QQmlEngine engine;
    ClientContext::Scope context({nullptr, &engine, nullptr});
    Client client(m_server->address());
    QVERIFY(client.connected);
    QTRY_COMPARE_WITH_TIMEOUT(client.communicator.status(),
                              int(AbstractBackendCommunicator::Connected), LiveServer::WaitMs);

    std::vector<QUuid> partUids;
    // The callback writes to a local variable by reference, so the wait below must come before the
    // function goes on.
    client.communicator.addShopParts({Model::ShopPart(QUuid(), QStringLiteral("Panel"))},
                                     [&partUids](const std::vector<QUuid> &uids) {
                                         partUids = uids;
                                     });
    QTRY_COMPARE_WITH_TIMEOUT(partUids.size(), 1u, LiveServer::WaitMs);
    const QString part = partUids.front().toString();

    // Made global so that the script callback can call the model itself.
    engine.globalObject().setProperty(QStringLiteral("buttons"),
                                      engine.newQObject(&client.buttons));
    engine.globalObject().setProperty(QStringLiteral("images"), engine.newQObject(&client.images));
    engine.evaluate(QStringLiteral("var added = []; var found = [];"));
    // The row is looked up inside the callback, at the moment the uid is reported. A lookup after
    // the wait would also pass if the row came late; here that would leave a negative index in
    // found.
    const QJSValue onButton = engine.evaluate(QStringLiteral(
            "(function(uids) { added.push(uids[0]); found.push(buttons.getIndexByUid(uids[0])); })"));
    // No name, position or state is sent, so the zeros checked below are what a new button gets by
    // default.
    client.buttons.addButton(
            engine.evaluate(QStringLiteral("({partUid: '%1', width: 80, height: 80,"
                                           " onColor: '#00ff00', offColor: '#202020'})")
                                    .arg(part)),
            onButton);
    QTRY_COMPARE_WITH_TIMEOUT(engine.evaluate(QStringLiteral("added.length")).toInt(), 1,
                              LiveServer::WaitMs);
    QVERIFY(engine.evaluate(QStringLiteral("found[0]")).toInt() >= 0);
    const QString button = engine.evaluate(QStringLiteral("added[0]")).toString();
    QVariantMap row = client.buttons.getByUid(button);
    // Only the part's uid was sent; its name has to be found from that.
    QCOMPARE(row.value("partName").toString(), QStringLiteral("Panel"));
    QCOMPARE(row.value("x").toDouble(), 0.0);
    QCOMPARE(row.value("y").toDouble(), 0.0);
    QCOMPARE(row.value("state").toInt(), 0);

    // A momentary button falls back to released by itself: make it a toggle first, as the
    // edit dialog does, sending all its keys.
    client.buttons.changeButton(engine.evaluate(
            QStringLiteral("({uid: '%1', name: 'Lights', toggle: true, onColor: '#00ff00',"
                           " offColor: '#202020', defaultVisible: true, actions: []})")
                    .arg(button)));
    QTRY_VERIFY_WITH_TIMEOUT(client.buttons.getByUid(button).value("toggle").toBool(),
                             LiveServer::WaitMs);
    // Needs no wait of its own: the name was sent in the same change as the toggle flag, which has
    // already arrived.
    QCOMPARE(client.buttons.getByUid(button).value("name").toString(), QStringLiteral("Lights"));
    // The tile's press sends the negation of the shown state; the server publishes it.
    client.buttons.setButtonState(QUuid::fromString(button), 1);
    // The row showed 0 before the press, so 1 is its negation.
    QTRY_COMPARE_WITH_TIMEOUT(client.buttons.getByUid(button).value("state").toInt(), 1,
                              LiveServer::WaitMs);

    // A picture chosen in the file dialog.
    QTemporaryDir folder;
    // The sides differ, so a swapped width and height would show.
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    const QString png = folder.filePath(QStringLiteral("panel.png"));
    QVERIFY(image.save(png, "PNG"));
    QFile file(png);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Read back from the disk, because the comparison at the end is of the file's bytes and not of
    // its pixels.
    const QByteArray sent = file.readAll();
    engine.evaluate(QStringLiteral("var pictures = [];"));
    client.images.add(QUrl::fromLocalFile(png).toString(), part, 10, 20, QRectF(0, 0, 1000, 700),
                      engine.evaluate(QStringLiteral("(function(uids) { pictures.push(uids[0]); })")));
    QTRY_COMPARE_WITH_TIMEOUT(engine.evaluate(QStringLiteral("pictures.length")).toInt(), 1,
                              LiveServer::WaitMs);
    const QString picture = engine.evaluate(QStringLiteral("pictures[0]")).toString();
    // The name was not passed separately: it is the last part of the file's URL.
    QCOMPARE(client.images.getByUid(picture).value("name").toString(), QStringLiteral("panel.png"));
    // Stored in its own size.
    QCOMPARE(client.images.getByUid(picture).value("width").toDouble(), 6.0);
    QCOMPARE(client.images.getByUid(picture).value("height").toDouble(), 4.0);
    // Waited for separately, since the row may be there before its picture is cached.
    QTRY_VERIFY_WITH_TIMEOUT(!client.images.getByUid(picture).value("url").toUrl().isEmpty(),
                             LiveServer::WaitMs);
    // toLocalFile() gives an empty string for a URL that isn't a local file, so the comparison
    // below also rejects a remote address.
    const QString path = client.images.getByUid(picture).value("url").toUrl().toLocalFile();
    QCOMPARE(path, QDir(cacheFolder()).filePath(
                           ImageItemsListModel::cacheName(QUuid::fromString(picture))));
    QFile cached(path);
    QVERIFY(cached.open(QIODevice::ReadOnly));
    // A picture encoded again on the way could look the same and still fail here.
    QCOMPARE(cached.readAll(), sent);
}

TARVIK_TEST_MAIN(tst_LivePlanItems)
#include "tst_liveplanitems.moc"
