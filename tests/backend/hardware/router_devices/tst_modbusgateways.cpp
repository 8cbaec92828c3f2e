// The Modbus master gateways against Qt's own Modbus servers: a Modbus TCP server on
// loopback and a Modbus RTU server at the far end of a serial line made of two
// pseudo-terminal pairs joined back to back. Reads, writes, held writes, and the faults
// of a server that stops and comes back.
#include "clocksteps.h"
#include "hardware/host_devices/serialportclaims.h"
#include "hardware/router_devices/modbus/rtu/modbusrturouterdevice.h"
#include "hardware/router_devices/modbus/tcp/modbustcprouterdevice.h"
#include "manualclock.h"
#include "pseudoterminal.h"
#include "testports.h"

#include <QModbusRtuSerialClient>
#include <QModbusRtuSerialServer>
#include <QModbusTcpServer>
#include <QSerialPort>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTest>

#include <memory>

namespace {

// Both ends use this one number: slaveWithRegisters gives it to the server and registerDevice
// writes it into each descriptor, so requests are addressed to the unit that answers.
constexpr int slaveAddress = 17;
// An upper bound, not a delay: the QTRY checks and qWaitFor return as soon as their condition
// holds, so only a failing test spends the whole time.
constexpr int waitMs = 8000;

// The persistent data a Modbus gateway component declares.
class ModbusGatewayParameters : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString networkAddress MEMBER networkAddress NOTIFY changed)
    Q_PROPERTY(QString port MEMBER port NOTIFY changed)
    Q_PROPERTY(int speed MEMBER speed NOTIFY changed)
    Q_PROPERTY(int interframeDelay MEMBER interframeDelay NOTIFY changed)
    Q_PROPERTY(int turnaroundDelay MEMBER turnaroundDelay NOTIFY changed)
    Q_PROPERTY(int timeout MEMBER timeout NOTIFY changed)
    Q_PROPERTY(int retries MEMBER retries NOTIFY changed)

public:
    // An empty address, or an empty port on RTU, leaves the gateway with nothing to connect to.
    // Tests that need a link fill these in before initialiseGateway, which copies the values once.
    QString networkAddress;
    QString port;
    int speed = 19200;
    int interframeDelay = -1;
    int turnaroundDelay = 100;
    // trafficKeepsItsIntervalAcrossClockSteps relies on this default: its 300 ms resend interval
    // is this time-out. Change one and the other must follow.
    int timeout = 300;
    int retries = 0;

signals:
    void changed();
};

// Joins two pseudo-terminal pairs: what one port writes, the other reads.
class NullModem
{
public:
    // The relay lambdas hold references to the two members, so the object must stay at one address
    // for as long as it lives. rtuFindsReplugedAdapter, which replaces its line, therefore keeps
    // it behind a unique_ptr and builds a new one.
    NullModem()
    {
        // With a pair missing, both notifiers stay null and nothing is relayed. The caller has to
        // ask isValid() before using the follower paths.
        if (!first.isValid() || !second.isValid())
            return;
        relay(first, second, firstNotifier);
        relay(second, first, secondNotifier);
    }
    bool isValid() const { return first.isValid() && second.isValid(); }

    PseudoTerminal first;
    PseudoTerminal second;

private:
    // Carries one direction only, hence the two calls with the ends swapped. Bytes move only while
    // this thread's event loop runs, so a test that blocks without processing events stops the
    // serial line as well.
    static void relay(const PseudoTerminal &from, const PseudoTerminal &to,
                      std::unique_ptr<QSocketNotifier> &notifier)
    {
        notifier = std::make_unique<QSocketNotifier>(from.leaderHandle(), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [&from, &to] {
            char buffer[512];
            // Takes at most 512 bytes a time. Anything left keeps the descriptor readable, so the
            // notifier fires again and a longer burst arrives in pieces but in order. End of file
            // and errors give zero or less and are dropped.
            const ssize_t got = ::read(from.leaderHandle(), buffer, sizeof buffer);
            if (got > 0)
                to.writeToFollower(QByteArray(buffer, qsizetype(got)));
        });
    }

    // Declared after the terminals on purpose of lifetime: members are destroyed in reverse order,
    // so the notifiers stop watching before the descriptors they watch go away.
    std::unique_ptr<QSocketNotifier> firstNotifier;
    std::unique_ptr<QSocketNotifier> secondNotifier;
};

// The Modbus slave's port: reserved for this program (testports.h), below the ports that
// outgoing connections are given, so that no test beside this one takes it before the slave
// listens.
quint16 freeTcpPort()
{
    // Asks for a run of one port. Each test calls this once and gives the same number to slave and
    // gateway.
    return TestPorts::freePortRun(1);
}

