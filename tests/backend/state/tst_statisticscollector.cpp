// The statistics collector against a real statistics database, its minute and 20-minute
// grid driven by a manual clock: minute and aggregate rows of device and zone entities,
// the aggregation strategies, aliases, bad reports that must not cost other entities their
// rows, removed zones and devices, and clock jumps.
#include "model/zone.h"
#include "state/shoppartscontroller.h"
#include "state/statisticscollector.h"
#include "state/zonescontroller.h"
#include "storage/statisticsdatabase.h"

#include "manualclock.h"
#include "messagecapture.h"
#include "sqlitefile.h"
#include "statetestutils.h"
#include "tarviktest.h"
#include "tests/backend/devices/devicetestsupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Field = Model::DeviceTypeInfo::Statistics::Field;
using Strategy = Model::DeviceTypeInfo::Statistics::IntervalStrategy;
using Group = Model::DeviceTypeInfo::Statistics::Group;

// Lies on a minute, a 20-minute and an hour boundary at once, in UTC like the stored times, so
// that an offset in seconds from it reads directly as a place in the grid.
const QDateTime start(QDate(2030, 3, 4), QTime(12, 0), Qt::UTC);

// Uses one url both for the device type and for its statistics interface. That is why the two read
// the same in the alias descriptions.
Model::DeviceTypeInfo deviceType(const QString &url, Group group, const std::vector<Field> &fields,
                                 const QSet<QString> &addressExtensions = {})
{
    Model::DeviceTypeInfo type;
    type.url = QUrl(url);
    type.statistics = Model::DeviceTypeInfo::Statistics(QUrl(url), group, fields);
    type.addressExtensions = addressExtensions;
    return type;
}

// The two types cover both ways of forming entities: lamps are collected into one entity for their
// zone, while a sensor has an entity of its own. The address extensions are a set and have no
// order; the description sorts them by name.
std::vector<Model::DeviceTypeInfo> siteTypes()
{
    return {deviceType(u"Lamp.qml"_s, Group::Zone, {{u"power"_s, {}, u"int"_s, Strategy::Average}}),
            deviceType(u"Sensor.qml"_s, Group::None,
                       {{u"value"_s, {}, u"double"_s, Strategy::Average}}, {u"channel"_s, u"bus"_s})};
}

// Every call creates a new uid and a new radio uid, so two devices are distinct even with equal
// addresses. The optional data holds the name and the address extensions that the description is
// built from.
Model::DeviceDescriptor device(const QString &url, const QUuid &zone, int address,
                               const QVariantMap &data = {})
{
    return Model::DeviceDescriptor(QUrl(url), QUuid::createUuid(), zone, 1,
                                   Model::TypedValue::fromInteger(address), data,
                                   QUuid::createUuid());
}

QVariantMap power(int value)
{
    return {{u"power"_s, value}};
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so the database,
// the zone and the clock start afresh every time.
class tst_StatisticsCollector : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void heldReportWritesEveryMinuteAndWindow();
    void minuteAtFullPowerAsItsMeans();
    void zoneEntityInterleavesItsDevices();
    void deviceAliasDescription();
    void deviceDescriptionFollowsItsDevice();
    void zoneDescriptionFollowsItsName();
    void strategies_data();
    void strategies();
    void singleSampleGoesOutAsItCame();
    void badReportCostsOnlyItsEntity_data();
    void badReportCostsOnlyItsEntity();
    void removedZonesAndDevicesStopWriting();
    void removedDevicesStopWritingByThemselves();
    void lateMinuteFlush_data();
    void lateMinuteFlush();
    void nextBoundary_data();
    void nextBoundary();
    void firstFlushAtTheComingBoundary();
    void startsWithinAWindowAverageTheirOwnTime();
    void firstReportWithinAMinuteAveragesItsOwnTime();
    void reportsBeforeTypesAreDropped();
    void failedMinuteIsLoggedOnce();

private:
    // Moves the clock to each whole minute up to `until` and runs the flushes the timers
    // would run there, the minute flush first.
    void runMinutes(const QDateTime &until);
    // Rows of the table for an entity found by any of its uids: (time, data).
    QList<QPair<QDateTime, QByteArray>> rows(const QString &table, const QUuid &uid) const;
    // Opens the database file that init() created below the site's folder, so the checks see what
    // is on disk and not what the collector or the database object holds.
    SqliteFile statisticsFile() const
    {
        return SqliteFile(site->dir.filePath(u"db/statistics.sqlite"_s));
    }

    // The members are listed in the order init() creates them, later ones using earlier ones;
    // cleanup() takes them down in reverse.
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<StateTest::Site> site;
    std::unique_ptr<ShopPartsController> shopParts;
    std::unique_ptr<ZonesController> zones;
    std::unique_ptr<StatisticsDatabase> database;
    std::unique_ptr<StatisticsCollector> collector;
    // The one zone of the site, and the uid under which the lamps' shared entity can be found.
    QUuid hall;
};

void tst_StatisticsCollector::init()
{
    clock = std::make_unique<ManualClock>(start);
    site = std::make_unique<StateTest::Site>();
    shopParts = std::make_unique<ShopPartsController>(site->storage, site->journal);
    // The controllers refuse changes until they have loaded, so both loads must come before the
    // zone is added.
    QVERIFY(shopParts->load({}));
    zones = std::make_unique<ZonesController>(*shopParts, site->storage, site->journal,
                                              site->translator);
    QVERIFY(zones->load({}));
    Model::Zone zone;
    zone.name = u"Hall"_s;
    // Names a shop part that does not exist; the zone is accepted all the same.
    zone.partUid = QUuid::createUuid();
    hall = zones->addZone(zone);
    QVERIFY(!hall.isNull());
    database = std::make_unique<StatisticsDatabase>(site->dir.filePath(u"db"_s), nullptr, *clock);
    collector = std::make_unique<StatisticsCollector>(zones.get(), database.get(), nullptr, *clock);
    // Reports are dropped until the collector knows the types. The test of that case therefore
    // uses a url that is not in this list.
    collector->setDeviceTypes(siteTypes());
}

