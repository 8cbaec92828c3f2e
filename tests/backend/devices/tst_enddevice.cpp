// End devices and Modbus end devices against stub gateways that a small controller names
// by radio uid: binding and re-binding, the suggested fault, report filtering, commands
// and the register conversions.
#include "devices/enddevice.h"
#include "devices/modbusenddevice.h"

#include "devicetestsupport.h"
#include "stubgateway.h"
#include "tarviktest.h"

#include <QSignalSpy>
#include <QThread>

#include <memory>

namespace {

// Fixed ids let the stub's recorded calls be compared as whole strings. This one is the default
// uid in makeDevice, so two devices made without an explicit uid share it.
const QUuid deviceUid = QUuid::fromString(QStringLiteral("{0d000000-0000-0000-0000-000000000001}"));
const QUuid gatewayA = QUuid::fromString(QStringLiteral("{0f000000-0000-0000-0000-00000000000a}"));
const QUuid gatewayB = QUuid::fromString(QStringLiteral("{0f000000-0000-0000-0000-00000000000b}"));

} // namespace

// A controller whose gateways are plain stub objects.
class GatewayDirectory final : public DevicesControllerBase
{
public:
    // The folder list is empty because the tests construct their devices directly and need no
    // loaded types.
    explicit GatewayDirectory(FaultsRegister &faults)
        : DevicesControllerBase(QStringLiteral("Devices"), {}, faults.journal, faults.storage,
                                nullptr, faults.faults)
    { }

    // An unknown uid yields a null pointer, since QHash::value returns a default value for a
    // missing key. That is how the tests produce a device without a gateway.
    std::shared_ptr<DeviceGateway> getRouter(const QUuid &uid) override
    {
        return gateways.value(uid);
    }

    // Owns the stubs and is keyed by the radio uid that devices are given. Tests drive the stubs
    // through the borrowed pointers a and b.
    QHash<QUuid, std::shared_ptr<StubGateway>> gateways;
};

// Each test function gets two fresh stub gateways and binds devices to them with makeDevice. It
// then either inspects the calls the stubs recorded or emits the stubs' signals as a gateway would
// and looks at the devices.
class tst_EndDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void attachesAtInit();
    void withoutGateway();
    void typeNoneIsNeverAttached();
    void movesBetweenGateways();
    void persistentChangeReattaches();
    void suggestedFault_data();
    void suggestedFault();
    void reportsOfOtherDevicesAreIgnored();
    void noResponseIsSignalledEveryTime();
    void signalStrengthClearsNoResponse();
    void gatewayRemoval();
    void destructionDetaches();
    void reportsReachOnlyTheirDevice_data();
    void reportsReachOnlyTheirDevice();
    void removalReachesEveryBoundDeviceInOrder();
    void sharedUidInBindingOrder();
    void deviceGoneDuringReport();
    void reportsFollowUidChange();
    void reportsMeetFlagsSetElsewhere_data();
    void reportsMeetFlagsSetElsewhere();
    void reportsFromAnotherThreadArriveQueued();
    void registerConversions_data();
    void registerConversions();
    void modbusRegistersReachTheScriptForm();
    void modbusWrites();

private:
    // A ready object may be passed in, which serves two needs: attaching signal spies before init
    // runs, and using the Modbus subclass. Without one a plain EndDevice is created.
    std::unique_ptr<EndDevice> makeDevice(const QUuid &radioUid,
                                          Device::DeviceType type = Device::DeviceType::Lamp,
                                          std::unique_ptr<EndDevice> device = nullptr,
                                          const QUuid &uid = deviceUid);

    std::unique_ptr<FaultsRegister> faults;
    std::unique_ptr<GatewayDirectory> directory;
    // Borrowed from the directory and valid from init to cleanup only.
    StubGateway *a = nullptr;
    StubGateway *b = nullptr;
};

void tst_EndDevice::initTestCase()
{
    faults = std::make_unique<FaultsRegister>();
}

void tst_EndDevice::init()
{
    directory = std::make_unique<GatewayDirectory>(*faults);
    directory->gateways.insert(gatewayA, std::make_shared<StubGateway>());
    directory->gateways.insert(gatewayB, std::make_shared<StubGateway>());
    a = directory->gateways.value(gatewayA).get();
    b = directory->gateways.value(gatewayB).get();
}