// Takes ownership of the server passed in and returns it filled but not connected. A caller that
// keeps the raw pointer as well, as the RefusingSlave tests do, may use it only while the returned
// pointer lives.
std::unique_ptr<QModbusServer> slaveWithRegisters(QModbusServer *server)
{
    std::unique_ptr<QModbusServer> slave(server);
    QModbusDataUnitMap map;
    // Each of the four tables gets addresses 0 to 31, all zero. The tests stay inside that range
    // with 4, 10 and 11; an address beyond it would be answered with an exception.
    for (const auto type : {QModbusDataUnit::DiscreteInputs, QModbusDataUnit::Coils,
                            QModbusDataUnit::InputRegisters, QModbusDataUnit::HoldingRegisters})
        map.insert(type, QModbusDataUnit(type, 0, 32));
    // The map must be in place before setData, which fails for an address the map does not hold.
    slave->setMap(map);
    slave->setServerAddress(slaveAddress);
    // 0x1234 is 4660 in decimal, the value the first reads are compared with. As the other
    // registers hold zero, seeing it proves that the right address was read.
    slave->setData(QModbusDataUnit::HoldingRegisters, 10, 0x1234);
    return slave;
}

// A TCP slave with registers, set to listen on the loopback port (not yet connected).
std::unique_ptr<QModbusServer> loopbackSlave(QModbusTcpServer *server, quint16 port)
{
    // Connecting is left to the caller, so heldWriteGoesOutAfterReconnection can start its gateway
    // while nobody listens on the port yet.
    auto slave = slaveWithRegisters(server);
    slave->setConnectionParameter(QModbusDevice::NetworkAddressParameter, "127.0.0.1");
    slave->setConnectionParameter(QModbusDevice::NetworkPortParameter, port);
    return slave;
}

// registerType is the component's own number, not Qt's enum value: the tests pair 0 with discrete
// inputs, 1 with coils, 2 with input registers and 3 with holding registers. So registerDevice(3,
// 1, 10) is one 16-bit word at holding register 10. The default interval polls ten times a second;
// tests about writes pass 60000 to keep periodic reads out of the way.
Model::DeviceDescriptor registerDevice(int registerType, int dataType, int startAddress,
                                       int pollingInterval = 100)
{
    Model::DeviceDescriptor device;
    // A new uid for each call keeps two devices of one test apart in ReadRecorder, although they
    // share the slave address.
    device.uid = QUuid::createUuid();
    device.address = Model::TypedValue::fromInteger(slaveAddress);
    device.persistentData = {{"registerType", registerType},
                             {"dataType", dataType},
                             {"startAddress", startAddress},
                             {"pollingInterval", pollingInterval}};
    return device;
}

// Works for both gateways because the init arguments are the same. The parameters object is handed
// over and also read out here, so its values have to be set before this call.
template<typename Gateway>
void initialiseGateway(Gateway &gateway, ModbusGatewayParameters *parameters, const char *qml)
{
    gateway.setPersistentData(parameters);
    QVariantMap values;
    // Starting at propertyOffset() leaves out objectName, which QObject itself declares. What
    // remains goes in under the property's name, for example "timeout" with 300, the same keys
    // that configure() takes.
    for (int i = parameters->metaObject()->propertyOffset();
         i < parameters->metaObject()->propertyCount(); ++i) {
        const QMetaProperty property = parameters->metaObject()->property(i);
        values.insert(property.name(), property.read(parameters));
    }
    gateway.init(nullptr, nullptr, values, {}, QUrl(qml), QUuid::createUuid(), QUuid(), 1,
                 Model::TypedValue::fromInteger(0), QUuid());
}

// The last register values the gateway reported for a device.
struct ReadRecorder
{
    // Construct it before attachDevice, or the first reports are missed. The lambdas keep this
    // object's address, so it must not be copied or moved once connected.
    explicit ReadRecorder(ModbusRouterDeviceBase &gateway)
    {
        QObject::connect(&gateway, &ModbusRouterDeviceBase::modbusDataReceived, &gateway,
                         [this](const QUuid &uid, const QModbusDataUnit &unit) {
                             // Only the newest values are kept. A test that waits for a new
                             // reading needs a value different from the one before, or the old
                             // entry satisfies the check at once.
                             last[uid] = unit.values();
                         });
        QObject::connect(&gateway, &RouterDeviceBase::deviceNoResponse, &gateway,
                         [this](const QUuid &uid, bool on) { noResponse[uid] = on; });
        QObject::connect(&gateway, &RouterDeviceBase::deviceRouterDisconnected, &gateway,
                         [this](const QUuid &uid, bool on) { routerDisconnected[uid] = on; });
    }
    // Looking up a uid without an entry gives an empty list, and false in the two flag tables. A
    // check for false therefore also holds when nothing was reported; a check for true needs a
    // real signal.
    QHash<QUuid, QList<quint16>> last;
    QHash<QUuid, bool> noResponse;
    QHash<QUuid, bool> routerDisconnected;
};

// A slave that refuses its first writes (the server answers them with an exception) and
// takes the later ones.
class RefusingSlave : public QModbusTcpServer
{
public:
    // Counts down with each refused write. It must stay zero while the slave is being filled,
    // because setData passes through writeData too and the starting value would be refused.
    int refusals = 0;
    int writes = 0;

protected:
    // Counts the attempt first, refused or not, so writes shows how often something was sent and
    // not how often it was stored.
    bool writeData(const QModbusDataUnit &unit) override
    {
        ++writes;
        if (refusals > 0) {
            --refusals;
            // Returning before the base class is called leaves the register as it was, so a later
            // check of the stored value can only succeed through a write that was let through.
            return false;
        }
        return QModbusTcpServer::writeData(unit);
    }
};

} // namespace

