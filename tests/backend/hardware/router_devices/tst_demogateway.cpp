// The demonstration gateway: simulated answers of sensors, lamps, relay blocks and meters
// for a fixed local clock and random seed, and the link that is always up and carries
// nothing.
#include "clocksteps.h"
#include "hardware/router_devices/demo/demorouterdevice.h"
#include "manualclock.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QTimer>

using Type = Device::DeviceType;

namespace {

// Opens the gateway's poll steps to the tests, so that a test decides when a poll happens instead
// of waiting for a timer. Time comes from the test's own clock and random numbers from a fixed
// seed, which makes the readings repeatable.
class DemoUnderTest : public DemoRouterDevice
{
public:
    // The clock passed in stays under the test's control: advancing it later moves the gateway's
    // time as well.
    explicit DemoUnderTest(const ManualClock &clock)
    {
        setClock(clock);
        // A test that needs another sequence calls seedRandom again before it polls.
        seedRandom(7);
    }

    // Registers a device with a fresh uid and returns that uid, the key under which its signals
    // are recorded. Devices given the same zone can affect each other, as lamps do for light
    // sensors and meters; without a zone argument the zone is null. The settings are the device's
    // stored ones, such as "pollingInterval" in milliseconds or "pollingEnabled".
    QUuid attach(Type type, quint16 address, const QUuid &zone = {}, const QVariantMap &settings = {})
    {
        Model::DeviceDescriptor descriptor;
        descriptor.uid = QUuid::createUuid();
        descriptor.zoneUid = zone;
        descriptor.address = Model::TypedValue::fromInteger(address);
        descriptor.persistentData = settings;
        attachDevice(int(type), descriptor);
        return descriptor.uid;
    }

    using DemoRouterDevice::pending;
    using DemoRouterDevice::pollBeacons;
    using DemoRouterDevice::pollContactSensors;
    using DemoRouterDevice::pollLampAndRelayStatus;
    using DemoRouterDevice::pollLightSensors;
    using DemoRouterDevice::pollMeters;
    using DemoRouterDevice::pollSwitches;
    using DemoRouterDevice::pollTempSensors;
};

// The data values each device received, by tag.
struct Received
{
    // Must be created before the polls it is to observe. The connections hold a pointer to this
    // object, so it has to stay in place while the gateway emits; the gateway as context object
    // ends them when it is destroyed.
    explicit Received(DemoRouterDevice &gateway)
    {
        QObject::connect(&gateway, &RouterDeviceBase::incomingDataChanged, &gateway,
                         [this](const QUuid &uid, const QString &tag, const QVariant &value) {
                             // A repeated tag overwrites its earlier value here, while `order`
                             // keeps every arrival in sequence.
                             data[uid].insert(tag, value);
                             order.append(tag);
                         });
        QObject::connect(&gateway, &RouterDeviceBase::rssiChanged, &gateway,
                         [this](const QUuid &uid, int rssi) { rssis[uid].append(rssi); });
        QObject::connect(&gateway, &RouterDeviceBase::deviceNoResponse, &gateway,
                         [this](const QUuid &uid, bool on) { noResponse[uid].append(on); });
        QObject::connect(&gateway, &RouterDeviceBase::deviceBroken, &gateway,
                         [this](const QUuid &uid, bool on) { broken[uid].append(on); });
    }

    // Forgets what attaching reported (the all-clear of every new device).
    void clear()
    {
        data.clear();
        order.clear();
        rssis.clear();
        noResponse.clear();
        broken.clear();
    }

    // Holds the newest value for each tag. The lists below keep every report, so a test can count
    // answers and tell "reported false" from "never reported".
    QHash<QUuid, QVariantMap> data;
    QStringList order;
    QHash<QUuid, QList<int>> rssis;
    QHash<QUuid, QList<bool>> noResponse;
    QHash<QUuid, QList<bool>> broken;
};

// A fixed day in local time; only the parts that the simulated readings are tested against vary.
// The 10th exists in every month, so any month from 1 to 12 is valid.
QDateTime local(int month, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, month, 10), QTime(hour, minute), Qt::LocalTime);
}

