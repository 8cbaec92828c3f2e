// The power-on statistics controller: on-hours summed from zone series of a real statistics
// database, the counted components, start-up clean-up, operator edits with their journal
// entry, edits and new devices that a running recomputation must not overwrite, and the
// 30-minute pass, all on a manual clock and a pool of the test's own.
#include "devices/devicescontrollerbase.h"
#include "state/poweronstatisticscontroller.h"
#include "storage/poweronstatisticsstorage.h"
#include "storage/statisticsdatabase.h"

#include "manualclock.h"
#include "sqlitefile.h"
#include "tarviktest.h"
#include "tests/backend/devices/devicetestsupport.h"

#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The manual clock begins here, in UTC. Times in the tests are offsets from it, so no result
// depends on the real time or time zone.
const QDateTime start(QDate(2030, 3, 4), QTime(12, 0), Qt::UTC);
// Serves both as the device's url and as the type name of its series; the two must match for the
// hours to be found.
const QString lampType = u"Lamp.qml"_s;

StatisticsDatabase::BlobSchema lampSchema()
{
    return {{u"power"_s, StatisticsDatabase::Data::Int}};
}

// Leaves the uid out: the devices controller gives one when the device is added, and tests that
// call the computation directly set their own.
Model::DeviceDescriptor descriptor(const QString &url, const QUuid &zone, int address)
{
    return Model::DeviceDescriptor(QUrl(url), QUuid(), zone, 1,
                                   Model::TypedValue::fromInteger(address), {}, QUuid());
}

// Builds whole records, so tests can compare uid, hours and last update in one step.
Model::DevicePowerOnInfo info(const QUuid &uid, double hours, const QDateTime &lastUpdate)
{
    Model::DevicePowerOnInfo record(uid);
    record.powerOnHours = hours;
    record.lastUpdate = lastUpdate;
    return record;
}

} // namespace

// Every test starts from a new folder, database and pool made by init, and builds the controller
// itself, because several must first put rows or damage in place that the controller will meet
// when it loads.
class tst_PowerOnStatisticsController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void summedFromTheZoneSeries_data();
    void summedFromTheZoneSeries();
    void countedDevicesShareTheirZoneSeries();
    void failedReadLeavesTheSpanToBeReadAgain_data();
    void failedReadLeavesTheSpanToBeReadAgain();
    void loadKeepsRowsOfConfiguredDevices();
    void operatorEdits_data();
    void operatorEdits();
    void editsOfUnknownDevices();
    void changesDuringARecomputationSurvive();
    void periodicPassCountsNewHistory();
    void staleRowsStayWhenTheDevicesWereNotRead();
    void unreadableRecordsAreNotWrittenOver();
    void refusedEditIsNotApplied();

private:
    // Minute (or aggregate) rows of the zone's lamp series: seconds from `from`, value.
    void history(const QUuid &zone, const QDateTime &from, const QList<int> &offsets,
                 const QList<int> &values, StatisticsDatabase::LogType table);
    QUuid addDevice(const QString &url, const QUuid &zone, int address);
    void makeController();
    // A configured lamp, then the controller loaded and its first computation done: the
    // lamp's record starts at the five-year floor with 0 hours.
    QUuid startWithLamp();
    QStringList editLines();

    // Listed in the order init builds them: each later object uses some of the earlier ones.
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<FaultsRegister> site;
    std::unique_ptr<DevicesControllerBase> devices;
    std::unique_ptr<StatisticsDatabase> statistics;
    std::unique_ptr<QThreadPool> pool;
    std::unique_ptr<PowerOnStatisticsController> controller;
    // The zone the tests put their devices in. Series are kept per zone and type, so lamps here
    // share one.
    QUuid hall;
};

void tst_PowerOnStatisticsController::init()
{
    clock = std::make_unique<ManualClock>(start);
    site = std::make_unique<FaultsRegister>();
    devices = site->controller({u"" TARVIK_STATE_DEVICE_TYPES ""_s});
    // Its types: a device is taken only of a type the registry knows.
    QVERIFY(devices->load({}));
    // Runs on the same manual clock as the controller, so both agree on what "now" is.
    statistics = std::make_unique<StatisticsDatabase>(site->folder.path(), nullptr, *clock);
    pool = std::make_unique<QThreadPool>();
    // With a single thread, a test can hold back a computation by occupying that thread.
    pool->setMaxThreadCount(1);
    hall = QUuid::createUuid();
}

