// The radio engine's polling and its handling of replies: sensors polled at their own
// intervals, one queued poll per address, unanswered polls reported, the lamp and relay
// status poll, and every kind's reply decoded into the tags its component reads.
#include "clocksteps.h"
#include "scriptedradio.h"

#include <QTest>

using Type = Device::DeviceType;
using namespace std::chrono_literals;
using namespace RadioTest;

namespace {

// A kind of the engine's periodic traffic: the device it serves, the timer's work, and how
// far into a period nothing is sent yet (earlyMs) and when the next send is due.
struct PeriodicTraffic
{
    // Used as the label of the test's data rows, so a failing run names the kind of traffic.
    const char *name;
    Type type;
    QVariantMap settings;
    // Does what the timer's tick would do, and only that: the test drains the queue and counts the
    // requests afterwards, so a new entry must not take the transmitted list itself.
    std::function<void(ScriptedRadio &)> work;
    // The pair brackets the moment of the next send: nothing may go out at earlyMs, something must
    // at intervalMs. 4999 and 5000 say that a 5 s poll is due as soon as the interval is reached;
    // 5000 and 5001 say that the interval has to be exceeded. The status poll's 0 and 1000 are
    // looser and only rule out a second send at the same instant.
    qint64 earlyMs;
    qint64 intervalMs;
};

// Both the data function and the test read this one list, and the rows carry an index into it, so
// an entry's position is what links a row to its traffic.
const std::vector<PeriodicTraffic> &periodicTraffic()
{
    // Turns a member function of ScriptedRadio into the work callback. The inner lambda copies the
    // pointer, since the outer lambda's parameter is gone by the time the test calls the result.
    const auto call = [](void (ScriptedRadio::*operation)()) {
        return [operation](ScriptedRadio &radio) { (radio.*operation)(); };
    };
    const QVariantMap every5s{{"pollingInterval", 5000}};
    // Static, so the list is built on the first call and the reference returned stays valid for
    // the whole run, also for the row names taken from it.
    static const std::vector<PeriodicTraffic> kinds{
            {"light sensor", Type::LuxSensor, every5s, call(&ScriptedRadio::pollLightSensors),
             4999, 5000},
            {"temperature sensor", Type::TempSensor, every5s,
             call(&ScriptedRadio::pollTempSensors), 4999, 5000},
            {"BME280 G1", Type::TempSensorBME280G1, every5s, call(&ScriptedRadio::pollTempSensors),
             4999, 5000},
            {"BME280 G2", Type::TempSensorBME280G2, every5s, call(&ScriptedRadio::pollTempSensors),
             4999, 5000},
            {"dry contacts", Type::Dorvin6, {{"pollingInterval", 5000}, {"contactAddress", 3}},
             call(&ScriptedRadio::pollContactSensors), 4999, 5000},
            {"beacon", Type::Beacon,
             {{"pollingEnabled", true}, {"pollingInterval", 5000}, {"pollingCommand", "0a"}},
             call(&ScriptedRadio::pollBeacons), 4999, 5000},
            {"relay switch", Type::NorvelSwitch, every5s, call(&ScriptedRadio::pollSwitches), 4999,
             5000},
            // Each tick polls whoever waited longest, once some time has passed.
            {"lamp status", Type::Lamp, {{"pollingEnabled", true}},
             call(&ScriptedRadio::pollLampAndRelayStatus), 0, 1000},
            {"relay block status", Type::Relvo16,
             {{"pollingEnabled", true}, {"contactorAddress", 200}, {"switch1", true}},
             call(&ScriptedRadio::pollLampAndRelayStatus), 0, 1000},
            // The level goes out at once, then again each time the repeat interval is over.
            {"lamp level repeat", Type::Lamp, {{"repeatInterval", 5000}},
             [](ScriptedRadio &radio) {
                 // Both steps run on every tick. The flush sends the level that the test set with
                 // setLampPower(); once that is out, a further send has to come from the repeat.
                 radio.flushPendingOutputs();
                 radio.repeatLampPower();
             },
             5000, 5001},
            {"relay block refresh", Type::Relvo16,
             {{"contactorAddress", 200}, {"switch1", true}, {"pollingInterval", 5000}},
             call(&ScriptedRadio::refreshRelayBlocks), 5000, 5001},
    };
    return kinds;
}

// A BME280 calibration reply of the node: 0x08 and the trimming words of a typical
// sensor, each high byte first.
QByteArray calibrationReply()
{
    // With the leading 0x08 this makes 34 bytes. The length matters: the calibration test cuts off
    // one byte and expects the 33 that remain to be refused.
    return hex("08" "6b73" "6784" "0032" "8e0d" "d6d0" "0bb8" "1c3b" "ffc4" "ff76" "2710"
               "dc78" "1770" "4b" "015e" "00" "0145" "0032" "1e");
}

} // namespace

