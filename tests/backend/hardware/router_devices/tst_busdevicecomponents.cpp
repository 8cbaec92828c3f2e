// The shipped components of the DALI and Modbus gateways against peers that speak the
// real wire format over loopback: the DALI gateway component publishes what the bus
// holds and switches its relay, DALI lamps reach the bus and blink, the DALI light sensor
// follows its readings, and a Modbus register follows and writes its slave's register.
#include "hardware/router_devices/dali/dalirouterdevice.h"
#include "hardware/router_devices/gatewaycomponenttypes.h"

#include "componentfixture.h"
#include "daliunitpeer.h"
#include "tarviktest.h"
#include "testports.h"

#include <QModbusTcpServer>
#include <QSignalSpy>

namespace {

constexpr int slaveAddress = 17;

// The Modbus slave's port: reserved for this program (testports.h), below the ports that
// outgoing connections are given, so that no test beside this one takes it before the slave
// listens.
quint16 freeTcpPort()
{
    return TestPorts::freePortRun(1);
}

} // namespace

class tst_BusDeviceComponents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void daliGatewayPublishesTheBusAndSwitchesItsRelay();
    void daliLampLevelReachesTheBusAndBlinks();
    void daliLightSensorFollowsItsReadings();
    void modbusRegisterFollowsAndWritesItsSlave_data();
    void modbusRegisterFollowsAndWritesItsSlave();

private:
    QUuid startDali();

    std::unique_ptr<ComponentFixture> fixture;
    std::unique_ptr<DaliUnitPeer> peer;
};

void tst_BusDeviceComponents::initTestCase()
{
    registerGatewayComponentQmlTypes();
}

void tst_BusDeviceComponents::init()
{
    fixture = std::make_unique<ComponentFixture>();
    QVERIFY(fixture->loaded);
    peer = std::make_unique<DaliUnitPeer>();
}

void tst_BusDeviceComponents::cleanup()
{
    fixture.reset();
    peer.reset();
}

QUuid tst_BusDeviceComponents::startDali()
{
    if (!peer->listen())
        return {};
    const QUuid uid = fixture->addGateway(
            QStringLiteral("DaliRouter.qml"),
            {{"networkAddress", QStringLiteral("127.0.0.1:%1").arg(peer->port())}});
    auto *gateway = fixture->gateway<DaliRouterDevice>(uid);
    if (!gateway
        || !QTest::qWaitFor(
                [&] {
                    return readQmlProperty(gateway->stateData(), QStringLiteral("status")).toInt()
                            == DaliRouterDevice::StatusReady;
                },
                10000))
        return {};
    return uid;
}

void tst_BusDeviceComponents::daliGatewayPublishesTheBusAndSwitchesItsRelay()
{
    peer->bus.insert(3, {});
    DaliUnitPeer::Ballast sensor;
    sensor.deviceType = 10;
    peer->bus.insert(7, sensor);
    const QUuid uid = startDali();
    QVERIFY(!uid.isNull());
    auto *gateway = fixture->gateway<DaliRouterDevice>(uid);
    DeviceProperties *state = gateway->stateData();
    QTRY_COMPARE(readQmlProperty(state, QStringLiteral("availableLamps")).toList(),
                 QVariantList{3});
    QCOMPARE(readQmlProperty(state, QStringLiteral("availableDali1Sensors")).toList(),
             QVariantList{7});
    QCOMPARE(readQmlProperty(state, QStringLiteral("daliAddressTestCurrent")).toInt(), -1);

    QVERIFY(!peer->relayOn);
    QVERIFY(state->write(QStringLiteral("relayOn"), true));
    QTRY_VERIFY(peer->relayOn);
    peer->clearReceived();
    QVERIFY(state->write(QStringLiteral("relayOn"), true));
    QTest::qWait(100);
    QCOMPARE(peer->receivedCommands(QStringLiteral("setrelay")).size(), 0);

    // The bus-wide switch-off is one of the gateway's functions.
    QVERIFY(fixture->controller.hostDevices().callDeviceFunction(uid, "forceOffBroadcast", {}));
    QTRY_VERIFY(!peer->received.isEmpty());
}

