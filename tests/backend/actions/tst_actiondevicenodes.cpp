/*
 * Runs the device and property nodes against live device objects and checks node outputs, device
 * state and the number of requested runs. Before each test init() creates a controller, a property
 * queue and five devices with known values, and cleanup() takes them down again. Reading nodes
 * turn device changes into refreshed outputs and run requests. Writing nodes state wishes in the
 * shared queue, which applies them to devices in the matching mode and settles which of several
 * instances wins. Instances hold pointers to the host and the controller, so they must be gone
 * before cleanup().
 */
#include "actions/actiondeviceinputnode.h"
#include "actions/actiondeviceoutputnode.h"
#include "actions/actioninstancehost.h"
#include "actions/actionsdevicepropertyqueue.h"
#include "actions/actionsingledeviceinputnode.h"
#include "devices/device.h"
#include "devices/devicescontrollerbase.h"

#include "../devices/devicetestsupport.h"
#include "nodegraph.h"
#include "tarviktest.h"

#include <QQmlProperty>

#include <functional>
#include <memory>

using Model::TypedValue;

namespace {

const QUrl lampUrl(QStringLiteral("NodeLamp.qml"));
const QUrl sensorUrl(QStringLiteral("NodeSensor.qml"));
const QUrl relayUrl(QStringLiteral("NodeRelay.qml"));
const QUuid zoneA = QUuid::fromString(QStringLiteral("{0a000000-0000-0000-0000-00000000000a}"));
const QUuid zoneB = QUuid::fromString(QStringLiteral("{0b000000-0000-0000-0000-00000000000b}"));
// No device lives in this zone and no instance controls it, so a filter naming it has to select
// nothing.
const QUuid zoneElsewhere
        = QUuid::fromString(QStringLiteral("{0c000000-0000-0000-0000-00000000000c}"));

// A node type id is a prefix followed by the url of the device type, so one device type gives a
// reading, a writing and a single-device node.
const QString lampInput = QStringLiteral("device_input/NodeLamp.qml");
const QString lampOutput = QStringLiteral("device_output/NodeLamp.qml");
const QString lampDevice = QStringLiteral("device/NodeLamp.qml");

// The actions controller as instances see it: the live devices of a real devices
// controller, one property queue and the journal.
class DevicesHost final : public ActionInstanceHost
{
public:
    // Gives an empty list while no controller is set, which is the state between cleanup() and the
    // next init().
    std::vector<std::shared_ptr<Device>> devicesInZones(const QSet<QUuid> &zones) const override
    {
        return controller ? controller->getDevicesInZones(zones)
                          : std::vector<std::shared_ptr<Device>>();
    }
    Model::ActionBlueprint blueprint(const QUuid &) const override { return {}; }
    ActionsDevicePropertyQueue *propertyQueue() override { return queue; }

    // Both pointers are borrowed. init() sets them, and cleanup() clears each one before it
    // destroys the object behind it.
    DevicesControllerBase *controller = nullptr;
    ActionsDevicePropertyQueue *queue = nullptr;
};

// Wraps the elements of a zone filter. An empty list stands for no filter, which selects the
// devices of every controlled zone.
TypedValue zoneList(const std::vector<TypedValue> &elements)
{
    return TypedValue::fromList(elements);
}

// Keeps the declared order, so comparing the result checks the order of the ports as well as their
// names.
QStringList names(const std::vector<Model::InputDeclaration> &ports)
{
    QStringList result;
    for (const Model::InputDeclaration &port : ports)
        result << port.name;
    return result;
}

QVariant state(const std::shared_ptr<Device> &device, const QString &name)
{
    return QQmlProperty::read(device->stateData(), name);
}

} // namespace

// The device and property nodes against device objects of a real devices controller:
// ports per device type, reading lists and single devices, following changes into runs,
// writing through the property queue in the instance's mode and switching device modes.
class TestActionDeviceNodes : public QObject
{
    Q_OBJECT

private:
    // Stays for the whole run, while init() asks it for a controller before each test.
    std::unique_ptr<FaultsRegister> faults;
    std::unique_ptr<DevicesControllerBase> controller;
    std::unique_ptr<ActionsDevicePropertyQueue> queue;
    DevicesHost host;
    // In the devices controller's order, which instances keep.
    std::vector<std::shared_ptr<Device>> lampsA; // two lamps in zone A
    std::shared_ptr<Device> lampB; // one lamp in zone B
    std::shared_ptr<Device> sensorA;
    std::shared_ptr<Device> relayB;

    // Each device gets a random uid. Expected lists take their order from the instance's devices,
    // not from the order of creation here. The result may be null, which init() checks for.
    std::shared_ptr<Device> addDevice(const QUrl &url, const QUuid &zone, int address)
    {
        return controller->createAndRegisterDevice(
                Model::DeviceDescriptor(url, QUuid::createUuid(), zone, 1,
                                        TypedValue::fromInteger(address), {}, QUuid()));
    }

    // With the default zones the instance controls both zones and so holds all five devices. Tests
    // about fewer devices pass their own set.
    std::unique_ptr<CountingInstance> instantiate(
            const NodeGraph &graph, ActionInstance::ActionMode mode = ActionInstance::Automatic,
            const QSet<QUuid> &zones = {zoneA, zoneB})
    {
        return std::make_unique<CountingInstance>(graph.blueprint, &host, controller.get(),
                                                  zones, mode,
                                                  std::vector<Model::ExposedPropertyValue>());
    }

