// The day schedules list against a real server instance: a day added through `addDay` gets
// its uid in the callback and its row from the server's list, is changed through
// `changeDay`, copied and pasted as a new day, and zones are reassigned between the two with
// `quickSetSchedule`; a day's timeline edited in the points model and saved through
// `changeDay` comes back published with the same points.
#include "liveserver.h"

#include "communicator/clientcontext.h"
#include "communicator/jsonbackendcommunicator.h"
#include "conversion/standardblueprints.h"
#include "model/shoppart.h"
#include "model/zone.h"
#include "models/scheduledayslistmodel.h"
#include "models/schedulepointslistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlEngine>
#include <QUuid>

#include <vector>

using Roles = ScheduleDaysListModel::Roles;

class tst_LiveSchedules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void addChangePasteReassign();
    void editedTimelineSaved();

private:
    std::unique_ptr<LiveServer> m_server;
};

void tst_LiveSchedules::initTestCase()
{
    // The blueprint topics, which the timeline editor describes actions by, are published per
    // locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    m_server = std::make_unique<LiveServer>();
    QVERIFY(m_server->start());
}

void tst_LiveSchedules::cleanupTestCase()
{
    m_server.reset();
}

void tst_LiveSchedules::addChangePasteReassign()
{
    QQmlEngine engine;
    ClientContext::Scope context({nullptr, &engine, nullptr});
    JsonBackendCommunicator communicator;
    ScheduleDaysListModel days(&communicator);
    QAbstractItemModelTester tester(&days, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(communicator.init(m_server->address(), QStringLiteral("admin"),
                              QStringLiteral("rpjda")));
    QTRY_COMPARE_WITH_TIMEOUT(communicator.status(), int(AbstractBackendCommunicator::Connected),
                              LiveServer::WaitMs);
    // The administrator may schedule in any zone the server holds; a day naming a zone that
    // is not there is refused.
    std::vector<QUuid> parts;
    communicator.addShopParts({Model::ShopPart(QUuid(), QStringLiteral("Floor"))},
                              [&parts](const std::vector<QUuid> &uids) { parts = uids; });
    QTRY_COMPARE_WITH_TIMEOUT(parts.size(), std::size_t(1), LiveServer::WaitMs);
    std::vector<Model::Zone> siteZones(2);
    siteZones[0].name = QStringLiteral("Hall");
    siteZones[1].name = QStringLiteral("Office");
    for (Model::Zone &zone : siteZones)
        zone.partUid = parts.front();
    std::vector<QUuid> zoneUids;
    communicator.addZones(siteZones, [&zoneUids](const std::vector<QUuid> &uids) { zoneUids = uids; });
    QTRY_COMPARE_WITH_TIMEOUT(zoneUids.size(), std::size_t(2), LiveServer::WaitMs);
    const QString zoneA = zoneUids[0].toString();
    const QString zoneB = zoneUids[1].toString();

    engine.evaluate(QStringLiteral("var added = [];"));
    const QJSValue callback
            = engine.evaluate(QStringLiteral("(function(uids) { added.push(uids[0]); })"));
    const int before = days.rowCount();
    days.addDay(callback);
    QTRY_COMPARE_WITH_TIMEOUT(engine.evaluate(QStringLiteral("added.length")).toInt(), 1,
                              LiveServer::WaitMs);
    const QString first = engine.evaluate(QStringLiteral("added[0]")).toString();
    QTRY_VERIFY_WITH_TIMEOUT(days.getIndexByUid(first) >= 0, LiveServer::WaitMs);
    QCOMPARE(days.rowCount(), before + 1);
    const QModelIndex row = days.index(days.getIndexByUid(first), 0);
    QVERIFY(days.data(row, Roles::NameRole).toString().startsWith(QStringLiteral("Расписание")));
    auto points = days.data(row, Roles::PointsRole).value<std::vector<Model::ScheduleDayPoint>>();
    QCOMPARE(points.size(), std::size_t(1));
    QCOMPARE(points[0].time, QTime(0, 0, 0));

    // Changed through the day editor's call: a second point, days and a zone.
    Model::ScheduleDayPoint evening = points[0];
    evening.time = QTime(18, 30, 0);
    points.push_back(evening);
    days.changeDay(first, QStringLiteral("Workdays"), points, {4, 0, 2, 2}, {zoneA});
    QTRY_COMPARE_WITH_TIMEOUT(days.getByUid(first).value("name").toString(),
                              QStringLiteral("Workdays"), LiveServer::WaitMs);
    QVariantMap shown = days.getByUid(first);
    QCOMPARE(shown.value("days").value<QList<int>>(), (QList<int>{0, 2, 4}));
    QCOMPARE(shown.value("zones").toStringList(), QStringList{zoneA});
    QCOMPARE(shown.value("points").value<std::vector<Model::ScheduleDayPoint>>().size(),
             std::size_t(2));

    // Copied and pasted: a new day with the same points, days and zones, which the server
    // takes although the two days now share a zone on the same week days.
    days.copyToClipboard(first);
    days.addFromClipboard(callback);
    QTRY_COMPARE_WITH_TIMEOUT(engine.evaluate(QStringLiteral("added.length")).toInt(), 2,
                              LiveServer::WaitMs);
    const QString pasted = engine.evaluate(QStringLiteral("added[1]")).toString();
    QVERIFY(pasted != first);
    QTRY_VERIFY_WITH_TIMEOUT(days.getIndexByUid(pasted) >= 0, LiveServer::WaitMs);
    shown = days.getByUid(pasted);
    QCOMPARE(shown.value("name").toString(), QStringLiteral("Workdays Копия"));
    QCOMPARE(shown.value("days").value<QList<int>>(), (QList<int>{0, 2, 4}));
    QCOMPARE(shown.value("points").value<std::vector<Model::ScheduleDayPoint>>().size(),
             std::size_t(2));
    QCOMPARE(shown.value("zones").toStringList(), QStringList{zoneA});
    QCOMPARE(days.getByUid(first).value("zones").toStringList(), QStringList{zoneA});

    // Both zones into the pasted day alone.
    QCOMPARE(days.commonScheduleForZones({zoneA}).contains(first), true);
    days.quickSetSchedule({zoneA, zoneB}, {pasted});
    // The two days' changes may arrive in either order: wait for both zones there.
    const auto zonesOf = [&days](const QString &uid) {
        const QStringList zones = days.getByUid(uid).value("zones").toStringList();
        return QSet<QString>(zones.cbegin(), zones.cend());
    };
    QTRY_COMPARE_WITH_TIMEOUT(zonesOf(pasted), (QSet<QString>{zoneA, zoneB}), LiveServer::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(days.commonScheduleForZones({zoneA, zoneB}), QStringList{pasted},
                              LiveServer::WaitMs);
    QCOMPARE(days.getByUid(first).value("zones").toStringList(), QStringList());
    QCOMPARE(days.usedBy(zoneB, first, {0}), QStringList{"Workdays Копия"});

    days.removeDay(pasted);
    QTRY_COMPARE_WITH_TIMEOUT(days.getIndexByUid(pasted), -1, LiveServer::WaitMs);
}

void tst_LiveSchedules::editedTimelineSaved()
{
    QQmlEngine engine;
    JsonBackendCommunicator communicator;
    ClientContext::Scope context({&communicator, &engine, nullptr});
    ScheduleDaysListModel days(&communicator);
    QVERIFY(communicator.init(m_server->address(), QStringLiteral("admin"),
                              QStringLiteral("rpjda")));
    QTRY_COMPARE_WITH_TIMEOUT(communicator.status(), int(AbstractBackendCommunicator::Connected),
                              LiveServer::WaitMs);
    engine.evaluate(QStringLiteral("var added = [];"));
    days.addDay(engine.evaluate(QStringLiteral("(function(uids) { added.push(uids[0]); })")));
    QTRY_COMPARE_WITH_TIMEOUT(engine.evaluate(QStringLiteral("added.length")).toInt(), 1,
                              LiveServer::WaitMs);
    const QString uid = engine.evaluate(QStringLiteral("added[0]")).toString();
    QTRY_VERIFY_WITH_TIMEOUT(days.getIndexByUid(uid) >= 0, LiveServer::WaitMs);
    const QVariantMap row = days.getByUid(uid);

    // The editor's steps: the server's blueprints, the day's points, then the edits.
    SchedulePointsListModel points;
    QAbstractItemModelTester tester(&points,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTRY_VERIFY_WITH_TIMEOUT(!communicator.cache().blueprints().empty(), LiveServer::WaitMs);
    points.setBlueprints(communicator.cache().blueprints());
    points.assignPoints(row.value("points").value<std::vector<Model::ScheduleDayPoint>>());
    QCOMPARE(points.rowCount(), 1);
    const auto power = [](int value) {
        return QVariantList{Model::ActionBlueprintInstance(
                                    Model::standardBlueprintUid2(),
                                    {Model::ExposedPropertyValue(
                                            QStringLiteral("power"),
                                            Model::TypedValue::fromInteger(value), std::nullopt)},
                                    {})
                                    .toVariant()};
    };
    points.add(6, 0, 0, 7200, power(40));
    points.add(18, 30, 0, 3600, power(80));
    points.change(1, QVariantMap{{"hour", 7}, {"duration", 3600}, {"actions", power(60)}});
    QCOMPARE(points.rowCount(), 5);
    QVERIFY(points.data(points.index(1, 0), SchedulePointsListModel::ActionsDescriptionRole)
                    .toString()
                    .endsWith(QStringLiteral(" = 60")));
    const std::vector<Model::ScheduleDayPoint> edited = points.getPoints();

    days.changeDay(uid, row.value("name").toString(), edited, {0, 1}, {});
    QTRY_COMPARE_WITH_TIMEOUT(
            days.getByUid(uid).value("points").value<std::vector<Model::ScheduleDayPoint>>(),
            edited, LiveServer::WaitMs);

    // Opened again in a new editor, the saved day shows the same timeline.
    SchedulePointsListModel reopened;
    reopened.assignPoints(
            days.getByUid(uid).value("points").value<std::vector<Model::ScheduleDayPoint>>());
    QCOMPARE(reopened.getPoints(), edited);
    for (int line = 0; line < points.rowCount(); ++line)
        QCOMPARE(reopened.data(reopened.index(line, 0), SchedulePointsListModel::DurationRole),
                 points.data(points.index(line, 0), SchedulePointsListModel::DurationRole));

    days.removeDay(uid);
    QTRY_COMPARE_WITH_TIMEOUT(days.getIndexByUid(uid), -1, LiveServer::WaitMs);
}

TARVIK_GUI_APP_TEST_MAIN(tst_LiveSchedules)
#include "tst_liveschedules.moc"
