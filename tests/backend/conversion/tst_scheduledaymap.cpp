/*
 * Reads schedule days and their points from variant maps and writes them back, checking time text,
 * point order, weekdays, uids, empty input and metatype registration. Reading a day sorts its
 * points by time and writing does so again, so the order holds for days that come from a map and
 * for days assembled in code. The helpers reduce a day to a list of time strings, taken either
 * from the record or from the written map, so that an order can be compared at a glance.
 */
#include "model/scheduleday.h"
#include "model/settings.h"

#include "tarviktest.h"

#include <QJsonDocument>

using namespace Model;
using namespace Qt::StringLiterals;

namespace {

QVariantMap json(const char *text)
{
    return QJsonDocument::fromJson(text).toVariant().toMap();
}

// An invalid time prints as an empty string, so a point with an unusable time still shows up as an
// entry. Qt::ISODate leaves out milliseconds: 07:30:15.750 would appear as 07:30:15, which is why
// pointTime() compares milliseconds itself.
QStringList times(const ScheduleDay &day)
{
    QStringList result;
    for (const auto &point : day.points)
        result << point.time.toString(Qt::ISODate);
    return result;
}

// Takes the text straight from the written map and not through ScheduleDayPoint, so a reader that
// sorts or repairs times cannot hide what the writer produced.
QStringList writtenTimes(const QVariant &dayMap)
{
    QStringList result;
    for (const auto &point : dayMap.toMap().value(u"points"_s).toList())
        result << point.toMap().value(u"time"_s).toString();
    return result;
}

// Builds a point with one action that holds a single "power" value. The tests use that number as a
// tag to tell points with equal times apart.
ScheduleDayPoint pointAt(const QTime &time, int power)
{
    ScheduleDayPoint point;
    point.time = time;
    point.actions.emplace_back(QUuid::fromString(u"{00000d9a-0002-0000-0000-000000000002}"_s),
                               std::vector<ExposedPropertyValue>{ExposedPropertyValue(
                                       u"power"_s, TypedValue::fromInteger(power), std::nullopt)},
                               QSet<QUuid>{});
    return point;
}

const QUuid zoneA = QUuid::fromString(u"{0d1c1f48-4d0b-4f5c-9d1e-3b9bbd2b7a11}"_s);
const QUuid zoneB = QUuid::fromString(u"{6f3c2a9e-8a7d-4b53-b3c1-2e6d7f0a9c42}"_s);

} // namespace

class tst_ScheduleDayMap : public QObject
{
    Q_OBJECT

private slots:
    void pointTime_data();
    void pointTime();
    void pointsSortedOnRead_data();
    void pointsSortedOnRead();
    void pointsWrittenInTimeOrder();
    void daysOfWeek_data();
    void daysOfWeek();
    void uidsWithoutBraces();
    void emptyDay_data();
    void emptyDay();
    void pointWithoutActions();
    void roundTrip();
    void metaTypes();
};

void tst_ScheduleDayMap::pointTime_data()
{
    QTest::addColumn<QVariant>("time");
    QTest::addColumn<QTime>("read");
    QTest::addColumn<QString>("written");

    QTest::addRow("minutes only") << QVariant(u"07:30"_s) << QTime(7, 30) << u"07:30:00"_s;
    QTest::addRow("seconds") << QVariant(u"23:59:59"_s) << QTime(23, 59, 59) << u"23:59:59"_s;
    // Milliseconds are kept (two points a fraction of a second apart stay two, in their
    // order); whole seconds are written without them, as before.
    QTest::addRow("milliseconds kept")
            << QVariant(u"07:30:15.750"_s) << QTime(7, 30, 15, 750) << u"07:30:15.750"_s;
    // The fraction is padded to three digits. Written as .1 it would mean 100 milliseconds, not
    // one.
    QTest::addRow("one millisecond")
            << QVariant(u"23:59:59.001"_s) << QTime(23, 59, 59, 1) << u"23:59:59.001"_s;
    // What survives is the time, not the text: a zero fraction is dropped and missing seconds are
    // filled in.
    QTest::addRow("zero milliseconds")
            << QVariant(u"06:00:00.000"_s) << QTime(6, 0) << u"06:00:00"_s;
    QTest::addRow("absent") << QVariant() << QTime() << QString();
    QTest::addRow("empty") << QVariant(u""_s) << QTime() << QString();
    QTest::addRow("not a time") << QVariant(u"noon"_s) << QTime() << QString();
    QTest::addRow("out of range") << QVariant(u"25:00:00"_s) << QTime() << QString();
    // ISO 8601 alone would read these as times nobody means: the midnight that begins the
    // day, noon, half a minute past, a comma for the fraction.
    QTest::addRow("hour 24") << QVariant(u"24:00"_s) << QTime() << QString();
    QTest::addRow("hour alone") << QVariant(u"12"_s) << QTime() << QString();
    QTest::addRow("fraction of a minute") << QVariant(u"12:30.5"_s) << QTime() << QString();
    QTest::addRow("fraction after a comma") << QVariant(u"12:30:15,250"_s) << QTime() << QString();
    // Hours need two digits and minutes must be present: "07:30" reads, while "8:00" and "12" give
    // an invalid time.
    QTest::addRow("single-digit hour") << QVariant(u"8:00"_s) << QTime() << QString();
}