// The class has no fields, so no slot can build on what an earlier one left. The one thing shared
// between slots is the serial port lister, which is process-wide; the tests that replace it put
// the previous one back.
class tst_ModbusGateways : public QObject
{
    Q_OBJECT

private slots:
    void tcpReadsWritesAndSurvivesOutage();
    void rtuReadsAndWritesOverSerialLine();
    void rtuFindsReplugedAdapter();
    void writeAcceptance_data();
    void writeAcceptance();
    void heldWriteGoesOutAfterReconnection();
    void refusedWriteIsSentAgain();
    void otherKindsAreNotSupported();
    void tcpAddress_data();
    void tcpAddress();
    void rtuConfigureAppliesDelaysAndTimeout();
    void rtuPortFollowsAdapter_data();
    void rtuPortFollowsAdapter();
    void rtuPortIsClaimed();
    void trafficKeepsItsIntervalAcrossClockSteps_data();
    void trafficKeepsItsIntervalAcrossClockSteps();
};

void tst_ModbusGateways::tcpReadsWritesAndSurvivesOutage()
{
    const quint16 port = freeTcpPort();
    auto slave = loopbackSlave(new QModbusTcpServer, port);
    QVERIFY(slave->connectDevice());

    ModbusTCPRouterDevice gateway;
    // In place before the devices are attached, so that it hears the very first report for each of
    // them.
    ReadRecorder reads(gateway);
    auto *parameters = new ModbusGatewayParameters;
    parameters->networkAddress = QStringLiteral("127.0.0.1:%1").arg(port);
    initialiseGateway(gateway, parameters, "ModbusTCPRouter.qml");
    // Holding register 10 as one word, the register that slaveWithRegisters filled with 0x1234.
    const Model::DeviceDescriptor device = registerDevice(3, 1, 10);
    gateway.attachDevice(int(Device::DeviceType::ModbusUnit), device);
    // What the slave holds after the outage is read through a register the gateway never
    // writes: a write whose answer came late is rightly sent again once the slave is back, and
    // would put its value over one the slave was given meanwhile.
    const Model::DeviceDescriptor reader = registerDevice(2, 1, 11);
    gateway.attachDevice(int(Device::DeviceType::ModbusUnit), reader);

    QTRY_COMPARE_WITH_TIMEOUT(reads.last.value(device.uid), QList<quint16>{4660}, waitMs);
    QCOMPARE(gateway.getCurrentFaultCode(), Model::Fault::FaultNone);
    QCOMPARE(reads.routerDisconnected.value(device.uid), false);

    // True means that the write was taken for sending, not that the slave has it. Hence the wait
    // on the slave's own table that follows.
    QVERIFY(gateway.writeRegister(device.uid,
                                  QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 10, QList<quint16>{300})));
    quint16 stored = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
            slave->data(QModbusDataUnit::HoldingRegisters, 10, &stored) && stored == 300, waitMs);
    // The next poll has to bring the written value back, which shows that reads go on after a
    // write and are not answered from the earlier 4660.
    QTRY_COMPARE_WITH_TIMEOUT(reads.last.value(device.uid), QList<quint16>{300}, waitMs);

    // The slave stops: a communication fault, and every device marked.
    slave->disconnectDevice();
    QTRY_COMPARE_WITH_TIMEOUT(gateway.getCurrentFaultCode(), Model::Fault::FaultCommunication,
                              waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(reads.routerDisconnected.value(device.uid), true, waitMs);
    // The gateway must be trying again by itself, since nothing below calls on it to reconnect.
    QVERIFY(gateway.isReconnecting());

    // And it comes back: the reconnect timer finds it.
    slave->setData(QModbusDataUnit::InputRegisters, 11, 0x0102);
    // The register was set first, so the first read after the reconnection already finds the new
    // value. The two bytes of 0x0102 differ, so swapped bytes would read as 0x0201 and fail the
    // check.
    QVERIFY(slave->connectDevice());
    QTRY_COMPARE_WITH_TIMEOUT(gateway.getCurrentFaultCode(), Model::Fault::FaultNone, waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(reads.routerDisconnected.value(device.uid), false, waitMs);
    // This value was not in the slave before the outage, so the reading must have been made after
    // it; the fault and flag checks alone would not show that polling started again.
    QTRY_COMPARE_WITH_TIMEOUT(reads.last.value(reader.uid), QList<quint16>{0x0102}, waitMs);
    QVERIFY(!gateway.isReconnecting());
}

void tst_ModbusGateways::rtuReadsAndWritesOverSerialLine()
{
    // Declared before the slave and the gateway and so destroyed after them: both have closed
    // their ports by the time the line goes away.
    NullModem line;
    if (!line.isValid())
        QSKIP("No pseudo-terminals on this machine");
    auto slave = slaveWithRegisters(new QModbusRtuSerialServer);
    slave->setConnectionParameter(QModbusDevice::SerialPortNameParameter,
                                  line.second.followerPath());
    // Equal to the default speed in ModbusGatewayParameters; both ends of the line have to be set
    // to the same rate.
    slave->setConnectionParameter(QModbusDevice::SerialBaudRateParameter, 19200);
    QVERIFY2(slave->connectDevice(), qPrintable(slave->errorString()));

    ModbusRTURouterDevice gateway;
    ReadRecorder reads(gateway);
    auto *parameters = new ModbusGatewayParameters;
    // The gateway opens the first follower and the slave the second. Each writes to its own pair,
    // and the relay carries the bytes over to the other.
    parameters->port = line.first.followerPath();
    // A round trip here passes through the relay in this process's event loop, and 500 ms gives it
    // more room than the default 300.
    parameters->timeout = 500;
    initialiseGateway(gateway, parameters, "ModbusRTURouter.qml");
    const Model::DeviceDescriptor device = registerDevice(3, 1, 10, 200);
    gateway.attachDevice(int(Device::DeviceType::ModbusUnit), device);
    // Read through a register the gateway never writes, as on TCP above.
    const Model::DeviceDescriptor reader = registerDevice(2, 1, 11, 200);
    gateway.attachDevice(int(Device::DeviceType::ModbusUnit), reader);

    QTRY_COMPARE_WITH_TIMEOUT(reads.last.value(device.uid), QList<quint16>{4660}, waitMs);
    QCOMPARE(gateway.getCurrentFaultCode(), Model::Fault::FaultNone);
    QCOMPARE(reads.noResponse.value(device.uid), false);

    QVERIFY(gateway.writeRegister(device.uid,
                                  QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 10, QList<quint16>{300})));
    quint16 stored = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
            slave->data(QModbusDataUnit::HoldingRegisters, 10, &stored) && stored == 300, waitMs);

    // A silent slave on a serial line: the port stays open (the gateway's own link is
    // fine), the requests time out and the device is reported as not responding until
    // the slave answers again.
    slave->disconnectDevice();
    // Unlike the TCP test, the mark is noResponse and not routerDisconnected, because the link in
    // question is the gateway's own port, which is still open.
    QTRY_COMPARE_WITH_TIMEOUT(reads.noResponse.value(device.uid), true, waitMs);
    slave->setData(QModbusDataUnit::InputRegisters, 11, 0x0A0B);
    QVERIFY(slave->connectDevice());
    // The reader's flag may be false simply because it was never set. The firm proof is the next
    // check: 0x0A0B was stored during the silence and can be read only after it.
    QTRY_COMPARE_WITH_TIMEOUT(reads.noResponse.value(reader.uid), false, waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(reads.last.value(reader.uid), QList<quint16>{0x0A0B}, waitMs);
}