// The tests stand in for the event loop: they move the clock by hand, call the work of each timer
// directly and read back which timers the engine started, as the timer's name and its interval in
// milliseconds. Each test makes its own clock and radio, so none depends on what an earlier one
// left behind.
class tst_RadioPolling : public QObject
{
    Q_OBJECT

private slots:
    void sensorPolledAtItsInterval();
    void timerWithoutDevicesRunsEveryMinute();
    void zeroIntervalDoesNotSpin_data();
    void zeroIntervalDoesNotSpin();
    void temperatureKindsShareOneTimer();
    void queuedPollServesTheAddress();
    void missedReplies_data();
    void missedReplies();
    void beaconPolling();
    void bme280PollsCalibrationFirst();
    void statusPoll();
    void statusPollTakesTheLongestWaiting();
    void replies_data();
    void replies();
    void repliesGoToEveryDeviceAtTheAddress();
    void foreignPacketsAreIgnored();
    void endDeviceRebindsWhileReported();
    void trafficKeepsItsIntervalAcrossClockSteps_data();
    void trafficKeepsItsIntervalAcrossClockSteps();
};

// Follows one sensor through a full interval. A sent request reads as a number, "@", the radio
// address the device was attached with, and the payload in hex, so "3@7 03" is the byte 03 for
// address 7.
void tst_RadioPolling::sensorPolledAtItsInterval()
{
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    radio.attach(Type::LuxSensor, "lux", 7, {{"pollingInterval", 5000}});
    // Attaching starts the timer with a short 100 ms rather than the sensor's interval, so a new
    // sensor is read soon instead of after 5 s.
    QCOMPARE(radio.takeStartedTimers(), QStringList{"lightPollTimer 100"});
    radio.pollLightSensors();
    radio.drain();
    QCOMPARE(radio.takeTransmitted(), QStringList{"3@7 03"});
    QCOMPARE(radio.takeStartedTimers(), QStringList{"lightPollTimer 5000"});

    clock.advance(4999ms);
    radio.pollLightSensors();
    radio.drain();
    QVERIFY(radio.takeTransmitted().isEmpty());
    // 1 ms is left, and no poll timer runs more often than every 10 ms.
    QCOMPARE(radio.takeStartedTimers(), QStringList{"lightPollTimer 10"});
    // Together with the 4999 ms before, exactly 5000 ms have passed since the first poll. The
    // early tick in between must not have restarted the interval, or nothing would be sent here.
    clock.advance(1ms);
    radio.pollLightSensors();
    radio.drain();
    QCOMPARE(radio.takeTransmitted(), QStringList{"3@7 03"});
}

void tst_RadioPolling::zeroIntervalDoesNotSpin_data()
{
    // The type travels as an int, so the rows cast to it and the test casts back. QFETCH needs the
    // very type the column was declared with.
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QString>("timer");
    QTest::addRow("light sensor, 0") << int(Type::LuxSensor) << QVariantMap{{"pollingInterval", 0}}
                                     << "lightPollTimer";
    QTest::addRow("light sensor, negative")
            << int(Type::LuxSensor) << QVariantMap{{"pollingInterval", -1000}} << "lightPollTimer";
    QTest::addRow("temperature sensor, 0")
            << int(Type::TempSensor) << QVariantMap{{"pollingInterval", 0}} << "tempPollTimer";
    QTest::addRow("beacon, 0") << int(Type::Beacon)
                               << QVariantMap{{"pollingEnabled", true}, {"pollingInterval", 0}}
                               << "beaconPollTimer";
    QTest::addRow("switch, 0") << int(Type::NorvelSwitch) << QVariantMap{{"pollingInterval", 0}}
                               << "switchPollTimer";
}