void tst_BusDeviceComponents::daliLampLevelReachesTheBusAndBlinks()
{
    peer->bus.insert(5, {});
    const QUuid gateway = startDali();
    QVERIFY(!gateway.isNull());
    const QUuid lamp = fixture->addDevice(QStringLiteral("DaliLamp.qml"),
                                          Model::TypedValue::fromInteger(5), gateway,
                                          {{"fadeSpeed", 0}});
    // Bound to its gateway, the lamp sends its level.
    QTRY_VERIFY_WITH_TIMEOUT(peer->bus.value(5).level > 0, 5000);
    const int full = peer->bus.value(5).level;
    QVERIFY(fixture->write(lamp, QStringLiteral("power"), 0));
    QTRY_COMPARE_WITH_TIMEOUT(int(peer->bus.value(5).level), 0, 5000);
    QCOMPARE(fixture->records(lamp).last(), QVariantMap({{"power", 0.0}}));
    QVERIFY(fixture->write(lamp, QStringLiteral("power"), 100));
    QTRY_COMPARE_WITH_TIMEOUT(int(peer->bus.value(5).level), full, 5000);

    // A lit lamp blinks off first, then comes back to its level; the state keeps it.
    const int records = fixture->records(lamp).size();
    QVERIFY(fixture->controller.callDeviceFunction(lamp, "blink", {}));
    QTRY_COMPARE_WITH_TIMEOUT(int(peer->bus.value(5).level), 0, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(int(peer->bus.value(5).level), full, 3000);
    QCOMPARE(fixture->state(lamp, QStringLiteral("power")).toDouble(), 100.0);
    QCOMPARE(fixture->records(lamp).size(), records);

    // Once the blink has restored the level, a dim lamp blinks on first.
    auto *blinkTimer = fixture->device(lamp)->property("blinkTimer").value<QObject *>();
    QVERIFY(blinkTimer);
    QTRY_VERIFY_WITH_TIMEOUT(!blinkTimer->property("running").toBool(), 10000);
    QCOMPARE(int(peer->bus.value(5).level), full);
    QVERIFY(fixture->write(lamp, QStringLiteral("power"), 10));
    QTRY_VERIFY_WITH_TIMEOUT(peer->bus.value(5).level < full, 5000);
    QVERIFY(fixture->controller.callDeviceFunction(lamp, "blink", {}));
    QTRY_COMPARE_WITH_TIMEOUT(int(peer->bus.value(5).level), full, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(int(peer->bus.value(5).level), 0, 3000);
    QCOMPARE(fixture->state(lamp, QStringLiteral("power")).toDouble(), 10.0);
}

void tst_BusDeviceComponents::daliLightSensorFollowsItsReadings()
{
    DaliUnitPeer::Ballast sensor;
    sensor.deviceType = 10;
    sensor.lux = 345;
    peer->bus.insert(7, sensor);
    const QUuid gateway = startDali();
    QVERIFY(!gateway.isNull());
    QSignalSpy readings(fixture->gateway<DaliRouterDevice>(gateway),
                        &RouterDeviceBase::incomingDataChanged);
    const QUuid uid = fixture->addDevice(QStringLiteral("Dali1LightSensor.qml"),
                                         Model::TypedValue::fromInteger(7), gateway,
                                         {{"pollingInterval", 200}});
    QTRY_VERIFY_WITH_TIMEOUT(!readings.isEmpty(), 10000);
    // The gateway's reading, as the sensor's coarse scale gives it, is stored unchanged.
    const int lux = readings.last().at(2).toInt();
    QVERIFY(qAbs(lux - 345) < 20);
    QTRY_COMPARE(fixture->state(uid, QStringLiteral("brightness")).toInt(), lux);
    QCOMPARE(fixture->records(uid).last(), QVariantMap({{"value", lux}}));

    // The indicator blinks on at once and off half a second later.
    peer->clearReceived();
    QVERIFY(fixture->controller.callDeviceFunction(uid, "blink", {}));
    QTRY_COMPARE(peer->countRaw({15, 5}), 1);
    QTRY_COMPARE(peer->countRaw({15, 0}), 1);
    QTRY_COMPARE(peer->countRaw({15, 5}), 2);
}

void tst_BusDeviceComponents::modbusRegisterFollowsAndWritesItsSlave_data()
{
    QTest::addColumn<int>("registerType");
    QTest::addColumn<bool>("writable");
    QTest::newRow("holding register") << 3 << true;
    QTest::newRow("input register") << 2 << false;
}

void tst_BusDeviceComponents::modbusRegisterFollowsAndWritesItsSlave()
{
    QFETCH(int, registerType);
    QFETCH(bool, writable);
    const auto table = QModbusDataUnit::RegisterType(registerType + 1);

    const quint16 port = freeTcpPort();
    QModbusTcpServer slave;
    QModbusDataUnitMap map;
    map.insert(table, QModbusDataUnit(table, 0, 32));
    slave.setMap(map);
    slave.setServerAddress(slaveAddress);
    slave.setData(table, 10, 0x1234);
    slave.setConnectionParameter(QModbusDevice::NetworkAddressParameter, "127.0.0.1");
    slave.setConnectionParameter(QModbusDevice::NetworkPortParameter, port);
    QVERIFY(slave.connectDevice());

    const QUuid gateway = fixture->addGateway(
            QStringLiteral("ModbusTCPRouter.qml"),
            {{"networkAddress", QStringLiteral("127.0.0.1:%1").arg(port)}, {"timeout", 200}});
    QVERIFY(!gateway.isNull());
    const QUuid uid = fixture->addDevice(
            QStringLiteral("ModbusRegister.qml"), Model::TypedValue::fromInteger(slaveAddress),
            gateway,
            {{"registerType", registerType}, {"dataType", 1}, {"startAddress", 10},
             {"pollingInterval", 100}});
    QVERIFY(!uid.isNull());
    QTRY_COMPARE_WITH_TIMEOUT(fixture->state(uid, QStringLiteral("value")).toInt(), 0x1234, 10000);

    // A received value is not written back; a written one reaches a writable register.
    QVERIFY(fixture->write(uid, QStringLiteral("value"), 300));
    quint16 stored = 0;
    if (writable) {
        QTRY_VERIFY_WITH_TIMEOUT(slave.data(table, 10, &stored) && stored == 300, 5000);
    } else {
        // The next poll restores the slave's value, which stays unchanged.
        QTRY_COMPARE_WITH_TIMEOUT(fixture->state(uid, QStringLiteral("value")).toInt(), 0x1234,
                                  5000);
        QVERIFY(slave.data(table, 10, &stored));
        QCOMPARE(stored, quint16(0x1234));
    }
    slave.setData(table, 10, 0x0102);
    QTRY_COMPARE_WITH_TIMEOUT(fixture->state(uid, QStringLiteral("value")).toInt(), 0x0102, 5000);
    slave.disconnectDevice();
}

TARVIK_TEST_MAIN(tst_BusDeviceComponents)
#include "tst_busdevicecomponents.moc"