// Turns a list value into plain numbers for comparison. A missing value gives an empty list, so
// size or equality checks then fail.
QList<double> doubles(const QVariant &value)
{
    QList<double> list;
    for (const QVariant &item : value.toList())
        list.append(item.toDouble());
    return list;
}

} // namespace

// Most tests follow one pattern: set a clock, attach devices, clear what attaching reported, call
// a poll step directly and compare the recorded signals. The later ones cover the link, the send
// queue, the QML type and jumps of the clock.
class TestDemoGateway : public QObject
{
    Q_OBJECT

private slots:
    void temperatureSensor_data();
    void temperatureSensor();
    void lightSensor_data();
    void lightSensor();
    void bme280Sensor_data();
    void bme280Sensor();
    void contactSensorAndBeacon();
    void pollingIntervalIsKept();
    void lampStatusSkipsLampsWithoutPolling();
    void blockStatusRefreshesOnlyItsContactor();
    void meterReading_data();
    void meterReading();
    void meterEnergyAccumulates();
    void sameSeedSameValues();
    void linkIsAlwaysUpAndCarriesNothing();
    void sendsAreConfirmedSoTheGatewayNeverFaults();
    void registeredForQml();
    void answersKeepTheirIntervalAcrossClockSteps_data();
    void answersKeepTheirIntervalAcrossClockSteps();
};

void TestDemoGateway::temperatureSensor_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("address");
    QTest::addColumn<double>("expected");

    // Month, local hour and address all differ from row to row, and the address contributes to the
    // reading too.
    QTest::newRow("july afternoon") << 7 << 15 << 100 << 31.99;
    QTest::newRow("january midnight") << 1 << 0 << 0 << 8.0;
    QTest::newRow("december evening") << 12 << 23 << 5000 << 8.5;
    QTest::newRow("june noon") << 6 << 12 << 20000 << 28.0;
}

void TestDemoGateway::temperatureSensor()
{
    QFETCH(int, month);
    QFETCH(int, hour);
    QFETCH(int, address);
    QFETCH(double, expected);

    ManualClock clock(local(month, hour));
    DemoUnderTest gateway(clock);
    Received received(gateway);
    const QUuid sensor = gateway.attach(Type::TempSensor, quint16(address));
    // Without this the all-clear from attaching would add a second `false`, and the exact list
    // below would not match.
    received.clear();
    gateway.pollTempSensors();

    QCOMPARE(received.data.value(sensor).value("temp").toDouble(), expected);
    // One poll gives one answer: a single "is responding" report and a single signal strength.
    QCOMPARE(received.noResponse.value(sensor), QList<bool>{false});
    QCOMPARE(received.rssis.value(sensor).size(), 1);
}

void TestDemoGateway::lightSensor_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<QList<double>>("zoneLamps");
    QTest::addColumn<double>("expected");

    // The sensor's address 4321 supplies the constant 4.321. Daylight adds nothing at midnight,
    // 100000 at noon and 25000 at both six and eighteen o'clock.
    QTest::newRow("midnight, no lamps") << 0 << QList<double>{} << 4.321;
    QTest::newRow("noon, lamps full") << 12 << QList<double>{100, 100} << 4.321 + 500000 + 100000;
    // The lamps supply the 200000: powers 20 and 60 add up to 80, and 80 * 2500 = 200000. In the
    // noon row 200 * 2500 = 500000.
    QTest::newRow("six o'clock, lamps mixed") << 6 << QList<double>{20, 60} << 4.321 + 200000 + 25000;
    QTest::newRow("eighteen o'clock, no lamps") << 18 << QList<double>{} << 4.321 + 25000;
}

