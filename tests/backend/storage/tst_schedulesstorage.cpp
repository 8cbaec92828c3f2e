/*
 * Checks how schedule days are written to and read back from a SQLite table, using a real database
 * in a temporary folder. Each test opens the database through openDatabase(), builds a
 * SchedulesStorage on its manager, and judges the result through load() or with raw SQL on the
 * storage's client. Raw SQL also plants column values that add() would not write. load() returns
 * points in time order while the sample day holds them unsorted, so expected days with several
 * points go through sorted() before compareDays().
 */
#include "storage/schedulesstorage.h"
#include "storage/storagedatabase.h"

#include "storagetestutils.h"
#include "tarviktest.h"

#include <QTemporaryDir>

#include <algorithm>

using Model::ScheduleDay;
using Model::ScheduleDayPoint;

namespace {

const QUuid dayUid{u"{5c5c5c5c-2222-4333-8444-555555555555}"_s};
const QUuid blueprintUid{u"{b1b1b1b1-2222-4333-8444-555555555555}"_s};
const QUuid zoneA{u"{aaaaaaaa-2222-4333-8444-555555555555}"_s};
const QUuid zoneB{u"{bbbbbbbb-2222-4333-8444-555555555555}"_s};

// Each point carries one action with a single integer property, so the level is what tells the
// actions of two points apart.
ScheduleDayPoint point(const QTime &time, int level)
{
    ScheduleDayPoint result;
    result.time = time;
    result.actions.emplace_back(
            blueprintUid,
            std::vector<Model::ExposedPropertyValue>{Model::ExposedPropertyValue(
                    u"level"_s, Model::TypedValue::fromInteger(level), std::nullopt)},
            QSet<QUuid>{zoneA});
    return result;
}

// Points deliberately out of time order.
ScheduleDay weekend()
{
    ScheduleDay day;
    day.uid = dayUid;
    day.name = u"Выходные"_s;
    day.points = {point(QTime(19, 0, 5), 80), point(QTime(7, 45, 30), 20), point(QTime(12, 0), 50)};
    // Days count from 0: the working days in daySurvivesReopen() are 0 to 4, which leaves 5 and 6
    // for the weekend.
    day.daysOfWeek = {5, 6};
    day.zones = {zoneA, zoneB};
    return day;
}

// Points are compared by position, so both days must hold them in the same order. A failed
// QCOMPARE returns from this helper alone: the test is marked as failed, but its caller runs on.
void compareDays(const ScheduleDay &actual, const ScheduleDay &expected)
{
    QCOMPARE(actual.uid, expected.uid);
    QCOMPARE(actual.name, expected.name);
    QCOMPARE(actual.daysOfWeek, expected.daysOfWeek);
    QCOMPARE(actual.zones, expected.zones);
    // Must come before the loop: on a mismatch it returns, which keeps actual.points[i] within
    // bounds.
    QCOMPARE(actual.points.size(), expected.points.size());
    for (size_t i = 0; i < expected.points.size(); ++i) {
        QCOMPARE(actual.points[i].time, expected.points[i].time);
        QCOMPARE(Model::ActionBlueprintInstance::listToVariant(actual.points[i].actions),
                 Model::ActionBlueprintInstance::listToVariant(expected.points[i].actions));
    }
}

// Takes the day by value, so the caller's copy keeps its own point order.
ScheduleDay sorted(ScheduleDay day)
{
    day.sortPoints();
    return day;
}

} // namespace

// The class is declared in a .cpp file, so the moc output has to be included at the end for
// Q_OBJECT to link.
class tst_SchedulesStorage : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function, so no test sees rows left by another.
    void init();

    void freshDatabase();
    void daySurvivesReopen();
    void pointsComeInTimeOrder();
    void emptyDay();
    void malformedColumns();
    void changeRemoveAndClear();
    void duplicateUidKeepsStoredDay();