void tst_ScheduleDayMap::pointTime()
{
    QFETCH(QVariant, time);
    QFETCH(QTime, read);
    QFETCH(QString, written);

    QVariantMap map;
    // The "absent" row uses an invalid variant to ask for a map without the key, which is a
    // different case from a key with empty text.
    if (time.isValid())
        map.insert(u"time"_s, time);
    const ScheduleDayPoint point = ScheduleDayPoint::fromVariant(map);
    QCOMPARE(point.time, read);
    // Validity is compared on its own because msecsSinceStartOfDay() returns 0 for an invalid
    // time, the same as for midnight.
    QCOMPARE(point.time.isValid(), read.isValid());
    QCOMPARE(point.time.msecsSinceStartOfDay(), read.msecsSinceStartOfDay());
    QCOMPARE(ScheduleDayPoint::toVariant(point).toMap().value(u"time"_s).toString(), written);
}

void tst_ScheduleDayMap::pointsSortedOnRead_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QStringList>("expected");

    QTest::addRow("three out of order")
            << json(R"({"points": [{"time": "18:00:00"}, {"time": "06:00:00"},
                                   {"time": "12:00:00"}]})")
            << QStringList{u"06:00:00"_s, u"12:00:00"_s, u"18:00:00"_s};
    QTest::addRow("two out of order")
            << json(R"({"points": [{"time": "12:00:00"}, {"time": "08:30:00"}]})")
            << QStringList{u"08:30:00"_s, u"12:00:00"_s};
    // Invalid times sort before every valid one, even 00:00:01. Neither the bad text nor the
    // missing key drops its point: three points go in and three come out.
    QTest::addRow("unusable times come first")
            << json(R"({"points": [{"time": "00:00:01"}, {"time": "bad"}, {}]})")
            << QStringList{QString(), QString(), u"00:00:01"_s};
}

void tst_ScheduleDayMap::pointsSortedOnRead()
{
    QFETCH(QVariantMap, map);
    QFETCH(QStringList, expected);

    const ScheduleDay day = ScheduleDay::fromVariant(map);
    QCOMPARE(times(day), expected);
    QCOMPARE(writtenTimes(ScheduleDay::toVariant(day)), expected);
}

void tst_ScheduleDayMap::pointsWrittenInTimeOrder()
{
    // A day assembled in code out of order still writes its points in time order, and
    // points with equal times keep their order.
    ScheduleDay day;
    // Powers 1 to 4 record the order of assembly. In time order the invalid time (4) leads, then
    // 06:00 (2), then the two 18:00 points, where 1 must stay ahead of 3; a sort that is not
    // stable could swap them.
    day.points = {pointAt(QTime(18, 0), 1), pointAt(QTime(6, 0), 2), pointAt(QTime(18, 0), 3),
                  pointAt(QTime(), 4)};
    const QVariantList points = ScheduleDay::toVariant(day).toMap().value(u"points"_s).toList();
    QCOMPARE(points.size(), 4);
    QStringList order;
    for (const auto &point : points) {
        const ScheduleDayPoint read = ScheduleDayPoint::fromVariant(point);
        QCOMPARE(read.actions.size(), size_t(1));
        // The label joins time and tag, so the point with no valid time becomes "/4".
        order << read.time.toString(Qt::ISODate) + u'/'
                         + QString::number(read.actions[0].properties[0].value.toInteger());
    }
    QCOMPARE(order, (QStringList{u"/4"_s, u"06:00:00/2"_s, u"18:00:00/1"_s, u"18:00:00/3"_s}));
    // The record itself is left as it was.
    QCOMPARE(day.points[0].time, QTime(18, 0));

    day.sortPoints();
    QCOMPARE(times(day), (QStringList{QString(), u"06:00:00"_s, u"18:00:00"_s, u"18:00:00"_s}));
    // Index 2 is the first of the two 18:00 points. Power 1 there, and not 3, shows that sorting
    // in place is stable too.
    QCOMPARE(day.points[2].actions[0].properties[0].value.toInteger(), 1);
}