void tst_EndDevice::cleanup()
{
    // Devices are local to the test functions and are destroyed before this runs, so they detach
    // while their gateway still exists.
    directory.reset();
}

std::unique_ptr<EndDevice> tst_EndDevice::makeDevice(const QUuid &radioUid, Device::DeviceType type,
                                                     std::unique_ptr<EndDevice> device,
                                                     const QUuid &uid)
{
    if (!device)
        device = std::make_unique<EndDevice>();
    // The type has to be set before init, because init binds the device to its gateway and the
    // type None rules that out.
    device->setDeviceType(type);
    // The address 5 and the radio uid are the parts the tests rely on: the address shows up in
    // what the gateway receives, and the radio uid selects the gateway through getRouter.
    device->init(directory.get(), &faults->faults, {}, {}, QUrl(QStringLiteral("Lamp.qml")),
                 uid, QUuid(), 1, Model::TypedValue::fromInteger(5), radioUid);
    return device;
}

void tst_EndDevice::attachesAtInit()
{
    const auto device = makeDevice(gatewayA);
    // Binding always detaches the uid first, even on a gateway that has not seen the device, and
    // then attaches it.
    QCOMPARE(a->calls, (QStringList{QStringLiteral("detach %1").arg(deviceUid.toString()),
                                    QStringLiteral("attach 1 %1").arg(deviceUid.toString())}));
    QCOMPARE(a->attached.address.toString(), QStringLiteral("5"));
    QVERIFY(!device->noRouter());
    QVERIFY(device->setLampPower(42.5));
    QVERIFY(device->setRelvo16(true));
    // Skips the detach and attach recorded during init, leaving the two commands.
    QCOMPARE(a->calls.mid(2), (QStringList{QStringLiteral("power %1 42.5").arg(deviceUid.toString()),
                                           QStringLiteral("relay %1 1").arg(deviceUid.toString())}));
}

void tst_EndDevice::withoutGateway()
{
    auto device = std::make_unique<EndDevice>();
    // The spies must exist before init, since the signals of interest are emitted during it.
    // Moving the unique_ptr through makeDevice leaves the object at its address, so they stay
    // connected.
    QSignalSpy noRouter(device.get(), &EndDevice::noRouterChanged);
    QSignalSpy suggested(device.get(), &EndDevice::suggestedFaultChanged);
    device = makeDevice(QUuid::createUuid(), Device::DeviceType::Lamp, std::move(device));
    QVERIFY(device->noRouter());
    QCOMPARE(device->suggestedFault(), Model::Fault::FaultNoRouter);
    QCOMPARE(noRouter.size(), 1);
    QCOMPARE(suggested.size(), 1);
    // Without a gateway the commands report failure through their result.
    QVERIFY(!device->setLampPower(10));
    QVERIFY(!device->setRelvo16(false));
}

void tst_EndDevice::typeNoneIsNeverAttached()
{
    const auto device = makeDevice(QUuid::createUuid(), Device::DeviceType::None);
    // The radio uid is unknown here as well, but a device of type None needs no gateway and so
    // suggests no fault.
    QVERIFY(!device->noRouter());
    QCOMPARE(device->suggestedFault(), Model::Fault::FaultNone);

    const auto onGateway = makeDevice(gatewayA, Device::DeviceType::None);
    // The word detach does not contain attach, so a recorded detach would not fail this check.
    QVERIFY(!a->calls.join(' ').contains(QStringLiteral("attach")));
}

void tst_EndDevice::movesBetweenGateways()
{
    const auto device = makeDevice(gatewayA);
    a->calls.clear();
    QSignalSpy routerChanged(device.get(), &EndDevice::routerChanged);
    device->setRadioUid(gatewayB);
    // The old gateway sees only the detach, while the new one sees the full detach and attach
    // pair. The whole move counts as one routerChanged.
    QCOMPARE(a->calls, (QStringList{QStringLiteral("detach %1").arg(deviceUid.toString())}));
    QCOMPARE(b->calls, (QStringList{QStringLiteral("detach %1").arg(deviceUid.toString()),
                                    QStringLiteral("attach 1 %1").arg(deviceUid.toString())}));
    QCOMPARE(routerChanged.size(), 1);
    // Reports of the old gateway no longer reach the device.
    emit a->deviceBroken(deviceUid, true);
    QVERIFY(!device->broken());
    emit b->deviceBroken(deviceUid, true);
    QVERIFY(device->broken());
}