// An interval of zero or less would restart its timer without a pause and keep the event loop
// busy; the 10 ms floor prevents that.
void tst_RadioPolling::zeroIntervalDoesNotSpin()
{
    QFETCH(int, type);
    QFETCH(QVariantMap, settings);
    QFETCH(QString, timer);
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    radio.attach(Type(type), "device", 7, settings);
    radio.takeStartedTimers();
    // The clock stands still between the passes: the first meets a device that was never polled,
    // the second one polled at this same instant. Both must end with the 10 ms floor.
    for (int pass = 0; pass < 2; ++pass) {
        radio.pollLightSensors();
        radio.pollTempSensors();
        radio.pollBeacons();
        radio.pollSwitches();
        const QStringList started = radio.takeStartedTimers();
        // Looks for one entry instead of comparing the whole list, because the four calls above
        // also start the timers of kinds that have no device here.
        QVERIFY2(started.contains(timer + " 10"), qPrintable(started.join(", ")));
    }
}

// A kind without devices still keeps its timer going, at the slow rate of 60000 ms, and sends
// nothing.
void tst_RadioPolling::timerWithoutDevicesRunsEveryMinute()
{
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    // A device of another kind does not count.
    radio.attach(Type::LuxSensor, "lux", 7, {{"pollingInterval", 5000}});
    radio.takeStartedTimers();
    radio.pollContactSensors();
    radio.pollSwitches();
    radio.pollBeacons();
    radio.drain();
    QVERIFY(radio.takeTransmitted().isEmpty());
    // The expected order is not the order of the calls above, where the switches come before the
    // beacons. Keep that in mind when adding a timer to this list.
    QCOMPARE(radio.takeStartedTimers(), (QStringList{"contactPollTimer 60000",
                                                     "beaconPollTimer 60000",
                                                     "switchPollTimer 60000"}));
}

// The shared timer follows the shortest wait among the temperature kinds, but never sleeps longer
// than a minute: 120000 ms alone gives 60000, and a second sensor with 30000 ms brings it down to
// 30000.
void tst_RadioPolling::temperatureKindsShareOneTimer()
{
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    const QUuid slow = radio.attach(Type::TempSensor, "slow", 7, {{"pollingInterval", 120000}});
    radio.takeStartedTimers();
    radio.pollTempSensors();
    QCOMPARE(radio.takeStartedTimers(), QStringList{"tempPollTimer 60000"});
    radio.attach(Type::TempSensorBME280G2, "g2", 8, {{"pollingInterval", 30000}});
    radio.pollTempSensors();
    radio.drain();
    QCOMPARE(radio.takeStartedTimers(), QStringList{"tempPollTimer 30000"});
    // The clock has not moved, so the slow sensor still has its 120 s to wait. Its single request
    // comes from the first run, the one for address 8 from the second.
    QCOMPARE(radio.takeTransmitted(), (QStringList{"3@7 05", "3@8 09"}));
    radio.detachDevice(slow);
}

// With sends left unconfirmed and the link occupied, polls stay in the queue where the test can
// look at them.
void tst_RadioPolling::queuedPollServesTheAddress()
{
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    radio.confirmSends = false;
    occupyTheLink(radio);
    radio.attach(Type::LuxSensor, "a", 7);
    radio.attach(Type::LuxSensor, "b", 7);
    // Both due in one run: the check looks at the queue, not at the run being built.
    radio.pollLightSensors();
    // Two sensors share address 7, and each put its own poll into the queue during the same run.
    QCOMPARE(radio.pendingNow(), (QStringList{"3@7 03", "3@7 03"}));
    radio.takeReports();
    clock.advance(1s);
    radio.pollLightSensors();
    // Sensors without a set interval are due again after 1 s, as missedReplies() relies on, so the
    // unchanged size comes from the polls already waiting and not from the interval.
    QCOMPARE(radio.pendingNow().size(), 2);
    // The counts did not rise: nothing is reported.
    QCOMPARE(only(radio.takeReports(), "noResponse"), QStringList());
}

