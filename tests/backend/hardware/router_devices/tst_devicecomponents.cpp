// The shipped device components on the demonstration gateway: every type loads in both
// locales, and each component turns what its gateway reports into state values,
// statistics and faults, and state writes into gateway commands.
#include "devices/modbusenddevice.h"
#include "hardware/router_devices/demo/demorouterdevice.h"
#include "hardware/router_devices/gatewaycomponenttypes.h"
#include "hardware/router_devices/rest/securos/securosrouterdevice.h"
#include "hardware/router_devices/routeddevice.h"

#include "componentfixture.h"
#include "manualclock.h"
#include "tarviktest.h"

#include <QQmlProperty>
#include <QRegularExpression>
#include <QScopeGuard>

using Type = Device::DeviceType;

namespace {

// Addresses on the demonstration gateway are integers here; the camera is the exception and is
// addressed with a string value.
Model::TypedValue at(int address)
{
    return Model::TypedValue::fromInteger(address);
}

// One value per phase, as the QVariantList the meter reports and publishes, so expected and actual
// lists compare element by element.
QVariantList triple(double a, double b, double c)
{
    return {a, b, c};
}

// The order matters: urls() returns a sorted list and QCOMPARE compares position by position. The
// sort is by character code, so '.' comes before '_' (Contactor16.qml before Contactor16_RAW.qml)
// and digits before letters (Dali1LightSensor.qml before DaliLamp.qml). A new type goes in at its
// sorted place, and everyEndDeviceRunsOnItsGateway() then creates it too.
const QStringList endDeviceTypes{
        "Beacon.qml", "Contactor16.qml", "Contactor16_RAW.qml", "Dali1LightSensor.qml",
        "DaliLamp.qml", "Dorvin6.qml", "Dorvin6_RAW.qml", "ElectricMeter.qml",
        "ElectricMeter_EKT.qml", "ElectricMeter_EKT_RAW.qml", "ElectricMeter_RAW.qml", "Lamp.qml",
        "LampPro.qml", "ModbusRegister.qml", "NorvelSwitch.qml", "PollingLightSensor.qml",
        "PollingTemperatureSensor_BME280.qml", "SecurOSCamera.qml"};
const QStringList gatewayTypes{"DaliRouter.qml",       "DemoRouter.qml",      "MRFUSBRouter.qml",
                               "ModbusRTURouter.qml",  "ModbusTCPRouter.qml", "RS485Router.qml",
                               "RS485TCPRouter.qml",   "SecurOSRouter.qml",
                               "SerialLoRaRouter.qml"};

// Entries of another locale are dropped and duplicates are kept, so a type listed twice, or listed
// under the wrong locale, makes the comparison with the expected list fail.
QStringList urls(const std::vector<Model::DeviceTypeInfo> &types, const QString &locale)
{
    QStringList result;
    for (const Model::DeviceTypeInfo &type : types) {
        if (type.locale == locale)
            result << type.url.toString();
    }
    result.sort();
    return result;
}

} // namespace

// Each test function, and each data row, gets its own fixture with one demonstration gateway, so
// devices, addresses and records never carry over. Tests play the gateway's part by emitting its
// signals, then look at the device's state and records. Changes that follow a signal are mostly
// awaited with QTRY_ macros, while the effects of write() are checked at once.
class tst_DeviceComponents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyTypeLoadsInBothLocales_data();
    void everyTypeLoadsInBothLocales();
    void everyEndDeviceRunsOnItsGateway();
    void lampPowerReachesTheGateway();
    void lampProPublishesItsMeter();
    void contactorSwitchesAboveItsThreshold_data();
    void contactorSwitchesAboveItsThreshold();
    void switchFollowsReportsAndRefusesWithoutControl();
    void switchTakesReportsOnceItsCommandIsOld_data();
    void switchTakesReportsOnceItsCommandIsOld();
    void modbusRegisterIgnoresOtherRegisters();
    void lightSensorLimitsJumpsAndDropsImplausibleReadings();
    void temperatureSensorRoundsAndFollowsItsModel();
    void contactSensorCombinesSelectedInputs_data();
    void contactSensorCombinesSelectedInputs();
    void contactSensorCountsActivations();
    void meterFollowsTheGatewayCycle();
    void meterZeroesPhasesAfterSixteenMinutesOfSilence();
    void energomeraMeterKindFollowsItsModel();
    void beaconTurnsSilenceIntoInactivity();
    void beaconIntervalKeepsItsLimits();
    void cameraFollowsItsServer();
    void sensorsOnTheDemoGatewayUpdateStateAndStatistics();

private:
    // Looked up anew on each call, so it follows demoUid and the fixture when a test replaces
    // both.
    DemoRouterDevice *demo() { return fixture->gateway<DemoRouterDevice>(demoUid); }
    // Puts a device on the demonstration gateway. Parameters left out of data take the defaults of
    // the type. Callers use a different address for each device they add to the same gateway.
    QUuid add(const QString &url, int address, const QVariantMap &data = {})
    {
        return fixture->addDevice(url, at(address), demoUid, data);
    }

    std::unique_ptr<ComponentFixture> fixture;
    // Belongs to the current fixture only; whoever rebuilds the fixture must add a gateway again
    // and store its new id here.
    QUuid demoUid;
};

// QtTest runs this once, before the first init(), so the QML types are registered before any
// fixture loads a component that uses them.
void tst_DeviceComponents::initTestCase()
{
    registerGatewayComponentQmlTypes();
}