private:
    // Repeated calls within one test open the same folder, which is how a reopen is played out.
    // Declare the database before the storages built on it, so that they are destroyed first.
    std::unique_ptr<StorageDatabase> openDatabase();
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_SchedulesStorage::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

std::unique_ptr<StorageDatabase> tst_SchedulesStorage::openDatabase()
{
    return std::make_unique<StorageDatabase>(m_dir->filePath(u"backend"_s));
}

void tst_SchedulesStorage::freshDatabase()
{
    auto database = openDatabase();
    SchedulesStorage storage(database->dbManager());
    QCOMPARE(StorageTest::columns(storage.client(), u"Schedules"_s),
             (QStringList{u"uid"_s, u"name"_s, u"points"_s, u"days"_s, u"zones"_s}));
    // The row reads as id 0, version 1. A second storage on the same database must neither add a
    // row nor change the number.
    QCOMPARE(StorageTest::versionRows(storage.client(), u"Schedules"_s), u"(0, 1)"_s);

    SchedulesStorage again(database->dbManager());
    QCOMPARE(StorageTest::versionRows(again.client(), u"Schedules"_s), u"(0, 1)"_s);
}

void tst_SchedulesStorage::daySurvivesReopen()
{
    ScheduleDay other;
    other.uid = QUuid::createUuid();
    other.name = u"Будни"_s;
    other.points = {point(QTime(6, 30), 100)};
    other.daysOfWeek = {0, 1, 2, 3, 4};
    {
        auto database = openDatabase();
        SchedulesStorage storage(database->dbManager());
        QVERIFY(storage.add(weekend()));
        QVERIFY(storage.add(other));
    }
    auto database = openDatabase();
    SchedulesStorage storage(database->dbManager());
    auto loaded = storage.load();
    QCOMPARE(loaded.size(), size_t(2));
    // Sorting by name makes the check independent of the row order. "Будни" sorts before
    // "Выходные", so index 0 is the day added second.
    std::sort(loaded.begin(), loaded.end(),
              [](const auto &a, const auto &b) { return a.name < b.name; });
    compareDays(loaded[0], other);
    compareDays(loaded[1], sorted(weekend()));
}

void tst_SchedulesStorage::pointsComeInTimeOrder()
{
    auto database = openDatabase();
    SchedulesStorage storage(database->dbManager());
    ScheduleDay day = weekend();
    // Index 1 is the earliest point, 07:45:30, so the one with milliseconds is expected first in
    // the stored list.
    day.points[1].time = QTime(7, 45, 30, 500);
    QVERIFY(storage.add(day));

    // Written in time order; a point's milliseconds are kept, whole seconds written bare.
    const QVariantList stored
            = jsonToVariant(
                      StorageTest::firstRow(storage.client(), u"SELECT points FROM Schedules"_s)
                              .value(0)
                              .toByteArray())
                      .toList();
    QCOMPARE(stored.size(), 3);
    QCOMPARE(stored[0].toMap().value(u"time"_s).toString(), u"07:45:30.500"_s);
    QCOMPARE(stored[1].toMap().value(u"time"_s).toString(), u"12:00:00"_s);
    QCOMPARE(stored[2].toMap().value(u"time"_s).toString(), u"19:00:05"_s);

    // A row written out of order by an older program still loads in time order.
    QVERIFY(storage.client().exec(
            u"UPDATE Schedules SET points = :points"_s,
            {{u":points"_s, QByteArray(R"([{"time":"22:00:00","actions":[]},)"
                                       R"({"time":"06:15:00","actions":[]}])")}}));
    // The update needs no WHERE because the table holds one row. The list 22:00, 06:15 must come
    // back as 06:15, 22:00, which shows that load() sorts for itself and does not rely on the
    // order add() wrote.
    const auto loaded = storage.load();
    QCOMPARE(loaded.size(), size_t(1));
    QCOMPARE(loaded[0].points.size(), size_t(2));
    QCOMPARE(loaded[0].points[0].time, QTime(6, 15));
    QCOMPARE(loaded[0].points[1].time, QTime(22, 0));
}