void tst_RadioPolling::missedReplies_data()
{
    QTest::addColumn<Type>("type");
    QTest::addColumn<QVariantMap>("settings");
    // The number of the first poll, counted from 1, at which the device is reported as silent.
    // With 4 for the relay switch, three polls go unanswered without a word and the fourth brings
    // the report. The threshold differs by kind.
    QTest::addColumn<int>("firstReportedPoll");
    // A well-formed reply of that kind, used to end the silence.
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("light sensor") << Type::LuxSensor << QVariantMap{} << 2 << hex("030000012c");
    QTest::newRow("temperature sensor") << Type::TempSensor << QVariantMap{} << 2 << hex("055005");
    QTest::newRow("BME280 G2") << Type::TempSensorBME280G2 << QVariantMap{} << 2
                               << hex("091903f232");
    QTest::newRow("dry contacts") << Type::Dorvin6
                                  << QVariantMap{{"pollingInterval", 1000}, {"contactAddress", 3}}
                                  << 3 << hex("03020500f0a2");
    QTest::newRow("relay switch") << Type::NorvelSwitch << QVariantMap{} << 4
                                  << hex("07000000000000000001");
}

// Walks through silence, an answer and silence again. The clock moves 1 s after each poll, so
// every kind is due on each run, and drain() takes the poll out of the queue, where it would
// otherwise hold back the next one.
void tst_RadioPolling::missedReplies()
{
    QFETCH(Type, type);
    QFETCH(QVariantMap, settings);
    QFETCH(int, firstReportedPoll);
    QFETCH(QByteArray, answer);
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    radio.attach(type, "d", 7, settings);
    radio.takeReports();
    const auto poll = [&] {
        switch (type) {
        case Type::LuxSensor:
            radio.pollLightSensors();
            break;
        case Type::Dorvin6:
            radio.pollContactSensors();
            break;
        case Type::NorvelSwitch:
            radio.pollSwitches();
            break;
        // Both temperature kinds of the table end up here, as they are served by the same timer.
        default:
            radio.pollTempSensors();
            break;
        }
        radio.drain();
    };
    // Runs one poll past the threshold, to show that the report is repeated with each further
    // unanswered poll. For a threshold of 2 the runs give nothing, a report, and a report again.
    for (int run = 1; run <= firstReportedPoll + 1; ++run) {
        poll();
        QCOMPARE(radio.takeTransmitted().size(), 1);
        const QStringList reported = only(radio.takeReports(), "noResponse");
        QCOMPARE(reported, run >= firstReportedPoll ? QStringList{"d noResponse 1"} : QStringList());
        clock.advance(1s);
    }
    radio.reply(7, answer);
    QVERIFY(radio.takeReports().contains("d noResponse 0"));
    // The count starts again.
    for (int run = 1; run < firstReportedPoll; ++run) {
        poll();
        QCOMPARE(only(radio.takeReports(), "noResponse"), QStringList());
        clock.advance(1s);
    }
}

// The command is given as text: separators are dropped and the case of the digits does not matter,
// so "0a-0B" is sent as 0a0b. The beacon at address 7 has the same command but no pollingEnabled,
// and stays silent.
void tst_RadioPolling::beaconPolling()
{
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    radio.attach(Type::Beacon, "off", 7, {{"pollingCommand", "0a-0B"}});
    radio.attach(Type::Beacon, "on", 8,
                 {{"pollingCommand", "0a-0B"}, {"pollingEnabled", true}, {"pollingInterval", 2000}});
    radio.takeReports();
    // Six polls without an answer go beyond the highest threshold in missedReplies_data(), which
    // is 4.
    for (int run = 0; run < 6; ++run) {
        radio.pollBeacons();
        radio.drain();
        QCOMPARE(radio.takeTransmitted(), QStringList{"3@8 0a0b"});
        clock.advance(2s);
    }
    // Never reported as not answering.
    QCOMPARE(only(radio.takeReports(), "noResponse"), QStringList());
}