// Runs before every test function and every data row. When a check fails here, QtTest skips the
// test body, so the tests can use the fixture and demo() without checking them again.
void tst_DeviceComponents::init()
{
    fixture = std::make_unique<ComponentFixture>();
    QVERIFY(fixture->loaded);
    demoUid = fixture->addGateway(QStringLiteral("DemoRouter.qml"));
    QVERIFY(!demoUid.isNull());
    QVERIFY(demo());
}

// Runs after a failed test as well. It does nothing when the test has already dropped the fixture
// itself.
void tst_DeviceComponents::cleanup()
{
    fixture.reset();
}

void tst_DeviceComponents::everyTypeLoadsInBothLocales_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("ru_RU") << QStringLiteral("ru_RU");
    QTest::newRow("en_GB") << QStringLiteral("en_GB");
}

void tst_DeviceComponents::everyTypeLoadsInBothLocales()
{
    QFETCH(QString, locale);
    // The locale is applied twice, in the query and in urls(), so an entry returned with a
    // different locale shows up as missing from the list.
    QCOMPARE(urls(fixture->controller.getDeviceTypes(locale), locale), endDeviceTypes);
    // Gateway types come from the host device controller, not from the end device controller
    // queried above.
    QCOMPARE(urls(fixture->controller.hostDevices().getDeviceTypes(locale), locale),
             gatewayTypes);
    for (const Model::DeviceTypeInfo &type : fixture->controller.getDeviceTypes(locale)) {
        // A type without any state value or statistics field would still load, so both are checked
        // separately, with the type's URL as the failure message.
        QVERIFY2(!type.state.empty(), qPrintable(type.url.toString()));
        QVERIFY2(!type.statistics.fields.empty(), qPrintable(type.url.toString()));
        // An English entry template must not fall back to the Russian one.
        if (locale == u"en_GB")
            QVERIFY2(!type.entryString.contains(QRegularExpression(QStringLiteral("[А-я]"))),
                     qPrintable(type.url.toString()));
    }
}

void tst_DeviceComponents::everyEndDeviceRunsOnItsGateway()
{
    // Each type's object is created from its component with the type's defaults.
    int address = 1;
    // The address advances only for types with an integer address, so the 17 types besides the
    // camera get 1 to 17 and none of them collide on the shared gateway.
    for (const QString &url : endDeviceTypes) {
        const Model::TypedValue value = url == u"SecurOSCamera.qml"
                ? Model::TypedValue::fromString(QStringLiteral("cam1"))
                : at(address++);
        // Every type goes on the demonstration gateway, including the camera and the Modbus
        // register, and no parameters are passed.
        const QUuid uid = fixture->addDevice(url, value, demoUid);
        QVERIFY2(!uid.isNull(), qPrintable(url));
        QVERIFY2(fixture->device(uid)->stateData(), qPrintable(url));
        // Since nothing was passed in, each declared parameter found in the stored descriptor must
        // have been filled in from the type's defaults.
        const Model::DeviceDescriptor stored = fixture->controller.deviceDescriptors().value(uid);
        for (const auto &parameter :
             fixture->controller.getDeviceTypeInfo(QUrl(url), QStringLiteral("ru_RU")).parameters)
            QVERIFY2(stored.persistentData.contains(parameter.identificator),
                     qPrintable(url + u' ' + parameter.identificator));
    }
}

void tst_DeviceComponents::lampPowerReachesTheGateway()
{
    const QUuid lamp = add(QStringLiteral("Lamp.qml"), 5);
    // This is the gateway's own view of the lamp. Checking its model shows that a level really
    // left the component, which the state value alone would not show.
    auto *routed = demo()->findRoutedDevice(lamp);
    QVERIFY(routed);
    // The full level reaches the gateway on creation, before anything is written.
    QCOMPARE(routed->modelAs<RoutedTarvikLamp>()->power, 100.0);
    // Creation itself already records, so later checks count from this number and not from zero.
    const int before = fixture->records(lamp).size();
    QVERIFY(before >= 1);
    QCOMPARE(fixture->records(lamp).last(), QVariantMap({{"power", 100.0}}));

    QVERIFY(fixture->write(lamp, QStringLiteral("power"), 40));
    // No waiting here: the write must have reached the gateway's model by the time it returns.
    QCOMPARE(routed->modelAs<RoutedTarvikLamp>()->power, 40.0);
    QCOMPARE(fixture->records(lamp).size(), before + 1);
    QCOMPARE(fixture->records(lamp).last(), QVariantMap({{"power", 40.0}}));
    // The same level again is the gateway's to repeat: no record, no command.
    QVERIFY(fixture->write(lamp, QStringLiteral("power"), 40));
    QCOMPARE(fixture->records(lamp).size(), before + 1);

    // Missed replies count up to the next reply, which also brings the signal strength.
    for (int i = 0; i < 3; ++i)
        emit demo()->deviceNoResponse(lamp, true);
    // The three signals must all be counted, so the test waits for the exact total and not just
    // for a value above zero.
    QTRY_COMPARE(fixture->state(lamp, QStringLiteral("errors")).toInt(), 3);
    emit demo()->rssiChanged(lamp, -55);
    QTRY_COMPARE(fixture->state(lamp, QStringLiteral("errors")).toInt(), 0);
    QCOMPARE(fixture->state(lamp, QStringLiteral("rssidBm")).toInt(), -55);
}