void TestDemoGateway::lightSensor()
{
    QFETCH(int, hour);
    QFETCH(QList<double>, zoneLamps);
    QFETCH(double, expected);

    ManualClock clock(local(3, hour));
    DemoUnderTest gateway(clock);
    Received received(gateway);
    const QUuid zone = QUuid::createUuid();
    // Lamps join the sensor's zone at addresses from 10 upwards, so none shares an address with
    // another device of this test.
    for (int i = 0; i < zoneLamps.size(); ++i)
        gateway.setLampPower(gateway.attach(Type::Lamp, quint16(10 + i), zone), zoneLamps.at(i));
    // A lamp of another zone does not light this sensor.
    gateway.setLampPower(gateway.attach(Type::Lamp, 99, QUuid::createUuid()), 100);
    const QUuid sensor = gateway.attach(Type::LuxSensor, 4321, zone);
    received.clear();
    gateway.pollLightSensors();

    // The tolerance is far below the 4.321 share, so losing that small part next to 600000 would
    // still be noticed.
    QVERIFY(qAbs(received.data.value(sensor).value("lux").toDouble() - expected) < 1e-6);
}

void TestDemoGateway::bme280Sensor_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("first generation") << int(Type::TempSensorBME280G1);
    QTest::newRow("second generation") << int(Type::TempSensorBME280G2);
}

void TestDemoGateway::bme280Sensor()
{
    QFETCH(int, type);
    ManualClock clock(local(2, 12));
    DemoUnderTest gateway(clock);
    Received received(gateway);
    const QUuid sensor = gateway.attach(Type(type), 2000);
    received.clear();
    // Both generations are answered by the same poll step as the plain temperature sensors.
    gateway.pollTempSensors();

    // The three readings arrive together as one map under a single tag, not as separate tags.
    const QVariantMap tph = received.data.value(sensor).value("tph").toMap();
    QCOMPARE(tph.value("temperature").toDouble(), 17.8);
    QCOMPARE(tph.value("pressure").toDouble(), 101325.0 - 18);
    QCOMPARE(tph.value("humidity").toDouble(), 48.0);
}

void TestDemoGateway::contactSensorAndBeacon()
{
    // The instant is given in UTC and then converted, since the clock runs on local time. The
    // beacon must convert back to get 09, 08 and 07, the hour, minute and second of its text.
    ManualClock clock(QDateTime(QDate(2024, 7, 1), QTime(9, 8, 7), Qt::UTC).toLocalTime());
    DemoUnderTest gateway(clock);
    Received received(gateway);
    const QUuid contacts = gateway.attach(Type::Dorvin6, 30);
    const QUuid beacon = gateway.attach(Type::Beacon, 31);
    received.clear();
    gateway.pollContactSensors();
    gateway.pollBeacons();

    QCOMPARE(received.data.value(contacts).value("contact6"), QVariant(21));
    // UTC, whatever the local zone.
    QCOMPARE(received.data.value(beacon).value("hex"), QVariant(QStringLiteral("090807")));
}

void TestDemoGateway::pollingIntervalIsKept()
{
    ManualClock clock(local(7, 15));
    DemoUnderTest gateway(clock);
    Received received(gateway);
    const QUuid sensor = gateway.attach(Type::TempSensor, 100, {}, {{"pollingInterval", 5000}});

    received.clear();
    // A device that was never polled is due at once, so the first call answers without any
    // waiting.
    gateway.pollTempSensors();
    // One millisecond short of the interval: the second call must add no answer.
    clock.advance(std::chrono::milliseconds(4999));
    gateway.pollTempSensors();
    QCOMPARE(received.rssis.value(sensor).size(), 1);
    // The timer is found by its object name, so renaming it in the gateway breaks this lookup.
    auto *timer = gateway.findChild<QTimer *>("tempPollTimer");
    QVERIFY(timer);
    // 1 ms is left; no poll timer runs more often than every 10 ms.
    QCOMPARE(timer->interval(), 10);

    // Exactly 5000 ms after the first answer the sensor is due again. With nothing else to wait
    // for, the timer then returns to the full interval.
    clock.advance(std::chrono::milliseconds(1));
    gateway.pollTempSensors();
    QCOMPARE(received.rssis.value(sensor).size(), 2);
    QCOMPARE(timer->interval(), 5000);
}