void tst_PowerOnStatisticsController::cleanup()
{
    // The controller goes first, as it was handed the pool, the statistics, the devices and the
    // journal without owning them. The rest follows in reverse order of creation.
    controller.reset();
    pool.reset();
    statistics.reset();
    devices.reset();
    site.reset();
    clock.reset();
}

// The two lists run in parallel: the value at an index belongs to the offset at the same index.
// Offsets are seconds, so {60, 120} with {100, 0} gives an on sample one minute in and an off
// sample at two.
void tst_PowerOnStatisticsController::history(const QUuid &zone, const QDateTime &from,
                                              const QList<int> &offsets, const QList<int> &values,
                                              StatisticsDatabase::LogType table)
{
    // Done even when the lists are empty, so a row without samples still goes through the same
    // setup.
    QVERIFY(statistics->logEntity(zone, lampType, lampSchema(), u"{}"_s));
    for (int i = 0; i < offsets.size(); ++i) {
        QVERIFY(statistics->log(zone, lampType, lampSchema(), from.addSecs(offsets.at(i)),
                                {{u"power"_s, values.at(i)}}, table));
    }
}

QUuid tst_PowerOnStatisticsController::addDevice(const QString &url, const QUuid &zone,
                                                 int address)
{
    // The test's types build no device object: edits name it "?".
    const auto added = devices->addDevices({descriptor(url, zone, address)});
    // One descriptor went in, so the first outcome is its own. A refused device gives a null uid.
    return added.front().value_or(QUuid());
}

// Opens whatever the folder already holds, so rows prepared by a test must be written before load
// is called.
void tst_PowerOnStatisticsController::makeController()
{
    controller = std::make_unique<PowerOnStatisticsController>(
            QDir(site->folder.path()), statistics.get(), devices.get(), site->journal, *pool,
            nullptr, *clock);
}

QUuid tst_PowerOnStatisticsController::startWithLamp()
{
    const QUuid lamp = addDevice(lampType, hall, 1);
    makeController();
    // Runs what adding the lamp left queued, so it does not turn up in the middle of the test that
    // follows.
    QCoreApplication::processEvents();
    controller->load();
    // Loading starts a computation on the pool; after this wait its result is in the records that
    // the controller serves.
    controller->waitForComputation();
    return lamp;
}

QStringList tst_PowerOnStatisticsController::editLines()
{
    QStringList lines;
    // The upper bound comes from the real time, as the site's journal is not handed the manual
    // clock. The extra day leaves room around that moment.
    const auto entries = site->journal.get(u"en_GB"_s, QDateTime::fromMSecsSinceEpoch(0),
                                           QDateTime::currentDateTimeUtc().addDays(1));
    for (const Model::LogEntry &entry : entries) {
        // Keeps just the entries about edits, so entries made by the setup do not disturb the
        // comparison.
        if (entry.action.startsWith(u"Установлены данные по наработке"_s))
            lines.append(entry.action);
    }
    return lines;
}

void tst_PowerOnStatisticsController::summedFromTheZoneSeries_data()
{
    QTest::addColumn<QList<int>>("minuteOffsets");
    QTest::addColumn<QList<int>>("minuteValues");
    QTest::addColumn<QList<int>>("aggregateOffsets");
    QTest::addColumn<QList<int>>("aggregateValues");
    QTest::addColumn<int>("onSeconds");
    QTest::addColumn<int>("lastOffset");

    // On from 60 to 120 and from 240 to 300, which makes 120 s. The stretches 120 to 180 and 180
    // to 240 each have the off sample at one end and add nothing. The last update moves to the
    // final sample, 300.
    QTest::addRow("intervals count only between two on samples")
            << QList<int>{60, 120, 180, 240, 300} << QList<int>{100, 100, 0, 50, 50} << QList<int>{}
            << QList<int>{} << 120 << 300;
    // The sample at 0 was covered by the previous pass. Counting it again would give 2 s instead
    // of the 1 s between samples 1 and 2.
    QTest::addRow("a sample at the last update is skipped")
            << QList<int>{0, 1, 2} << QList<int>{100, 100, 100} << QList<int>{} << QList<int>{}
            << 1 << 2;
    // The last update must not jump to now: samples written later for this span would then be
    // passed over.
    QTest::addRow("no samples keeps the last update") << QList<int>{} << QList<int>{}
                                                      << QList<int>{} << QList<int>{} << 0 << 0;
    // The first minute sample is exactly 120 s after the last update, which is still no gap. The
    // aggregate at 60 is ignored and just 120 to 180 counts, 60 s.
    QTest::addRow("a gap of 120 s reads no aggregates")
            << QList<int>{120, 180} << QList<int>{100, 100} << QList<int>{60} << QList<int>{100}
            << 60 << 180;
    // One second more and the aggregate at 60 joins in: 60 to 121 gives 61 s and 121 to 181 gives
    // 60 s, 121 s together.
    QTest::addRow("a gap of 121 s is filled from the aggregates")
            << QList<int>{121, 181} << QList<int>{100, 100} << QList<int>{60} << QList<int>{100}
            << 121 << 181;
}