void tst_StatisticsCollector::cleanup()
{
    // The collector was given plain pointers to the zones and the database and a reference to the
    // clock, so it goes first and the clock last. Another order would leave it pointing at
    // destroyed objects.
    collector.reset();
    database.reset();
    zones.reset();
    shopParts.reset();
    site.reset();
    clock.reset();
}

void tst_StatisticsCollector::runMinutes(const QDateTime &until)
{
    // nextBoundary() gives a time strictly after the clock's, so a boundary the clock already
    // stands on is not flushed twice. From 12:00:10 until 12:41 the loop runs 12:01 to 12:41,
    // which is 41 flushes; with no boundary up to the given time it does nothing.
    QDateTime minute = StatisticsCollector::nextBoundary(clock->now().toUTC(),
                                                         StatisticsCollector::MinuteMs);
    for (; minute <= until; minute = minute.addSecs(60)) {
        clock->set(minute);
        // Also writes the aggregate row of the running window, so that row exists before the
        // window's own flush.
        collector->flush();
        // True at :00, :20 and :40, the ends of the 20-minute windows.
        if (minute.time().minute() % 20 == 0)
            collector->flushAggregates();
    }
}

// Goes through the aliases, so the rows of a zone's entity are found by the zone's uid as well as
// by the uid of a lamp in it. A uid without an alias gives an empty list.
QList<QPair<QDateTime, QByteArray>> tst_StatisticsCollector::rows(const QString &table,
                                                                  const QUuid &uid) const
{
    QList<QPair<QDateTime, QByteArray>> result;
    // The uid is stored as its 16 raw bytes. SQLite's hex() returns capital letters, so the
    // searched text has to be in upper case too, or nothing would match.
    const auto found = statisticsFile().rows(
            u"SELECT e.time, e.data FROM %1 e JOIN EntityAliases a ON a.entity_id = e.entity_id"
            " WHERE hex(a.uid) = '%2' ORDER BY e.time"_s.arg(
                    table, QString::fromLatin1(uid.toRfc4122().toHex().toUpper())));
    for (const QVariantList &row : found) {
        // Times are stored as milliseconds since the epoch and are read back as UTC, to compare
        // equal with times built from the start constant.
        result.append({QDateTime::fromMSecsSinceEpoch(row.at(0).toLongLong(), Qt::UTC),
                       row.at(1).toByteArray()});
    }
    return result;
}

void tst_StatisticsCollector::heldReportWritesEveryMinuteAndWindow()
{
    const Model::DeviceDescriptor lamp = device(u"Lamp.qml"_s, hall, 3);
    clock->set(start.addSecs(10));
    // The only report of this test. Its value is held, so every later minute and window still gets
    // a row.
    collector->logStatistics(lamp, power(37));
    runMinutes(start.addSecs(41 * 60));

    const auto minutes = rows(u"Entries"_s, lamp.uid);
    // The first boundary after 12:00:10 is 12:01 and the last one flushed is 12:41, so there are
    // 41 rows, each stamped with the end of its minute.
    QCOMPARE(minutes.size(), 41);
    for (int i = 0; i < minutes.size(); ++i) {
        QCOMPARE(minutes.at(i).first, start.addSecs(60 * (i + 1)));
        // 37 is 0x25, written as a four-byte integer with the lowest byte first.
        QCOMPARE(minutes.at(i).second, QByteArray::fromHex("25000000"));
    }
    const auto entity = statisticsFile().rows(u"SELECT type, blob_schema FROM Entities"_s);
    QCOMPARE(entity.size(), 1);
    QCOMPARE(entity.first().at(0).toString(), u"Lamp.qml"_s);
    QCOMPARE(entity.first().at(1).toString(), u"[[\"power\",\"int\"]]"_s);

    // One row per window end, rewritten while the window runs. The first window has data
    // from 12:01 only: its average runs over the minutes it covers.
    const auto windows = rows(u"HourlyEntries"_s, hall);
    // Two windows are complete, ending at 12:20 and 12:40. The flush at 12:41 has already started
    // the third, whose row is dated 13:00.
    QCOMPARE(windows.size(), 3);
    const QList<QTime> ends{QTime(12, 20), QTime(12, 40), QTime(13, 0)};
    const QList<int> values{37, 37, 37};
    for (int i = 0; i < windows.size(); ++i) {
        QCOMPARE(windows.at(i).first, QDateTime(start.date(), ends.at(i), Qt::UTC));
        QCOMPARE(StatisticsDatabase::decodeBlob({{u"power"_s, StatisticsDatabase::Data::Int}},
                                                windows.at(i).second),
                 QVariantList{values.at(i)});
    }
}