void tst_DeviceComponents::lampProPublishesItsMeter()
{
    const QUuid lamp = add(QStringLiteral("LampPro.qml"), 6);
    // The component has to switch on power polling in the gateway's model.
    QVERIFY(demo()->findRoutedDevice(lamp)->modelAs<RoutedTarvikLamp>()->powerPollingEnabled);
    const int before = fixture->records(lamp).size();
    // The frequency comes last on purpose. A change of frequency is what makes the component
    // record, so the other four values must already be in place for the record to hold the whole
    // reading. Sent first, it would be recorded beside the values from before.
    const QList<QPair<QString, double>> reading{
            {"i", 0.5}, {"u", 230.0}, {"p", 115.0}, {"e", 12.0}, {"f", 50.0}};
    for (const auto &[tag, value] : reading)
        emit demo()->incomingDataChanged(lamp, tag, value);
    // Waits for the value sent last; once it has arrived the four sent before it have too, so they
    // are compared without waiting.
    QTRY_COMPARE(fixture->state(lamp, QStringLiteral("frequency")).toDouble(), 50.0);
    QCOMPARE(fixture->state(lamp, QStringLiteral("current")).toDouble(), 0.5);
    QCOMPARE(fixture->state(lamp, QStringLiteral("voltage")).toDouble(), 230.0);
    QCOMPARE(fixture->state(lamp, QStringLiteral("powerW")).toDouble(), 115.0);
    QCOMPARE(fixture->state(lamp, QStringLiteral("energy")).toDouble(), 12.0);
    // Five incoming values make one record, not five.
    QCOMPARE(fixture->records(lamp).size(), before + 1);
    QCOMPARE(fixture->records(lamp).last(),
             QVariantMap({{"power", 100.0}, {"i", 0.5}, {"u", 230.0}, {"p", 115.0}, {"e", 12.0},
                          {"f", 50.0}}));

    // The same frequency again updates the values but records nothing; unknown tags are
    // ignored.
    emit demo()->incomingDataChanged(lamp, QStringLiteral("i"), 0.7);
    emit demo()->incomingDataChanged(lamp, QStringLiteral("f"), 50.0);
    emit demo()->incomingDataChanged(lamp, QStringLiteral("x"), 1.0);
    QTRY_COMPARE(fixture->state(lamp, QStringLiteral("current")).toDouble(), 0.7);
    QCOMPARE(fixture->records(lamp).size(), before + 1);
}

// The radio and the RS-485 contactor have to behave the same, so both run through one test.
void tst_DeviceComponents::contactorSwitchesAboveItsThreshold_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("radio") << QStringLiteral("Contactor16.qml");
    QTest::newRow("RS-485") << QStringLiteral("Contactor16_RAW.qml");
}

void tst_DeviceComponents::contactorSwitchesAboveItsThreshold()
{
    QFETCH(QString, url);
    // The contactor is on right after creation, which means that its starting level lies above the
    // minimum of 30.
    const QUuid contactor = add(url, 7, {{"minimumPower", 30}, {"switch1", true}});
    QCOMPARE(fixture->records(contactor).last(), QVariantMap({{"state", true}}));
    const int before = fixture->records(contactor).size();
    // The threshold itself counts as off: 30 is not above 30, while 31 is. The record holds the
    // resulting relay state, not the level.
    QVERIFY(fixture->write(contactor, QStringLiteral("power"), 30));
    QCOMPARE(fixture->records(contactor).last(), QVariantMap({{"state", false}}));
    QVERIFY(fixture->write(contactor, QStringLiteral("power"), 31));
    QCOMPARE(fixture->records(contactor).last(), QVariantMap({{"state", true}}));
    // Every change sends and records, even when the relays stay on.
    QVERIFY(fixture->write(contactor, QStringLiteral("power"), 60));
    // Three writes (30, 31 and 60) give three records, although the last one leaves the state at
    // true.
    QCOMPARE(fixture->records(contactor).size(), before + 3);
}

void tst_DeviceComponents::switchFollowsReportsAndRefusesWithoutControl()
{
    // A one-minute interval keeps the report below well inside the time in which the command still
    // takes priority, however slowly the test runs.
    const QUuid controlled = add(QStringLiteral("NorvelSwitch.qml"), 8,
                                 {{"pollingInterval", 60000}});
    QVERIFY(fixture->write(controlled, QStringLiteral("power"), 0));
    QCOMPARE(fixture->records(controlled).last(), QVariantMap({{"power", 0.0}}));
    // A report soon after the command may predate it: only the reported level changes.
    emit demo()->incomingDataChanged(controlled, QStringLiteral("statusByte"), 1);
    // Status 1 stands for a level of 100 and status 0 for 0. Waiting for the reported level proves
    // that the report was handled, so the unchanged power on the next line means something.
    QTRY_COMPARE(fixture->state(controlled, QStringLiteral("reportedPower")).toInt(), 100);
    QCOMPARE(fixture->state(controlled, QStringLiteral("power")).toDouble(), 0.0);

    // Without control, a written level is put back to the reported state at once.
    const QUuid refused = add(QStringLiteral("NorvelSwitch.qml"), 9, {{"control", false}});
    // Taken before the refused write, so the single extra record counted further down can only
    // come from the report and not from the write.
    const int before = fixture->records(refused).size();
    QVERIFY(fixture->write(refused, QStringLiteral("power"), 0));
    // No report has come in yet, so the level put back is the initial reported one, 100.
    QCOMPARE(fixture->state(refused, QStringLiteral("power")).toDouble(), 100.0);
    emit demo()->incomingDataChanged(refused, QStringLiteral("statusByte"), 0);
    QTRY_COMPARE(fixture->state(refused, QStringLiteral("reportedPower")).toInt(), 0);
    // The report was taken into the level (no command within the interval) and recorded.
    QCOMPARE(fixture->state(refused, QStringLiteral("power")).toDouble(), 0.0);
    QCOMPARE(fixture->records(refused).size(), before + 1);
    QVERIFY(fixture->write(refused, QStringLiteral("power"), 100));
    QCOMPARE(fixture->state(refused, QStringLiteral("power")).toDouble(), 0.0);
    // A refused write leaves no record, whichever way it tried to switch.
    QCOMPARE(fixture->records(refused).size(), before + 1);
}