    // The instance's devices that pass the test, in the instance's order.
    static std::vector<std::shared_ptr<Device>> devicesOf(
            const ActionInstance &instance, const std::function<bool(const Device &)> &test)
    {
        std::vector<std::shared_ptr<Device>> result;
        for (const std::shared_ptr<Device> &device : instance.devices())
            if (test(*device))
                result.push_back(device);
        return result;
    }

    // Builds the list that a zone-wide output should carry, with one element for each device in
    // the given order. The values are read when it is called, so it has to be called after the
    // changes it should reflect.
    static TypedValue listOf(const std::vector<std::shared_ptr<Device>> &devices,
                             const std::function<TypedValue(const Device &)> &value)
    {
        std::vector<TypedValue> values;
        for (const std::shared_ptr<Device> &device : devices)
            values.push_back(value(*device));
        return TypedValue::fromList(values);
    }

private slots:
    void initTestCase()
    {
        // One register for the whole run: stopping one waits for its batch cycle.
        faults = std::make_unique<FaultsRegister>();
    }

    // Runs after the last cleanup(), when the controller obtained from the register is already
    // gone.
    void cleanupTestCase() { faults.reset(); }

    // Gives each test the same starting values: power 10 and 11 for the lamps of zone A, 30 for
    // the lamp of zone B, 1 for the relay, and lux 125 for the sensor. Later checks use these
    // numbers to tell an untouched device from a written one, so changing one here means changing
    // the expectations below.
    void init()
    {
        controller = faults->controller({QStringLiteral(":/testdevices")});
        controller->loadDeviceTypes();
        // Confirms that the lamp type was loaded before devices are created from it.
        QCOMPARE(controller->getDeviceTypeInfo(lampUrl, QStringLiteral("ru_RU")).version, 1);
        queue = std::make_unique<ActionsDevicePropertyQueue>(controller.get());
        host.controller = controller.get();
        host.queue = queue.get();
        lampsA = {addDevice(lampUrl, zoneA, 1), addDevice(lampUrl, zoneA, 2)};
        lampB = addDevice(lampUrl, zoneB, 3);
        sensorA = addDevice(sensorUrl, zoneA, 4);
        relayB = addDevice(relayUrl, zoneB, 5);
        // The writes below go through these pointers, so a device that could not be created has to
        // stop the test here.
        QVERIFY(lampsA[0] && lampsA[1] && lampB && sensorA && relayB);
        for (int i = 0; i < 2; ++i)
            QVERIFY(lampsA[size_t(i)]->stateData()->write(QStringLiteral("power"), 10 + i));
        QVERIFY(lampB->stateData()->write(QStringLiteral("power"), 30));
        QVERIFY(relayB->stateData()->write(QStringLiteral("power"), 1));
        QVERIFY(sensorA->stateData()->write(QStringLiteral("lux"), 125));
    }

    void cleanup()
    {
        // The device references go first, then the queue, then the controller the queue was
        // constructed with. Each host pointer is cleared before its object dies, so the host does
        // not hand out a dangling one.
        lampsA.clear();
        lampB.reset();
        sensorA.reset();
        relayB.reset();
        host.queue = nullptr;
        queue.reset();
        host.controller = nullptr;
        controller.reset();
    }