void TestDemoGateway::lampStatusSkipsLampsWithoutPolling()
{
    ManualClock clock(local(5, 10));
    DemoUnderTest gateway(clock);
    Received received(gateway);
    // This lamp has no "pollingEnabled" setting, and without it a lamp is left out of status
    // polling.
    const QUuid silent = gateway.attach(Type::Lamp, 1);
    const QUuid polled = gateway.attach(Type::Lamp, 2, {}, {{"pollingEnabled", true}});

    received.clear();
    // Three rounds, one second apart, give the polled lamp three answers; the silent lamp must not
    // use up any of them.
    for (int round = 0; round < 3; ++round) {
        gateway.pollLampAndRelayStatus();
        clock.advance(std::chrono::milliseconds(1000));
    }
    QVERIFY(!received.rssis.contains(silent));
    QCOMPARE(received.rssis.value(polled).size(), 3);
    QCOMPARE(received.noResponse.value(polled), (QList<bool>{false, false, false}));
    QCOMPARE(received.broken.value(polled), (QList<bool>{false, false, false}));
    // Lamps report no measured values in the demonstration.
    QVERIFY(received.data.isEmpty());
}

void TestDemoGateway::blockStatusRefreshesOnlyItsContactor()
{
    ManualClock clock(local(5, 10));
    DemoUnderTest gateway(clock);
    Received received(gateway);
    // All three devices share address 40 and differ in contactor. Only this one is polled, so
    // whatever the others receive comes from its answer.
    const QUuid first = gateway.attach(Type::Relvo16, 40, {}, {{"pollingEnabled", true}, {"contactorAddress", 1}});
    const QUuid sameBlock = gateway.attach(Type::Relvo16, 40, {}, {{"contactorAddress", 1}});
    const QUuid otherBlock = gateway.attach(Type::Relvo16, 40, {}, {{"contactorAddress", 2}});

    received.clear();
    gateway.pollLampAndRelayStatus();
    QCOMPARE(received.broken.value(first), QList<bool>{false});
    // The answer reaches every device on the same address and contactor, even one that is not
    // polled itself. The third device has the same address but contactor 2 and hears nothing.
    QCOMPARE(received.broken.value(sameBlock), QList<bool>{false});
    QVERIFY(!received.broken.contains(otherBlock));
}

void TestDemoGateway::meterReading_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<double>>("lampPowers");
    QTest::addColumn<QList<double>>("currents");

    // The powers of the zone's lamps add up to a total current at 100 to 1, split into a third, a
    // half and a sixth. Three lamps at 50 give 1.5, hence 0.5, 0.75 and 0.25.
    QTest::newRow("mercury, three lamps at half") << int(Type::MeterMercury) << QList<double>{50, 50, 50}
                                                  << QList<double>{0.5, 0.75, 0.25};
    QTest::newRow("iec, three lamps at half") << int(Type::MeterEKT301) << QList<double>{50, 50, 50}
                                              << QList<double>{0.5, 0.75, 0.25};
    QTest::newRow("mercury, no lamps") << int(Type::MeterMercury) << QList<double>{}
                                       << QList<double>{0, 0, 0};
    // Currents are rounded to hundredths: a total of 0.1 splits into 0.0333, 0.05 and 0.0167,
    // reported as 0.03, 0.05 and 0.02.
    QTest::newRow("mercury, one lamp at 10") << int(Type::MeterMercury) << QList<double>{10}
                                             << QList<double>{0.03, 0.05, 0.02};
}