void tst_DeviceComponents::switchTakesReportsOnceItsCommandIsOld_data()
{
    QTest::addColumn<int>("wallClockStepSeconds"); // the station's clock set by this much
    QTest::addColumn<int>("agedMs");                // time that passes after the command
    QTest::addColumn<bool>("taken");
    // This row and the next fix the boundary for an interval of 1000 ms: 999 ms is too early, and
    // exactly 1000 ms is enough.
    QTest::newRow("just under the interval") << 0 << 999 << false;
    QTest::newRow("at the interval") << 0 << 1000 << true;
    // Measured on the wall clock, the command would lie 3599 seconds in the future and reports
    // would be ignored for about an hour.
    QTest::newRow("clock set back an hour, interval passed") << -3600 << 1000 << true;
    // Measured on the wall clock, the command would look an hour old and a report that may predate
    // it would be taken.
    QTest::newRow("clock set forward an hour, no time passed") << 3600 << 0 << false;
}

void tst_DeviceComponents::switchTakesReportsOnceItsCommandIsOld()
{
    // A report within a polling interval of our command may predate it and is not taken
    // into the level; the interval is measured on the monotonic clock, so setting the
    // station's clock neither hides reports for the size of the step nor lets stale ones in.
    QFETCH(int, wallClockStepSeconds);
    QFETCH(int, agedMs);
    QFETCH(bool, taken);
    ManualClock clock(QDateTime(QDate(2025, 10, 26), QTime(2, 30)));
    // Drops the fixture made by init() first. Assigning directly would build the new one while the
    // old one still existed.
    fixture.reset();
    fixture = std::make_unique<ComponentFixture>(clock);
    // Locals are destroyed in reverse order: the release object first, then this guard drops the
    // fixture, and the clock goes last. Without the guard the fixture would live on until
    // cleanup(), after the clock it was built with is gone.
    const auto dropFixture = qScopeGuard([this] { fixture.reset(); });
    ManualClock::ReleaseOnExit release{clock};
    QVERIFY(fixture->loaded);
    // The gateway from init() went away with its fixture, so this one needs its own gateway and
    // demoUid must point to it.
    demoUid = fixture->addGateway(QStringLiteral("DemoRouter.qml"));
    QVERIFY(demo());

    const QUuid lamp = add(QStringLiteral("NorvelSwitch.qml"), 8, {{"pollingInterval", 1000}});
    QVERIFY(fixture->write(lamp, QStringLiteral("power"), 0));
    const int before = fixture->records(lamp).size();
    // The step of the wall clock and the passing of time are applied separately, so a row can have
    // either one without the other.
    clock.set(clock.now().addSecs(wallClockStepSeconds));
    clock.advance(std::chrono::milliseconds(agedMs));
    emit demo()->incomingDataChanged(lamp, QStringLiteral("statusByte"), 1);
    // The reported level changes in every row, taken or not, so it marks the moment when the
    // report has been handled and the level can be judged.
    QTRY_COMPARE(fixture->state(lamp, QStringLiteral("reportedPower")).toInt(), 100);
    QCOMPARE(fixture->state(lamp, QStringLiteral("power")).toDouble(), taken ? 100.0 : 0.0);
    // A report that is taken into the level is recorded once; one that is held back leaves no
    // trace in the statistics.
    QCOMPARE(fixture->records(lamp).size(), before + (taken ? 1 : 0));
    if (taken)
        QCOMPARE(fixture->records(lamp).last(), QVariantMap({{"power", 100.0}}));
}

void tst_DeviceComponents::modbusRegisterIgnoresOtherRegisters()
{
    // The parameter and the enum number register types differently: the stored 3 appears as 4 in
    // the message below, the value of HoldingRegisters.
    const QUuid uid = add(QStringLiteral("ModbusRegister.qml"), 17,
                          {{"registerType", 3}, {"startAddress", 11}, {"dataType", 0}});
    // The signal belongs to the device object itself, so this test feeds it directly and does not
    // go through the gateway.
    auto *modbus = qobject_cast<ModbusEndDevice *>(fixture->device(uid));
    QVERIFY(modbus);
    // Has to be set up before the signal is emitted. QtTest also fails the test when the announced
    // message never appears, so this checks that the wrong address was noticed. The 256 is 0x0100,
    // the register as it arrived, before its bytes are exchanged.
    QTest::ignoreMessage(
            QtDebugMsg,
            QRegularExpression(QStringLiteral(
                    R"(Modbus device wrong input received\.\nReceived \(address: 10; )"
                    R"(registerType: 4; data: 256\)\.Expected \(address: 11; registerType: 4\)$)")));
    // With its bytes exchanged 0x0100 would be 1, so a value taken from the wrong register would
    // show up as something other than 0.
    emit modbus->modbusDataReceived(ModbusEndDevice::HoldingRegisters, 10, QVariantList{0x0100});
    QCOMPARE(fixture->state(uid, QStringLiteral("value")).toDouble(), 0.0);
    // Scripts see each register with its bytes exchanged: 0xFFFF is -1 as int16.
    emit modbus->modbusDataReceived(ModbusEndDevice::HoldingRegisters, 11, QVariantList{0xFFFF});
    QCOMPARE(fixture->state(uid, QStringLiteral("value")).toDouble(), -1.0);
}

