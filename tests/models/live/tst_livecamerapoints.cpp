// The camera points of the 3D view against a real server on the demonstration site: points
// added through the model come back as rows before their callback runs, with the defaults
// and the given values; a change and a removal come back as publications; the forest of
// parents answers which cameras watch a zone.
#include "liveserver.h"

#include "communicator/clientcontext.h"
#include "model/zone.h"
#include "models/userslistmodel.h"
#include "models/view3dcamerapointslistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QUuid>

#include <vector>

using namespace Qt::StringLiterals;

class tst_LiveCameraPoints : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void addChangeRemove();

private:
    std::unique_ptr<LiveServer> m_server;
};

void tst_LiveCameraPoints::initTestCase()
{
    m_server = std::make_unique<LiveServer>();
    QVERIFY(m_server->loadArchive(u":/embedded_presets/Цех Тарвик.tkb2"_s));
    QVERIFY(m_server->start());
}

void tst_LiveCameraPoints::cleanupTestCase()
{
    m_server.reset();
}

void tst_LiveCameraPoints::addChangeRemove()
{
    QQmlEngine engine;
    ClientContext::Scope context({nullptr, &engine, nullptr});
    // The models exist before the connection, as in the program.
    JsonBackendCommunicator communicator;
    UsersListModel users(&communicator);
    View3DCameraPointsListModel model(&communicator, &users);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QJSEngine::setObjectOwnership(&model, QJSEngine::CppOwnership);
    engine.globalObject().setProperty(u"model"_s, engine.newQObject(&model));
    // The rows the site has before the test adds any come with the points' own publication,
    // which may follow the others by seconds on a loaded machine.
    QSignalSpy sitePoints(&communicator, &AbstractBackendCommunicator::view3DCameraPointsReceived);
    QVERIFY(communicator.init(m_server->address(), u"admin"_s, u"rpjda"_s));

    // The administrator's record (no whitelist), the site's plan parts and its points.
    QTRY_VERIFY_WITH_TIMEOUT(users.currentUser().login == u"admin"_s
                                     && !users.currentUser().zonesWhitelist
                                     && !communicator.cache().shopParts().empty()
                                     && !sitePoints.isEmpty(),
                             LiveServer::WaitMs);
    QCOMPARE(model.rowCount(), int(sitePoints.constLast().at(0)
                                           .value<std::vector<Model::View3DCameraPoint>>()
                                           .size()));
    const QString part = communicator.cache().shopParts().front().uid.toString();
    // A point watches zones the server holds: it refuses one that names no zone.
    Model::Zone watched;
    watched.name = u"Watched"_s;
    watched.partUid = communicator.cache().shopParts().front().uid;
    std::vector<QUuid> zoneUids;
    communicator.addZones({watched}, [&zoneUids](const std::vector<QUuid> &uids) { zoneUids = uids; });
    QTRY_COMPARE_WITH_TIMEOUT(zoneUids.size(), std::size_t(1), LiveServer::WaitMs);
    const QString zone = zoneUids.front().toString();
    const int before = model.rowCount();
    const QString defaultName = model.nextDefaultName();

    engine.evaluate(u"var added = []; var rowAtCall = [];"
                    " function take(uids) { added.push(uids[0]);"
                    "   rowAtCall.push(model.getIndexByUid(uids[0])); }"_s);
    engine.evaluate(u"model.add('%1', {targetX: 1, pitch: 30, zones: ['%2']}, take)"_s.arg(part, zone));
    QTRY_COMPARE_WITH_TIMEOUT(engine.evaluate(u"added.length"_s).toInt(), 1, LiveServer::WaitMs);
    const QString top = engine.evaluate(u"added[0]"_s).toString();
    QVERIFY(engine.evaluate(u"rowAtCall[0]"_s).toInt() >= 0);
    QCOMPARE(model.rowCount(), before + 1);
    QVariantMap row = model.getByUid(top);
    QCOMPARE(row.value("name").toString(), defaultName);
    QCOMPARE(row.value("partUid").toString(), part);
    QCOMPARE(row.value("targetX").toDouble(), 1.0);
    QCOMPARE(row.value("pitch").toDouble(), 30.0);
    QCOMPARE(row.value("distance").toDouble(), 40.0);
    QCOMPARE(row.value("maxPitch").toDouble(), 89.0);
    QCOMPARE(row.value("zones").toStringList(), QStringList{zone});

    // A second point below the first, watching the same zone.
    engine.evaluate(u"model.add('%1', {name: 'Below', parentCameraUid: '%2', zones: ['%3']}, take)"_s
                            .arg(part, top, zone));
    QTRY_COMPARE_WITH_TIMEOUT(engine.evaluate(u"added.length"_s).toInt(), 2, LiveServer::WaitMs);
    const QString below = engine.evaluate(u"added[1]"_s).toString();
    QCOMPARE(model.getByUid(below).value("parentCameraUid").toString(), top);
    QCOMPARE(model.camerasForZone(zone, {}), (QStringList{top, below}));
    QCOMPARE(model.camerasForZone(zone, below), (QStringList{top, below}));
    QCOMPARE(model.camerasForZone(zone, top), (QStringList{below, top}));

    // A change keeps what it does not name.
    engine.evaluate(u"model.change('%1', {name: 'Live', zones: []})"_s.arg(top));
    QTRY_COMPARE_WITH_TIMEOUT(model.getByUid(top).value("name").toString(), u"Live"_s,
                              LiveServer::WaitMs);
    row = model.getByUid(top);
    QCOMPARE(row.value("zones").toStringList(), QStringList());
    QCOMPARE(row.value("targetX").toDouble(), 1.0);
    QCOMPARE(row.value("pitch").toDouble(), 30.0);
    QCOMPARE(model.camerasForZone(zone, {}), QStringList{below});
    engine.evaluate(u"model.change('%1', {parentCameraUid: ''})"_s.arg(below));
    QTRY_COMPARE_WITH_TIMEOUT(model.getByUid(below).value("parentCameraUid").toString(),
                              QUuid().toString(), LiveServer::WaitMs);
    QCOMPARE(model.getByUid(below).value("name").toString(), u"Below"_s);

    engine.evaluate(u"var removed = 0;"_s);
    engine.evaluate(u"model.remove(['%1', '%2'], function() { removed++; })"_s.arg(top, below));
    QTRY_COMPARE_WITH_TIMEOUT(engine.evaluate(u"removed"_s).toInt(), 1, LiveServer::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), before, LiveServer::WaitMs);
    QCOMPARE(model.getIndexByUid(top), -1);
    QCOMPARE(model.getIndexByUid(below), -1);
}

TARVIK_TEST_MAIN(tst_LiveCameraPoints)
#include "tst_livecamerapoints.moc"