void tst_EndDevice::persistentChangeReattaches()
{
    const auto device = makeDevice(gatewayA);
    a->calls.clear();
    QSignalSpy routerChanged(device.get(), &EndDevice::routerChanged);
    device->setAddress(Model::TypedValue::fromInteger(6));
    // The gateway is the same, but it holds a copy of the device's data, so a changed address is
    // passed on by detaching and attaching again.
    QCOMPARE(a->calls.size(), 2);
    QCOMPARE(a->attached.address.toString(), QStringLiteral("6"));
    QCOMPARE(routerChanged.size(), 1);
}

void tst_EndDevice::suggestedFault_data()
{
    // Several flags may be set at once, but only one fault is suggested. The rows with more than
    // one flag fix who wins: configuration over a disconnected gateway, that over no response, and
    // no response over broken. Power loss alone suggests nothing.
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<Model::Fault::GeneralFault>("expected");
    QTest::addRow("none") << QStringList() << Model::Fault::FaultNone;
    QTest::addRow("power loss alone") << QStringList{"powerLoss"} << Model::Fault::FaultNone;
    QTest::addRow("broken") << QStringList{"broken"} << Model::Fault::FaultDevice;
    QTest::addRow("duplicate over broken")
            << QStringList{"broken", "duplicate"} << Model::Fault::FaultDuplicateAddress;
    QTest::addRow("configuration over disconnected")
            << QStringList{"routerDisconnected", "invalidConfiguration"}
            << Model::Fault::FaultConfiguration;
    QTest::addRow("disconnected over no response")
            << QStringList{"noResponse", "routerDisconnected"} << Model::Fault::FaultDisconnectedRouter;
    QTest::addRow("no response over broken")
            << QStringList{"broken", "noResponse"} << Model::Fault::FaultCommunication;
    QTest::addRow("corrupt data last") << QStringList{"corruptData"} << Model::Fault::FaultCorruptData;
    QTest::addRow("no router first")
            << QStringList{"corruptData", "duplicate", "noRouter"} << Model::Fault::FaultNoRouter;
}

void tst_EndDevice::suggestedFault()
{
    QFETCH(QStringList, flags);
    QFETCH(Model::Fault::GeneralFault, expected);
    const auto device = makeDevice(gatewayA);
    // The flags are set by name, as a script would. setProperty returns false for a name that is
    // not a declared property, so a misspelt flag fails here and does not pass unnoticed.
    for (const QString &flag : std::as_const(flags))
        QVERIFY(device->setProperty(flag.toUtf8().constData(), true));
    QCOMPARE(device->suggestedFault(), expected);
}

void tst_EndDevice::reportsOfOtherDevicesAreIgnored()
{
    const auto device = makeDevice(gatewayA);
    QSignalSpy any(device.get(), &EndDevice::suggestedFaultChanged);
    QSignalSpy data(device.get(), &EndDevice::incomingDataChanged);
    // An id that no device has, sent through the gateway this device is bound to, so only the uid
    // can filter the reports out.
    const QUuid other = QUuid::createUuid();
    emit a->deviceNoResponse(other, true);
    emit a->deviceDuplicate(other, true);
    emit a->rssiChanged(other, -40);
    emit a->incomingDataChanged(other, QStringLiteral("lux"), 5);
    QCOMPARE(any.size(), 0);
    QCOMPARE(data.size(), 0);
    QCOMPARE(device->rssi(), 0);

    // The same report with the right uid shows that the silence above came from the filter and not
    // from a missing connection.
    emit a->incomingDataChanged(deviceUid, QStringLiteral("lux"), 5);
    QCOMPARE(data.size(), 1);
    QCOMPARE(data.at(0).at(0).toString(), QStringLiteral("lux"));
    QCOMPARE(data.at(0).at(1).toInt(), 5);
}

