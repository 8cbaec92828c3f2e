#include "actions/actionscontroller.h"

#include "../devices/devicetestsupport.h"
#include "conversion/standardblueprints.h"
#include "devices/device.h"
#include "devices/devicescontrollerbase.h"
#include "tarviktest.h"

#include <QQmlProperty>

#include <memory>

using Model::ExposedPropertyValue;
using Model::TypedValue;
using namespace Qt::StringLiterals;

namespace {

const QUrl lampUrl(u"NodeLamp.qml"_s);
const QUrl lightSensorUrl(u"PollingLightSensor.qml"_s);
const QUuid hall = QUuid::fromString(u"{0a000000-0000-0000-0000-00000000000a}"_s);
const QUuid yard = QUuid::fromString(u"{0b000000-0000-0000-0000-00000000000b}"_s);

QVariant power(const std::shared_ptr<Device> &device)
{
    return QQmlProperty::read(device->stateData(), u"power"_s);
}

} // namespace

// The standard blueprints run through the controller against real device objects: set
// power writes only to the zone's devices in the instance's mode, the mode blueprints
// switch the zone's devices, and the indoor light sensor blueprints (stepping and PID)
// steer the zone's power towards the target brightness.
class TestActionStandardBlueprints : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FaultsRegister> faults;
    std::unique_ptr<DevicesControllerBase> devices;
    std::unique_ptr<ActionsController> controller;
    std::shared_ptr<Device> automaticLamp; // in the hall
    std::shared_ptr<Device> manualLamp; // in the hall
    std::shared_ptr<Device> yardLamp;

    std::shared_ptr<Device> addLamp(const QUuid &zone, int address)
    {
        return devices->createAndRegisterDevice(
                Model::DeviceDescriptor(lampUrl, QUuid::createUuid(), zone, 1,
                                        TypedValue::fromInteger(address), {}, QUuid()));
    }
    std::shared_ptr<Device> addSensor()
    {
        return devices->createAndRegisterDevice(
                Model::DeviceDescriptor(lightSensorUrl, QUuid::createUuid(), hall, 1,
                                        TypedValue::fromInteger(9), {}, QUuid()));
    }