// A G1 sensor sends raw readings that mean nothing without its trimming words. The engine
// therefore asks with 0x08 until it holds a complete calibration, and only then with 0x09 for
// measurements.
void tst_RadioPolling::bme280PollsCalibrationFirst()
{
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    radio.attach(Type::TempSensorBME280G1, "bme", 7);
    radio.takeReports();
    radio.pollTempSensors();
    radio.drain();
    QCOMPARE(radio.takeTransmitted(), QStringList{"3@7 08"});
    // A short calibration is refused; polling stays with 0x08.
    radio.reply(7, calibrationReply().chopped(1));
    // Even a refused reply proves that the device is there, so noResponse is cleared while corrupt
    // is set.
    QCOMPARE(radio.takeReports(), (QStringList{"bme noResponse 0", "bme corrupt 1", "bme rssi -70"}));
    clock.advance(1s);
    radio.pollTempSensors();
    radio.drain();
    QCOMPARE(radio.takeTransmitted(), QStringList{"3@7 08"});

    radio.reply(7, calibrationReply());
    QCOMPARE(radio.takeReports(), (QStringList{"bme noResponse 0", "bme corrupt 0", "bme rssi -70"}));
    clock.advance(1s);
    radio.pollTempSensors();
    radio.drain();
    QCOMPARE(radio.takeTransmitted(), QStringList{"3@7 09"});

    // A measurement: adcP 415148, adcT 519888, adcH 30000.
    radio.reply(7, hex("09" "655aC0" "7eed00" "7530"));
    // Pressure and temperature are 20-bit values at the top of three bytes: 655ac0 shifted right
    // by 4 is 655ac, or 415148, and 7eed00 gives 7eed0, or 519888. Humidity is a plain 16-bit
    // word, 7530 being 30000.
    const QStringList measured = radio.takeReports();
    QCOMPARE(measured.size(), 5);
    QCOMPARE(measured.at(1), "bme corrupt 0");
    QCOMPARE(measured.at(2), "bme broken 0");
    QVERIFY2(measured.at(3).startsWith("bme data tph humidity="), qPrintable(measured.at(3)));
    // Compares only the leading digits, as the compensated value has more decimals than the test
    // wants to pin down.
    QVERIFY2(measured.at(3).contains(";temperature=25.2"), qPrintable(measured.at(3)));

    // A calibration while one is held is read as a measurement and fails.
    radio.reply(7, calibrationReply());
    QCOMPARE(radio.takeReports(), (QStringList{"bme noResponse 0", "bme corrupt 1", "bme rssi -70"}));
    clock.advance(1s);
    radio.pollTempSensors();
    radio.drain();
    // The failed reply did not discard the calibration, otherwise the engine would be back at
    // 0x08.
    QCOMPARE(radio.takeTransmitted(), QStringList{"3@7 09"});
}

// Lamp "b" has status polling but no power polling, and shares address 5 with "a". The reply is
// addressed by radio address alone, so one request serves both and each missed reply counts
// against both.
void tst_RadioPolling::statusPoll()
{
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    radio.attach(Type::Lamp, "a", 5, {{"pollingEnabled", true}, {"powerPollingEnabled", true}});
    radio.attach(Type::Lamp, "b", 5, {{"pollingEnabled", true}});
    radio.takeReports();
    // One poll covers both lamps; the first lamp asks for the power measurement too.
    for (int run = 1; run <= 4; ++run) {
        radio.pollLampAndRelayStatus();
        radio.drain();
        QCOMPARE(radio.takeTransmitted(), (QStringList{"18@5 00", "18@5 06"}));
        QCOMPARE(only(radio.takeReports(), "noResponse"),
                 run >= 3 ? (QStringList{"a noResponse 1", "b noResponse 1"}) : QStringList());
        // The status poll is made at most once in a while, so the clock has to move before the
        // next run can send.
        clock.advance(1s);
    }
    // A single state reply clears the silence of both lamps; all reports of one lamp come before
    // those of the next.
    radio.reply(5, hex("07000000000000000000"));
    QCOMPARE(radio.takeReports(),
             (QStringList{"a noResponse 0", "a rssi -70", "a broken 0", "b noResponse 0",
                          "b rssi -70", "b broken 0"}));

    // While a status poll waits in the queue, no other is made.
    radio.confirmSends = false;
    occupyTheLink(radio);
    radio.pollLampAndRelayStatus();
    QCOMPARE(radio.pendingNow(), (QStringList{"18@5 00", "18@5 06"}));
    clock.advance(5s);
    radio.pollLampAndRelayStatus();
    // 5 s is well past the point where the loop above got its next poll, so it is the waiting
    // request that holds this one back.
    QCOMPARE(radio.pendingNow().size(), 2);
}