void tst_PowerOnStatisticsController::summedFromTheZoneSeries()
{
    QFETCH(QList<int>, minuteOffsets);
    QFETCH(QList<int>, minuteValues);
    QFETCH(QList<int>, aggregateOffsets);
    QFETCH(QList<int>, aggregateValues);
    QFETCH(int, onSeconds);
    QFETCH(int, lastOffset);

    // An hour back, so all offsets in the rows lie between the last update and now.
    const QDateTime last = start.addSecs(-3600);
    history(hall, last, minuteOffsets, minuteValues, StatisticsDatabase::Minute);
    history(hall, last, aggregateOffsets, aggregateValues, StatisticsDatabase::Hourly);

    Model::DeviceDescriptor lamp = descriptor(lampType, hall, 1);
    lamp.uid = QUuid::createUuid();
    // The computation is static and works on the records and descriptors passed in, so neither a
    // controller nor a configured device is needed here.
    const auto result = PowerOnStatisticsController::computePowerOnHours(
            statistics.get(), {{lamp.uid, info(lamp.uid, 10.0, last)}}, {{lamp.uid, lamp}}, start);
    QCOMPARE(result.size(), 1);
    // Hours are added to the 10 already there. For 120 s that is 10 + 120 / 3600, about 10.033;
    // QCOMPARE allows for the rounding of doubles.
    QCOMPARE(result.value(lamp.uid).powerOnHours, 10.0 + onSeconds / 3600.0);
    // With no samples the offset is 0, so this also checks that the last update stayed.
    QCOMPARE(result.value(lamp.uid).lastUpdate, last.addSecs(lastOffset));
    // Answered as the store reads it back, in UTC: a local time would be served without its
    // offset, and as another text after a restart.
    QCOMPARE(result.value(lamp.uid).lastUpdate.toString(Qt::ISODate),
             last.addSecs(lastOffset).toString(Qt::ISODate));
}