void tst_DeviceComponents::lightSensorLimitsJumpsAndDropsImplausibleReadings()
{
    const QUuid sensor = add(QStringLiteral("PollingLightSensor.qml"), 10);
    // Handles pending events after each report, so that two reports in a row are two separate
    // steps for the sensor.
    const auto report = [&](double raw) {
        emit demo()->incomingDataChanged(sensor, QStringLiteral("lux"), raw);
        QCoreApplication::processEvents();
    };
    // Raw values are thousandths: 50000000 means 50000, but one report can raise the brightness by
    // no more than 10000. The same report sent twice therefore gives 10000 and then 20000.
    report(50000000);
    QTRY_COMPARE(fixture->state(sensor, QStringLiteral("brightness")).toInt(), 10000);
    report(50000000);
    QTRY_COMPARE(fixture->state(sensor, QStringLiteral("brightness")).toInt(), 20000);
    QCOMPARE(fixture->records(sensor).last(), QVariantMap({{"value", 20000}}));
    const int before = fixture->records(sensor).size();
    // An implausible reading raises a device fault and is otherwise dropped: the brightness keeps
    // its last value and nothing is recorded.
    report(100000001);
    QTRY_COMPARE(fixture->device(sensor)->getCurrentFaultCode(), Model::Fault::FaultDevice);
    QCOMPARE(fixture->state(sensor, QStringLiteral("brightness")).toInt(), 20000);
    QCOMPARE(fixture->records(sensor).size(), before);
    // The limit holds back rises only: the brightness falls from 20000 to 1 in a single report.
    report(1000);
    QTRY_COMPARE(fixture->state(sensor, QStringLiteral("brightness")).toInt(), 1);
}

void tst_DeviceComponents::temperatureSensorRoundsAndFollowsItsModel()
{
    const QUuid sensor = add(QStringLiteral("PollingTemperatureSensor_BME280.qml"), 11);
    // The descriptor's default model is the second-generation sensor.
    QCOMPARE(fixture->device(sensor)->deviceType(), Type::TempSensorBME280G2);
    // All three quantities arrive in one message. Temperature is rounded to two decimals (21.456
    // becomes 21.46), pressure and humidity to three (45.6789 becomes 45.679).
    emit demo()->incomingDataChanged(
            sensor, QStringLiteral("tph"),
            QVariantMap{{"temperature", 21.456}, {"pressure", 99012.34567}, {"humidity", 45.6789}});
    QTRY_COMPARE(fixture->state(sensor, QStringLiteral("temperature")).toDouble(), 21.46);
    QCOMPARE(fixture->state(sensor, QStringLiteral("pressure")).toDouble(), 99012.346);
    QCOMPARE(fixture->state(sensor, QStringLiteral("humidity")).toDouble(), 45.679);
    QCOMPARE(fixture->records(sensor).last(),
             QVariantMap({{"temperature", 21.46}, {"pressure", 99012.346}, {"humidity", 45.679}}));

    const int before = fixture->records(sensor).size();
    // A device marked as broken still updates its state but records nothing.
    fixture->device(sensor)->setBroken(true);
    // This tag carries a temperature alone. It is rounded to one decimal, with the half going up
    // (21.25 becomes 21.3), and the pressure goes back to 0 because the message has none.
    emit demo()->incomingDataChanged(sensor, QStringLiteral("temp"), 21.25);
    QTRY_COMPARE(fixture->state(sensor, QStringLiteral("temperature")).toDouble(), 21.3);
    QCOMPARE(fixture->state(sensor, QStringLiteral("pressure")).toDouble(), 0.0);
    QCOMPARE(fixture->records(sensor).size(), before);

    // The change goes through the controller on a copy of the descriptor. The device type is
    // worked out from the model parameter, so it has to follow without the device being added
    // again.
    Model::DeviceDescriptor changed = fixture->controller.deviceDescriptors().value(sensor);
    changed.persistentData.insert(QStringLiteral("model"), 5);
    QCOMPARE(fixture->controller.changeDevice(changed), DevicesControllerBase::ChangeResult::Done);
    QTRY_COMPARE(fixture->device(sensor)->deviceType(), Type::TempSensor);
}

void tst_DeviceComponents::contactSensorCombinesSelectedInputs_data()
{
    QTest::addColumn<QVariantMap>("data");
    // A bit mask in which a cleared bit means closed; input n is bit n-1. 0x3E is binary 111110,
    // so input 1 is closed and inputs 2 to 6 are open.
    QTest::addColumn<int>("inputs");
    QTest::addColumn<bool>("active");

    QTest::newRow("AND, only input 1 selected and closed")
            << QVariantMap{{"input1", true}} << 0x3E << true;
    // With no input selected there is nothing that could be open, so AND is active even though all
    // six inputs are open.
    QTest::newRow("AND, none selected") << QVariantMap() << 0x3F << true;
    QTest::newRow("AND, 2 and 5 closed")
            << QVariantMap{{"input2", true}, {"input5", true}} << 0x00 << true;
    // 0x02 sets bit 1, so input 2 is open while input 5 is closed, and one open input is enough to
    // break the AND.
    QTest::newRow("AND, 2 open") << QVariantMap{{"input2", true}, {"input5", true}} << 0x02
                                 << false;
    // The value 1 selects OR; the rows that leave contactFunction out get AND. The mask is the one
    // from the row above, and only the function turns the result around.
    QTest::newRow("OR, one selected input closed")
            << QVariantMap{{"contactFunction", 1}, {"input2", true}, {"input5", true}} << 0x02
            << true;
    QTest::newRow("OR, unselected closed inputs do not count")
            << QVariantMap{{"contactFunction", 1}, {"input2", true}} << 0x02 << false;
    // The counterpart of the empty AND: all inputs are closed, but none is selected, so none can
    // make the OR active.
    QTest::newRow("OR, none selected") << QVariantMap{{"contactFunction", 1}} << 0x00 << false;
}