void tst_EndDevice::noResponseIsSignalledEveryTime()
{
    const auto device = makeDevice(gatewayA);
    QSignalSpy noResponse(device.get(), &EndDevice::noResponseChanged);
    QSignalSpy suggested(device.get(), &EndDevice::suggestedFaultChanged);
    emit a->deviceNoResponse(deviceUid, true);
    emit a->deviceNoResponse(deviceUid, true);
    // Two equal reports give two noResponse signals, but the suggested fault changed only with the
    // first.
    QCOMPARE(noResponse.size(), 2);
    QCOMPARE(suggested.size(), 1);
    // The other flags signal only changes.
    QSignalSpy broken(device.get(), &EndDevice::brokenChanged);
    // The flag is false already, so nothing is emitted.
    device->setBroken(false);
    QCOMPARE(broken.size(), 0);
    QSignalSpy powerLoss(device.get(), &EndDevice::powerLossChanged);
    device->setPowerLoss(true);
    QCOMPARE(powerLoss.size(), 1);
    // Power loss has its own signal but does not take part in the suggested fault, so this count
    // stays at 1.
    QCOMPARE(suggested.size(), 1);
}

void tst_EndDevice::signalStrengthClearsNoResponse()
{
    const auto device = makeDevice(gatewayA);
    // Both flags are set so that something remains once no response is cleared: the communication
    // fault hides the device fault until then.
    emit a->deviceBroken(deviceUid, true);
    emit a->deviceNoResponse(deviceUid, true);
    QCOMPARE(device->suggestedFault(), Model::Fault::FaultCommunication);
    QSignalSpy rssi(device.get(), &EndDevice::rssiChanged);
    QSignalSpy noResponse(device.get(), &EndDevice::noResponseChanged);
    // A signal strength proves the device was heard, so this one report updates rssi and also
    // clears no response. The suggested fault then falls back to the still broken device.
    emit a->rssiChanged(deviceUid, -70);
    QCOMPARE(device->rssi(), -70);
    QCOMPARE(rssi.size(), 1);
    QCOMPARE(noResponse.size(), 1);
    QVERIFY(!device->noResponse());
    QCOMPARE(device->suggestedFault(), Model::Fault::FaultDevice);
}

void tst_EndDevice::gatewayRemoval()
{
    const auto device = makeDevice(gatewayA);
    a->calls.clear();
    QSignalSpy routerChanged(device.get(), &EndDevice::routerChanged);
    a->notifyAboutToBeRemoved();
    QVERIFY(device->noRouter());
    QCOMPARE(device->suggestedFault(), Model::Fault::FaultNoRouter);
    QCOMPARE(routerChanged.size(), 1);
    // The gateway is going away by itself, so the device drops it without asking it to detach.
    QVERIFY(a->calls.isEmpty());
    QVERIFY(!device->setLampPower(1));
}

void tst_EndDevice::destructionDetaches()
{
    auto device = makeDevice(gatewayA);
    a->calls.clear();
    // The destructor calls into the gateway, so the stub must still be alive here.
    device.reset();
    QCOMPARE(a->calls, (QStringList{QStringLiteral("detach %1").arg(deviceUid.toString())}));
}

void tst_EndDevice::reportsReachOnlyTheirDevice_data()
{
    // Signal and property names are kept as bytes because both are resolved by name at run time.
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QByteArray>("flag");
    QTest::addRow("broken") << QByteArray("deviceBroken") << QByteArray("broken");
    QTest::addRow("power loss") << QByteArray("devicePowerLoss") << QByteArray("powerLoss");
    QTest::addRow("duplicate") << QByteArray("deviceDuplicate") << QByteArray("duplicate");
    QTest::addRow("no response") << QByteArray("deviceNoResponse") << QByteArray("noResponse");
    QTest::addRow("invalid configuration")
            << QByteArray("deviceInvalidConfiguration") << QByteArray("invalidConfiguration");
    QTest::addRow("corrupt data") << QByteArray("deviceCorruptData") << QByteArray("corruptData");
    QTest::addRow("gateway disconnected")
            << QByteArray("deviceRouterDisconnected") << QByteArray("routerDisconnected");
}