void tst_PowerOnStatisticsController::countedDevicesShareTheirZoneSeries()
{
    const QDateTime last = start.addSecs(-3600);
    // All samples are on, so the span from 60 to 180 is worth 120 s to each lamp that reads it.
    history(hall, last, {60, 120, 180}, {100, 100, 100}, StatisticsDatabase::Minute);

    QHash<QUuid, Model::DeviceDescriptor> descriptors;
    PowerOnStatisticsController::Records records;
    QHash<QString, QUuid> uids;
    for (const QString &url : {u"Lamp.qml"_s, u"LampGroup.qml"_s, u"Contactor16.qml"_s,
                               u"DaliLamp.qml"_s, u"LampPro.qml"_s, u"Lamp.qml#second"_s}) {
        // The part after "#" just keeps the two lamps apart as keys of uids. It is cut off here,
        // so both devices have the very same url.
        Model::DeviceDescriptor device = descriptor(url.section(u'#', 0, 0), hall, 1);
        device.uid = QUuid::createUuid();
        uids.insert(url, device.uid);
        descriptors.insert(device.uid, device);
        // The group has no record yet.
        if (url != u"LampGroup.qml"_s)
            records.insert(device.uid, info(device.uid, 1.0, last));
    }
    // The contactor's series is its own type's: none was recorded.
    const auto result = PowerOnStatisticsController::computePowerOnHours(statistics.get(),
                                                                         records, descriptors, start);
    // Six devices went in. The two left out are not of a counted component and are dropped from
    // the result, even though they came with records.
    QCOMPARE(result.size(), 4);
    QVERIFY(!result.contains(uids.value(u"DaliLamp.qml"_s)));
    QVERIFY(!result.contains(uids.value(u"LampPro.qml"_s)));
    QCOMPARE(result.value(uids.value(u"Lamp.qml"_s)).powerOnHours, 1.0 + 120 / 3600.0);
    // The second lamp reuses the series read for the first.
    QCOMPARE(result.value(uids.value(u"Lamp.qml#second"_s)).powerOnHours, 1.0 + 120 / 3600.0);
    // Both lamps must move to the last sample; a reused series has to bring its last update along,
    // not just its seconds.
    QCOMPARE(result.value(uids.value(u"Lamp.qml#second"_s)).lastUpdate, last.addSecs(180));
    QCOMPARE(result.value(uids.value(u"Lamp.qml"_s)).lastUpdate, last.addSecs(180));
    // It shares the zone with the lamps but not the type, so its record comes back as it was.
    QCOMPARE(result.value(uids.value(u"Contactor16.qml"_s)),
             info(uids.value(u"Contactor16.qml"_s), 1.0, last));
    // Never counted: the group's own component has no series, so it starts at the floor.
    QCOMPARE(result.value(uids.value(u"LampGroup.qml"_s)),
             info(uids.value(u"LampGroup.qml"_s), 0.0, start.addYears(-5)));
}

void tst_PowerOnStatisticsController::failedReadLeavesTheSpanToBeReadAgain_data()
{
    QTest::addColumn<QString>("table"); // the one whose reads fail
    QTest::addColumn<QList<int>>("minuteOffsets");
    QTest::addColumn<QList<int>>("aggregateOffsets");
    // The expected sum and last update are for the second pass, after the table is back. In the
    // first row 60 to 121 to 181 gives 121 s. In the second the minute rows 60 to 180 give 120 s,
    // and the aggregate at 60 plays no part.
    QTest::addColumn<int>("onSeconds");
    QTest::addColumn<int>("lastOffset");

    // The gap before the first minute row is filled from the aggregate rows.
    QTest::addRow("the aggregate read after a good minute read")
            << u"HourlyEntries"_s << QList<int>{121, 181} << QList<int>{60} << 121 << 181;
    // Without the minute rows, the aggregate rows alone would seem to cover the range.
    QTest::addRow("the minute read") << u"Entries"_s << QList<int>{60, 120, 180}
                                     << QList<int>{60} << 120 << 180;
}

// A series that could not be read is counted at the next pass over the same span: the
// records it feeds keep their hours and their last update, and one line says so however
// many devices share it.
void tst_PowerOnStatisticsController::failedReadLeavesTheSpanToBeReadAgain()
{
    QFETCH(QString, table);
    QFETCH(QList<int>, minuteOffsets);
    QFETCH(QList<int>, aggregateOffsets);
    QFETCH(int, onSeconds);
    QFETCH(int, lastOffset);

    const QDateTime last = start.addSecs(-3600);
    // Every sample is on, so any interval lost or counted twice changes the sum.
    history(hall, last, minuteOffsets, QList<int>(minuteOffsets.size(), 100),
            StatisticsDatabase::Minute);
    history(hall, last, aggregateOffsets, QList<int>(aggregateOffsets.size(), 100),
            StatisticsDatabase::Hourly);
    QHash<QUuid, Model::DeviceDescriptor> descriptors;
    PowerOnStatisticsController::Records records;
    // Two lamps in one zone read one series, so the warning must speak of 1 series and not of 2.
    for (int address : {1, 2}) {
        Model::DeviceDescriptor lamp = descriptor(lampType, hall, address);
        lamp.uid = QUuid::createUuid();
        descriptors.insert(lamp.uid, lamp);
        records.insert(lamp.uid, info(lamp.uid, 10.0, last));
    }

    // A separate way into the same database file, used to damage it while the statistics object
    // stays open.
    const SqliteFile file(site->folder.filePath(u"statistics.sqlite"_s));
    // With the table under another name reads of it fail, while its rows are kept for the second
    // pass.
    QVERIFY(file.exec(u"ALTER TABLE %1 RENAME TO Aside"_s.arg(table)));
    const QRegularExpression told(u"^The power-on hours of 1 statistics series"_s);
    // The first matching warning is expected and used up here. A second one would meet the next
    // line and fail the test, so together they require exactly one.
    QTest::ignoreMessage(QtWarningMsg, told);
    QTest::failOnWarning(told);
    const auto failed = PowerOnStatisticsController::computePowerOnHours(
            statistics.get(), records, descriptors, start);
    // Neither hours nor last update may move. A last update moved past an unread span would lose
    // those hours for good.
    QCOMPARE(failed, records);

    QVERIFY(file.exec(u"ALTER TABLE Aside RENAME TO %1"_s.arg(table)));
    // Goes on from the records the failed pass returned, as the next periodic pass would.
    const auto again = PowerOnStatisticsController::computePowerOnHours(
            statistics.get(), failed, descriptors, start);
    QCOMPARE(again.size(), 2);
    for (const Model::DevicePowerOnInfo &record : again) {
        QCOMPARE(record.powerOnHours, 10.0 + onSeconds / 3600.0);
        QCOMPARE(record.lastUpdate, last.addSecs(lastOffset));
    }
}