void tst_DeviceComponents::contactSensorCombinesSelectedInputs()
{
    QFETCH(QVariantMap, data);
    QFETCH(int, inputs);
    QFETCH(bool, active);
    const QUuid sensor = add(QStringLiteral("Dorvin6.qml"), 12, data);
    emit demo()->incomingDataChanged(sensor, QStringLiteral("inputs"), inputs);
    // Creation records nothing, so the first record marks the handled report. It is written for
    // inactive results too, otherwise those rows would time out here.
    QTRY_VERIFY(!fixture->records(sensor).isEmpty());
    QCOMPARE(fixture->state(sensor, QStringLiteral("active")).toBool(), active);
    // The inputs are published one by one whether they are selected or not; the selection only
    // affects the combined result.
    for (int n = 1; n <= 6; ++n)
        QCOMPARE(fixture->state(sensor, QStringLiteral("input%1").arg(n)).toBool(),
                 (inputs & (1 << (n - 1))) == 0);
    QCOMPARE(fixture->records(sensor).last(), QVariantMap({{"state", active}}));
}

void tst_DeviceComponents::contactSensorCountsActivations()
{
    // No input is selected, so the AND keeps the sensor active throughout. Each report still
    // counts as an activation and advances the step.
    const QUuid sensor = add(QStringLiteral("Dorvin6_RAW.qml"), 13, {{"steps", 2}});
    QList<int> steps;
    for (int i = 0; i < 4; ++i) {
        emit demo()->incomingDataChanged(sensor, QStringLiteral("inputs"), 0);
        // Waiting for each record keeps the reports apart, so every step value is read before the
        // next report changes it.
        QTRY_COMPARE(fixture->records(sensor).size(), i + 1);
        steps << fixture->state(sensor, QStringLiteral("step")).toInt();
    }
    // With steps set to 2 the counter runs from 0 to 2 and wraps, so it has three positions: 1, 2,
    // 0, 1.
    QCOMPARE(steps, QList<int>({1, 2, 0, 1}));
    // The seconds counters run from creation.
    QTRY_VERIFY_WITH_TIMEOUT(fixture->state(sensor, QStringLiteral("activeTime")).toInt() >= 1,
                             3000);
    // The sensor counts as active from creation on, so the inactive counter never starts.
    QCOMPARE(fixture->state(sensor, QStringLiteral("inactiveTime")).toInt(), 0);
}

void tst_DeviceComponents::meterFollowsTheGatewayCycle()
{
    const QUuid meter = add(QStringLiteral("ElectricMeter.qml"), 14);
    QCOMPARE(fixture->state(meter, QStringLiteral("state")).toString(), QStringLiteral("init"));
    QCOMPARE(fixture->state(meter, QStringLiteral("voltages")).toList(), triple(0, 0, 0));
    const auto report = [&](const QString &tag, const QVariant &value) {
        emit demo()->incomingDataChanged(meter, tag, value);
        QCoreApplication::processEvents();
    };
    // The gateway announces which quantity it asks for next; number 1 is the power, shown under
    // the same tag "p" that its values arrive with.
    report(QStringLiteral("request"), 1);
    QTRY_COMPARE(fixture->state(meter, QStringLiteral("state")).toString(), QStringLiteral("p"));
    QCOMPARE(fixture->state(meter, QStringLiteral("stateEnum")).toInt(), 1);
    report(QStringLiteral("p"), triple(100, 200, 300));
    report(QStringLiteral("u"), triple(229.8, 230.4, 231));
    report(QStringLiteral("i"), triple(1, 2, 3));
    report(QStringLiteral("c"), triple(0.9, 0.8, 0.7));
    report(QStringLiteral("request"), 6);
    QTRY_COMPARE(fixture->state(meter, QStringLiteral("stateEnum")).toInt(), 6);
    QCOMPARE(fixture->state(meter, QStringLiteral("state")).toString(), QStringLiteral("init"));
    // A number the component does not know is ignored, and the previous state stays.
    report(QStringLiteral("request"), 7);
    QCOMPARE(fixture->state(meter, QStringLiteral("stateEnum")).toInt(), 6);
    // Four quantities have arrived by now, but the energy closes the cycle and only it triggers a
    // record. Recording earlier would store a partial reading.
    QVERIFY(fixture->records(meter).isEmpty());
    report(QStringLiteral("e"), 123.4);
    QTRY_COMPARE(fixture->records(meter).size(), 1);
    // Each list is split into one field per phase, with the suffixes _0 to _2, while the energy is
    // a single total.
    QCOMPARE(fixture->records(meter).last(),
             QVariantMap({{"voltage_0", 229.8}, {"voltage_1", 230.4}, {"voltage_2", 231},
                          {"amperage_0", 1}, {"amperage_1", 2}, {"amperage_2", 3},
                          {"cosphi_0", 0.9}, {"cosphi_1", 0.8}, {"cosphi_2", 0.7},
                          {"power_0", 100}, {"power_1", 200}, {"power_2", 300},
                          {"power_accum", 123.4}}));
    report(QStringLiteral("request"), 0);
    QTRY_COMPARE(fixture->state(meter, QStringLiteral("state")).toString(), QString());
}