// Many devices on one gateway: a report changes the device of its uid and no other, on
// that gateway or another one.
void tst_EndDevice::reportsReachOnlyTheirDevice()
{
    QFETCH(QByteArray, signal);
    QFETCH(QByteArray, flag);
    std::vector<std::unique_ptr<EndDevice>> onA;
    for (int i = 0; i < 5; ++i)
        onA.push_back(makeDevice(gatewayA, Device::DeviceType::Lamp, nullptr, QUuid::createUuid()));
    // Has the same uid as the third device on gateway A, so a match by uid alone would wrongly
    // reach it; the gateway has to match too.
    const auto onB = makeDevice(gatewayB, Device::DeviceType::Lamp, nullptr, onA[2]->uid());
    // A signal can be invoked by name like any other method. The direct connection type runs it
    // before the call returns, so the flags can be checked at once.
    QVERIFY(QMetaObject::invokeMethod(a, signal.constData(), Qt::DirectConnection,
                                      Q_ARG(QUuid, onA[2]->uid()), Q_ARG(bool, true)));
    for (std::size_t i = 0; i < onA.size(); ++i)
        QCOMPARE(onA[i]->property(flag.constData()).toBool(), i == 2);
    QVERIFY(!onB->property(flag.constData()).toBool());

    // These two reports carry a value instead of a flag, so they are checked apart from the data
    // rows.
    QSignalSpy data(onA[4].get(), &EndDevice::incomingDataChanged);
    emit a->incomingDataChanged(onA[4]->uid(), QStringLiteral("lux"), 7);
    emit a->rssiChanged(onA[4]->uid(), -55);
    QCOMPARE(data.size(), 1);
    QCOMPARE(onA[4]->rssi(), -55);
    QCOMPARE(onA[3]->rssi(), 0);
}

void tst_EndDevice::removalReachesEveryBoundDeviceInOrder()
{
    std::vector<std::unique_ptr<EndDevice>> onA;
    QStringList order;
    for (int i = 0; i < 4; ++i) {
        onA.push_back(makeDevice(gatewayA, Device::DeviceType::Lamp, nullptr, QUuid::createUuid()));
        // The index is captured by value, giving each device its own number, while all of them
        // write to one list.
        connect(onA.back().get(), &EndDevice::routerChanged, this,
                [&order, i] { order << QString::number(i); });
    }
    const auto onB = makeDevice(gatewayB, Device::DeviceType::Lamp, nullptr, QUuid::createUuid());
    // A device that left the gateway hears nothing of its removal.
    onA[1]->setRadioUid(gatewayB);
    // The move of device 1 has just logged a "1" through routerChanged, which would otherwise lead
    // the list.
    order.clear();
    a->notifyAboutToBeRemoved();
    // The remaining devices are told in the order they were bound, with a gap where device 1 was.
    QCOMPARE(order, (QStringList{"0", "2", "3"}));
    QVERIFY(onA[0]->noRouter());
    QVERIFY(!onA[1]->noRouter());
    QVERIFY(!onB->noRouter());
}

// Two objects of one uid on a gateway (a probe object beside the live one) both hear the
// reports of that uid, the earlier bound first.
void tst_EndDevice::sharedUidInBindingOrder()
{
    // Both use the default uid and the same gateway; the creation order is the binding order.
    const auto first = makeDevice(gatewayA);
    const auto second = makeDevice(gatewayA);
    QStringList order;
    connect(first.get(), &EndDevice::brokenChanged, this, [&order] { order << "first"; });
    connect(second.get(), &EndDevice::brokenChanged, this, [&order] { order << "second"; });
    emit a->deviceBroken(deviceUid, true);
    QCOMPARE(order, (QStringList{"first", "second"}));
}

// A report's handler may destroy another device of the same uid: that one is not called.
void tst_EndDevice::deviceGoneDuringReport()
{
    const auto first = makeDevice(gatewayA);
    auto second = makeDevice(gatewayA);
    // The second device is bound later, so it is still waiting for the report when this handler
    // destroys it. The capture is by reference so that the test's own pointer becomes null.
    connect(first.get(), &EndDevice::brokenChanged, this, [&second] { second.reset(); });
    emit a->deviceBroken(deviceUid, true);
    QVERIFY(first->broken());
    QVERIFY(!second);
    // Gone devices are no longer bound either.
    emit a->deviceBroken(deviceUid, false);
    QVERIFY(!first->broken());
    // Removal walks the bound devices again, which would touch the destroyed one if it were still
    // on record.
    a->notifyAboutToBeRemoved();
    QVERIFY(first->noRouter());
}

void tst_EndDevice::reportsFollowUidChange()
{
    const auto device = makeDevice(gatewayA);
    const QUuid renamed = QUuid::createUuid();
    // Only the uid changes, not the gateway. Reports must be matched against the current uid and
    // not the one known when the device was bound.
    device->setUid(renamed);
    emit a->deviceBroken(deviceUid, true);
    QVERIFY(!device->broken());
    emit a->deviceBroken(renamed, true);
    QVERIFY(device->broken());
}