private slots:
    void initTestCase() { faults = std::make_unique<FaultsRegister>(); }
    void cleanupTestCase() { faults.reset(); }

    void init()
    {
        devices = faults->controller({u":/testdevices"_s, u":/lightsensor"_s});
        devices->loadDeviceTypes();
        automaticLamp = addLamp(hall, 1);
        manualLamp = addLamp(hall, 2);
        yardLamp = addLamp(yard, 3);
        QVERIFY(automaticLamp && manualLamp && yardLamp);
        manualLamp->setManualMode(true);
        controller = std::make_unique<ActionsController>(
                &faults->translator, faults->storage.dbManager(), devices.get(), nullptr, nullptr,
                nullptr, &faults->journal);
        controller->loadBlueprints();
    }

    void cleanup()
    {
        controller.reset();
        automaticLamp.reset();
        manualLamp.reset();
        yardLamp.reset();
        devices.reset();
    }

    void setPowerWritesOnlyInTheInstanceMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("automaticPower");
        QTest::addColumn<int>("manualPower");
        QTest::addRow("automatic") << int(ActionsController::Automatic) << 42 << 0;
        QTest::addRow("manual") << int(ActionsController::Manual) << 0 << 42;
    }

    void setPowerWritesOnlyInTheInstanceMode()
    {
        QFETCH(int, mode);
        QFETCH(int, automaticPower);
        QFETCH(int, manualPower);
        const QUuid handle = controller->activate(
                Model::standardBlueprintUid2(), {hall}, ActionsController::ActionMode(mode),
                {ExposedPropertyValue(u"power"_s, TypedValue::fromInteger(42), std::nullopt)});
        QVERIFY(!handle.isNull());
        QCOMPARE(power(automaticLamp).toInt(), automaticPower);
        QCOMPARE(power(manualLamp).toInt(), manualPower);
        QCOMPARE(power(yardLamp).toInt(), 0);
        QCOMPARE(manualLamp->manualMode(), true);
        QCOMPARE(automaticLamp->manualMode(), false);
    }

    // Target 300 lx, margin 10 lx, bounds 0 and 100: every run that the sensor starts
    // moves the power one step towards the target while the brightness is off by more
    // than the margin, and leaves it otherwise. The start is the zone's average power.
    void indoorSensorStepsTowardsTheTarget_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("brightness");
        QTest::addColumn<QList<int>>("powers");
        QTest::addRow("dark room raises") << 50 << QList<int>{100, 100, 100} << QList<int>{51, 52, 53};
        QTest::addRow("bright room lowers") << 50 << QList<int>{500, 500} << QList<int>{49, 48};
        QTest::addRow("within the margin") << 50 << QList<int>{305, 295} << QList<int>{50, 50};
        QTest::addRow("at the margin") << 50 << QList<int>{310, 290} << QList<int>{50, 50};
        QTest::addRow("one past the margin") << 50 << QList<int>{311, 289} << QList<int>{49, 50};
        QTest::addRow("held, then dark") << 50 << QList<int>{300, 100} << QList<int>{50, 51};
        QTest::addRow("at the upper bound") << 100 << QList<int>{0, 0} << QList<int>{100, 100};
        QTest::addRow("at the lower bound") << 0 << QList<int>{1000} << QList<int>{0};
    }

    void indoorSensorStepsTowardsTheTarget()
    {
        QFETCH(int, start);
        QFETCH(QList<int>, brightness);
        QFETCH(QList<int>, powers);
        const std::shared_ptr<Device> sensor = addSensor();
        QVERIFY(sensor);
        QVERIFY(automaticLamp->stateData()->write(u"power"_s, start));
        QVERIFY(manualLamp->stateData()->write(u"power"_s, start));
        QVERIFY(sensor->stateData()->write(u"brightness"_s, brightness.first()));
        const QUuid handle = controller->activate(
                Model::standardBlueprintUid1(), {hall}, ActionsController::Automatic,
                {ExposedPropertyValue(u"lightSensor"_s, TypedValue::fromDeviceUid(sensor->uid()),
                                      std::nullopt)});
        QVERIFY(!handle.isNull());
        QCOMPARE(power(automaticLamp).toInt(), powers.first());
        for (qsizetype i = 1; i < brightness.size(); ++i) {
            QVERIFY(sensor->stateData()->write(u"brightness"_s, brightness[i]));
            QTRY_COMPARE(power(automaticLamp).toInt(), powers[i]);
        }
        // The instance's mode only, the zone only.
        QCOMPARE(power(manualLamp).toInt(), start);
        QCOMPARE(power(yardLamp).toInt(), 0);
        controller->deactivate(handle);
    }

    // The same target with a PID controller (Kp 0.05, Ki 0.001, Kd 0.01, one step per
    // run, bounds 0 and 100, one decimal), measuring only in runs the sensor starts, while
    // the brightness is off by more than the margin and no device of the zone is manual.
    // Its first step starts from the zone's average power.
    void indoorSensorPidSteersTheTarget_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<bool>("manualInZone");
        QTest::addColumn<QList<int>>("brightness");
        QTest::addColumn<QList<double>>("powers");
        // Error 200: P 10 and I 0.2 on the first step; P 10, I 0.4 and D 0 on the second.
        QTest::addRow("dark room")
                << 50.0 << false << QList<int>{100, 100} << QList<double>{60.2, 70.6};
        QTest::addRow("bright room")
                << 50.0 << false << QList<int>{500, 500} << QList<double>{39.8, 29.4};
        // The error falls from 200 to 100: P 5, I 0.3 and D −1 on the second step.
        QTest::addRow("brightening room")
                << 50.0 << false << QList<int>{100, 200} << QList<double>{60.2, 64.5};
        QTest::addRow("within the margin")
                << 50.0 << false << QList<int>{305, 291} << QList<double>{50.0, 50.0};
        QTest::addRow("saturates at the upper bound")
                << 95.0 << false << QList<int>{0, 0} << QList<double>{100.0, 100.0};
        QTest::addRow("saturates at the lower bound")
                << 5.0 << false << QList<int>{2000} << QList<double>{0.0};
        QTest::addRow("a manual device holds it")
                << 50.0 << true << QList<int>{100, 100} << QList<double>{50.0, 50.0};
    }

    void indoorSensorPidSteersTheTarget()
    {
        QFETCH(double, start);
        QFETCH(bool, manualInZone);
        QFETCH(QList<int>, brightness);
        QFETCH(QList<double>, powers);
        manualLamp->setManualMode(manualInZone);
        const std::shared_ptr<Device> sensor = addSensor();
        QVERIFY(sensor);
        QVERIFY(automaticLamp->stateData()->write(u"power"_s, start));
        QVERIFY(manualLamp->stateData()->write(u"power"_s, start));
        const QUuid handle = controller->activate(
                Model::standardBlueprintUid7(), {hall}, ActionsController::Automatic,
                {ExposedPropertyValue(u"lightSensor"_s, TypedValue::fromDeviceUid(sensor->uid()),
                                      std::nullopt)});
        QVERIFY(!handle.isNull());
        // The activation run is no sensor run: nothing is measured yet.
        QCOMPARE(power(automaticLamp).toDouble(), start);
        for (qsizetype i = 0; i < brightness.size(); ++i) {
            QVERIFY(sensor->stateData()->write(u"brightness"_s, brightness[i]));
            QTRY_COMPARE(power(automaticLamp).toDouble(), powers[i]);
        }
        QCOMPARE(power(yardLamp).toInt(), 0);
        controller->deactivate(handle);
    }

    void modeBlueprintsSwitchTheZonesDevices()
    {
        const QUuid manual = controller->activate(Model::standardBlueprintUid5(), {hall},
                                                  ActionsController::Automatic, {});
        QVERIFY(!manual.isNull());
        QVERIFY(automaticLamp->manualMode());
        QVERIFY(manualLamp->manualMode());
        QVERIFY(!yardLamp->manualMode());
        controller->deactivate(manual);

        controller->singleshot(Model::standardBlueprintUid3(), {hall}, ActionsController::Manual,
                               {});
        QVERIFY(!automaticLamp->manualMode());
        QVERIFY(!manualLamp->manualMode());
    }
};

TARVIK_TEST_MAIN(TestActionStandardBlueprints)
#include "tst_actionstandardblueprints.moc"