// A lamp at 100 % for one minute that does not start on the minute: the minute rows are the
// means of their minutes, 85 % and 15 %, each stamped with its minute's end; the aggregate
// row of the running window is dated at the window's end before the window is over, its last
// minute's mean held to that end, and rewritten with the window's mean once it is over.
void tst_StatisticsCollector::minuteAtFullPowerAsItsMeans()
{
    const Model::DeviceDescriptor lamp = device(u"Lamp.qml"_s, hall, 3);
    // 12:52:09, so the minute of full power covers the last 51 s of one grid minute and the first
    // 9 s of the next.
    const QDateTime on = start.addSecs(52 * 60 + 9);
    collector->logStatistics(lamp, power(0));
    // Stops at 12:52:00, before the lamp goes on. The clock must be moved by hand for a report
    // between boundaries, since runMinutes() visits whole minutes only.
    runMinutes(on.addSecs(-9));
    clock->set(on);
    collector->logStatistics(lamp, power(100));
    // 51 s after switching on is 12:53:00, the end of the first of the two minutes.
    runMinutes(on.addSecs(51));
    clock->set(on.addSecs(60));
    collector->logStatistics(lamp, power(0));
    runMinutes(start.addSecs(54 * 60));

    const StatisticsDatabase::BlobSchema schema{{u"power"_s, StatisticsDatabase::Data::Int}};
    const auto value = [&schema](const QByteArray &data) {
        return StatisticsDatabase::decodeBlob(schema, data).value(0).toInt();
    };
    const auto minutes = rows(u"Entries"_s, lamp.uid);
    // Rows run from 12:01 to 12:54, so the row at index i belongs to the minute ending i + 1
    // minutes after noon; index 52 is 12:53.
    QCOMPARE(minutes.size(), 54);
    QCOMPARE(minutes.at(51).first, start.addSecs(52 * 60));
    QCOMPARE(value(minutes.at(51).second), 0);
    QCOMPARE(minutes.at(52).first, start.addSecs(53 * 60));
    // 51 s of 60 at 100 % give 85; the 9 s left over give the 15 of the next row.
    QCOMPARE(value(minutes.at(52).second), 85);
    QCOMPARE(minutes.at(53).first, start.addSecs(54 * 60));
    QCOMPARE(value(minutes.at(53).second), 15);

    // At 12:54 the window to 13:00 runs: its row is dated 13:00, its last mean held to then.
    const QDateTime windowEnd = start.addSecs(3600);
    auto windows = rows(u"HourlyEntries"_s, hall);
    QCOMPARE(windows.last().first, windowEnd);
    // A minute's mean counts from its stamp until the next one: 85 from 12:53 to 12:54, then 15
    // for the 6 minutes up to 13:00, and 0 before. That is 175 / 20 = 8.75, cut to 8 for an
    // integer field.
    QCOMPARE(value(windows.last().second), (85 * 1 + 15 * 6) / 20);
    runMinutes(windowEnd);
    windows = rows(u"HourlyEntries"_s, hall);
    QCOMPARE(windows.last().first, windowEnd);
    // Now 15 holds for one minute only, as the row of 12:55 brings 0 again: 100 / 20 = 5. The row
    // keeps its date and has its value replaced.
    QCOMPARE(value(windows.last().second), (85 + 15) / 20);
}

void tst_StatisticsCollector::zoneEntityInterleavesItsDevices()
{
    const Model::DeviceDescriptor lampA = device(u"Lamp.qml"_s, hall, 1);
    const Model::DeviceDescriptor lampB = device(u"Lamp.qml"_s, hall, 2);
    collector->logStatistics(lampA, power(100));
    runMinutes(start.addSecs(60));
    collector->logStatistics(lampA, power(100));
    // Half a minute after lamp A's report. The zone has one buffer for both lamps, so B's 0 takes
    // over from A's 100, and the minute averages 30 s of each: 50.
    clock->set(start.addSecs(90));
    collector->logStatistics(lampB, power(0));
    runMinutes(start.addSecs(120));

    // Asked for by lamp B, the series still holds the minute ending at 12:01, before B had
    // reported, because it is the zone's series.
    const Model::Statistics series = database->get(lampB.uid, u"Lamp.qml"_s, start,
                                                   start.addSecs(120), StatisticsDatabase::Minute);
    QCOMPARE(series.items.size(), size_t(1));
    std::vector<Model::Statistics::Sample> expected{
            {start.addSecs(60), {100}}, {start.addSecs(120), {50}}};
    QCOMPARE(series.items.front().values, expected);
    // The zone and both lamps name one entity.
    QCOMPARE(statisticsFile().value(u"SELECT COUNT(DISTINCT entity_id) FROM EntityAliases"_s).toInt(), 1);
    // One alias for the zone and one for each lamp.
    QCOMPARE(statisticsFile().value(u"SELECT COUNT(*) FROM EntityAliases"_s).toInt(), 3);
    const QString zoneText = statisticsFile()
                                     .value(u"SELECT description FROM EntityAliases WHERE hex(uid) = '%1'"_s.arg(
                                             QString::fromLatin1(hall.toRfc4122().toHex().toUpper())))
                                     .toString();
    // The keys are in alphabetical order, so the text can be compared as a whole.
    QCOMPARE(zoneText, u"{\"collection\":\"zone\",\"interface\":\"Lamp.qml\",\"name\":\"Hall\"}"_s);
}

void tst_StatisticsCollector::deviceAliasDescription()
{
    // Has a channel but no bus, although its type declares both as address extensions.
    const Model::DeviceDescriptor sensor = device(
            u"Sensor.qml"_s, hall, 5, {{u"name"_s, u"Porch"_s}, {u"channel"_s, 2}});
    collector->logStatistics(sensor, QVariantMap{{u"value"_s, 21.5}});
    runMinutes(start.addSecs(60));

    const QString text = statisticsFile()
                                 .value(u"SELECT description FROM EntityAliases WHERE hex(uid) = '%1'"_s.arg(
                                         QString::fromLatin1(sensor.uid.toRfc4122().toHex().toUpper())))
                                 .toString();
    // Extensions in name order, an absent one as null.
    QCOMPARE(text, u"{\"address\":[5,null,2],\"collection\":\"none\",\"interface\":\"Sensor.qml\","
                   "\"name\":\"Porch\",\"radio\":\"%1\",\"type\":\"Sensor.qml\"}"_s.arg(
                           sensor.radioUid.toString()));
}