void tst_ScheduleDayMap::daysOfWeek_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QSet<int>>("expected");

    QTest::addRow("duplicates collapse") << json(R"({"daysOfWeek": [0, 0, 6]})") << QSet<int>{0, 6};
    // Reading does not check the range of a day number, so code that uses the set can meet values
    // such as 7.
    QTest::addRow("out of range kept") << json(R"({"daysOfWeek": [7]})") << QSet<int>{7};
    // Text that does not convert to a number becomes 0 and so counts as day 0; it is not skipped.
    QTest::addRow("text that is no number")
            << json(R"({"daysOfWeek": ["Monday"]})") << QSet<int>{0};
    // A lone number is not taken as a list of one, so the set stays empty.
    QTest::addRow("not a list") << json(R"({"daysOfWeek": 3})") << QSet<int>{};
}

void tst_ScheduleDayMap::daysOfWeek()
{
    QFETCH(QVariantMap, map);
    QFETCH(QSet<int>, expected);

    const ScheduleDay day = ScheduleDay::fromVariant(map);
    QCOMPARE(day.daysOfWeek, expected);
    const QVariantList written
            = ScheduleDay::toVariant(day).toMap().value(u"daysOfWeek"_s).toList();
    // A QSet has no fixed iteration order, so the written list is gathered into a set before it is
    // compared.
    QSet<int> writtenDays;
    for (const auto &item : written) {
        // Numbers that come from JSON are not held as int in a variant. The Int type shows that
        // the writer emits the values of the set and does not hand back what was read.
        QCOMPARE(item.typeId(), QMetaType::Int);
        writtenDays.insert(item.toInt());
    }
    QCOMPARE(writtenDays, expected);
}

void tst_ScheduleDayMap::uidsWithoutBraces()
{
    // Uids are accepted with or without braces and written with them. Text that is no uid reads as
    // a null uid, which stays in the set as a member: three zone entries in, three out.
    const QVariantMap map{
            {u"uid"_s, u"7e0a5a4c-2f3d-4a5e-9d41-0b7c8e2f6a13"_s},
            {u"zones"_s, QVariantList{zoneA.toString(QUuid::WithoutBraces),
                                      zoneB.toString(QUuid::WithBraces), u"no uid"_s}}};
    const ScheduleDay day = ScheduleDay::fromVariant(map);
    QCOMPARE(day.uid, QUuid::fromString(u"{7e0a5a4c-2f3d-4a5e-9d41-0b7c8e2f6a13}"_s));
    QCOMPARE(day.zones, (QSet<QUuid>{zoneA, zoneB, QUuid()}));

    const QVariantMap written = ScheduleDay::toVariant(day).toMap();
    QCOMPARE(written.value(u"uid"_s).toString(), u"{7e0a5a4c-2f3d-4a5e-9d41-0b7c8e2f6a13}"_s);
    QStringList zones = written.value(u"zones"_s).toStringList();
    // The zones come out of a set in no fixed order, so both lists are sorted first. Comparing
    // lists and not sets also catches an entry written twice.
    zones.sort();
    QStringList expected{zoneA.toString(), zoneB.toString(), QUuid().toString()};
    expected.sort();
    QCOMPARE(zones, expected);
}

void tst_ScheduleDayMap::emptyDay_data()
{
    QTest::addColumn<QVariant>("value");

    QTest::addRow("empty map") << QVariant(QVariantMap());
    QTest::addRow("not a map") << QVariant(u"schedule"_s);
    QTest::addRow("invalid") << QVariant();
}