void tst_ModbusGateways::rtuFindsReplugedAdapter()
{
    // Held by pointer so that it can be destroyed in mid-test, as a pulled adapter, and built anew
    // under other names.
    auto line = std::make_unique<NullModem>();
    if (!line->isValid())
        QSKIP("No pseudo-terminals on this machine");
    // The adapter is known by its serial number; the system lists it under the
    // pseudo-terminal's name, which changes when it is plugged in again.
    QString adapterPath = line->first.followerPath();
    // The lambda refers to adapterPath itself, so assigning to that variable later changes what
    // the next enumeration finds. The previous lister is kept, to be put back before the variable
    // ends.
    const auto previous = SerialPortEnumerator::setLister([&adapterPath] {
        return QList<SerialPortInfo>{{adapterPath, adapterPath, "RTU42"}};
    });
    auto slave = slaveWithRegisters(new QModbusRtuSerialServer);
    slave->setConnectionParameter(QModbusDevice::SerialPortNameParameter,
                                  line->second.followerPath());
    slave->setConnectionParameter(QModbusDevice::SerialBaudRateParameter, 19200);
    QVERIFY(slave->connectDevice());

    ModbusRTURouterDevice gateway;
    ReadRecorder reads(gateway);
    auto *parameters = new ModbusGatewayParameters;
    // The name before the # is in no list here. Only the serial number after it can lead to the
    // pseudo-terminal, so a successful read proves the look-up.
    parameters->port = QStringLiteral("ttyUSB9#RTU42");
    initialiseGateway(gateway, parameters, "ModbusRTURouter.qml");
    const Model::DeviceDescriptor device = registerDevice(3, 1, 10, 200);
    gateway.attachDevice(int(Device::DeviceType::ModbusUnit), device);
    QTRY_COMPARE_WITH_TIMEOUT(reads.last.value(device.uid), QList<quint16>{4660}, waitMs);

    // Unplugged: the port fails under the client.
    slave->disconnectDevice();
    // The slave has let go of its side already. Destroying the pairs now leaves the gateway
    // holding a port whose far end is gone, which it must report as a communication fault and not
    // as a silent device.
    line.reset();
    QTRY_COMPARE_WITH_TIMEOUT(gateway.getCurrentFaultCode(), Model::Fault::FaultCommunication,
                              waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(reads.routerDisconnected.value(device.uid), true, waitMs);

    // Plugged in again under another name.
    line = std::make_unique<NullModem>();
    QVERIFY(line->isValid());
    // From here on the lister gives the new path for the same serial number. The gateway is told
    // nothing; it has to resolve the port again when it reconnects.
    adapterPath = line->first.followerPath();
    slave->setConnectionParameter(QModbusDevice::SerialPortNameParameter,
                                  line->second.followerPath());
    // Set before the slave is connected and different from 0x1234, because the recorder still
    // holds 4660 from before the unplugging.
    slave->setData(QModbusDataUnit::HoldingRegisters, 10, 0x0C0D);
    QVERIFY(slave->connectDevice());
    QTRY_COMPARE_WITH_TIMEOUT(gateway.getCurrentFaultCode(), Model::Fault::FaultNone, waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(reads.last.value(device.uid), QList<quint16>{0x0C0D}, waitMs);
    // Shows that the client was moved to the new name, which the value read above proves only
    // indirectly.
    QCOMPARE(gateway.client()->connectionParameter(QModbusDevice::SerialPortNameParameter)
                     .toString(),
             adapterPath);
    slave.reset();
    // The lister in place refers to a local variable of this test, so it must be replaced before
    // the function returns.
    SerialPortEnumerator::setLister(previous);
}

void tst_ModbusGateways::writeAcceptance_data()
{
    QTest::addColumn<int>("registerType");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("unitType");
    QTest::addColumn<QList<quint16>>("values");
    QTest::addColumn<bool>("accepted");

    const int holding = QModbusDataUnit::HoldingRegisters;
    QTest::newRow("holding uint16") << 3 << 1 << holding << QList<quint16>{300} << true;
    // Data type 4 fills two registers, so it takes exactly two words. The row with one word is the
    // counterpart: half a float must be refused and not written in part.
    QTest::newRow("holding float32") << 3 << 4 << holding << QList<quint16>{1, 2} << true;
    QTest::newRow("coil") << 1 << 1 << int(QModbusDataUnit::Coils) << QList<quint16>{1} << true;
    QTest::newRow("float32 given one word") << 3 << 4 << holding << QList<quint16>{1} << false;
    // Input registers and discrete inputs are read-only in Modbus, so the gateway has to turn
    // these away itself; the slave must see no request.
    QTest::newRow("input register") << 2 << 1 << int(QModbusDataUnit::InputRegisters)
                                    << QList<quint16>{7} << false;
    QTest::newRow("discrete input") << 0 << 1 << int(QModbusDataUnit::DiscreteInputs)
                                    << QList<quint16>{1} << false;
    // Attached as a coil but written as a holding register: the unit must match the type the
    // device was attached with, even where that type could be written.
    QTest::newRow("other type than attached") << 1 << 1 << holding << QList<quint16>{1} << false;
}

void tst_ModbusGateways::writeAcceptance()
{
    QFETCH(int, registerType);
    QFETCH(int, dataType);
    QFETCH(int, unitType);
    QFETCH(QList<quint16>, values);
    QFETCH(bool, accepted);

    const quint16 port = freeTcpPort();
    auto slave = loopbackSlave(new QModbusTcpServer, port);
    QVERIFY(slave->connectDevice());
    // Made after the slave was filled, so the starting value at register 10 is not counted and one
    // write gives a size of exactly one.
    QSignalSpy written(slave.get(), &QModbusServer::dataWritten);

    ModbusTCPRouterDevice gateway;
    auto *parameters = new ModbusGatewayParameters;
    parameters->networkAddress = QStringLiteral("127.0.0.1:%1").arg(port);
    initialiseGateway(gateway, parameters, "ModbusTCPRouter.qml");
    const Model::DeviceDescriptor device = registerDevice(registerType, dataType, 4, 60000);
    gateway.attachDevice(int(Device::DeviceType::ModbusUnit), device);
    // The link must be up first. Without it writeRegister also answers false, for a write it
    // merely holds back, and an accepted row would look like a refused one.
    QTRY_VERIFY_WITH_TIMEOUT(
            gateway.client() && gateway.client()->state() == QModbusDevice::ConnectedState,
            waitMs);

    const QModbusDataUnit unit(QModbusDataUnit::RegisterType(unitType), 4, values);
    QCOMPARE(gateway.writeRegister(device.uid, unit), accepted);
    if (accepted) {
        QTRY_COMPARE_WITH_TIMEOUT(written.size(), 1, waitMs);
        // Asks for as many words as were written, so both halves of the float are compared and not
        // only the first.
        QModbusDataUnit stored(QModbusDataUnit::RegisterType(unitType), 4, values.size());
        QVERIFY(slave->data(&stored));
        // A coil set on goes over the wire as 0xFF00, which Qt's server keeps as it is.
        if (unitType == QModbusDataUnit::Coils)
            QCOMPARE(stored.value(0) != 0, values.value(0) != 0);
        else
            QCOMPARE(stored.values(), values);
    } else {
        // That nothing arrives cannot be waited for as a condition, so the event loop runs for 200
        // ms to let a wrongly sent write reach the loopback slave.
        QTest::qWait(200);
        QCOMPARE(written.size(), 0);
    }
}

void tst_ModbusGateways::heldWriteGoesOutAfterReconnection()
{
    const quint16 port = freeTcpPort();
    auto slave = loopbackSlave(new QModbusTcpServer, port);

    ModbusTCPRouterDevice gateway;
    auto *parameters = new ModbusGatewayParameters;
    parameters->networkAddress = QStringLiteral("127.0.0.1:%1").arg(port);
    initialiseGateway(gateway, parameters, "ModbusTCPRouter.qml");
    const Model::DeviceDescriptor device = registerDevice(3, 1, 10, 60000);
    gateway.attachDevice(int(Device::DeviceType::ModbusUnit), device);
    // It is enough that the client exists. Connected it cannot be, because nothing listens on the
    // port.
    QTRY_VERIFY_WITH_TIMEOUT(gateway.client() != nullptr, waitMs);

    // No slave yet: the write is kept; the newer value replaces the older one.
    const auto write = [&](quint16 value) {
        return gateway.writeRegister(
                device.uid, QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 10, QList<quint16>{value}));
    };
    // False here says "not sent now", not "rejected": the value is kept for the device. Of the two
    // writes only the latest, 555, has to reach the slave once it listens.
    QVERIFY(!write(100));
    QVERIFY(!write(555));
    QVERIFY(slave->connectDevice());
    quint16 stored = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
            slave->data(QModbusDataUnit::HoldingRegisters, 10, &stored) && stored == 555, waitMs);
}