void TestDemoGateway::meterReading()
{
    QFETCH(int, type);
    QFETCH(QList<double>, lampPowers);
    QFETCH(QList<double>, currents);

    ManualClock clock(local(4, 9));
    DemoUnderTest gateway(clock);
    Received received(gateway);
    const QUuid zone = QUuid::createUuid();
    for (int i = 0; i < lampPowers.size(); ++i)
        gateway.setLampPower(gateway.attach(Type::Lamp, quint16(1 + i), zone), lampPowers.at(i));
    // The interval matters beyond timing, because the first reading already counts energy for one
    // whole interval.
    const QUuid meter = gateway.attach(Type(type), 50, zone, {{"pollingInterval", 60000}});
    received.clear();
    gateway.pollMeters();

    const QVariantMap data = received.data.value(meter);
    QCOMPARE(doubles(data.value("i")), currents);
    // The voltages are random, so they are checked for range and precision only, then used to work
    // out the expected power and energy.
    const QList<double> u = doubles(data.value("u"));
    QCOMPARE(u.size(), 3);
    double power = 0;
    for (int k = 0; k < 3; ++k) {
        QVERIFY2(u.at(k) >= 220 && u.at(k) <= 225, qPrintable(QString::number(u.at(k))));
        // Whole hundredths of a volt.
        QCOMPARE(std::round(u.at(k) * 100) / 100, u.at(k));
        // Power is the product of the reported, already rounded voltage and current of the same
        // phase.
        QCOMPARE(doubles(data.value("p")).at(k), u.at(k) * currents.at(k));
        power += u.at(k) * currents.at(k);
    }
    QCOMPARE(data.value("c").toList(), (QVariantList{1, 1, 1}));
    // Milliseconds over 3600000 give hours, and the division by 1000 turns watt-hours into
    // kilowatt-hours, rounded to thousandths. At 222 V on each phase, 333 W over one minute is
    // 0.00555, reported as 0.006.
    QCOMPARE(data.value("e").toDouble(), std::round(1000 * (power * 60000 / 3600000.0 / 1000)) / 1000);
    QCOMPARE(data.value("request"), QVariant(0));
    // The sequence is fixed, with "request" after all the readings. The list has no room for other
    // tags, so the lamps must have reported no data.
    QCOMPARE(received.order, (QStringList{"u", "i", "c", "p", "e", "request"}));
    QCOMPARE(received.rssis.value(meter).size(), 1);
    // Unlike the sensors, a meter answer carries no "is responding" report.
    QVERIFY(!received.noResponse.contains(meter));
}

void TestDemoGateway::meterEnergyAccumulates()
{
    ManualClock clock(local(4, 9));
    DemoUnderTest gateway(clock);
    Received received(gateway);
    const QUuid zone = QUuid::createUuid();
    for (quint16 address = 1; address <= 3; ++address)
        gateway.setLampPower(gateway.attach(Type::Lamp, address, zone), 100);
    // An interval of one hour makes the energy of one reading equal to the power in kilowatts.
    const QUuid meter = gateway.attach(Type::MeterMercury, 50, zone, {{"pollingInterval", 3600000}});

    received.clear();
    gateway.pollMeters();
    const double first = received.data.value(meter).value("e").toDouble();
    // Three lamps at 100 draw 3 A in total, and at 220 V or more that is at least 0.66 kWh in the
    // hour.
    QVERIFY(first > 0.6);
    // Within the interval nothing is read.
    clock.advance(std::chrono::milliseconds(3599999));
    // Empties the values only, so a reading taken too early would show up as a new entry for the
    // meter.
    received.data.clear();
    gateway.pollMeters();
    QVERIFY(!received.data.contains(meter));

    clock.advance(std::chrono::milliseconds(1));
    gateway.pollMeters();
    const QVariantMap second = received.data.value(meter);
    double power = 0;
    for (const double p : doubles(second.value("p")))
        power += p;
    // The second hour is added to the first reading as it was reported, already rounded. With 0.66
    // and then 670 W, the total is 1.33.
    QCOMPARE(second.value("e").toDouble(), std::round(1000 * (power / 1000 + first)) / 1000);
    QCOMPARE(gateway.energyTotal(meter), second.value("e").toDouble());
}