void tst_PowerOnStatisticsController::loadKeepsRowsOfConfiguredDevices()
{
    const QUuid lamp = addDevice(lampType, hall, 1);
    // Configured, but not of a counted component: its row must stay in the store without being
    // served.
    const QUuid dali = addDevice(u"DaliLamp.qml"_s, hall, 2);
    // Belongs to no configured device, so start-up must delete its row.
    const QUuid gone = QUuid::createUuid();
    {
        // The block closes this database before the controller opens the same file.
        DbManager database(QDir(site->folder.path()), u"poweron_statistics"_s, DbManager::Wal);
        PowerOnStatisticsStorage storage(&database);
        QVERIFY(storage.save(info(lamp, 3.0, start.addSecs(-60))));
        QVERIFY(storage.save(info(dali, 4.0, start.addSecs(-60))));
        QVERIFY(storage.save(info(gone, 5.0, start.addSecs(-60))));
    }
    makeController();
    // Connected before load, so the signal sent by loading is counted too.
    QSignalSpy changed(controller.get(), &PowerOnStatisticsController::powerOnStatisticsChanged);
    controller->load();
    controller->waitForComputation();
    QVERIFY(changed.count() >= 2); // the load, then the computation

    const auto records = controller->powerOnStatistics();
    QCOMPARE(records.keys(), QList<QUuid>{lamp});
    // No history was recorded, so the computation leaves the stored hours and time as they were.
    QCOMPARE(records.value(lamp), info(lamp, 3.0, start.addSecs(-60)));

    // Timers are found by object name, so renaming one in the controller breaks this lookup.
    const auto timer = controller->findChild<QTimer *>(u"powerOnPeriodicTimer"_s);
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), PowerOnStatisticsController::PeriodMs);
    QCOMPARE(timer->timerType(), Qt::VeryCoarseTimer);

    // The controller is destroyed first, so the file is read after it has finished with it.
    controller.reset();
    DbManager database(QDir(site->folder.path()), u"poweron_statistics"_s, DbManager::Wal);
    PowerOnStatisticsStorage storage(&database);
    QSet<QUuid> stored;
    for (const auto &row : storage.load())
        stored.insert(row.uid);
    // The row of the uncounted device survives while that of the missing device is gone: clean-up
    // goes by whether the device is configured, not by whether it is counted.
    QCOMPARE(stored, (QSet<QUuid>{lamp, dali}));
}

void tst_PowerOnStatisticsController::operatorEdits_data()
{
    QTest::addColumn<double>("hours");
    QTest::addColumn<int>("lastOffset"); // seconds from now; 1 means no time given
    QTest::addColumn<double>("storedHours");
    QTest::addColumn<int>("storedOffset");
    QTest::addColumn<QString>("line");

    // A time in the past is taken as given, here ten minutes before now.
    QTest::addRow("past time kept") << 1500.0 << -600 << 1500.0 << -600 << u"? = 1500"_s;
    // Hours below zero are raised to zero in the record and in the journal alike; the time is not
    // affected.
    QTest::addRow("negative hours become 0") << -5.0 << -600 << 0.0 << -600 << u"? = 0"_s;
    // A last update ahead of the clock would make later samples look already counted, so it is cut
    // back to now.
    QTest::addRow("future time becomes now") << 20.5 << 600 << 20.5 << 0 << u"? = 20.5"_s;
    // Journalled as stored, every digit: rounded to six it read a different count.
    QTest::addRow("no time becomes now") << 1234567.0 << 1 << 1234567.0 << 0 << u"? = 1234567"_s;
}