void tst_ModbusGateways::refusedWriteIsSentAgain()
{
    const quint16 port = freeTcpPort();
    // The raw pointer gives access to the counters, while loopbackSlave's result owns the object.
    auto *refusing = new RefusingSlave;
    auto slave = loopbackSlave(refusing, port);
    QVERIFY(slave->connectDevice());

    ModbusTCPRouterDevice gateway;
    ReadRecorder reads(gateway);
    auto *parameters = new ModbusGatewayParameters;
    parameters->networkAddress = QStringLiteral("127.0.0.1:%1").arg(port);
    initialiseGateway(gateway, parameters, "ModbusTCPRouter.qml");
    const Model::DeviceDescriptor device = registerDevice(3, 1, 10, 60000);
    gateway.attachDevice(int(Device::DeviceType::ModbusUnit), device);
    QTRY_VERIFY_WITH_TIMEOUT(gateway.client() != nullptr
                                     && gateway.client()->state() == QModbusDevice::ConnectedState,
                             waitMs);

    // The slave's own set-up wrote through the same path: count from here.
    refusing->writes = 0;
    // Set only now, after set-up and connection. Two refusals and one success make three attempts,
    // the count checked below.
    refusing->refusals = 2;
    // Accepted although the slave is about to refuse it. The answer comes later and shows as the
    // noResponse mark.
    QVERIFY(gateway.writeRegister(
            device.uid, QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 10, QList<quint16>{777})));
    // The refusal marks the device; the gateway sends the same write again by itself
    // until the slave takes it.
    QTRY_COMPARE_WITH_TIMEOUT(reads.noResponse.value(device.uid), true, waitMs);
    quint16 stored = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
            slave->data(QModbusDataUnit::HoldingRegisters, 10, &stored) && stored == 777, waitMs);
    // Exactly three: fewer would mean a refusal was missed, more that the write was sent again
    // after the slave had taken it.
    QCOMPARE(refusing->writes, 3);
    QTRY_COMPARE_WITH_TIMEOUT(reads.noResponse.value(device.uid), false, waitMs);
}