void TestDemoGateway::sameSeedSameValues()
{
    // Each call builds its own gateway and polls in the same order. The order matters, since
    // readings drawn from one random sequence would change if the polls were swapped.
    const auto readings = [](quint32 seed) {
        ManualClock clock(local(4, 9));
        DemoUnderTest gateway(clock);
        // Replaces the seed set by the constructor, before any reading is drawn.
        gateway.seedRandom(seed);
        Received received(gateway);
        const QUuid meter = gateway.attach(Type::MeterMercury, 50);
        const QUuid sensor = gateway.attach(Type::TempSensor, 51);
        received.clear();
        gateway.pollMeters();
        gateway.pollTempSensors();
        return QVariantList{received.data.value(meter).value("u"),
                            QVariant::fromValue(received.rssis.value(meter)),
                            QVariant::fromValue(received.rssis.value(sensor))};
    };
    QCOMPARE(readings(11), readings(11));
    QVERIFY(readings(11) != readings(12));
    // Index 1 holds the meter's signal strengths, which must lie between -69 and -30, both
    // included.
    for (const int rssi : readings(13).at(1).value<QList<int>>())
        QVERIFY(rssi <= -30 && rssi >= -69);
}

void TestDemoGateway::linkIsAlwaysUpAndCarriesNothing()
{
    ManualClock clock(local(4, 9));
    DemoUnderTest gateway(clock);
    // The link counts as up straight away, before any configuration.
    QVERIFY(gateway.isConnected());
    QCOMPARE(gateway.name(), QStringLiteral("Demo Router"));
    QCOMPARE(gateway.timeBudgetMs(MRFRouterRequest(1)), 1000);
    // The length is passed explicitly because the bytes contain zeros, at which a plain string
    // constructor would stop.
    QVERIFY(!gateway.matchesReply(PacketData(QUuid(), QByteArray("\x30\x00\x00\x01\x00", 5))));

    // Even an empty configuration has to start the poll timers.
    gateway.configure({});
    for (const char *name : {"lightPollTimer", "tempPollTimer", "statusPollTimer", "meterTimer"})
        QVERIFY2(gateway.findChild<QTimer *>(name)->isActive(), name);

    // Switch polls are not simulated: they are sent, confirmed and never answered.
    gateway.attach(Type::NorvelSwitch, 60);
    gateway.pollSwitches();
    const auto &waiting = gateway.inFlightRequests();
    // The poll moves the request straight to the in-flight list, so nothing is left pending. The
    // size is cast because QCOMPARE needs both sides to have the same type.
    QCOMPARE(waiting.size(), std::size_t(1));
    QCOMPARE(waiting.front().address, quint16(60));
    QVERIFY(gateway.pending.empty());
    // The confirmation arrives through the event loop, which this macro keeps running until the
    // list is empty or its time limit passes.
    QTRY_VERIFY(gateway.inFlightRequests().empty());
}

void TestDemoGateway::sendsAreConfirmedSoTheGatewayNeverFaults()
{
    ManualClock clock(local(4, 9));
    DemoUnderTest gateway(clock);
    gateway.configure({});
    // Ten repeats for each command, with levels alternating 100, 0, 100 and a switch poll after
    // each, put real load on the send queue.
    const QUuid relay = gateway.attach(Type::NorvelSwitch, 61, {}, {{"repeats", 10}});
    for (int i = 0; i < 3; ++i) {
        gateway.setLampPower(relay, i % 2 == 0 ? 100 : 0);
        gateway.pollSwitches();
    }
    // Well within the budget of the first head: every copy is confirmed, none given up.
    QTRY_VERIFY(gateway.inFlightRequests().empty() && gateway.pendingRequests().empty());
    // Read only after both queues have drained, so a fault raised while sending would be seen.
    QCOMPARE(gateway.getCurrentFaultCode(), Model::Fault::FaultNone);
}

void TestDemoGateway::registeredForQml()
{
    // Has to come before setData, whose import can only be resolved once the type is registered.
    registerDemoRouterQmlType();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import tarvik.backend 1.0\nDemoRouterDevice { }", QUrl());
    // The caller owns the object that create returns. Being declared after the engine, it is
    // destroyed before it.
    std::unique_ptr<QObject> created(component.create());
    QVERIFY2(created, qPrintable(component.errorString()));
    auto *gateway = qobject_cast<DemoRouterDevice *>(created.get());
    QVERIFY(gateway);
    QVERIFY(gateway->isConnected());
}