void tst_SchedulesStorage::emptyDay()
{
    auto database = openDatabase();
    SchedulesStorage storage(database->dbManager());
    ScheduleDay day;
    day.uid = dayUid;
    QVERIFY(storage.add(day));
    // Empty collections are stored as the JSON text [], and an unset name as an empty string.
    QCOMPARE(StorageTest::firstRow(storage.client(),
                                   u"SELECT name, points, days, zones FROM Schedules"_s),
             (QVariantList{u""_s, QByteArray("[]"), QByteArray("[]"), QByteArray("[]")}));
    const auto loaded = storage.load();
    QCOMPARE(loaded.size(), size_t(1));
    compareDays(loaded[0], day);
}

void tst_SchedulesStorage::malformedColumns()
{
    auto database = openDatabase();
    SchedulesStorage storage(database->dbManager());
    QVERIFY(storage.add(weekend()));
    // Each column is damaged in its own way, and the row must still load. Unparsable points give
    // an empty list, "x" among the days reads as 0 beside the good 3, and the bad zone text
    // becomes a null QUuid beside zoneA.
    QVERIFY(storage.client().exec(
            u"UPDATE Schedules SET points = '{broken', days = '[\"x\",3]',"
            " zones = :zones"_s,
            {{u":zones"_s, variantToJson(QVariantList{zoneA.toString(), u"not a uuid"_s})}}));
    const auto loaded = storage.load();
    QCOMPARE(loaded.size(), size_t(1));
    QVERIFY(loaded[0].points.empty());
    QCOMPARE(loaded[0].daysOfWeek, (QSet<int>{0, 3}));
    QCOMPARE(loaded[0].zones, (QSet<QUuid>{zoneA, QUuid()}));
}

void tst_SchedulesStorage::changeRemoveAndClear()
{
    auto database = openDatabase();
    SchedulesStorage storage(database->dbManager());
    QVERIFY(storage.add(weekend()));

    ScheduleDay changed = weekend();
    changed.name = u"Суббота"_s;
    // Drops the 12:00 point, which is last in the unsorted list. 19:00:05 and 07:45:30 remain,
    // still out of order, so the expected day needs sorted() below.
    changed.points.pop_back();
    changed.daysOfWeek = {5};
    changed.zones.remove(zoneB);
    QVERIFY(storage.change(changed));

    ScheduleDay unknown = weekend();
    unknown.uid = QUuid::createUuid();
    QVERIFY(!storage.change(unknown)); // no row with that uid: nothing changes
    QVERIFY(!storage.remove(unknown.uid));

    // One row here also proves that the refused change() did not insert the unknown day.
    auto loaded = storage.load();
    QCOMPARE(loaded.size(), size_t(1));
    compareDays(loaded[0], sorted(changed));

    QVERIFY(storage.remove(dayUid));
    QVERIFY(storage.load().empty());

    QVERIFY(storage.add(weekend()));
    QVERIFY(storage.add(unknown));
    QVERIFY(storage.clear());
    QVERIFY(storage.load().empty());
    // clear() empties the table but must leave its version row in place.
    QCOMPARE(StorageTest::versionRows(storage.client(), u"Schedules"_s), u"(0, 1)"_s);
}

void tst_SchedulesStorage::duplicateUidKeepsStoredDay()
{
    auto database = openDatabase();
    SchedulesStorage storage(database->dbManager());
    QVERIFY(storage.add(weekend()));
    ScheduleDay copy;
    copy.uid = dayUid;
    copy.name = u"Копия"_s;
    // Has to be set up before the call that logs. Qt Test also fails the test if the expected
    // warning never arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Can not execute sql"_s));
    QVERIFY(!storage.add(copy));
    const auto loaded = storage.load();
    QCOMPARE(loaded.size(), size_t(1));
    compareDays(loaded[0], sorted(weekend()));
}

TARVIK_TEST_MAIN(tst_SchedulesStorage)
#include "tst_schedulesstorage.moc"
