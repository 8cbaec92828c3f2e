/*
 * Checks that comparing two ScheduleDay records takes in the day's own fields as well as its
 * points, their actions and the actions' properties. morning() builds the same day afresh on every
 * call, so a test can alter one copy and compare it with an untouched one. The table holds
 * functions that each alter one detail, and everyFieldCounts() runs them one at a time. Equal
 * copies are checked separately, because a comparison that found everything different would pass
 * the table.
 */
#include "model/scheduleday.h"

#include "tarviktest.h"

#include <functional>

using namespace Qt::StringLiterals;
using Model::ActionBlueprintInstance;
using Model::ExposedPropertyValue;
using Model::ScheduleDay;
using Model::ScheduleDayPoint;
using Model::TypedValue;

namespace {

const QUuid dayUid{u"{5c000000-0000-0000-0000-000000000001}"_s};
const QUuid blueprintUid{u"{5c000000-0000-0000-0000-000000000002}"_s};
const QUuid nodeUid{u"{5c000000-0000-0000-0000-000000000003}"_s};
const QUuid zoneA{u"{5c000000-0000-0000-0000-00000000000a}"_s};
const QUuid zoneB{u"{5c000000-0000-0000-0000-00000000000b}"_s};

ScheduleDay morning()
{
    ScheduleDayPoint point;
    point.time = QTime(7, 30);
    // The first property names no node and has no control, the second has both, so the table can
    // take the node or the control away from the second.
    point.actions.emplace_back(
            blueprintUid,
            std::vector<ExposedPropertyValue>{
                    ExposedPropertyValue(u"level"_s, TypedValue::fromInteger(40), std::nullopt),
                    ExposedPropertyValue(nodeUid, u"on"_s, TypedValue::fromBool(true),
                                         Model::PropertyManualControl::ControlSlider)},
            QSet<QUuid>{zoneA});

    ScheduleDay day;
    day.uid = dayUid;
    day.name = u"Будни"_s;
    // Both points are copies of one, so after the second moves to 18:00 they differ by time alone.
    // That difference is what the "point order" row relies on.
    day.points = {point, point};
    day.points[1].time = QTime(18, 0);
    day.daysOfWeek = {0, 1, 2, 3, 4};
    day.zones = {zoneA, zoneB};
    return day;
}

using Change = std::function<void(ScheduleDay &)>;

} // namespace

// The macro specialises a Qt template, so it must stand at global scope, outside the namespace
// that holds Change.
Q_DECLARE_METATYPE(Change)

class tst_ScheduleRecords : public QObject
{
    Q_OBJECT

private slots:
    void copiesCompareEqual();
    void everyFieldCounts_data();
    void everyFieldCounts();
};

void tst_ScheduleRecords::copiesCompareEqual()
{
    const ScheduleDay day = morning();
    QVERIFY(day == morning());
    QVERIFY(day.points[0] == morning().points[0]);
    QVERIFY(!(day.points[0] == day.points[1]));
}

void tst_ScheduleRecords::everyFieldCounts_data()
{
    QTest::addColumn<Change>("change");

    QTest::addRow("uid") << Change([](ScheduleDay &d) { d.uid = zoneA; });
    QTest::addRow("name") << Change([](ScheduleDay &d) { d.name = u"Выходные"_s; });
    // A row has to make a real difference: the day starts with 0 to 4, so inserting 4 again would
    // leave it equal and fail the check.
    QTest::addRow("days of week") << Change([](ScheduleDay &d) { d.daysOfWeek.insert(5); });
    QTest::addRow("zones") << Change([](ScheduleDay &d) { d.zones.remove(zoneB); });
    QTest::addRow("point order") << Change([](ScheduleDay &d) {
        std::swap(d.points[0], d.points[1]);
    });
    QTest::addRow("point dropped") << Change([](ScheduleDay &d) { d.points.pop_back(); });
    // One second past 18:00, so a comparison by hours and minutes would miss it.
    QTest::addRow("point time") << Change([](ScheduleDay &d) { d.points[1].time = QTime(18, 0, 1); });
    QTest::addRow("invalid point time")
            << Change([](ScheduleDay &d) { d.points[0].time = QTime(); });
    QTest::addRow("action dropped")
            << Change([](ScheduleDay &d) { d.points[0].actions.clear(); });
    QTest::addRow("action blueprint")
            << Change([](ScheduleDay &d) { d.points[0].actions[0].blueprint = nodeUid; });
    QTest::addRow("action zones")
            << Change([](ScheduleDay &d) { d.points[0].actions[0].zones.insert(zoneB); });
    QTest::addRow("property value") << Change([](ScheduleDay &d) {
        d.points[1].actions[0].properties[0].value = TypedValue::fromInteger(41);
    });
    QTest::addRow("property node") << Change([](ScheduleDay &d) {
        d.points[1].actions[0].properties[1].node = QUuid();
    });
    QTest::addRow("property name") << Change([](ScheduleDay &d) {
        d.points[1].actions[0].properties[1].property = u"off"_s;
    });
    QTest::addRow("property control") << Change([](ScheduleDay &d) {
        d.points[1].actions[0].properties[1].control.reset();
    });
    QTest::addRow("property order") << Change([](ScheduleDay &d) {
        auto &properties = d.points[1].actions[0].properties;
        std::swap(properties[0], properties[1]);
    });
}

void tst_ScheduleRecords::everyFieldCounts()
{
    QFETCH(Change, change);

    ScheduleDay changed = morning();
    change(changed);
    // Both orders are compared, since a one-sided check of the sets or lists could notice a
    // missing item but not an extra one.
    QVERIFY(!(changed == morning()));
    QVERIFY(!(morning() == changed));
}

TARVIK_TEST_MAIN(tst_ScheduleRecords)
#include "tst_schedulerecords.moc"