void tst_StatisticsCollector::deviceDescriptionFollowsItsDevice()
{
    // The description written with a minute is that of the device's last report, within
    // the minute and after one that was already written.
    const auto described = [this](const Model::DeviceDescriptor &sensor) {
        return statisticsFile()
                .value(u"SELECT description FROM EntityAliases WHERE hex(uid) = '%1'"_s.arg(
                        QString::fromLatin1(sensor.uid.toRfc4122().toHex().toUpper())))
                .toString();
    };
    const auto expected = [](const Model::DeviceDescriptor &sensor, const QString &name,
                             int channel) {
        // The placeholders are not in reading order. The first call fills %1 and %2 together with
        // the radio and the name, and the second puts the channel into the %3 that is left.
        return u"{\"address\":[5,null,%3],\"collection\":\"none\",\"interface\":\"Sensor.qml\","
               "\"name\":\"%2\",\"radio\":\"%1\",\"type\":\"Sensor.qml\"}"_s.arg(
                       sensor.radioUid.toString(), name)
                .arg(channel);
    };
    Model::DeviceDescriptor sensor = device(u"Sensor.qml"_s, hall, 5,
                                            {{u"name"_s, u"Porch"_s}, {u"channel"_s, 2}});
    collector->logStatistics(sensor, QVariantMap{{u"value"_s, 21.5}});
    // Changes only the test's copy of the descriptor. The collector learns of the new name from
    // the next report, which carries the descriptor with it.
    sensor.persistentData.insert(u"name"_s, u"Gate"_s);
    collector->logStatistics(sensor, QVariantMap{{u"value"_s, 21.0}});
    runMinutes(start.addSecs(60));
    // Two reports fell into this minute under different names, and the later one wins.
    QCOMPARE(described(sensor), expected(sensor, u"Gate"_s, 2));

    // The entity and its alias are already in the database, so this change has to update a stored
    // description, not create one.
    sensor.persistentData.insert(u"channel"_s, 3);
    collector->logStatistics(sensor, QVariantMap{{u"value"_s, 20.5}});
    runMinutes(start.addSecs(120));
    QCOMPARE(described(sensor), expected(sensor, u"Gate"_s, 3));

    // A report that changes nothing keeps the description.
    collector->logStatistics(sensor, QVariantMap{{u"value"_s, 20.0}});
    runMinutes(start.addSecs(180));
    QCOMPARE(described(sensor), expected(sensor, u"Gate"_s, 3));
}

void tst_StatisticsCollector::zoneDescriptionFollowsItsName()
{
    // The devices of a zone report one after another: the zone's description written with
    // each minute is the one of its name at that minute, before and after a rename.
    const QString hallHex = QString::fromLatin1(hall.toRfc4122().toHex().toUpper());
    const auto zoneText = [&] {
        return statisticsFile()
                .value(u"SELECT description FROM EntityAliases WHERE hex(uid) = '%1'"_s.arg(hallHex))
                .toString();
    };
    const auto described = [](const QString &name) {
        return u"{\"collection\":\"zone\",\"interface\":\"Lamp.qml\",\"name\":\"%1\"}"_s.arg(name);
    };
    const Model::DeviceDescriptor lampA = device(u"Lamp.qml"_s, hall, 1);
    const Model::DeviceDescriptor lampB = device(u"Lamp.qml"_s, hall, 2);
    collector->logStatistics(lampA, power(100));
    // A second lamp of the same zone reports in the same minute, so the zone's description is
    // handled more than once before it is written.
    collector->logStatistics(lampB, power(0));
    runMinutes(start.addSecs(60));
    QCOMPARE(zoneText(), described(u"Hall"_s));

    // A copy is changed and handed back, keeping the uid, so the entity stays the same and only
    // its text changes.
    Model::Zone renamed = *zones->zone(hall);
    renamed.name = u"Workshop"_s;
    QCOMPARE(zones->changeZones(renamed), ChangeResult::Done);
    collector->refreshZones(); // what the zones' change signal, queued, does
    // Both lamps report again after the rename; neither report may bring the old name back.
    collector->logStatistics(lampA, power(50));
    collector->logStatistics(lampB, power(50));
    runMinutes(start.addSecs(120));
    QCOMPARE(zoneText(), described(u"Workshop"_s));
}

void tst_StatisticsCollector::strategies_data()
{
    QTest::addColumn<int>("type");
    // The numbers 0 to 4 select average, earliest, latest, minimum and maximum, as the row names
    // say; 9 is none of them.
    QTest::addColumn<int>("strategy");
    // Sample times in seconds from the window's start (the window is 60 s); a null value
    // is a sample without the field.
    QTest::addColumn<QList<int>>("offsets");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QVariant>("expected");

    using D = StatisticsDatabase::Data;
    // The value held from before the window counts from its start: 30 s false and 30 s true.
    // Exactly one half is already true.
    QTest::addRow("average: held false, true from the middle")
            << int(D::Bool) << 0 << QList<int>{-30, 30} << QVariantList{false, true} << QVariant(true);
    // 29 of 60 s is just below one half, so the result is false.
    QTest::addRow("average: true for the last 29 s")
            << int(D::Bool) << 0 << QList<int>{-30, 31} << QVariantList{false, true} << QVariant(false);
    // Both samples are equal, so the mean is 2.9 whatever the weights, and the row shows the
    // conversion alone: the fraction is cut, not rounded to 3.
    QTest::addRow("average: int 2.9 truncates to 2")
            << int(D::Int) << 0 << QList<int>{-10, 30} << QVariantList{2.9, 2.9} << QVariant(2);
    // The cut goes towards zero; rounding down would give -3.
    QTest::addRow("average: int -2.9 truncates to -2")
            << int(D::Int) << 0 << QList<int>{-10, 30} << QVariantList{-2.9, -2.9} << QVariant(-2);
    // 0 for the first 15 s, 40 for 30 s and 100 for the last 15 s: (1200 + 1500) / 60 = 45. A
    // plain mean of the three samples would be 46.7.
    QTest::addRow("average: time-weighted")
            << int(D::Double) << 0 << QList<int>{-5, 15, 45} << QVariantList{0.0, 40.0, 100.0}
            << QVariant(45.0);
    // Without a sample held from before the window, the average runs over the time its
    // samples cover: before the first one there was nothing to measure.
    QTest::addRow("average: over the time the samples cover")
            << int(D::Double) << 0 << QList<int>{30, 45} << QVariantList{10.0, 10.0} << QVariant(10.0);
    // Each value holds for 15 of the 30 s covered, giving 50. Divided by the whole window it would
    // be 25.
    QTest::addRow("average: covered half, weighted")
            << int(D::Double) << 0 << QList<int>{30, 45} << QVariantList{0.0, 100.0} << QVariant(50.0);
    // A sample exactly at the start covers the whole window: 30 s of 0 and 30 s of 60 give 30.
    QTest::addRow("average: first sample at the window's start")
            << int(D::Double) << 0 << QList<int>{0, 30} << QVariantList{0.0, 60.0} << QVariant(30.0);
    // One second is not covered, so 30 s of 0 and 29 s of 59 are divided by 59 s: 29. Dividing by
    // 60 would give about 28.5.
    QTest::addRow("average: first sample a second into the window")
            << int(D::Double) << 0 << QList<int>{1, 31} << QVariantList{0.0, 59.0} << QVariant(29.0);
    // The sample still covers its 30 s, only with the value 0, so the result is 300 / 60 = 5 and
    // not 10.
    QTest::addRow("average: sample without the field counts 0")
            << int(D::Double) << 0 << QList<int>{0, 30} << QVariantList{QVariant(), 10.0}
            << QVariant(5.0);
    // The sample held from before the window does not count as the earliest; the one at 10 s does.
    QTest::addRow("earliest: first in the window")
            << int(D::Double) << 1 << QList<int>{-10, 10, 50} << QVariantList{1.0, 2.0, 3.0}
            << QVariant(2.0);
    // The fallback is the first sample of the buffer, not the one closest to the window.
    QTest::addRow("earliest: none in the window takes the first")
            << int(D::Double) << 1 << QList<int>{-20, -10} << QVariantList{1.0, 2.0} << QVariant(1.0);
    // The sample at 70 s lies beyond the end and is passed over.
    QTest::addRow("latest: last at or before the end")
            << int(D::Double) << 2 << QList<int>{-10, 10, 70} << QVariantList{1.0, 2.0, 3.0}
            << QVariant(2.0);
    // With no sample up to the end, the buffer's last one is used, so the field still gets a
    // value.
    QTest::addRow("latest: all after the end takes the last")
            << int(D::Double) << 2 << QList<int>{61, 62} << QVariantList{5.0, 6.0} << QVariant(6.0);
    // The lower values at -10 s and 70 s lie outside and are ignored, unlike in an average, where
    // a held value counts.
    QTest::addRow("min: inside the window only")
            << int(D::Double) << 3 << QList<int>{-10, 10, 20, 30, 70}
            << QVariantList{0.0, 5.0, 3.0, 3.0, -1.0} << QVariant(3.0);
    QTest::addRow("max: inside the window only")
            << int(D::Double) << 4 << QList<int>{-10, 10, 20, 30, 70}
            << QVariantList{9.0, 5.0, 3.0, 3.0, 12.0} << QVariant(5.0);
    // The first of the two earlier samples is taken, without comparing them or preferring the
    // nearer one.
    QTest::addRow("min: nothing inside takes the first")
            << int(D::Double) << 3 << QList<int>{-20, -10} << QVariantList{4.0, 7.0} << QVariant(4.0);
    // A sample after the window is preferred to an older one before it.
    QTest::addRow("max: nothing inside takes the one after")
            << int(D::Double) << 4 << QList<int>{-20, 70} << QVariantList{4.0, 7.0} << QVariant(7.0);
    // The field is still present in the result with 0, so the row can be written.
    QTest::addRow("unknown strategy gives 0")
            << int(D::Double) << 9 << QList<int>{0, 30} << QVariantList{4.0, 7.0} << QVariant(0.0);
}