void tst_EndDevice::reportsMeetFlagsSetElsewhere_data()
{
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QByteArray>("flag");
    QTest::addRow("broken") << QByteArray("deviceBroken") << QByteArray("broken");
    QTest::addRow("duplicate") << QByteArray("deviceDuplicate") << QByteArray("duplicate");
    QTest::addRow("gateway disconnected")
            << QByteArray("deviceRouterDisconnected") << QByteArray("routerDisconnected");
}

// A flag the script or the object itself set is cleared by the gateway's next report,
// and a report of the value the flag has already signals nothing.
void tst_EndDevice::reportsMeetFlagsSetElsewhere()
{
    QFETCH(QByteArray, signal);
    QFETCH(QByteArray, flag);
    const auto device = makeDevice(gatewayA);
    // Sends the chosen report for the original uid, whatever uid the device has by now. The result
    // only says that the signal was found and invoked, not that a device took it.
    const auto report = [&](bool on) {
        return QMetaObject::invokeMethod(a, signal.constData(), Qt::DirectConnection,
                                         Q_ARG(QUuid, deviceUid), Q_ARG(bool, on));
    };
    QSignalSpy suggested(device.get(), &EndDevice::suggestedFaultChanged);
    QVERIFY(device->setProperty(flag.constData(), true));
    QCOMPARE(suggested.size(), 1);
    // The flag was set outside the gateway, and the report now agrees with it, so no new fault is
    // signalled.
    QVERIFY(report(true));
    QCOMPARE(suggested.size(), 1);
    // The report differs from the flag and must take effect, although the gateway never reported
    // true to a device that was false.
    QVERIFY(report(false));
    QVERIFY(!device->property(flag.constData()).toBool());
    QCOMPARE(suggested.size(), 2);
    // The same through a quiet uid replacement.
    Model::DeviceDescriptor replaced = device->descriptor();
    replaced.uid = QUuid::createUuid();
    // The whole descriptor is swapped instead of calling setUid, and reports have to follow the
    // new uid all the same.
    device->setDescriptor(replaced);
    QVERIFY(QMetaObject::invokeMethod(a, signal.constData(), Qt::DirectConnection,
                                      Q_ARG(QUuid, replaced.uid), Q_ARG(bool, true)));
    QVERIFY(device->property(flag.constData()).toBool());
    // Still sent for the old uid, so the call succeeds but the flag stays set.
    QVERIFY(report(false));
    QVERIFY(device->property(flag.constData()).toBool());
}

// A gateway that reports from another thread reaches the device in the device's thread.
void tst_EndDevice::reportsFromAnotherThreadArriveQueued()
{
    const auto device = makeDevice(gatewayA);
    QThread *deviceThread = nullptr;
    // Direct, so that the lambda runs in whichever thread the device emits from and records
    // exactly that thread.
    connect(device.get(), &EndDevice::brokenChanged, this,
            [&deviceThread] { deviceThread = QThread::currentThread(); }, Qt::DirectConnection);
    std::unique_ptr<QThread> reporter(QThread::create([this] {
        emit a->deviceBroken(deviceUid, true);
        // A uid without a device, sent from the foreign thread, must be harmless as well.
        emit a->deviceBroken(QUuid::createUuid(), true);
    }));
    reporter->start();
    QVERIFY(reporter->wait(10000));
    // Waiting for the thread blocks without processing events, so the report is still in the
    // queue. QTRY_VERIFY then runs the event loop, which delivers it.
    QVERIFY(!device->broken());
    QTRY_VERIFY(device->broken());
    QCOMPARE(deviceThread, QThread::currentThread());
}

void tst_EndDevice::registerConversions_data()
{
    QTest::addColumn<QVariantList>("data");
    QTest::addColumn<int>("byteOrder");
    QTest::addColumn<int>("wordOrder");
    QTest::addColumn<QVariantList>("bytes");
    // 13330 is 0x3412: the high byte 0x34 is 52 and the low byte 0x12 is 18. Byte order 0 puts the
    // high byte first, 1 the low byte.
    QTest::addRow("one register, big endian") << QVariantList{13330} << 0 << 0 << QVariantList{52, 18};
    QTest::addRow("one register, little endian")
            << QVariantList{13330} << 1 << 0 << QVariantList{18, 52};
    // 256 is 0x0100 and 512 is 0x0200. Word order 0 starts with the last register, giving 2, 0 and
    // then 1, 0; word order 1 keeps the registers as listed.
    QTest::addRow("two registers, last first")
            << QVariantList{256, 512} << 0 << 0 << QVariantList{2, 0, 1, 0};
    QTest::addRow("two registers, first first")
            << QVariantList{256, 512} << 0 << 1 << QVariantList{1, 0, 2, 0};
    // Bytes come out signed: 0xff reads as -1, while 0x7f stays 127.
    QTest::addRow("signed bytes") << QVariantList{0xff7f} << 0 << 0 << QVariantList{-1, 127};
    QTest::addRow("empty") << QVariantList() << 0 << 0 << QVariantList();
}