void tst_ScheduleDayMap::emptyDay()
{
    QFETCH(QVariant, value);

    const ScheduleDay day = ScheduleDay::fromVariant(value);
    QVERIFY(day.uid.isNull());
    QVERIFY(day.name.isEmpty());
    QVERIFY(day.points.empty());
    QVERIFY(day.daysOfWeek.isEmpty());
    QVERIFY(day.zones.isEmpty());

    const QVariantMap written = ScheduleDay::toVariant(day).toMap();
    // All five keys are written even when there is nothing to say, so a consumer can rely on each
    // being present.
    QCOMPARE(written.keys(),
             (QStringList{u"daysOfWeek"_s, u"name"_s, u"points"_s, u"uid"_s, u"zones"_s}));
    QCOMPARE(written.value(u"uid"_s).toString(), u"{00000000-0000-0000-0000-000000000000}"_s);
    QCOMPARE(written.value(u"name"_s).toString(), QString());
    QCOMPARE(written.value(u"points"_s).toList(), QVariantList());
    QCOMPARE(written.value(u"daysOfWeek"_s).toList(), QVariantList());
    QCOMPARE(written.value(u"zones"_s).toList(), QVariantList());
}

void tst_ScheduleDayMap::pointWithoutActions()
{
    const ScheduleDayPoint point = ScheduleDayPoint::fromVariant(json(R"({"time": "10:00"})"));
    QVERIFY(point.actions.empty());
    const QVariant actions = ScheduleDayPoint::toVariant(point).toMap().value(u"actions"_s);
    // The type is checked first because toList() gives an empty list for a missing key as well.
    QCOMPARE(actions.typeId(), QMetaType::QVariantList);
    QVERIFY(actions.toList().isEmpty());
}

void tst_ScheduleDayMap::roundTrip()
{
    ScheduleDay day;
    day.uid = QUuid::fromString(u"{7e0a5a4c-2f3d-4a5e-9d41-0b7c8e2f6a13}"_s);
    day.name = u"Будни"_s;
    day.daysOfWeek = {0, 1, 2, 3, 4};
    day.zones = {zoneA, zoneB};
    // The points are already in time order. Reading sorts them, and the loop below pairs the
    // points by index, so a day out of order would be compared with the wrong partners.
    day.points = {pointAt(QTime(7, 0), 80), pointAt(QTime(22, 30, 15), 0)};
    // Only the second action gets a zone of its own, so the trip covers both an empty and a filled
    // zone set.
    day.points[1].actions[0].zones = {zoneB};

    // Through JSON, as the clipboard carries it.
    const QByteArray text = QJsonDocument::fromVariant(ScheduleDay::toVariant(day)).toJson();
    const ScheduleDay read = ScheduleDay::fromVariant(QJsonDocument::fromJson(text).toVariant());
    QCOMPARE(read.uid, day.uid);
    QCOMPARE(read.name, day.name);
    QCOMPARE(read.daysOfWeek, day.daysOfWeek);
    QCOMPARE(read.zones, day.zones);
    // This also guards the loop: if the number of points differs, QCOMPARE leaves the test before
    // an index can run past the end.
    QCOMPARE(times(read), times(day));
    for (size_t i = 0; i < day.points.size(); ++i) {
        QCOMPARE(read.points[i].actions.size(), size_t(1));
        const auto &instance = read.points[i].actions[0];
        QCOMPARE(instance.blueprint, day.points[i].actions[0].blueprint);
        QCOMPARE(instance.zones, day.points[i].actions[0].zones);
        QCOMPARE(instance.propertyValue(u"power"_s)->value,
                 day.points[i].actions[0].properties[0].value);
    }
}

void tst_ScheduleDayMap::metaTypes()
{
    // Registered twice on purpose: a repeated call must do no harm.
    registerScheduleMetaTypes();
    registerScheduleMetaTypes();
    // QMetaType::fromName() finds a type only once it is registered under exactly this spelling,
    // namespace included.
    for (const char *name :
         {"Model::ScheduleDay", "Model::ScheduleDayPoint", "Model::Settings",
          "std::vector<Model::ScheduleDay>", "std::vector<Model::ScheduleDayPoint>"}) {
        QVERIFY2(QMetaType::fromName(name).isValid(), name);
    }

    ScheduleDay day;
    day.name = u"day"_s;
    const QVariant held = QVariant::fromValue(std::vector<ScheduleDay>{day});
    // Ties the two ways to a type together: the one deduced from the C++ value must be the one
    // found by name.
    QCOMPARE(held.metaType(), QMetaType::fromName("std::vector<Model::ScheduleDay>"));
    QCOMPARE(held.value<std::vector<ScheduleDay>>().at(0).name, u"day"_s);
}

TARVIK_TEST_MAIN(tst_ScheduleDayMap)
#include "tst_scheduledaymap.moc"
