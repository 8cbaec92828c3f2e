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
const QUuid hall = QUuid::fromString(u"{0a000000-0000-0000-0000-00000000000a}"_s);
const QUuid yard = QUuid::fromString(u"{0b000000-0000-0000-0000-00000000000b}"_s);

QVariant power(const std::shared_ptr<Device> &device)
{
    return QQmlProperty::read(device->stateData(), u"power"_s);
}

} // namespace

// The standard blueprints run through the controller against real device objects: set
// power writes only to the zone's devices in the instance's mode, the mode blueprints
// switch the zone's devices.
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

private slots:
    void initTestCase() { faults = std::make_unique<FaultsRegister>(); }
    void cleanupTestCase() { faults.reset(); }

    void init()
    {
        devices = faults->controller({u":/testdevices"_s});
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