void tst_PowerOnStatisticsController::operatorEdits()
{
    QFETCH(double, hours);
    QFETCH(int, lastOffset);
    QFETCH(double, storedHours);
    QFETCH(int, storedOffset);
    QFETCH(QString, line);

    const QUuid lamp = startWithLamp();
    QVERIFY(controller->powerOnStatistics().contains(lamp));

    QSignalSpy changed(controller.get(), &PowerOnStatisticsController::powerOnStatisticsChanged);
    // The offset 1 stands for an invalid QDateTime, so no row can use it to mean one second ahead.
    const QDateTime given = lastOffset == 1 ? QDateTime() : start.addSecs(lastOffset);
    QVERIFY(controller->changePowerOnInfo(info(lamp, hours, given)));
    // Waits out any pass the edit may have started. There is no history, so such a pass must leave
    // the edited values alone.
    controller->waitForComputation();
    QVERIFY(changed.count() >= 1);

    const auto expected = info(lamp, storedHours, start.addSecs(storedOffset));
    QCOMPARE(controller->powerOnStatistics().value(lamp), expected);
    QCOMPARE(editLines(), QStringList{u"Установлены данные по наработке для устройств [%1]"_s.arg(line)});

    controller.reset();
    DbManager database(QDir(site->folder.path()), u"poweron_statistics"_s, DbManager::Wal);
    PowerOnStatisticsStorage storage(&database);
    const auto rows = storage.load();
    // The lamp already had a row from start-up. A single row now shows that the edit replaced it.
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows.front(), expected);
}

void tst_PowerOnStatisticsController::editsOfUnknownDevices()
{
    const QUuid lamp = startWithLamp();

    const QUuid unknown = QUuid::createUuid();
    const std::vector<ChangeResult> outcomes = controller->changePowerOnInfo(
            {info(lamp, 7.0, start.addSecs(-10)), info(unknown, 9.0, start.addSecs(-10))});
    // Outcomes follow the order of the records passed in, and one unknown device does not hold
    // back the edit of the other.
    QCOMPARE(outcomes, (std::vector<ChangeResult>{ChangeResult::Done, ChangeResult::NotFound}));
    controller->waitForComputation();
    QVERIFY(!controller->powerOnStatistics().contains(unknown));
    QCOMPARE(controller->powerOnStatistics().value(lamp).powerOnHours, 7.0);

    // An empty list still says so in the journal.
    controller->changePowerOnInfo(std::vector<Model::DevicePowerOnInfo>{});
    controller->waitForComputation();
    // The first line names just the lamp; the unknown device does not appear in it.
    QCOMPARE(editLines(),
             (QStringList{u"Установлены данные по наработке для устройств [? = 7]"_s,
                          u"Установлены данные по наработке для устройств []"_s}));
}