    // The reading nodes offer the fields a lamp shows, power and errors, and the writing node
    // those it accepts, power and level. The sensor accepts none, so its output node keeps only
    // the filter. An unknown type, or an id that ends after the prefix, still gives a description:
    // it is called "No name" and has the fixed ports alone.
    void portsFollowTheDeviceType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("outputs");
        QTest::addRow("zone input")
                << lampInput << "Лампа узлов" << QStringList{"signal", "zone_filter"}
                << QStringList{"#activation", "#manual", "#zone_filter", "power", "errors"};
        // In this table only the single-device node offers device parameters, under the prefix
        // "param#". It has a device input in place of the zone filter and no "#manual" output.
        QTest::addRow("single device")
                << lampDevice << "Лампа узлов" << QStringList{"device", "signal"}
                << QStringList{"#activation", "param#repeatInterval", "param#useSwitch", "power",
                               "errors"};
        QTest::addRow("zone output") << lampOutput << "Лампа узлов"
                                     << QStringList{"#zone_filter", "power", "level"}
                                     << QStringList{"#zone_filter"};
        QTest::addRow("sensor output")
                << "device_output/NodeSensor.qml" << "Датчик узлов"
                << QStringList{"#zone_filter"} << QStringList{"#zone_filter"};
        QTest::addRow("unknown type input")
                << "device_input/Nothing.qml" << "No name" << QStringList{"signal", "zone_filter"}
                << QStringList{"#activation", "#manual", "#zone_filter"};
        QTest::addRow("no type in the id")
                << "device_output/" << "No name" << QStringList{"#zone_filter"}
                << QStringList{"#zone_filter"};
    }

    void portsFollowTheDeviceType()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, outputs);
        Model::NodeDescription description;
        // The prefix decides which node class is asked for its description; an id with neither
        // prefix is taken as a single device.
        if (type.startsWith(QLatin1String("device_input/")))
            description = ActionDeviceInputNode::descriptionForType(controller.get(), type);
        else if (type.startsWith(QLatin1String("device_output/")))
            description = ActionDeviceOutputNode::descriptionForType(controller.get(), type);
        else
            description = ActionSingleDeviceInputNode::descriptionForType(controller.get(), type);
        QCOMPARE(description.name, name);
        QCOMPARE(names(description.inputs), inputs);
        QCOMPARE(names(description.outputs), outputs);

        // The factory builds the node with the same ports.
        NodeGraph graph;
        // An unknown type is expected to be built too. The lookup of index 0 below goes through
        // at(), which throws if the instance had left the node out.
        graph.add(type);
        auto instance = instantiate(graph);
        ActionNode *node = NodeGraph::node(*instance, 0);
        QCOMPARE(node->inputs().size(), size_t(inputs.size()));
        QCOMPARE(node->outputs().size(), size_t(outputs.size()));
    }

    // Ports are found by their exact names, and the spelling differs between node families: the
    // property input has "activation" and "manual" where the device input has "#activation" and
    // "#manual".
    void fixedNodesHaveTheirPorts_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("properties");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("outputs");
        QTest::addRow("property input")
                << "input" << QStringList{"property", "signal", "zone_filter"}
                << QStringList{"signal", "zone_filter"}
                << QStringList{"activation", "values", "manual", "zone_filter"};
        QTest::addRow("property output") << "output" << QStringList{"zone_filter", "property"}
                                         << QStringList{"zone_filter", "value"}
                                         << QStringList{"zone_filter"};
        QTest::addRow("output mode") << "output_mode" << QStringList{"mode"}
                                     << QStringList{"mode"} << QStringList();
        QTest::addRow("device by type") << "device_by_type" << QStringList{"device"}
                                        << QStringList() << QStringList{"output"};
        QTest::addRow("debug") << "debug" << QStringList{"comment", "fullType"}
                               << QStringList{"input"} << QStringList{"output"};
        QTest::addRow("journal") << "systemlog_output" << QStringList() << QStringList{"text"}
                                 << QStringList();
    }

    void fixedNodesHaveTheirPorts()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, properties);
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, outputs);
        NodeGraph graph;
        graph.add(type);
        auto instance = instantiate(graph);
        QCOMPARE(instance->nodes().size(), size_t(1));
        ActionNode *node = NodeGraph::node(*instance, 0);
        // This local hides the helper names(), which takes declarations; the ports of a built node
        // are read through name() instead. The list is reused for properties, inputs and outputs
        // and therefore cleared in between.
        QStringList names;
        for (const ActionProperty &port : node->properties())
            names << port.name();
        QCOMPARE(names, properties);
        names.clear();
        for (const ActionInput &port : node->inputs())
            names << port.name();
        QCOMPARE(names, inputs);
        names.clear();
        for (const ActionOutput &port : node->outputs())
            names << port.name();
        QCOMPARE(names, outputs);
    }

    void devicePortsCarryTheFieldTypes()
    {
        const Model::NodeDescription output
                = ActionDeviceOutputNode::descriptionForType(controller.get(), lampOutput);
        QCOMPARE(output.type, lampOutput);
        const Model::InputDeclaration *level = output.findInput(QStringLiteral("level"));
        QVERIFY(level);
        QCOMPARE(level->acceptedTypes, std::vector<TypedValue::Type>{TypedValue::Integer});
        // The port's default is the level an untouched lamp has: the same 3 is expected in
        // propertyOutputChoosesDevicesByWritableField wherever nothing writes that field.
        QCOMPARE(level->defaultValue, TypedValue::fromInteger(3));
        QVERIFY(level->linkedProperty.isEmpty());

        const Model::NodeDescription single
                = ActionSingleDeviceInputNode::descriptionForType(controller.get(), lampDevice);
        // Relies on the device choice being the first declared property. Its limits restrict the
        // choice to devices of the node's own type.
        const Model::EntityLimits limits = single.properties.front().valueLimits.entityLimits();
        QCOMPARE(limits.entityType, Model::EntityKind::Device);
        QCOMPARE(limits.filter, QStringList{"NodeLamp.qml"});
        QCOMPARE(single.findOutput(QStringLiteral("param#useSwitch"))->acceptedTypes,
                 std::vector<TypedValue::Type>{TypedValue::Bool});
        QCOMPARE(single.findOutput(QStringLiteral("power"))->acceptedTypes,
                 std::vector<TypedValue::Type>{TypedValue::Double});
    }

    // Zone entities select their zone, and so does a text that begins with a zone's uid and goes
    // on after it. Device entities are ignored, so a list holding nothing else acts like no filter
    // and gives all three lamps. A number is not ignored: it matches no zone, and the selection is
    // empty.
    void zoneInputListsItsTypesDevices_data()
    {
        QTest::addColumn<TypedValue>("filter");
        QTest::addColumn<QList<QUuid>>("zones"); // empty: every zone
        QTest::addColumn<bool>("none");
        QTest::addColumn<int>("count");
        QTest::addRow("no filter") << zoneList({}) << QList<QUuid>() << false << 3;
        QTest::addRow("zone A") << zoneList({TypedValue::fromZoneUid(zoneA)})
                                << QList<QUuid>{zoneA} << false << 2;
        QTest::addRow("zone as text")
                << zoneList({TypedValue::fromString(zoneB.toString() + QStringLiteral(": zone"))})
                << QList<QUuid>{zoneB} << false << 1;
        QTest::addRow("uncontrolled zone") << zoneList({TypedValue::fromZoneUid(zoneElsewhere)})
                                           << QList<QUuid>() << true << 0;
        QTest::addRow("device entities ignored")
                << zoneList({TypedValue::fromDeviceUid(zoneA)}) << QList<QUuid>() << false << 3;
        QTest::addRow("number") << zoneList({TypedValue::fromInteger(5)}) << QList<QUuid>()
                                << true << 0;
    }

    void zoneInputListsItsTypesDevices()
    {
        QFETCH(TypedValue, filter);
        QFETCH(QList<QUuid>, zones);
        QFETCH(bool, none);
        QFETCH(int, count);
        NodeGraph graph;
        const QUuid input = graph.add(lampInput, {{QStringLiteral("zone_filter"), filter}});
        // The link is what makes the node read the field. Without this sink "power" would stay
        // void, as "errors" does below.
        graph.sink(input, QStringLiteral("power"));
        auto instance = instantiate(graph);
        instance->execute();

        const auto expected = devicesOf(*instance, [&](const Device &device) {
            return !none && device.url() == lampUrl
                    && (zones.isEmpty() || zones.contains(device.zoneUid()));
        });
        // Guards the expectation itself, because the comparison of values below would also hold
        // for two lists that are both wrongly empty.
        QCOMPARE(expected.size(), size_t(count));
        ActionNode *node = graph.node(*instance, input);
        QCOMPARE(node->findOutput(QStringLiteral("power"))->value(),
                 listOf(expected, [](const Device &device) {
                     return TypedValue::fromPlainVariant(
                             QQmlProperty::read(device.stateData(), QStringLiteral("power")));
                 }));
        // The flags are filled although nothing is linked to them, unlike the device fields.
        QCOMPARE(node->findOutput(QStringLiteral("#manual"))->value(),
                 listOf(expected, [](const Device &) { return TypedValue::fromBool(false); }));
        QCOMPARE(node->findOutput(QStringLiteral("#activation"))->value(),
                 TypedValue::fromBool(false));
        // Unlinked fields are never read.
        QVERIFY(node->findOutput(QStringLiteral("errors"))->value().isVoid());
    }

    void zoneInputRunsAfterABurstOfChanges_data()
    {
        QTest::addColumn<bool>("signal");
        QTest::addRow("signal") << true;
        QTest::addRow("no signal") << false;
    }

    // Takes one node through a burst of field changes, a run started from outside and a change of
    // mode. With the signal off the outputs still refresh, but no run is requested and the
    // activation stays false.
    void zoneInputRunsAfterABurstOfChanges()
    {
        QFETCH(bool, signal);
        NodeGraph graph;
        const QUuid input
                = graph.add(lampInput, {{QStringLiteral("signal"), TypedValue::fromBool(signal)}});
        graph.sink(input, QStringLiteral("power"));
        graph.sink(input, QStringLiteral("#activation"));
        graph.sink(input, QStringLiteral("#manual"));
        auto instance = instantiate(graph);
        instance->execute();
        ActionNode *node = graph.node(*instance, input);
        ActionOutput *power = node->findOutput(QStringLiteral("power"));
        ActionOutput *activation = node->findOutput(QStringLiteral("#activation"));

        // A write, a silent write and a change made by the script itself: one refresh.
        QVERIFY(lampsA[0]->stateData()->write(QStringLiteral("power"), 40));
        QVERIFY(lampsA[1]->stateData()->writeSilent(QStringLiteral("power"), 41));
        QQmlProperty::write(lampB->stateData(), QStringLiteral("power"), 42);
        const auto lamps = devicesOf(*instance, [](const Device &d) { return d.url() == lampUrl; });
        // Computed after all three changes, so it holds 40, 41 and 42 in the instance's order of
        // the lamps.
        const TypedValue changed = listOf(lamps, [](const Device &device) {
            return TypedValue::fromPlainVariant(
                    QQmlProperty::read(device.stateData(), QStringLiteral("power")));
        });
        // The refresh comes later, through the event loop, so the comparison is retried until it
        // holds.
        QTRY_COMPARE(power->value(), changed);
        // The count rises only in tryExecute(), so the direct execute() above is not part of it.
        // Three changes make one request with the signal on and none with it off.
        QCOMPARE(instance->runRequests, signal ? 1 : 0);
        QCOMPARE(activation->value(), TypedValue::fromBool(signal));
        // A run started by anything else reports no activation.
        instance->execute();
        QCOMPARE(activation->value(), TypedValue::fromBool(false));

        // The followed mode flags start a run as well.
        lampB->setManualMode(true);
        const TypedValue modes = listOf(lamps, [](const Device &device) {
            return TypedValue::fromBool(device.manualMode());
        });
        QTRY_COMPARE(node->findOutput(QStringLiteral("#manual"))->value(), modes);
        QCOMPARE(instance->runRequests, signal ? 2 : 0);

        // Unlinked fields are not followed.
        QVERIFY(lampsA[0]->stateData()->write(QStringLiteral("errors"), 3));
        // Nothing can be awaited when no reaction is expected, so this leaves time for a wrongly
        // started refresh to show up in the count.
        QTest::qWait(60);
        QCOMPARE(instance->runRequests, signal ? 2 : 0);
    }

    // A request that meets a busy instance must not lose its reason. The activation is still false
    // after the refused request, and the next run, though started from outside, reports true.
    void runInProgressKeepsTheActivationForTheNextRun()
    {
        NodeGraph graph;
        // The signal property is left at its default, which asks for runs, as the count of 1 below
        // shows.
        const QUuid input = graph.add(lampInput);
        graph.sink(input, QStringLiteral("power"));
        graph.sink(input, QStringLiteral("#activation"));
        auto instance = instantiate(graph);
        instance->execute();
        ActionOutput *activation
                = graph.node(*instance, input)->findOutput(QStringLiteral("#activation"));

        // A run holding the lock refuses the node's request; the next run reports it.
        instance->lock().lock();
        QVERIFY(lampsA[0]->stateData()->write(QStringLiteral("power"), 77));
        // CountingInstance counts before it passes the request on, so the number rises even though
        // the run itself is refused.
        QTRY_COMPARE(instance->runRequests, 1);
        instance->lock().unlock();
        QCOMPARE(activation->value(), TypedValue::fromBool(false));
        instance->execute();
        QCOMPARE(activation->value(), TypedValue::fromBool(true));
    }

    // This node reacts to each write by itself, without collecting a burst, and reads its device
    // even when that lies outside the instance's zones: the lamp is in zone B while the instance
    // controls zone A only.
    void singleDeviceFollowsItsWrites()
    {
        NodeGraph graph;
        const QUuid single = graph.add(
                lampDevice, {{QStringLiteral("device"), TypedValue::fromDeviceUid(lampB->uid())}});
        graph.sink(single, QStringLiteral("power"));
        graph.sink(single, QStringLiteral("param#repeatInterval"));
        graph.sink(single, QStringLiteral("#activation"));
        auto instance = instantiate(graph, ActionInstance::Automatic, {zoneA});
        ActionNode *node = graph.node(*instance, single);
        ActionOutput *power = node->findOutput(QStringLiteral("power"));
        ActionOutput *activation = node->findOutput(QStringLiteral("#activation"));
        // Taken at the build, before any run, from a device of a zone the instance does
        // not control.
        QCOMPARE(power->value(), TypedValue::fromDouble(30));
        QCOMPARE(node->findOutput(QStringLiteral("param#repeatInterval"))->value(),
                 TypedValue::fromInteger(15000));
        QVERIFY(node->findOutput(QStringLiteral("errors"))->value().isVoid());

        // Every notified write is one run, also one that changes nothing; the output
        // carries the value as written.
        int runs = 0;
        for (double value : {5.5, 6.0, 6.0}) {
            QVERIFY(lampB->stateData()->write(QStringLiteral("power"), value));
            ++runs;
            // Compared at once and not retried, because the request is made within the write.
            // Writing 5.5, 6 and 6 again gives the counts 1, 2 and 3.
            QCOMPARE(instance->runRequests, runs);
            QCOMPARE(power->value(), TypedValue::fromDouble(value));
            QCOMPARE(activation->value(), TypedValue::fromBool(true));
        }
        instance->execute();
        QCOMPARE(activation->value(), TypedValue::fromBool(false));

        // Silent writes and writes of unlinked fields change nothing.
        QVERIFY(lampB->stateData()->writeSilent(QStringLiteral("power"), 9));
        QVERIFY(lampB->stateData()->write(QStringLiteral("errors"), 2));
        QCOMPARE(instance->runRequests, runs);
        // The output keeps 6, the last notified write, while the device itself already holds 9.
        QCOMPARE(power->value(), TypedValue::fromDouble(6));
    }

    // The device is chosen by a linked variable, so it can change between runs. Each switch has to
    // replace the values, drop what was pending from the old device and move the following over to
    // the new one.
    void singleDeviceSwitchesWithItsInput()
    {
        NodeGraph graph;
        const QUuid choice = graph.source(QStringLiteral("device"));
        const QUuid single = graph.add(lampDevice);
        graph.link(choice, QStringLiteral("output"), single, QStringLiteral("device"));
        graph.sink(single, QStringLiteral("power"));
        graph.sink(single, QStringLiteral("#activation"));
        auto instance = instantiate(graph);
        ActionNode *node = graph.node(*instance, single);
        ActionOutput *power = node->findOutput(QStringLiteral("power"));
        ActionOutput *activation = node->findOutput(QStringLiteral("#activation"));
        // The variable is not set yet, so no device is chosen and the build has nothing to read.
        QVERIFY(power->value().isVoid());

        instance->setVariable(QStringLiteral("device"), TypedValue::fromDeviceUid(lampsA[1]->uid()));
        instance->execute();
        // The starting power of this lamp, read in the same run that switched to it.
        QCOMPARE(power->value(), TypedValue::fromDouble(11));

        // A pending activation is dropped by the switch: the values are the new device's.
        QVERIFY(lampsA[1]->stateData()->write(QStringLiteral("power"), 12));
        instance->setVariable(QStringLiteral("device"), TypedValue::fromDeviceUid(lampB->uid()));
        instance->execute();
        QCOMPARE(power->value(), TypedValue::fromDouble(30));
        QCOMPARE(activation->value(), TypedValue::fromBool(false));
        // The old device is no longer followed.
        const int requests = instance->runRequests;
        QVERIFY(lampsA[1]->stateData()->write(QStringLiteral("power"), 13));
        QCOMPARE(instance->runRequests, requests);

        // A uid without a device keeps the last values.
        instance->setVariable(QStringLiteral("device"), TypedValue::fromDeviceUid(QUuid::createUuid()));
        instance->execute();
        QCOMPARE(power->value(), TypedValue::fromDouble(30));
    }

    // The mode is a plain int in the table and is cast to ActionMode in the test, so the numbers
    // have to follow that enum.
    void outputsWriteOnlyDevicesInTheInstancesMode_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("mode");
        QTest::addRow("device output, automatic") << lampOutput << "power" << 0;
        QTest::addRow("device output, manual") << lampOutput << "power" << 1;
        QTest::addRow("property output, automatic") << "output" << "value" << 0;
        QTest::addRow("property output, manual") << "output" << "value" << 1;
    }

    // One lamp of zone A is manual and the other lamps are automatic. Writing 50 from an automatic
    // instance gives the powers 50, 11 and 50; from a manual one it gives 10, 50 and 30. The queue
    // also keeps the wish for devices in the other mode, which the last step relies on.
    void outputsWriteOnlyDevicesInTheInstancesMode()
    {
        QFETCH(QString, type);
        QFETCH(QString, input);
        QFETCH(int, mode);
        lampsA[1]->setManualMode(true);
        NodeGraph graph;
        const QUuid value = graph.source(QStringLiteral("value"));
        const QUuid output = graph.add(type);
        graph.link(value, QStringLiteral("output"), output, input);
        auto instance = instantiate(graph, ActionInstance::ActionMode(mode));
        instance->setVariable(QStringLiteral("value"), TypedValue::fromDouble(50));
        instance->execute();

        const bool manual = mode == ActionInstance::Manual;
        QCOMPARE(state(lampsA[0], QStringLiteral("power")).toDouble(), manual ? 10.0 : 50.0);
        QCOMPARE(state(lampsA[1], QStringLiteral("power")).toDouble(), manual ? 50.0 : 11.0);
        QCOMPARE(state(lampB, QStringLiteral("power")).toDouble(), manual ? 30.0 : 50.0);

        // A device changing to the instance's mode gets the held value at once.
        const std::shared_ptr<Device> &other = manual ? lampsA[0] : lampsA[1];
        // Changing the flag and telling the queue are two steps, and the test does the second by
        // calling the queue's handler itself. The 50 then arrives without another run of the
        // instance.
        other->setManualMode(manual);
        queue->onModesChanged({Model::DeviceMode(
                other->uid(), manual ? Model::DeviceMode::Manual : Model::DeviceMode::Auto)});
        QCOMPARE(state(other, QStringLiteral("power")).toDouble(), 50.0);
    }

    void destroyedWritersHandOn_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("input");
        QTest::addRow("device output") << lampOutput << "power";
        QTest::addRow("property output") << "output" << "value";
    }

    // Two automatic instances want different powers for the same lamps, 20 first and 70 second.
    // The earlier wish holds and the later one waits behind it. The lamp shows 20, then 70 once
    // the first instance is gone, and 80 after the second has been rebuilt and run.
    void destroyedWritersHandOn()
    {
        QFETCH(QString, type);
        QFETCH(QString, input);
        NodeGraph graph;
        const QUuid value = graph.source(QStringLiteral("value"));
        const QUuid output = graph.add(type);
        graph.link(value, QStringLiteral("output"), output, input);
        auto first = instantiate(graph);
        auto second = instantiate(graph);
        first->setVariable(QStringLiteral("value"), TypedValue::fromDouble(20));
        second->setVariable(QStringLiteral("value"), TypedValue::fromDouble(70));
        first->execute();
        second->execute();
        QCOMPARE(state(lampB, QStringLiteral("power")).toDouble(), 20.0);
        // The earlier writer's value holds, also against a foreign write.
        QVERIFY(lampB->stateData()->write(QStringLiteral("power"), 1));
        QCOMPARE(state(lampB, QStringLiteral("power")).toDouble(), 20.0);

        // Void on the value input skips the node; its wish stays.
        first->setVariable(QStringLiteral("value"), TypedValue());
        first->execute();
        QCOMPARE(state(lampB, QStringLiteral("power")).toDouble(), 20.0);

        // Destroying the instance withdraws its wishes, and the waiting 70 is applied without a
        // new run of the second instance.
        first.reset();
        QCOMPARE(state(lampB, QStringLiteral("power")).toDouble(), 70.0);
        // A rebuild withdraws and states the wish again, now behind nobody.
        second->reinitialize();
        // Set after the rebuild, so the run does not depend on whether variables outlast it.
        second->setVariable(QStringLiteral("value"), TypedValue::fromDouble(80));
        second->execute();
        QCOMPARE(state(lampB, QStringLiteral("power")).toDouble(), 80.0);
    }

    // The device entity row shows the difference from the input nodes. A device reference carrying
    // the uid of zone A selects zone A here, while zoneInputListsItsTypesDevices expects the same
    // list to be ignored and gets every lamp. A number selects nothing in both.
    void zoneOutputFilter_data()
    {
        QTest::addColumn<TypedValue>("filter");
        QTest::addColumn<bool>("lampsOfA");
        QTest::addColumn<bool>("lampOfB");
        QTest::addRow("none") << zoneList({}) << true << true;
        QTest::addRow("zone B") << zoneList({TypedValue::fromZoneUid(zoneB)}) << false << true;
        QTest::addRow("uncontrolled zone")
                << zoneList({TypedValue::fromZoneUid(zoneElsewhere)}) << false << false;
        QTest::addRow("any kind of entity counts")
                << zoneList({TypedValue::fromDeviceUid(zoneA)}) << true << false;
        QTest::addRow("number") << zoneList({TypedValue::fromInteger(3)}) << false << false;
    }

    // The output nodes take every element's uid, whatever its kind.
    void zoneOutputFilter()
    {
        QFETCH(TypedValue, filter);
        QFETCH(bool, lampsOfA);
        QFETCH(bool, lampOfB);
        NodeGraph graph;
        const QUuid value = graph.source(QStringLiteral("value"));
        // The filter property of the device output node is spelt with a leading "#", while the
        // device input node takes "zone_filter".
        const QUuid deviceOutput = graph.add(lampOutput, {{QStringLiteral("#zone_filter"), filter}});
        graph.link(value, QStringLiteral("output"), deviceOutput, QStringLiteral("power"));
        auto instance = instantiate(graph);
        instance->setVariable(QStringLiteral("value"), TypedValue::fromInteger(60));
        instance->execute();
        // A lamp outside the selection keeps its starting power of 10, 11 or 30.
        QCOMPARE(state(lampsA[0], QStringLiteral("power")).toDouble(), lampsOfA ? 60.0 : 10.0);
        QCOMPARE(state(lampsA[1], QStringLiteral("power")).toDouble(), lampsOfA ? 60.0 : 11.0);
        QCOMPARE(state(lampB, QStringLiteral("power")).toDouble(), lampOfB ? 60.0 : 30.0);
        // The mirror output hands the selection on.
        QCOMPARE(graph.node(*instance, deviceOutput)->findOutput(QStringLiteral("#zone_filter"))
                         ->value(),
                 filter);
    }

    // The name must match exactly a field that the device lets others write. "power" reaches the
    // lamp and the relay, "level" only the lamp. "Power", "errors" and the empty name match
    // nothing writable, so the lamp keeps power 30, level 3 and errors 0, and the relay keeps 1.
    void propertyOutputChoosesDevicesByWritableField_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<double>("lampPower");
        QTest::addColumn<int>("lampLevel");
        QTest::addColumn<int>("lampErrors");
        QTest::addColumn<int>("relayPower");
        QTest::addRow("power") << "power" << 75.0 << 3 << 0 << 75;
        QTest::addRow("case differs") << "Power" << 30.0 << 3 << 0 << 1;
        QTest::addRow("read-only field") << "errors" << 30.0 << 3 << 0 << 1;
        QTest::addRow("input-only field") << "level" << 30.0 << 75 << 0 << 1;
        QTest::addRow("empty") << "" << 30.0 << 3 << 0 << 1;
    }

    void propertyOutputChoosesDevicesByWritableField()
    {
        QFETCH(QString, property);
        QFETCH(double, lampPower);
        QFETCH(int, lampLevel);
        QFETCH(int, lampErrors);
        QFETCH(int, relayPower);
        NodeGraph graph;
        const QUuid value = graph.source(QStringLiteral("value"));
        const QUuid output = graph.add(
                QStringLiteral("output"),
                {{QStringLiteral("property"), TypedValue::fromString(property)},
                 // Stored by older blueprints; not declared, so skipped.
                 {QStringLiteral("mode"), TypedValue::fromInteger(1)}});
        graph.link(value, QStringLiteral("output"), output, QStringLiteral("value"));
        auto instance = instantiate(graph);
        // One Double feeds fields that are read back as double or as int; 75 has no fraction, so
        // both comparisons are exact.
        instance->setVariable(QStringLiteral("value"), TypedValue::fromDouble(75));
        instance->execute();
        QCOMPARE(state(lampB, QStringLiteral("power")).toDouble(), lampPower);
        QCOMPARE(state(lampB, QStringLiteral("level")).toInt(), lampLevel);
        QCOMPARE(state(lampB, QStringLiteral("errors")).toInt(), lampErrors);
        QCOMPARE(state(relayB, QStringLiteral("power")).toInt(), relayPower);
        // No row names a field of the sensor, so its value stays as init() wrote it.
        QCOMPARE(state(sensorA, QStringLiteral("lux")).toDouble(), 125.0);
    }

    // Index 0 switches to manual and index 1 to automatic, stored as an enum value or as an
    // integer. An integer 2 is expected to act as automatic too. Without a stored mode the node's
    // default applies, which is manual.
    void outputModeSwitchesDeviceModes_data()
    {
        QTest::addColumn<TypedValue>("mode");
        QTest::addColumn<bool>("manual");
        QTest::addRow("default: manual") << TypedValue() << true;
        QTest::addRow("auto") << TypedValue::fromEnum(Model::EnumValue(1)) << false;
        QTest::addRow("integer 0") << TypedValue::fromInteger(0) << true;
        QTest::addRow("integer 2") << TypedValue::fromInteger(2) << false;
    }

    void outputModeSwitchesDeviceModes()
    {
        QFETCH(TypedValue, mode);
        QFETCH(bool, manual);
        // Puts these devices into the opposite mode first, so that the run has something to
        // change. The second lamp of zone A and the sensor stay in the mode they were created
        // with.
        for (const std::shared_ptr<Device> &device : {lampsA[0], lampB, relayB})
            device->setManualMode(!manual);
        NodeGraph graph;
        // Leaves the property out for a void row, so the node's own default is tested and not a
        // stored void.
        if (mode.isVoid())
            graph.add(QStringLiteral("output_mode"));
        else
            graph.add(QStringLiteral("output_mode"), {{QStringLiteral("mode"), mode}});
        auto instance = instantiate(graph);
        instance->execute();
        for (const std::shared_ptr<Device> &device : instance->devices())
            QCOMPARE(device->manualMode(), manual);
        // The loop above would pass on an empty list, so the number of devices is checked as well.
        QCOMPARE(instance->devices().size(), size_t(5));
    }

    // Wishes for a device's mode line up like wishes for its values: the one that came first
    // holds, whichever mode it asks for. The first instance wants manual and the second automatic,
    // and destroying them one at a time shows who takes over.
    void outputModeWishesFollowArrivalOrder()
    {
        NodeGraph manualGraph;
        manualGraph.add(QStringLiteral("output_mode"));
        NodeGraph automaticGraph;
        const QUuid flag = automaticGraph.source(QStringLiteral("flag"));
        const QUuid mode = automaticGraph.add(QStringLiteral("output_mode"));
        automaticGraph.link(flag, QStringLiteral("output"), mode, QStringLiteral("mode"));

        auto first = instantiate(manualGraph, ActionInstance::Automatic, {zoneB});
        auto second = instantiate(automaticGraph, ActionInstance::Automatic, {zoneB});
        first->execute();
        // A linked Bool: true is index 1, automatic.
        second->setVariable(QStringLiteral("flag"), TypedValue::fromBool(true));
        second->execute();
        // Still manual, because the automatic wish arrived second and waits.
        QVERIFY(lampB->manualMode());
        QVERIFY(relayB->manualMode());

        // The first wish leaves: the next one takes over at once.
        first.reset();
        QVERIFY(!lampB->manualMode());
        // The new instance joins behind the second one, so its manual wish waits now although the
        // same graph came first before.
        first = instantiate(manualGraph, ActionInstance::Automatic, {zoneB});
        first->execute();
        QVERIFY(!lampB->manualMode());

        // The last wish leaving keeps the mode.
        second.reset();
        // The automatic wish has left and the waiting manual one takes over. Destroying its owner
        // next leaves no wish at all, and the lamp stays manual.
        QVERIFY(lampB->manualMode());
        first.reset();
        QVERIFY(lampB->manualMode());
        // Both instances control zone B only, so this lamp of zone A keeps its mode.
        QVERIFY(!lampsA[0]->manualMode());
    }

    void propertyInputListsOneField()
    {
        lampsA[0]->setManualMode(true);
        NodeGraph graph;
        // The property is left at its default; the expected values below show that the node then
        // reads "power".
        const QUuid input = graph.add(QStringLiteral("input"),
                                      {{QStringLiteral("signal"), TypedValue::fromBool(true)}});
        graph.sink(input, QStringLiteral("values"));
        graph.sink(input, QStringLiteral("activation"));
        auto instance = instantiate(graph);
        instance->execute();
        ActionNode *node = graph.node(*instance, input);
        ActionOutput *values = node->findOutput(QStringLiteral("values"));
        ActionOutput *activation = node->findOutput(QStringLiteral("activation"));

        // Every device with the field, of any type; the flags of every device.
        const auto withPower = devicesOf(*instance, [](const Device &d) {
            // The sensor is the one device without a power field.
            return d.url() != sensorUrl;
        });
        const auto readPower = [](const Device &device) {
            return TypedValue::fromPlainVariant(
                    QQmlProperty::read(device.stateData(), QStringLiteral("power")));
        };
        QCOMPARE(values->value(), listOf(withPower, readPower));
        // Five flags stand against four values, because the sensor is in this list as well. The
        // two outputs therefore cannot be matched by index.
        QCOMPARE(node->findOutput(QStringLiteral("manual"))->value(),
                 listOf(instance->devices(), [](const Device &device) {
                     return TypedValue::fromBool(device.manualMode());
                 }));
        QCOMPARE(activation->value(), TypedValue::fromBool(false));

        // A burst of writes of the field: one run, 20 ms after the last.
        for (int value = 1; value <= 5; ++value)
            QVERIFY(relayB->stateData()->write(QStringLiteral("power"), value));
        QTRY_COMPARE(instance->runRequests, 1);
        // readPower reads the devices again, so the relay is expected with 5, the last value of
        // the burst.
        QCOMPARE(values->value(), listOf(withPower, readPower));
        QCOMPARE(activation->value(), TypedValue::fromBool(true));

        // Writes of other fields and, with "manual" unlinked, mode changes start nothing.
        QVERIFY(lampB->stateData()->write(QStringLiteral("errors"), 4));
        lampB->setManualMode(true);
        // Three times the 20 ms after which a burst leads to a run, so a wrongly started run would
        // be counted by now.
        QTest::qWait(60);
        QCOMPARE(instance->runRequests, 1);
    }

    void propertyInputFilter_data()
    {
        QTest::addColumn<TypedValue>("filter");
        QTest::addColumn<int>("values");
        QTest::addColumn<int>("modes");
        // Zone A holds two lamps and the sensor, which has no power.
        QTest::addRow("zone A") << zoneList({TypedValue::fromZoneUid(zoneA)}) << 2 << 3;
        QTest::addRow("uncontrolled zone")
                << zoneList({TypedValue::fromZoneUid(zoneElsewhere)}) << 0 << 0;
        // Device entities are ignored here as on the device input node, so this acts as no filter:
        // five devices, four of them with power.
        QTest::addRow("only devices")
                << zoneList({TypedValue::fromDeviceUid(QUuid::createUuid())}) << 4 << 5;
    }

    // Compares only the sizes of the two lists; their contents are checked in
    // propertyInputListsOneField.
    void propertyInputFilter()
    {
        QFETCH(TypedValue, filter);
        QFETCH(int, values);
        QFETCH(int, modes);
        NodeGraph graph;
        const QUuid input = graph.add(QStringLiteral("input"),
                                      {{QStringLiteral("zone_filter"), filter}});
        graph.sink(input, QStringLiteral("values"));
        auto instance = instantiate(graph);
        instance->execute();
        ActionNode *node = graph.node(*instance, input);
        QCOMPARE(node->findOutput(QStringLiteral("values"))->value().toList().size(),
                 size_t(values));
        QCOMPARE(node->findOutput(QStringLiteral("manual"))->value().toList().size(),
                 size_t(modes));
    }

    // The stored reference goes out as it is, without a check that the device exists, and a second
    // run leaves it unchanged.
    void deviceByTypeHandsOnTheStoredReference()
    {
        const QUuid stored = QUuid::createUuid(); // no such device: handed on all the same
        NodeGraph graph;
        const QUuid chosen = graph.add(QStringLiteral("device_by_type"),
                                       {{QStringLiteral("device"), TypedValue::fromDeviceUid(stored)}});
        const QUuid unset = graph.add(QStringLiteral("device_by_type"));
        auto instance = instantiate(graph);
        instance->execute();
        instance->execute();
        QCOMPARE(graph.node(*instance, chosen)->findOutput(QStringLiteral("output"))->value(),
                 TypedValue::fromDeviceUid(stored));
        // With nothing stored the output is a device reference with a null uid and not void, so a
        // reader has to test the uid.
        QCOMPARE(graph.node(*instance, unset)->findOutput(QStringLiteral("output"))->value(),
                 TypedValue::fromDeviceUid(QUuid()));
    }
};

TARVIK_TEST_MAIN(TestActionDeviceNodes)
#include "tst_actiondevicenodes.moc"