void tst_DeviceComponents::meterZeroesPhasesAfterSixteenMinutesOfSilence()
{
    // 16 minutes of 25-second polls are 39 polls.
    const QUuid meter = add(QStringLiteral("ElectricMeter_RAW.qml"), 15, {{"pollingInterval", 25000}});
    emit demo()->incomingDataChanged(meter, QStringLiteral("u"), triple(230, 230, 230));
    QTRY_COMPARE(fixture->state(meter, QStringLiteral("voltages")).toList(),
                 triple(230, 230, 230));
    for (int i = 0; i < 38; ++i)
        emit demo()->deviceNoResponse(meter, true);
    // All 38 must have been counted before the missing record proves anything.
    QTRY_COMPARE(fixture->state(meter, QStringLiteral("errors")).toInt(), 38);
    QVERIFY(fixture->records(meter).isEmpty());
    emit demo()->deviceNoResponse(meter, true);
    QTRY_COMPARE(fixture->records(meter).size(), 1);
    QCOMPARE(fixture->state(meter, QStringLiteral("voltages")).toList(), triple(0, 0, 0));
    // Zeroing happens once, when the limit is reached: the 40th missed poll is counted but adds no
    // second record.
    emit demo()->deviceNoResponse(meter, true);
    QTRY_COMPARE(fixture->state(meter, QStringLiteral("errors")).toInt(), 40);
    QCOMPARE(fixture->records(meter).size(), 1);
    // The value false reports that the silence is over, which clears the error count without any
    // meter value arriving.
    emit demo()->deviceNoResponse(meter, false);
    QTRY_COMPARE(fixture->state(meter, QStringLiteral("errors")).toInt(), 0);
}

void tst_DeviceComponents::energomeraMeterKindFollowsItsModel()
{
    // The model parameter decides the device type of this meter in both its radio and its RAW
    // variant. The plain ElectricMeter.qml below needs no model to get its type.
    QCOMPARE(fixture->device(add(QStringLiteral("ElectricMeter_EKT.qml"), 16, {{"model", 2}}))
                     ->deviceType(),
             Type::MeterEKT307R33);
    QCOMPARE(fixture->device(add(QStringLiteral("ElectricMeter_EKT_RAW.qml"), 17, {{"model", 5}}))
                     ->deviceType(),
             Type::MeterEKT301);
    QCOMPARE(fixture->device(add(QStringLiteral("ElectricMeter.qml"), 18))->deviceType(),
             Type::MeterMercury);
}

void tst_DeviceComponents::beaconTurnsSilenceIntoInactivity()
{
    const QUuid beacon = add(QStringLiteral("Beacon.qml"), 19, {{"inactivityInterval", 150}});
    // Each interval without a message counts as one miss, and the inactive time is worked out from
    // them: 2 x 150 ms = 0.3 s. The checks that follow have to finish before the third interval
    // ends.
    QTRY_COMPARE(fixture->state(beacon, QStringLiteral("missed")).toInt(), 2);
    QVERIFY(!fixture->state(beacon, QStringLiteral("active")).toBool());
    QCOMPARE(fixture->state(beacon, QStringLiteral("inactiveTime")).toDouble(), 0.3);
    QCOMPARE(fixture->records(beacon).last(), QVariantMap({{"state", false}}));

    // One accepted message: payload, signal strength, then the end of a missing reply.
    emit demo()->incomingDataChanged(beacon, QStringLiteral("hex"), QStringLiteral("00a1b203"));
    emit demo()->rssiChanged(beacon, -40);
    QTRY_VERIFY(fixture->state(beacon, QStringLiteral("active")).toBool());
    QCOMPARE(fixture->state(beacon, QStringLiteral("lastReceivedData")).toString(),
             QStringLiteral("00a1b203"));
    QCOMPARE(fixture->state(beacon, QStringLiteral("rssidBm")).toInt(), -40);
    // A message starts the count of misses afresh and makes the beacon active again, which is
    // recorded.
    QCOMPARE(fixture->state(beacon, QStringLiteral("missed")).toInt(), 0);
    QCOMPARE(fixture->records(beacon).last(), QVariantMap({{"state", true}}));

    // Silence is the beacon's normal state, not a fault.
    emit demo()->deviceNoResponse(beacon, true);
    // The silence does arrive as a suggested fault. Waiting for it first makes sure that the
    // signal was handled before the test checks that no actual fault came of it.
    QTRY_COMPARE(fixture->device(beacon)->suggestedFault(), Model::Fault::FaultCommunication);
    QCOMPARE(fixture->device(beacon)->getCurrentFaultCode(), Model::Fault::FaultNone);
}