// The gateway is not even initialised: the kind is checked in attachDevice, before a client or an
// address matters. The report comes during the call, so no waiting is needed, and the device is
// not filed, which is why a write for its uid is refused.
void tst_ModbusGateways::otherKindsAreNotSupported()
{
    ModbusTCPRouterDevice gateway;
    QSignalSpy notSupported(&gateway, &RouterDeviceBase::deviceNotSupported);
    const Model::DeviceDescriptor device = registerDevice(3, 1, 10);
    gateway.attachDevice(int(Device::DeviceType::Lamp), device);
    QCOMPARE(notSupported.size(), 1);
    QCOMPARE(notSupported.front().front().toUuid(), device.uid);
    QVERIFY(gateway.devices().isEmpty());
    QVERIFY(!gateway.writeRegister(device.uid,
                                   QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 10, QList<quint16>{1})));
}

void tst_ModbusGateways::tcpAddress_data()
{
    QTest::addColumn<QString>("networkAddress");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    // Without a number after the colon the port is 502, the standard one for Modbus TCP. The empty
    // text keeps that port too, with an empty host.
    QTest::newRow("host only") << "plc.local" << "plc.local" << 502;
    QTest::newRow("host and port") << "10.0.0.5:1502" << "10.0.0.5" << 1502;
    QTest::newRow("empty") << "" << "" << 502;
}