void tst_PowerOnStatisticsController::changesDuringARecomputationSurvive()
{
    const QUuid lamp = startWithLamp();
    QCOMPARE(controller->powerOnStatistics().value(lamp).powerOnHours, 0.0);

    // History the computation will count for the lamp: one hour on.
    history(hall, start, {60, 3660}, {100, 100}, StatisticsDatabase::Minute);
    // Moved past the last sample, so the recorded hour lies in the past for the computation.
    clock->set(start.addSecs(7200));

    // The pool's only thread is held, so the computation stays queued while the edit and
    // the new device arrive.
    QSemaphore hold;
    QSemaphore holding;
    // Lets the pool thread go even when a failed check leaves the test early. Without it the task
    // would stay blocked and the pool could not be destroyed, as its destructor waits for running
    // tasks.
    struct Release
    {
        QSemaphore &semaphore;
        ~Release() { semaphore.release(); }
    } releaseOnExit{hold};
    pool->start([&hold, &holding] {
        holding.release();
        hold.acquire();
    });
    // Returns once the task is really running, so the computation started next is sure to queue
    // behind it.
    holding.acquire();
    QVERIFY(controller->updatePowerOnDataAsync());
    // One computation at a time: a second request is turned down while the first is still pending.
    QVERIFY(!controller->updatePowerOnDataAsync());

    // Dated after the sample at 3660, so the recorded hour is already covered by what the operator
    // entered.
    const auto edit = info(lamp, 500.0, start.addSecs(7000));
    QVERIFY(controller->changePowerOnInfo(edit));
    const auto retry = controller->findChild<QTimer *>(u"powerOnRetryTimer"_s);
    QVERIFY(retry);
    // The pending result will be out of date for the edited lamp, so the edit arranges another
    // pass.
    QVERIFY(retry->isActive());
    QCOMPARE(retry->interval(), PowerOnStatisticsController::RetryMs);

    const QUuid added = addDevice(u"Contactor16.qml"_s, hall, 2);
    // The new device is announced through the event loop, which this macro runs while it waits.
    QTRY_VERIFY(controller->powerOnStatistics().contains(added));

    // The computation now runs, on the records as they were before the edit and the new device.
    // The guard releases once more at the end, which does no harm.
    releaseOnExit.semaphore.release();
    controller->waitForComputation();
    const auto records = controller->powerOnStatistics();
    QCOMPARE(records.value(lamp), edit);
    // The computation did not know this device, and its result must not drop it. The record starts
    // at the current time, 7200 s after start, and not at the floor.
    QCOMPARE(records.value(added), info(added, 0.0, start.addSecs(7200)));

    // The retry counts from the edit on: nothing newer than it.
    QVERIFY(controller->updatePowerOnDataAsync());
    controller->waitForComputation();
    QCOMPARE(controller->powerOnStatistics().value(lamp), edit);
}

void tst_PowerOnStatisticsController::periodicPassCountsNewHistory()
{
    // Loaded with no device configured, so the lamp added below can get its record just through
    // the announcement.
    makeController();
    controller->load();
    controller->waitForComputation();
    // A device configured while the server runs counts from then on.
    const QUuid lamp = addDevice(lampType, hall, 1);
    QTRY_VERIFY(controller->powerOnStatistics().contains(lamp));
    // The last update is now and not five years back, unlike for a device found without a record
    // during a computation.
    QCOMPARE(controller->powerOnStatistics().value(lamp), info(lamp, 0.0, start));

    // On from 60 to 1200, which is 1140 s. The stretch up to 1800 ends in an off sample and adds
    // nothing, yet the last update still moves to 1800.
    history(hall, start, {60, 1200, 1800}, {100, 100, 0}, StatisticsDatabase::Minute);
    // Half an hour on, so the last sample falls exactly on now and must still be read.
    clock->set(start.addMSecs(PowerOnStatisticsController::PeriodMs));
    // What the 30-minute timer runs.
    QVERIFY(QMetaObject::invokeMethod(controller.get(), "onRetryTimer"));
    controller->waitForComputation();
    QCOMPARE(controller->powerOnStatistics().value(lamp),
             info(lamp, (1200 - 60) / 3600.0, start.addSecs(1800)));
}

void tst_PowerOnStatisticsController::staleRowsStayWhenTheDevicesWereNotRead()
{
    const QUuid lamp = addDevice(lampType, hall, 1);
    {
        DbManager database(QDir(site->folder.path()), u"poweron_statistics"_s, DbManager::Wal);
        PowerOnStatisticsStorage storage(&database);
        QVERIFY(storage.save(info(lamp, 3.0, start.addSecs(-60))));
    }
    // The next start cannot read the devices: they all look gone.
    devices.reset();
    // A new devices controller over the same site plays the restart.
    devices = site->controller({u"" TARVIK_STATE_DEVICE_TYPES ""_s});
    DbManager::Client client = site->storage.dbManager()->open();
    // Renaming the table makes the load fail, while the lamp itself is still on record.
    QVERIFY(client.exec(u"ALTER TABLE Devices RENAME TO Elsewhere"_s));
    QVERIFY(!devices->load({}));

    makeController();
    controller->load();
    controller->waitForComputation();
    controller.reset();
    DbManager database(QDir(site->folder.path()), u"poweron_statistics"_s, DbManager::Wal);
    PowerOnStatisticsStorage storage(&database);
    const auto rows = storage.load();
    // Compared with the clean-up of missing devices elsewhere, this start must delete nothing: an
    // empty device list after a failed load does not prove that the devices are gone.
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows.front(), info(lamp, 3.0, start.addSecs(-60)));
}