void tst_StatisticsCollector::strategies()
{
    QFETCH(int, type);
    QFETCH(int, strategy);
    QFETCH(QList<int>, offsets);
    QFETCH(QVariantList, values);
    QFETCH(QVariant, expected);

    // The buffer is filled by hand and passed to the static aggregateWindow(), so the strategies
    // run without the database, the timers or the grid.
    StatisticsCollector::EntityBuffer buffer;
    buffer.blobSchema = {{u"v"_s, StatisticsDatabase::Data::Type(type)}};
    buffer.strategies.insert(u"v"_s, strategy);
    for (int i = 0; i < offsets.size(); ++i) {
        QVariantMap map;
        // An invalid value in the table stands for a sample whose map lacks the field, which is
        // different from a sample of 0.
        if (values.at(i).isValid())
            map.insert(u"v"_s, values.at(i));
        buffer.samples.append({start.addSecs(offsets.at(i)), map});
    }
    const auto result = StatisticsCollector::aggregateWindow(buffer, start, start.addSecs(60));
    QVERIFY(result);
    // The result is dated at the end of the window, whatever the times of its samples.
    QCOMPARE(result->first, start.addSecs(60));
    QCOMPARE(result->second.value(u"v"_s), expected);
}

void tst_StatisticsCollector::singleSampleGoesOutAsItCame()
{
    StatisticsCollector::EntityBuffer buffer;
    buffer.blobSchema = {{u"v"_s, StatisticsDatabase::Data::Int}};
    // With no samples there is nothing to write, and the result is empty instead of a row of
    // zeros.
    QVERIFY(!StatisticsCollector::aggregateWindow(buffer, start, start.addSecs(60)));

    // One sample is passed on without applying a strategy: 2.7 is not cut to 2 although the field
    // is an integer, and the key outside the schema stays.
    const QVariantMap map{{u"v"_s, 2.7}, {u"extra"_s, u"kept"_s}};
    // Ten minutes before the window and still used, because a held value does not grow too old.
    // Only its time is replaced by the window's end.
    buffer.samples.append({start.addSecs(-600), map});
    const auto result = StatisticsCollector::aggregateWindow(buffer, start, start.addSecs(60));
    QVERIFY(result);
    QCOMPARE(result->first, start.addSecs(60));
    QCOMPARE(result->second, map);
}

void tst_StatisticsCollector::badReportCostsOnlyItsEntity_data()
{
    QTest::addColumn<QVariant>("report");
    QTest::addRow("no map") << QVariant(u"broken"_s);
    // An empty map is a valid map, so it shows that the missing field counts, not the kind of the
    // value.
    QTest::addRow("empty map") << QVariant(QVariantMap());
    QTest::addRow("map without the field") << QVariant(QVariantMap{{u"other"_s, 1}});
}