void tst_ModbusGateways::tcpAddress()
{
    QFETCH(QString, networkAddress);
    QFETCH(QString, host);
    QFETCH(int, port);

    ModbusTCPRouterDevice gateway;
    initialiseGateway(gateway, new ModbusGatewayParameters, "ModbusTCPRouter.qml");
    const Model::DeviceDescriptor device = registerDevice(3, 1, 10);
    gateway.attachDevice(int(Device::DeviceType::ModbusUnit), device);
    // Made after attachDevice, so it holds only what configure() reports and not the mark given
    // when the device was attached.
    QSignalSpy marks(&gateway, &RouterDeviceBase::deviceRouterDisconnected);
    // Only two keys are passed; both the gateway's own getters and the client's parameters must
    // then show them.
    gateway.configure({{"networkAddress", networkAddress}, {"timeout", 250}});

    QCOMPARE(gateway.host(), host);
    QCOMPARE(gateway.port(), port);
    QCOMPARE(gateway.client()->connectionParameter(QModbusDevice::NetworkAddressParameter)
                     .toString(),
             host);
    QCOMPARE(gateway.client()->connectionParameter(QModbusDevice::NetworkPortParameter).toInt(),
             port);
    QCOMPARE(gateway.client()->timeout(), 250);
    QCOMPARE(gateway.timeout(), 250);
    if (host.isEmpty()) {
        // Nothing to connect to: idle, the device told, no fault recorded.
        QCOMPARE(gateway.client()->state(), QModbusDevice::UnconnectedState);
        QVERIFY(!gateway.isReconnecting());
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks.front().at(1).toBool(), true);
        QCOMPARE(gateway.getCurrentFaultCode(), Model::Fault::FaultNone);
    } else {
        // Checked straight after configure(), without running the event loop, so it holds before
        // an attempt has had time to succeed or fail.
        QVERIFY(gateway.isReconnecting());
    }
}

void tst_ModbusGateways::rtuConfigureAppliesDelaysAndTimeout()
{
    ModbusRTURouterDevice gateway;
    initialiseGateway(gateway, new ModbusGatewayParameters, "ModbusRTURouter.qml");
    gateway.configure({{"interframeDelay", 2000}, {"turnaroundDelay", 150}, {"timeout", 700}});
    // client() returns the general Modbus client; the two delays exist only on the serial one. Qt
    // takes the interframe delay in microseconds and the turnaround delay in milliseconds, so 2000
    // is 2 ms and 150 is 150 ms.
    auto *client = qobject_cast<QModbusRtuSerialClient *>(gateway.client());
    QVERIFY(client);
    QCOMPARE(client->interFrameDelay(), 2000);
    QCOMPARE(client->turnaroundDelay(), 150);

    // A later configuration reaches the same client: the delays too.
    gateway.configure({{"interframeDelay", 5000}, {"turnaroundDelay", 400}, {"timeout", 1200},
                       {"retries", 5}, {"speed", 38400}, {"parity", 1}});
    // The second configuration must change the client in use and not replace it, otherwise the
    // pointer taken above would no longer be the gateway's.
    QCOMPARE(gateway.client(), client);
    QCOMPARE(client->interFrameDelay(), 5000);
    QCOMPARE(client->turnaroundDelay(), 400);
    QCOMPARE(client->timeout(), 1200);
    QCOMPARE(gateway.timeout(), 1200);
    QCOMPARE(client->numberOfRetries(), 5);
    QCOMPARE(client->connectionParameter(QModbusDevice::SerialBaudRateParameter).toInt(), 38400);
    // The component's parity number is translated and not cast: 1 stands for even parity here,
    // while Qt's EvenParity has the value 2.
    QCOMPARE(client->connectionParameter(QModbusDevice::SerialParityParameter).toInt(),
             int(QSerialPort::EvenParity));
}

void tst_ModbusGateways::rtuPortFollowsAdapter_data()
{
    QTest::addColumn<QString>("portId");
    QTest::addColumn<QString>("expected");
    // The serial number wins over the name: A12345 is listed at COM7, so COM5 is passed over. When
    // the number is not found, as with ZZ999, the name before the # is used, and without a # the
    // whole text is the name.
    QTest::newRow("adapter moved") << "COM5#A12345" << "COM7";
    QTest::newRow("adapter absent") << "COM5#ZZ999" << "COM5";
    QTest::newRow("no serial number") << "COM3" << "COM3";
    QTest::newRow("empty") << "" << "";
}

void tst_ModbusGateways::rtuPortFollowsAdapter()
{
    QFETCH(QString, portId);
    QFETCH(QString, expected);
    const auto previous = SerialPortEnumerator::setLister([] {
        return QList<SerialPortInfo>{{"COM3", "COM3", ""}, {"COM7", "COM7", "A12345"}};
    });
    // resolvePortName is static and looks only at its argument and the lister, so no gateway or
    // real port is needed.
    QCOMPARE(ModbusRTURouterDevice::resolvePortName(portId), expected);
    SerialPortEnumerator::setLister(previous);
}