// Each tick sends one device's poll, so the devices take turns. The two relay blocks share radio
// address 6 but differ in contactorAddress, 200 or c8 and 201 or c9, and therefore each need a
// poll of their own.
void tst_RadioPolling::statusPollTakesTheLongestWaiting()
{
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    radio.attach(Type::Lamp, "old", 5, {{"pollingEnabled", true}});
    radio.attach(Type::Relvo16, "relay", 6,
                 {{"pollingEnabled", true}, {"contactorAddress", 200}, {"switch1", true}});
    radio.attach(Type::Relvo16, "other block", 6,
                 {{"pollingEnabled", true}, {"contactorAddress", 201}, {"switch1", true}});
    radio.attach(Type::Lamp, "unpolled", 9);
    // A set, because the order among devices that were never polled is left open. Three runs that
    // send one request each fill it with three entries only if no device was polled twice.
    QSet<QString> seen;
    for (int run = 0; run < 3; ++run) {
        radio.pollLampAndRelayStatus();
        radio.drain();
        const QStringList sent = radio.takeTransmitted();
        QCOMPARE(sent.size(), 1);
        seen.insert(sent.front());
        clock.advance(1s);
    }
    // Every device that was never polled came first, each once; the lamp without status
    // polling never.
    QCOMPARE(seen, (QSet<QString>{"18@5 00", "14@6 c8020000849f", "14@6 c9020000789e"}));
    // Then the one that waited longest: all waited alike except the last one polled.
    radio.pollLampAndRelayStatus();
    radio.drain();
    QVERIFY(radio.takeTransmitted().size() == 1);
}