void tst_StatisticsCollector::badReportCostsOnlyItsEntity()
{
    QFETCH(QVariant, report);
    // Two sensors have separate entities, so the good one has to get its row in the same flush in
    // which the bad one fails.
    const Model::DeviceDescriptor bad = device(u"Sensor.qml"_s, hall, 1);
    const Model::DeviceDescriptor good = device(u"Sensor.qml"_s, hall, 2);
    const Model::DeviceDescriptor lamp = device(u"Lamp.qml"_s, hall, 3);
    collector->logStatistics(bad, report);
    collector->logStatistics(good, QVariantMap{{u"value"_s, 4.5}});
    collector->logStatistics(lamp, power(60));
    // The expected warning is also required: Qt Test fails a test whose announced message never
    // comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"without field"_s));
    runMinutes(start.addSecs(60));

    QCOMPARE(rows(u"Entries"_s, good.uid).size(), 1);
    QCOMPARE(rows(u"Entries"_s, lamp.uid).size(), 1);
    QCOMPARE(rows(u"HourlyEntries"_s, lamp.uid).size(), 1);
    // The bad report is the single sample of its entity and goes out as it came, without the
    // field, so no row can be made of it.
    QVERIFY(rows(u"Entries"_s, bad.uid).isEmpty());

    // A good report next to the bad one fills the window.
    clock->set(start.addSecs(90));
    // Two samples are averaged, and the one without the field counts 0: 30 s of 0 and 30 s of 8
    // give the 4.0 expected below.
    collector->logStatistics(bad, QVariantMap{{u"value"_s, 8.0}});
    runMinutes(start.addSecs(120));
    const auto filled = rows(u"Entries"_s, bad.uid);
    QCOMPARE(filled.size(), 1);
    QCOMPARE(StatisticsDatabase::decodeBlob({{u"value"_s, StatisticsDatabase::Data::Double}},
                                            filled.first().second),
             QVariantList{4.0});
    QCOMPARE(rows(u"Entries"_s, good.uid).size(), 2);
}

void tst_StatisticsCollector::removedZonesAndDevicesStopWriting()
{
    const Model::DeviceDescriptor lamp = device(u"Lamp.qml"_s, hall, 1);
    const Model::DeviceDescriptor sensor = device(u"Sensor.qml"_s, hall, 2);
    // The counterpart that stays configured and keeps its own entity, although its zone is removed
    // too.
    const Model::DeviceDescriptor kept = device(u"Sensor.qml"_s, hall, 3);
    collector->logStatistics(lamp, power(100));
    collector->logStatistics(sensor, QVariantMap{{u"value"_s, 1.0}});
    collector->logStatistics(kept, QVariantMap{{u"value"_s, 1.0}});
    runMinutes(start.addSecs(60));
    QCOMPARE(rows(u"Entries"_s, hall).size(), 1);

    QCOMPARE(zones->removeZones(hall), ChangeResult::Done);
    // The collector refreshes its zones through a queued call, so without running the event loop
    // it would still know the removed zone at the next flush.
    QCoreApplication::processEvents(); // the queued refresh
    // Leaves out the sensor, whose entity must stop. The lamp remains configured, so what stops
    // its rows is the missing zone.
    collector->retainDevices({{lamp.uid, lamp}, {kept.uid, kept}});
    runMinutes(start.addSecs(120));
    // A late report into the removed zone starts no new entity either.
    collector->logStatistics(lamp, power(100));
    runMinutes(start.addSecs(180));

    QCOMPARE(rows(u"Entries"_s, hall).size(), 1);
    QCOMPARE(rows(u"Entries"_s, sensor.uid).size(), 1);
    // The value reported before 12:01 is held through 12:02 and 12:03, so the remaining sensor has
    // three rows.
    QCOMPARE(rows(u"Entries"_s, kept.uid).size(), 3);
    // The removed zone is remembered only while a configured device still names it.
    QCOMPARE(collector->removedZoneUids(), QSet<QUuid>{hall});
    // With no device left that names the zone, its uid is forgotten, so the set does not grow with
    // each zone ever removed.
    collector->retainDevices({});
    QVERIFY(collector->removedZoneUids().isEmpty());
}

void tst_StatisticsCollector::removedDevicesStopWritingByThemselves()
{
    // The devices controller's own changes reach the collector, with no call of the test's.
    FaultsRegister faults;
    auto devices = faults.controller({u"" TARVIK_STATE_DEVICE_TYPES ""_s});
    // Its types: a device is taken only of a type the registry knows.
    QVERIFY(devices->load({}));
    // From this call on the collector follows the controller's changes; retainDevices() is not
    // called in this test.
    collector->followDevices(*devices);
    // The result has one entry per device, empty if it was refused. The null uid then fails the
    // check below instead of an empty value being read.
    const QUuid meter = devices->addDevices({device(u"Sensor.qml"_s, hall, 4)})
                                .front()
                                .value_or(QUuid());
    QVERIFY(!meter.isNull());
    // Reports with the descriptor as the controller holds it, so that the uid in the collector is
    // the one that gets removed.
    const Model::DeviceDescriptor stored = devices->deviceDescriptors().value(meter);
    collector->logStatistics(stored, QVariantMap{{u"value"_s, 2.0}});
    runMinutes(start.addSecs(60));
    QCOMPARE(rows(u"Entries"_s, meter).size(), 1);

    QVERIFY(devices->removeDevices({meter}));
    QCoreApplication::processEvents(); // the queued object removal, then the collector
    // Passes two more boundaries. A held value would have added a row at each, making three.
    runMinutes(start.addSecs(180));
    QCOMPARE(rows(u"Entries"_s, meter).size(), 1);
}

void tst_StatisticsCollector::lateMinuteFlush_data()
{
    QTest::addColumn<int>("lateMs");
    QTest::addColumn<bool>("written");
    QTest::addRow("on time") << 0 << true;
    // The tolerance includes its limit: 30 s off the boundary is still written, 31 s is not, in
    // either direction.
    QTest::addRow("30 s late") << 30000 << true;
    QTest::addRow("31 s late") << 31000 << false;
    QTest::addRow("31 s early") << -31000 << false;
}