void tst_ModbusGateways::rtuPortIsClaimed()
{
    const SerialPortInfo adapter{"ttyUSB4", "/dev/ttyUSB4", "MB0001"};
    const auto previous = SerialPortEnumerator::setLister([adapter] {
        return QList<SerialPortInfo>{adapter};
    });
    {
        // Lives in a block of its own so that its destructor runs before the last check.
        ModbusRTURouterDevice gateway;
        initialiseGateway(gateway, new ModbusGatewayParameters, "ModbusRTURouter.qml");
        QVERIFY(!SerialPortClaim::isClaimed(adapter));
        // Asks for ttyUSB0 by name, but the serial number leads to the listed adapter. The claim
        // must be on the port that was found, not on the name in the setting.
        gateway.configure({{"port", "ttyUSB0#MB0001"}});
        QCOMPARE(gateway.client()->connectionParameter(QModbusDevice::SerialPortNameParameter)
                         .toString(),
                 adapter.portName);
        QVERIFY(SerialPortClaim::isClaimed(adapter));
        gateway.configure({{"port", ""}});
        // An empty port gives the claim back. It is then taken once more, so that the gateway's
        // destruction has something to release.
        QVERIFY(!SerialPortClaim::isClaimed(adapter));
        gateway.configure({{"port", "ttyUSB0#MB0001"}});
    }
    // Gone with the gateway.
    QVERIFY(!SerialPortClaim::isClaimed(adapter));
    SerialPortEnumerator::setLister(previous);
}

void tst_ModbusGateways::trafficKeepsItsIntervalAcrossClockSteps_data()
{
    QTest::addColumn<int>("stepSeconds");
    QTest::addColumn<bool>("writes");
    // addRows fills the step column and calls back for each row, so the callback has to add
    // exactly the remaining column, writes.
    ClockSteps::addRows("register reads", [](QTestData &row) { row << false; });
    ClockSteps::addRows("refused write sent again", [](QTestData &row) { row << true; });
}

void tst_ModbusGateways::trafficKeepsItsIntervalAcrossClockSteps()
{
    QFETCH(int, stepSeconds);
    QFETCH(bool, writes);
    const quint16 port = freeTcpPort();
    auto *refusing = new RefusingSlave;
    auto slave = loopbackSlave(refusing, port);
    QVERIFY(slave->connectDevice());

    ManualClock clock(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    ModbusTCPRouterDevice gateway;
    // Set before init and attachDevice, so the first request is already timed on the manual clock.
    // The clock is declared first and outlives the gateway, which goes on reading it.
    gateway.setClock(clock);
    QSignalSpy reads(&gateway, &ModbusRouterDeviceBase::modbusDataReceived);
    auto *parameters = new ModbusGatewayParameters;
    parameters->networkAddress = QStringLiteral("127.0.0.1:%1").arg(port);
    initialiseGateway(gateway, parameters, "ModbusTCPRouter.qml");
    const Model::DeviceDescriptor device = registerDevice(3, 1, 10, 5000);
    gateway.attachDevice(int(Device::DeviceType::ModbusUnit), device);
    QTRY_VERIFY_WITH_TIMEOUT(gateway.client() != nullptr
                                     && gateway.client()->state() == QModbusDevice::ConnectedState,
                             waitMs);
    // The gateway's own timers decide on the manual clock too: while it stands still they
    // send nothing, and each turn of the test moves it first.
    const auto unitIdle = [&] {
        // Works on a copy taken at each call, so it sees the current state every time. Idle means
        // that the last request has been answered or refused and no other is under way.
        const RoutedModbusDevice routed = gateway.devices().value(device.uid);
        const auto &units = writes ? routed.writeUnits : routed.readUnits;
        return !units.empty() && units.front().idle;
    };
    const auto settled = [&] { return QTest::qWaitFor(unitIdle, waitMs); };

    qint64 intervalMs = 5000;
    // One turn runs one round of work and returns how many requests it caused, or -1 if the unit
    // did not become idle in time, which cannot be taken for a count. It is a std::function
    // because the write rows replace it below.
    std::function<int()> turn = [&] {
        const qsizetype before = reads.size();
        gateway.pollRegisters();
        return settled() ? int(reads.size() - before) : -1;
    };
    if (writes) {
        // Every write is refused; each is sent again once the time-out (300 ms) is over.
        intervalMs = 300;
        // Far more refusals than turns, so the write is never taken and stays due for sending
        // again throughout the test.
        refusing->refusals = 1000;
        gateway.writeRegister(device.uid, QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 10,
                                                          QList<quint16>{777}));
        QVERIFY(settled());
        turn = [&] {
            const int before = refusing->writes;
            gateway.retryWrites();
            return settled() ? refusing->writes - before : -1;
        };
    } else {
        QVERIFY(settled());
    }
    // One full interval has passed when the measuring starts, so the first turn has something due.
    // The two bounds are a millisecond apart, 4999 and 5000 for reads, 299 and 300 for writes,
    // which pins the interval exactly.
    clock.advance(std::chrono::milliseconds(intervalMs));
    ClockSteps::keepsItsInterval(clock, stepSeconds, intervalMs - 1, intervalMs, turn);
}

// The Q_OBJECT classes are declared in this .cpp, so the moc output has to be included after them.
QTEST_MAIN(tst_ModbusGateways)
#include "tst_modbusgateways.moc"