void tst_PowerOnStatisticsController::unreadableRecordsAreNotWrittenOver()
{
    const QUuid lamp = addDevice(lampType, hall, 1);
    const auto edited = info(lamp, 1500.0, start.addSecs(-60));
    {
        DbManager database(QDir(site->folder.path()), u"poweron_statistics"_s, DbManager::Wal);
        PowerOnStatisticsStorage storage(&database);
        QVERIFY(storage.save(edited));
    }
    // The rows can be written but not read: a view in the table's place that fails every
    // read, writing through to the rows kept aside.
    const SqliteFile file(site->folder.filePath(u"poweron_statistics.sqlite"_s));
    // The row is moved to another name, where its content can be checked at the end whatever the
    // controller does.
    QVERIFY(file.exec(u"ALTER TABLE PowerOnStatistics RENAME TO Kept"_s));
    // SQLite raises an error when json() is given malformed text, so reading a row through the
    // view fails.
    QVERIFY(file.exec(u"CREATE VIEW PowerOnStatistics AS SELECT uid, hours, last_update FROM Kept"
                      " WHERE json('not json') IS NOT NULL"_s));
    // Writes sent to the view reach the kept rows. A controller that wrote new records despite the
    // failed load would therefore be caught by the last check.
    QVERIFY(file.exec(u"CREATE TRIGGER through INSTEAD OF INSERT ON PowerOnStatistics BEGIN"
                      " INSERT OR REPLACE INTO Kept VALUES (NEW.uid, NEW.hours, NEW.last_update);"
                      " END"_s));

    makeController();
    QVERIFY(!controller->load());
    // No computation may start from records that were not read: it would take the lamp for new and
    // begin at 0 hours.
    QVERIFY(!controller->updatePowerOnDataAsync());
    controller->waitForComputation();
    // A new counted device, announced to the controller, gets no record over stored ones.
    addDevice(u"Contactor16.qml"_s, hall, 2);
    QCoreApplication::processEvents(); // the queued creation announces the device
    QCoreApplication::processEvents(); // the controller hears of it
    // Refused and not NotFound, because the lamp is configured and it is the store that cannot be
    // used.
    QCOMPARE(controller->changePowerOnInfo(std::vector{info(lamp, 5.0, start)}),
             std::vector<ChangeResult>{ChangeResult::Refused});
    controller->waitForComputation();
    QVERIFY(editLines().isEmpty());

    // Exactly the one original row, read straight from the file. The time is stored as
    // milliseconds since the epoch.
    QCOMPARE(file.rows(u"SELECT hours, last_update FROM Kept"_s),
             (QList<QVariantList>{{1500.0, start.addSecs(-60).toMSecsSinceEpoch()}}));
}

void tst_PowerOnStatisticsController::refusedEditIsNotApplied()
{
    const QUuid lamp = startWithLamp();
    const auto before = controller->powerOnStatistics();
    const SqliteFile file(site->folder.filePath(u"poweron_statistics.sqlite"_s));
    // Aborts any insert into the table, while reading it still works. The trigger is added after
    // start-up, so the first records were stored normally.
    QVERIFY(file.exec(u"CREATE TRIGGER refuse BEFORE INSERT ON PowerOnStatistics BEGIN"
                      " SELECT RAISE(ABORT, 'injected failure'); END"_s));
    QSignalSpy changed(controller.get(), &PowerOnStatisticsController::powerOnStatisticsChanged);

    QVERIFY(!controller->changePowerOnInfo(info(lamp, 1500.0, start.addSecs(-60))));
    // Memory must match the store: the edit may be applied just after it has been written, or a
    // restart would silently bring back the old hours.
    QCOMPARE(controller->powerOnStatistics(), before);
    QVERIFY(editLines().isEmpty());
    // Nothing changed, so listeners must not be told to refresh.
    QCOMPARE(changed.count(), 0);
}

TARVIK_TEST_MAIN(tst_PowerOnStatisticsController)
#include "tst_poweronstatisticscontroller.moc"