void tst_StatisticsCollector::lateMinuteFlush()
{
    QFETCH(int, lateMs);
    QFETCH(bool, written);
    const Model::DeviceDescriptor sensor = device(u"Sensor.qml"_s, hall, 1);
    clock->set(start.addSecs(10));
    collector->logStatistics(sensor, QVariantMap{{u"value"_s, 3.0}});
    // The collector was created at 12:00:00, so it expects its first minute flush at 12:01:00, and
    // the offset is measured from there.
    clock->set(start.addSecs(60).addMSecs(lateMs));
    if (!written)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"far from its boundary"_s));
    collector->flush();
    QCOMPARE(rows(u"Entries"_s, sensor.uid).size(), written ? 1 : 0);

    // Realigned to the grid from the flush's time: the next whole minute is on time, and
    // a resynchronisation has dropped the held value.
    const QDateTime next = StatisticsCollector::nextBoundary(clock->now(), 60000);
    clock->set(next);
    collector->flush();
    const auto all = rows(u"Entries"_s, sensor.uid);
    // The second flush is on time in every row of the data. After a skipped one it still writes
    // nothing, because the value from before the jump is no longer held.
    QCOMPARE(all.size(), written ? 2 : 0);
    if (written)
        QCOMPARE(all.last().first, next);
}

void tst_StatisticsCollector::nextBoundary_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<qint64>("period");
    QTest::addColumn<QDateTime>("expected");
    const QDate day(2030, 3, 30);
    const auto at = [](const QDate &date, int h, int m, int s = 0, int ms = 0) {
        return QDateTime(date, QTime(h, m, s, ms), Qt::UTC);
    };
    QTest::addRow("minute, 10 ms before") << at(day, 12, 19, 59, 990) << qint64(60000)
                                          << at(day, 12, 20);
    QTest::addRow("window, 10 ms before") << at(day, 12, 19, 59, 990) << qint64(1200000)
                                          << at(day, 12, 20);
    // The result is strictly later than the given time. If a boundary returned itself, a timer set
    // from it would fire again at once.
    QTest::addRow("minute, on the boundary") << at(day, 12, 20) << qint64(60000)
                                             << at(day, 12, 21);
    QTest::addRow("window, on the boundary") << at(day, 12, 20) << qint64(1200000)
                                             << at(day, 12, 40);
    // The grid runs on over midnight without a short window, as a day holds a whole number of
    // 20-minute steps.
    QTest::addRow("window, last of the day") << at(day, 23, 40) << qint64(1200000)
                                             << at(day.addDays(1), 0, 0);
    QTest::addRow("minute, last of the day") << at(day, 23, 59, 30) << qint64(60000)
                                             << at(day.addDays(1), 0, 0);
}

void tst_StatisticsCollector::nextBoundary()
{
    QFETCH(QDateTime, time);
    QFETCH(qint64, period);
    QFETCH(QDateTime, expected);
    const QDateTime boundary = StatisticsCollector::nextBoundary(time, period);
    QCOMPARE(boundary, expected);
    // Callers read minutes off the result and compare it with UTC times, so the time spec is part
    // of what is promised.
    QCOMPARE(boundary.timeSpec(), Qt::UTC);
}

void tst_StatisticsCollector::firstFlushAtTheComingBoundary()
{
    // A collector takes its place in the grid when it is created, so the one from init() has to go
    // and a new one be made after the clock is moved.
    collector.reset();
    const QDateTime late(start.date(), QTime(12, 19, 59, 990), Qt::UTC);
    clock->set(late);
    collector = std::make_unique<StatisticsCollector>(zones.get(), database.get(), nullptr, *clock);
    collector->setDeviceTypes(siteTypes());
    const Model::DeviceDescriptor lamp = device(u"Lamp.qml"_s, hall, 1);
    collector->logStatistics(lamp, power(20));
    const QDateTime boundary(start.date(), QTime(12, 20), Qt::UTC);
    // Only 10 ms after the start, and both a minute and a window end here. The flushes must count
    // for this boundary, not be taken as early for the next one.
    clock->set(boundary);
    collector->flush();
    collector->flushAggregates();

    const auto minutes = rows(u"Entries"_s, hall);
    QCOMPARE(minutes.size(), 1);
    QCOMPARE(minutes.first().first, boundary);
    const auto windows = rows(u"HourlyEntries"_s, hall);
    // Both flushes write the aggregate of the window ending at 12:20, and it stays a single row.
    QCOMPARE(windows.size(), 1);
    QCOMPARE(windows.first().first, boundary);
}

// A server restarted three times within a 20-minute window, its lamp at 100 % throughout
// (each start reports it anew): the window's row, the minute rows and the running row all say
// 100, not the fraction of the window that the runs covered.
void tst_StatisticsCollector::startsWithinAWindowAverageTheirOwnTime()
{
    const StatisticsDatabase::BlobSchema schema{{u"power"_s, StatisticsDatabase::Data::Int}};
    const auto value = [&schema](const QByteArray &data) {
        return StatisticsDatabase::decodeBlob(schema, data).value(0).toInt();
    };
    const Model::DeviceDescriptor lamp = device(u"Lamp.qml"_s, hall, 3);
    const QDateTime windowEnd = start.addSecs(40 * 60);
    // Plays a restart: the collector and its samples are gone, while the database with the rows of
    // earlier runs stays. The old collector is destroyed before the clock moves, and the lamp
    // reports anew.
    const auto startAt = [&](const QDateTime &time) {
        collector.reset();
        clock->set(time);
        collector = std::make_unique<StatisticsCollector>(zones.get(), database.get(), nullptr,
                                                          *clock);
        collector->setDeviceTypes(siteTypes());
        collector->logStatistics(lamp, power(100));
    };
    for (const QTime &time : {QTime(12, 33, 30), QTime(12, 35, 10), QTime(12, 36, 45)}) {
        startAt(QDateTime(start.date(), time, Qt::UTC));
        // Each run passes just one whole minute, at 12:34, 12:36 and 12:37, and no window end. The
        // row checked next therefore comes from the minute flush.
        runMinutes(clock->now().addSecs(60));
        const auto running = rows(u"HourlyEntries"_s, hall);
        // Each run finds the row of the window to 12:40 already stored and rewrites it, so there
        // is one row and not one per start.
        QCOMPARE(running.size(), 1);
        QCOMPARE(running.last().first, windowEnd);
        QCOMPARE(value(running.last().second), 100);
    }
    // The last run goes on to 12:40, where the window's own flush replaces the running row.
    runMinutes(windowEnd);
    const auto minutes = rows(u"Entries"_s, lamp.uid);
    QVERIFY(!minutes.isEmpty());
    for (const auto &minute : minutes)
        QCOMPARE(value(minute.second), 100);
    const auto windows = rows(u"HourlyEntries"_s, hall);
    QCOMPARE(windows.size(), 1);
    QCOMPARE(windows.first().first, windowEnd);
    QCOMPARE(value(windows.first().second), 100);
}