void tst_DeviceComponents::beaconIntervalKeepsItsLimits()
{
    // Outside the declared 10…3600000 ms: refused, never stored.
    for (const int interval : {0, 9, 3600001}) {
        // Calls the controller directly to see the result for the single descriptor, which is
        // empty when it is refused. Address 20 can be used in each round because a refused device
        // never takes it.
        const auto refused = fixture->controller.addDevices({Model::DeviceDescriptor(
                QUrl(QStringLiteral("Beacon.qml")), QUuid(), ComponentSite::zone(), 1,
                Model::TypedValue::fromInteger(20), {{"inactivityInterval", interval}}, QUuid())});
        QVERIFY2(!refused.front(), qPrintable(QString::number(interval)));
    }
    // The lower limit itself is allowed.
    const QUuid beacon = add(QStringLiteral("Beacon.qml"), 21, {{"inactivityInterval", 10}});
    QVERIFY(!beacon.isNull());
    Model::DeviceDescriptor changed = fixture->controller.deviceDescriptors().value(beacon);
    changed.persistentData.insert(QStringLiteral("inactivityInterval"), -1);
    // A refused change is dropped as a whole, so the stored descriptor keeps the earlier 10.
    QCOMPARE(fixture->controller.changeDevice(changed),
             DevicesControllerBase::ChangeResult::ParameterOutOfLimits);
    QCOMPARE(fixture->controller.deviceDescriptors()
                     .value(beacon)
                     .persistentData.value(QStringLiteral("inactivityInterval"))
                     .toInt(),
             10);

    // A value stored before the check (or set by a script) still cannot spin the timer.
    EndDevice *device = fixture->device(beacon);
    // Writing to the QML object goes past the controller and its limits, so here only the
    // component itself can hold the value in range.
    QVERIFY(QQmlProperty::write(device->persistentData(), QStringLiteral("inactivityInterval"), 0));
    auto *timer = qvariant_cast<QObject *>(QQmlProperty::read(device, QStringLiteral("inactivityTimer")));
    QVERIFY(timer);
    // The timer gets the lower limit instead of 0, since a timer with interval 0 would fire on
    // every pass of the event loop.
    QCOMPARE(timer->property("interval").toInt(), 10);
}

void tst_DeviceComponents::cameraFollowsItsServer()
{
    // The camera gets a gateway of its own type here, so its signals come from this one and not
    // from demo().
    const QUuid server = fixture->addGateway(QStringLiteral("SecurOSRouter.qml"));
    auto *gateway = fixture->gateway<SecurOSRouterDevice>(server);
    QVERIFY(gateway);
    const QUuid camera = fixture->addDevice(QStringLiteral("SecurOSCamera.qml"),
                                            Model::TypedValue::fromString("cam1"), server);
    // The camera has no device type of its own and presents itself as a beacon.
    QCOMPARE(fixture->device(camera)->deviceType(), Type::Beacon);
    const auto report = [&](bool armed, bool alarmed, bool attached) {
        emit gateway->incomingDataChanged(camera, QStringLiteral("armed"), armed);
        emit gateway->incomingDataChanged(camera, QStringLiteral("alarmed"), alarmed);
        emit gateway->incomingDataChanged(camera, QStringLiteral("attached"), attached);
        QCoreApplication::processEvents();
    };
    report(true, true, true);
    // Each of the three values is recorded as it arrives, so one call of report() adds three
    // records, and the last holds all three flags.
    QTRY_COMPARE(fixture->records(camera).size(), 3);
    const QString start = fixture->state(camera, QStringLiteral("alarmStartTime")).toString();
    QVERIFY(QDateTime::fromString(start, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
    QVERIFY(fixture->state(camera, QStringLiteral("alarmEndTime")).toString().isEmpty());
    QCOMPARE(fixture->records(camera).last(),
             QVariantMap({{"alarmed", true}, {"armed", true}, {"attached", true}}));

    // Motion adds a record too, the fourth.
    emit gateway->incomingDataChanged(camera, QStringLiteral("motion"), true);
    QTRY_COMPARE(fixture->records(camera).size(), 4);
    report(true, false, true);
    // Values that did not change are recorded as well: armed and attached stay true, yet the count
    // goes from 4 to 7.
    QTRY_COMPARE(fixture->records(camera).size(), 7);
    QVERIFY(!fixture->state(camera, QStringLiteral("alarmEndTime")).toString().isEmpty());
    // The end of an alarm fills in its end time and keeps the start time, so both remain readable
    // afterwards.
    QCOMPARE(fixture->state(camera, QStringLiteral("alarmStartTime")).toString(), start);
    QVERIFY(!fixture->state(camera, QStringLiteral("alarmed")).toBool());
}

void tst_DeviceComponents::sensorsOnTheDemoGatewayUpdateStateAndStatistics()
{
    // The demonstration gateway polls on its own and answers with simulated values.
    const QUuid lux = add(QStringLiteral("PollingLightSensor.qml"), 20, {{"pollingInterval", 200}});
    const QUuid temperature = add(QStringLiteral("PollingTemperatureSensor_BME280.qml"), 21,
                                  {{"pollingInterval", 200}, {"model", 0}});
    QTRY_VERIFY_WITH_TIMEOUT(!fixture->records(lux).isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!fixture->records(temperature).isEmpty(), 10000);
    // The values are simulated and not known in advance, so only the presence of the field, a
    // temperature other than 0 and a negative signal strength are checked.
    QVERIFY(fixture->records(lux).last().contains(QStringLiteral("value")));
    QVERIFY(fixture->state(temperature, QStringLiteral("temperature")).toDouble() != 0.0);
    QVERIFY(fixture->state(lux, QStringLiteral("rssidBm")).toInt() < 0);
}

// The test class is declared in this .cpp with Q_OBJECT, so its generated meta-object code has to
// be included here, after the class definition; otherwise linking fails.
TARVIK_TEST_MAIN(tst_DeviceComponents)
#include "tst_devicecomponents.moc"