// Every row lists the full sequence of reports, so the order counts as well as the content. It
// differs by kind: a beacon reports its data first and noResponse last, the others begin with
// noResponse.
void tst_RadioPolling::replies_data()
{
    QTest::addColumn<Type>("type");
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("reports");

    const QVariantMap none;
    QTest::newRow("light level") << Type::LuxSensor << none << hex("030000012c")
                                 << QStringList{"noResponse 0", "corrupt 0", "rssi -70", "broken 0",
                                                "data lux 300"};
    QTest::newRow("light level with its check value")
            << Type::LuxSensor << none << hex("030000012c604d")
            << QStringList{"noResponse 0", "corrupt 0", "rssi -70", "broken 0", "data lux 300"};
    QTest::newRow("light sensor fault") << Type::LuxSensor << none << hex("03ffffffff")
                                        << QStringList{"noResponse 0", "corrupt 0", "rssi -70",
                                                       "broken 1"};
    // The payload of the fault row with the check value of another payload. The check comes first:
    // the reply is corrupt, and neither the fault nor the signal strength is reported.
    QTest::newRow("light level, bad check value")
            << Type::LuxSensor << none << hex("03ffffffff604d")
            << QStringList{"noResponse 0", "corrupt 1"};
    // The two bytes after 05 are low byte first, in sixteenths of a degree: 5005 is 0x0550, or
    // 1360, and 1360 / 16 is 85.
    QTest::newRow("temperature 85 °C") << Type::TempSensor << none << hex("055005")
                                       << QStringList{"noResponse 0", "broken 0", "corrupt 0",
                                                      "data temp 85", "rssi -70"};
    // The value is signed: f8ff is 0xfff8, or -8, which gives -0.5. Read as unsigned it would be
    // 4095.5.
    QTest::newRow("temperature -0.5 °C")
            << Type::TempSensor << none << hex("05f8ff")
            << QStringList{"noResponse 0", "broken 0", "corrupt 0", "data temp -0.5", "rssi -70"};
    QTest::newRow("temperature sensor fault") << Type::TempSensor << none << hex("05d107")
                                              << QStringList{"noResponse 0", "broken 1",
                                                             "corrupt 0", "rssi -70"};
    QTest::newRow("temperature, bad check value")
            << Type::TempSensor << none << hex("0550059dc3")
            << QStringList{"noResponse 0", "corrupt 1", "rssi -70"};
    // After 09 come 19, or 25 degrees, 03f2, or 1010 and reported times 100 as 101000, and 32, or
    // 50 percent humidity. No calibration is needed here, unlike for G1.
    QTest::newRow("BME280 G2") << Type::TempSensorBME280G2 << none << hex("091903f232")
                               << QStringList{"noResponse 0", "corrupt 0", "broken 0",
                                              "data tph humidity=50;pressure=101000;temperature=25",
                                              "rssi -70"};
    QTest::newRow("BME280 G2, short") << Type::TempSensorBME280G2 << none << hex("091903f2")
                                      << QStringList{"noResponse 0", "corrupt 1", "rssi -70"};
    QTest::newRow("lamp state") << Type::Lamp << none << hex("07000000000000000000")
                                << QStringList{"noResponse 0", "rssi -70", "broken 0"};
    QTest::newRow("broken lamp") << Type::Lamp << none << hex("0700000000000000000001")
                                 << QStringList{"noResponse 0", "rssi -70", "broken 1"};
    // Five 32-bit values, high byte first. Current, voltage, power and frequency are in
    // thousandths, so 000005dc is 1500 and reads 1.5; the energy is taken as it is, 00003039 being
    // 12345.
    QTest::newRow("lamp power measurement")
            << Type::Lamp << none
            << hex("06" "000005dc" "00038270" "000543a8" "00003039" "0000c350")
            << QStringList{"noResponse 0", "rssi -70", "corrupt 0", "data i 1.5", "data u 230",
                           "data p 345", "data e 12345", "data f 50"};
    QTest::newRow("lamp power measurement, short")
            << Type::Lamp << none << hex("06000005dc")
            << QStringList{"noResponse 0", "rssi -70", "corrupt 1"};
    QTest::newRow("lamp, empty reply") << Type::Lamp << none << QByteArray()
                                       << QStringList{"noResponse 0", "rssi -70"};
    // A lamp passes over a reply of a kind it does not know without calling it corrupt, whereas
    // the light sensor does the opposite in repliesGoToEveryDeviceAtTheAddress().
    QTest::newRow("lamp, other reply") << Type::Lamp << none << hex("0201")
                                       << QStringList{"noResponse 0", "rssi -70"};
    QTest::newRow("switch state") << Type::NorvelSwitch << none << hex("070000000000000000ff")
                                  << QStringList{"noResponse 0", "rssi -70", "corrupt 0",
                                                 "broken 0", "data statusByte 255"};
    QTest::newRow("switch state of 9 bytes") << Type::NorvelSwitch << none
                                             << hex("070000000000000000")
                                             << QStringList{"noResponse 0", "rssi -70",
                                                            "corrupt 1"};
    QTest::newRow("beacon without filters")
            << Type::Beacon << none << hex("01AB02")
            << QStringList{"data hex 01ab02", "rssi -70", "noResponse 0"};
    QTest::newRow("beacon, filter met") << Type::Beacon << QVariantMap{{"filter", QStringList{"ab"}}}
                                        << hex("01ab02")
                                        << QStringList{"data hex 01ab02", "rssi -70",
                                                       "noResponse 0"};
    // An unmatched filter drops the packet before anything is reported, even noResponse.
    QTest::newRow("beacon, filter not met")
            << Type::Beacon << QVariantMap{{"filter", QStringList{"ab"}}} << hex("0102")
            << QStringList();
    QTest::newRow("relay block at bus 200")
            << Type::Relvo16 << QVariantMap{{"contactorAddress", 200}} << hex("c8020f00749a")
            << QStringList{"noResponse 0", "rssi -70"};
    // The first byte, c8, is bus address 200. A block with another contactorAddress must not take
    // this as its own answer, so it does not even clear noResponse.
    QTest::newRow("relay block, another bus")
            << Type::Relvo16 << QVariantMap{{"contactorAddress", 201}} << hex("c8020f00749a")
            << QStringList();
    QTest::newRow("dry contacts") << Type::Dorvin6 << QVariantMap{{"contactAddress", 3}}
                                  << hex("03020500f0a2")
                                  << QStringList{"noResponse 0", "data contact6 5", "rssi -70"};
    // One wrong bit in the check value loses the whole reply. For this kind it counts as no answer
    // at all, not as a corrupt one.
    QTest::newRow("dry contacts, bad check value")
            << Type::Dorvin6 << QVariantMap{{"contactAddress", 3}} << hex("03020500f0a3")
            << QStringList();
}

void tst_RadioPolling::replies()
{
    QFETCH(Type, type);
    QFETCH(QVariantMap, settings);
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, reports);
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    radio.attach(type, "d", 7, settings);
    // Throws away what attaching reported, as the comparison below is exact.
    radio.takeReports();
    radio.reply(7, payload);
    QStringList expected;
    // The rows leave out the device name, which is put in front here. An empty row thus checks
    // that nothing at all was reported.
    for (const QString &report : reports)
        expected.append("d " + report);
    QCOMPARE(radio.takeReports(), expected);
}