// A lamp's first reports come half a minute into the minute: its minute row averages the
// half it covers, and the window's row the minutes it covers.
void tst_StatisticsCollector::firstReportWithinAMinuteAveragesItsOwnTime()
{
    const StatisticsDatabase::BlobSchema schema{{u"power"_s, StatisticsDatabase::Data::Int}};
    const auto value = [&schema](const QByteArray &data) {
        return StatisticsDatabase::decodeBlob(schema, data).value(0).toInt();
    };
    const Model::DeviceDescriptor lamp = device(u"Lamp.qml"_s, hall, 3);
    clock->set(start.addSecs(30));
    collector->logStatistics(lamp, power(40));
    clock->set(start.addSecs(45));
    collector->logStatistics(lamp, power(80));
    // Runs over two boundaries: the minute in which the reports began, and one in which the last
    // value is simply held.
    runMinutes(start.addSecs(120));
    const auto minutes = rows(u"Entries"_s, lamp.uid);
    QCOMPARE(minutes.size(), 2);
    // 40 for 15 s and 80 for 15 s of the 30 s covered; then 80 held all minute.
    QCOMPARE(value(minutes.at(0).second), 60);
    QCOMPARE(value(minutes.at(1).second), 80);
    // The first mean counts from its stamp, 12:01, to 12:02 and the held 80 from there to 12:20,
    // which makes 19 minutes: 1500 / 19, cut to 78.
    const auto windows = rows(u"HourlyEntries"_s, hall);
    QCOMPARE(windows.size(), 1);
    // From 12:01 on: 60 for a minute, then 80 held to the window's end.
    QCOMPARE(value(windows.first().second), (60 + 80 * 18) / 19);
}

void tst_StatisticsCollector::reportsBeforeTypesAreDropped()
{
    // An empty list adds no schema, and it does not remove those set in init() either.
    collector->setDeviceTypes({});
    // A url that was never among the types. The warning has to name both the url and the address,
    // so that the device can be found from the log.
    const Model::DeviceDescriptor sensor = device(u"Other.qml"_s, hall, 7);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(u"Could not find statistics schema for device.*Other.qml.*7"_s));
    collector->logStatistics(sensor, QVariantMap{{u"value"_s, 1.0}});
    runMinutes(start.addSecs(60));
    QCOMPARE(statisticsFile().value(u"SELECT COUNT(*) FROM Entries"_s).toInt(), 0);

    // A type given earlier keeps its schema when a later call leaves it out.
    collector->setDeviceTypes(siteTypes());
    collector->setDeviceTypes({});
    const Model::DeviceDescriptor lamp = device(u"Lamp.qml"_s, hall, 1);
    collector->logStatistics(lamp, power(5));
    // The clock already stands at 12:01, so just the boundary at 12:02 is passed and one row is
    // expected.
    runMinutes(start.addSecs(120));
    QCOMPARE(rows(u"Entries"_s, lamp.uid).size(), 1);
}

// On a full disk every write of a minute fails; the log says so per minute, with the count,
// not once or twice for every entity of the site.
void tst_StatisticsCollector::failedMinuteIsLoggedOnce()
{
    // The triggers go into tables that init() has already created through the database object.
    // They abort every insert, so neither the entities nor the rows can be stored.
    for (const QString &table : {u"Entities"_s, u"EntityAliases"_s, u"Entries"_s, u"HourlyEntries"_s}) {
        QVERIFY(statisticsFile().exec(u"CREATE TRIGGER fail_%1 BEFORE INSERT ON %1 BEGIN"
                                      " SELECT RAISE(ABORT, 'injected failure'); END"_s.arg(table)));
    }
    std::vector<Model::DeviceDescriptor> sensors;
    // Reads the list by reference, so the second round also reports for the sensors added in
    // between.
    const auto report = [&] {
        for (const Model::DeviceDescriptor &sensor : sensors)
            collector->logStatistics(sensor, QVariantMap{{u"value"_s, 1.5}});
    };
    // Starts a capture for a single minute, sets the clock inside it, lets the sensors report and
    // flushes, so the returned warnings belong to that minute alone.
    const auto minuteWarnings = [&](const QDateTime &reported, const QDateTime &until) {
        MessageCapture capture;
        clock->set(reported);
        report();
        runMinutes(until);
        return MessageCapture::warnings();
    };
    for (int address = 1; address <= 2; ++address)
        sensors.push_back(device(u"Sensor.qml"_s, hall, address));
    const QStringList few = minuteWarnings(start.addSecs(10), start.addSecs(60));
    for (int address = 3; address <= 8; ++address)
        sensors.push_back(device(u"Sensor.qml"_s, hall, address));
    // Four times as many sensors fail in the minute to 12:02 as in the one to 12:01.
    const QStringList many = minuteWarnings(start.addSecs(70), start.addSecs(120));

    QVERIFY(!few.isEmpty());
    // Equal counts for two and for eight sensors show that the number of messages does not depend
    // on the number of entities.
    QCOMPARE(many.size(), few.size());
    QVERIFY2(std::any_of(many.begin(), many.end(),
                         [](const QString &text) { return text.contains(u" 8 "_s); }),
             qPrintable(many.join(u'\n')));
    // SQLite gives this text when a commit or rollback finds no open transaction. RAISE(ABORT)
    // undoes the statement but leaves the transaction open, so the text would mean that it was
    // ended twice.
    for (const QString &text : many)
        QVERIFY2(!text.contains(u"no transaction is active"_s), qPrintable(text));
    // Confirms that the injected failure really kept the rows out, so the warnings counted above
    // are those of a failed minute.
    QVERIFY(rows(u"Entries"_s, sensors.front().uid).isEmpty());
}

TARVIK_TEST_MAIN(tst_StatisticsCollector)
#include "tst_statisticscollector.moc"