void tst_EndDevice::registerConversions()
{
    QFETCH(QVariantList, data);
    QFETCH(int, byteOrder);
    QFETCH(int, wordOrder);
    QFETCH(QVariantList, bytes);
    // Never initialised, as the conversions need neither a gateway nor a descriptor.
    ModbusEndDevice device;
    QCOMPARE(device.modbusDataToBytes(data, byteOrder, wordOrder), bytes);
    // The same orders must lead back to the original registers, so each row is checked in both
    // directions.
    QCOMPARE(device.bytesToModbusData(bytes, byteOrder, wordOrder), data);
    // An unpaired byte is dropped; 255 and -1 read alike.
    QCOMPARE(device.bytesToModbusData({-1, 255, 7}, 0, 1), (QVariantList{0xffff}));
}

void tst_EndDevice::modbusRegistersReachTheScriptForm()
{
    a->modbus = true;
    auto device = makeDevice(gatewayA, Device::DeviceType::ModbusUnit,
                             std::make_unique<ModbusEndDevice>());
    // The cast is valid because makeDevice returns the very object passed in, only typed as its
    // base class.
    QSignalSpy received(static_cast<ModbusEndDevice *>(device.get()),
                        &ModbusEndDevice::modbusDataReceived);
    emit a->modbusDataReceived(QUuid::createUuid(),
                               QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 3, {1}));
    QCOMPARE(received.size(), 0);
    emit a->modbusDataReceived(deviceUid,
                               QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 3, {0x1234, 1}));
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.at(0).at(0).value<ModbusEndDevice::RegisterType>(),
             ModbusEndDevice::HoldingRegisters);
    QCOMPARE(received.at(0).at(1).toInt(), 3);
    // Scripts see each register with its two bytes swapped: 0x1234 becomes 0x3412, which is 13330,
    // and 1 becomes 0x0100, which is 256. The start address 3 passes through unchanged.
    QCOMPARE(received.at(0).at(2).toList(), (QVariantList{13330, 256}));
}

void tst_EndDevice::modbusWrites()
{
    // Gateway B keeps its modbus flag unset, so the write is refused and nothing reaches the stub.
    auto plain = makeDevice(gatewayB, Device::DeviceType::ModbusUnit,
                            std::make_unique<ModbusEndDevice>());
    auto *onPlainGateway = static_cast<ModbusEndDevice *>(plain.get());
    QVERIFY(!onPlainGateway->writeRegister(ModbusEndDevice::HoldingRegisters, 0, {256}));
    QVERIFY(b->writes.isEmpty());
    plain.reset();

    a->modbus = true;
    auto device = makeDevice(gatewayA, Device::DeviceType::ModbusUnit,
                             std::make_unique<ModbusEndDevice>());
    auto *modbus = static_cast<ModbusEndDevice *>(device.get());
    QVERIFY(modbus->writeRegister(ModbusEndDevice::HoldingRegisters, 10, {256, 512}));
    QCOMPARE(a->writes.size(), 1);
    QCOMPARE(a->writes.at(0).registerType(), QModbusDataUnit::HoldingRegisters);
    QCOMPARE(a->writes.at(0).startAddress(), 10);
    // The swap is applied on the way out too: the script's 256 and 512 are sent as 1 and 2.
    QCOMPARE(a->writes.at(0).values(), (QList<quint16>{1, 2}));
    // The gateway is present and handles Modbus but declines the write, and its answer becomes the
    // result of writeRegister.
    a->writeAccepted = false;
    QVERIFY(!modbus->writeRegister(ModbusEndDevice::Coils, 0, {256}));
}

TARVIK_TEST_MAIN(tst_EndDevice)
#include "tst_enddevice.moc"