void tst_RadioPolling::repliesGoToEveryDeviceAtTheAddress()
{
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    radio.attach(Type::Lamp, "lamp", 7);
    radio.attach(Type::LuxSensor, "lux", 7);
    radio.takeReports();
    radio.reply(7, hex("07000000000000000000"));
    QCOMPARE(radio.takeReports(), (QStringList{"lamp noResponse 0", "lamp rssi -70", "lamp broken 0",
                                               "lux noResponse 0", "lux corrupt 1"}));
}

void tst_RadioPolling::foreignPacketsAreIgnored()
{
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    radio.attach(Type::LuxSensor, "lux", 7);
    radio.takeReports();
    // From an address without devices, and a frame that is no reply to this gateway.
    radio.reply(8, hex("030000012c"));
    // The frame ends in the same bytes as a good light level, 030000012c, so it would show up as
    // 300 lux if it were taken for a reply.
    radio.parseIncoming(PacketData(QUuid(), hex("5a0007030000012c")), -70);
    radio.parseIncoming(PacketData(), -70);
    QCOMPARE(radio.takeReports(), QStringList());
}

void tst_RadioPolling::endDeviceRebindsWhileReported()
{
    // An end device's slot may re-bind it (detach, then attach) when it hears of itself;
    // the walk that reported it must not run on in the changed tables.
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    radio.attach(Type::LuxSensor, "a", 7);
    radio.attach(Type::LuxSensor, "b", 7);
    radio.attach(Type::Lamp, "c", 7);
    radio.takeReports();
    int rebinds = 0;
    // The connection is direct, sender and receiver being in one thread, so the slot detaches and
    // attaches the device while parseIncoming() is still going through the devices of address 7.
    connect(&radio, &RouterDeviceBase::deviceNoResponse, &radio,
            [&](const QUuid &uid, bool) {
                // Bounds the test: each re-bound device is back in the tables and may be reported
                // once more, which could otherwise go on without end.
                if (rebinds >= 6)
                    return;
                ++rebinds;
                Model::DeviceDescriptor descriptor;
                descriptor.uid = uid;
                // The uid and the address stay the same, so the device comes back to the very list
                // that is being walked.
                descriptor.address = Model::TypedValue::fromInteger(7);
                radio.detachDevice(uid);
                radio.attachDevice(int(radio.names.value(uid) == "c" ? Type::Lamp : Type::LuxSensor),
                                   descriptor);
            });
    radio.reply(7, hex("030000012c"));
    // Each sensor gives its value exactly once: re-binding neither loses a reading nor delivers it
    // twice.
    QCOMPARE(only(radio.takeReports(), "data lux"), (QStringList{"a data lux 300", "b data lux 300"}));
    clock.advance(5s);
    radio.pollLightSensors();
    radio.pollLampAndRelayStatus();
    radio.drain();
    // After two more walks over the tables, address 7 still has its three devices, with no stale
    // or doubled entries.
    QCOMPARE(radio.routedAddresses().value(7).devices.size(), size_t(3));
}

// addRows() fills the stepSeconds column, and the callback adds the index, so the columns have to
// stay in this order.
void tst_RadioPolling::trafficKeepsItsIntervalAcrossClockSteps_data()
{
    QTest::addColumn<int>("stepSeconds");
    QTest::addColumn<int>("kind");
    for (std::size_t kind = 0; kind < periodicTraffic().size(); ++kind)
        ClockSteps::addRows(periodicTraffic()[kind].name,
                            [kind](QTestData &row) { row << int(kind); });
}

void tst_RadioPolling::trafficKeepsItsIntervalAcrossClockSteps()
{
    QFETCH(int, stepSeconds);
    QFETCH(int, kind);
    const PeriodicTraffic &traffic = periodicTraffic()[std::size_t(kind)];
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    const QUuid uid = radio.attach(traffic.type, "device", 7, traffic.settings);
    // The level repeat has nothing to send until a level is set. The choice goes by type, so the
    // lamp status row gets one too.
    if (traffic.type == Type::Lamp)
        radio.setLampPower(uid, 80);
    // Taking the transmitted list also empties it, so each call returns what that one tick sent.
    ClockSteps::keepsItsInterval(clock, stepSeconds, traffic.earlyMs, traffic.intervalMs, [&] {
        traffic.work(radio);
        radio.drain();
        return int(radio.takeTransmitted().size());
    });
}

QTEST_GUILESS_MAIN(tst_RadioPolling)
#include "tst_radiopolling.moc"