// Each row combines a clock step with one kind of device. `earlyMs` is a wait after which no
// answer may come yet, and `intervalMs` one after which it is due.
void TestDemoGateway::answersKeepTheirIntervalAcrossClockSteps_data()
{
    QTest::addColumn<int>("stepSeconds");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QString>("timer");
    QTest::addColumn<qint64>("earlyMs");
    QTest::addColumn<qint64>("intervalMs");
    const QVariantMap every5s{{"pollingInterval", 5000}};
    const auto kind = [](Type type, const QVariantMap &settings, const char *timer,
                         qint64 earlyMs, qint64 intervalMs) {
        // Captures by value, because the settings may be a temporary that is gone when the row is
        // filled. It streams the five columns after `stepSeconds`, so that one must already be in
        // the row.
        return [=](QTestData &row) {
            row << int(type) << settings << QString::fromLatin1(timer) << earlyMs << intervalMs;
        };
    };
    ClockSteps::addRows("light sensor", kind(Type::LuxSensor, every5s, "light", 4999, 5000));
    ClockSteps::addRows("temperature sensor",
                        kind(Type::TempSensor, every5s, "temperature", 4999, 5000));
    ClockSteps::addRows("BME280 G2",
                        kind(Type::TempSensorBME280G2, every5s, "temperature", 4999, 5000));
    ClockSteps::addRows("dry contacts", kind(Type::Dorvin6, every5s, "contacts", 4999, 5000));
    ClockSteps::addRows("beacon", kind(Type::Beacon, every5s, "beacons", 4999, 5000));
    // Each tick answers for whoever waited longest, once some time has passed.
    ClockSteps::addRows("lamp status",
                        kind(Type::Lamp, {{"pollingEnabled", true}}, "status", 0, 1000));
    ClockSteps::addRows("Mercury meter", kind(Type::MeterMercury, {{"pollingInterval", 25000}},
                                              "meters", 24999, 25000));
    ClockSteps::addRows("CE301 meter", kind(Type::MeterEKT301, {{"pollingInterval", 25000}},
                                            "meters", 24999, 25000));
}

void TestDemoGateway::answersKeepTheirIntervalAcrossClockSteps()
{
    QFETCH(int, stepSeconds);
    QFETCH(int, type);
    QFETCH(QVariantMap, settings);
    QFETCH(QString, timer);
    QFETCH(qint64, earlyMs);
    QFETCH(qint64, intervalMs);
    ManualClock clock(local(7, 15));
    DemoUnderTest gateway(clock);
    Received received(gateway);
    const QUuid device = gateway.attach(Type(type), 40, {}, settings);
    // These names are keys of this test, not the timers' object names. Each maps to the poll step
    // that the timer would trigger.
    const QHash<QString, std::function<void()>> timers{
            {"light", [&] { gateway.pollLightSensors(); }},
            {"temperature", [&] { gateway.pollTempSensors(); }},
            {"contacts", [&] { gateway.pollContactSensors(); }},
            {"beacons", [&] { gateway.pollBeacons(); }},
            {"status", [&] { gateway.pollLampAndRelayStatus(); }},
            {"meters", [&] { gateway.pollMeters(); }},
    };
    // An unknown name would give an empty function, and calling that throws, so a mistyped row
    // stops here with a clear failure.
    QVERIFY(timers.contains(timer));
    received.clear();
    // Every simulated answer carries a signal strength.
    ClockSteps::keepsItsInterval(clock, stepSeconds, earlyMs, intervalMs, [&] {
        // Taking the list also removes it, so each call returns only the answers since the
        // previous one.
        timers.value(timer)();
        return int(received.rssis.take(device).size());
    });
}

QTEST_GUILESS_MAIN(TestDemoGateway)
#include "tst_demogateway.moc"
