#include "actions/actionsdevicepropertyqueue.h"
#include "devices/device.h"
#include "devices/deviceproperties.h"
#include "testnodes.h"

#include "otherthreadprobe.h"

#include "tarviktest.h"

#include <QSignalSpy>

#include <limits>
#include <memory>

namespace {

// A device state with one writable property that records every value it is given, one
// read-only property, and one with a name longer than most, whose writes are not recorded.
class LampState : public DeviceProperties
{
    Q_OBJECT
    Q_PROPERTY(int power READ power WRITE setPower NOTIFY powerChanged)
    Q_PROPERTY(int firmware READ firmware CONSTANT)
    Q_PROPERTY(int colourTemperatureOfTheSecondaryChannelInKelvinAsTheInstallerSetIt MEMBER
                       colourTemperature)

public:
    int power() const { return m_power; }
    void setPower(int power)
    {
        writes.push_back(power);
        if (power != m_power) {
            m_power = power;
            emit powerChanged();
        }
    }
    int firmware() const { return 3; }

    std::vector<int> writes;
    int colourTemperature = 0;

signals:
    void powerChanged();

private:
    int m_power = -1;
};

// A dimmer whose level is a real number, and whose firmware, like many a device script,
// answers a level above 100 by writing 100 through its state object. Nested writes stop
// at a depth no sound queue reaches, so a queue that fights the device fails the test
// instead of overflowing the stack.
class DimmerState : public DeviceProperties
{
    Q_OBJECT
    Q_PROPERTY(double level READ level WRITE setLevel NOTIFY levelChanged)

public:
    double level() const { return m_level; }
    void setLevel(double level)
    {
        writes.push_back(level);
        m_level = level;
        emit levelChanged();
        ++depth;
        if (level > 100.0 && depth < 50)
            write(QStringLiteral("level"), 100.0);
        --depth;
    }

    std::vector<double> writes;
    int depth = 0;

signals:
    void levelChanged();

private:
    double m_level = 7.0;
};

// A dimmer that, like many a device script, reports its power as 0 whenever its level is set,
// through its state object's announced write.
class PoweredDimmerState : public DeviceProperties
{
    Q_OBJECT
    Q_PROPERTY(int power READ power WRITE setPower NOTIFY powerChanged)
    Q_PROPERTY(double level READ level WRITE setLevel NOTIFY levelChanged)

public:
    int power() const { return m_power; }
    void setPower(int power)
    {
        powerWrites.push_back(power);
        m_power = power;
        emit powerChanged();
    }
    double level() const { return m_level; }
    void setLevel(double level)
    {
        m_level = level;
        emit levelChanged();
        write(QStringLiteral("power"), 0);
    }

    std::vector<int> powerWrites;

signals:
    void powerChanged();
    void levelChanged();

private:
    int m_power = -1;
    double m_level = 0.0;
};

// A device of its own uid with a state object of that type.
template <typename State>
struct DeviceWith
{
    DeviceWith()
    {
        device.setUid(QUuid::createUuid());
        device.setStateData(state);
    }

    Device device;
    State *state = new State; // owned by the device
};

using Dimmer = DeviceWith<DimmerState>;
using PoweredDimmer = DeviceWith<PoweredDimmerState>;

struct Lamp : DeviceWith<LampState>
{
    std::vector<int> writes() const { return state->writes; }
};

// The queue uses nodes as identities only: port-less nodes do.
ActionNode *node(size_t index)
{
    static std::vector<std::unique_ptr<RecordingNode>> nodes;
    while (nodes.size() <= index)
        nodes.push_back(std::make_unique<RecordingNode>(nullptr, Model::NodeDescription()));
    return nodes[index].get();
}

constexpr int automatic = 0;
constexpr int manual = 1;

} // namespace

// Which writer's value reaches a device, per property, device and mode; foreign writes,
// mode changes and mode requests.
class TestActionsDevicePropertyQueue : public QObject
{
    Q_OBJECT

private slots:
    void firstWriterWinsAndHandsOn()
    {
        Lamp lamp;
        ActionsDevicePropertyQueue queue(nullptr);
        const std::vector<Device *> devices{&lamp.device};
        queue.write("power", devices, node(0), automatic, 5);
        queue.write("power", devices, node(1), automatic, 7);
        queue.write("power", devices, node(0), automatic, 6);
        QCOMPARE(lamp.writes(), (std::vector<int>{5, 6}));
        // The effective writer's repeated value is written again.
        queue.write("power", devices, node(0), automatic, 6);
        QCOMPARE(lamp.writes(), (std::vector<int>{5, 6, 6}));
        queue.release("power", devices, node(0), automatic);
        QCOMPARE(lamp.writes(), (std::vector<int>{5, 6, 6, 7}));
        // The last writer leaving writes nothing; the device keeps its value.
        queue.release("power", devices, node(1), automatic);
        QCOMPARE(lamp.writes().size(), size_t(4));
        QCOMPARE(lamp.state->power(), 7);
        // A held property no longer: a foreign write is left alone.
        lamp.state->write(QStringLiteral("power"), 1);
        QCOMPARE(lamp.state->power(), 1);
    }

    void writesTakeEffectOnlyInTheirMode()
    {
        Lamp lamp;
        ActionsDevicePropertyQueue queue(nullptr);
        const std::vector<Device *> devices{&lamp.device};
        queue.write("power", devices, node(0), manual, 2);
        QVERIFY(lamp.writes().empty());
        queue.write("power", devices, node(1), automatic, 1);
        QCOMPARE(lamp.writes(), (std::vector<int>{1}));

        lamp.device.setManualMode(true);
        queue.onModesChanged({Model::DeviceMode(lamp.device.uid(), Model::DeviceMode::Manual)});
        QCOMPARE(lamp.writes(), (std::vector<int>{1, 2}));
        lamp.device.setManualMode(false);
        queue.onModesChanged({Model::DeviceMode(lamp.device.uid(), Model::DeviceMode::Auto)});
        QCOMPARE(lamp.writes(), (std::vector<int>{1, 2, 1}));

        // The automatic writer leaves: the manual writer is not applied.
        queue.release("power", devices, node(1), automatic);
        QCOMPARE(lamp.writes().size(), size_t(3));
    }

    void modeUpdatesCountTheLastRecordOfADevice()
    {
        Lamp lamp;
        Lamp idle;
        ActionsDevicePropertyQueue queue(nullptr);
        queue.write("power", {&lamp.device}, node(0), automatic, 4);
        queue.write("power", {&lamp.device}, node(1), manual, 9);
        lamp.device.setManualMode(true);
        queue.onModesChanged({Model::DeviceMode(lamp.device.uid(), Model::DeviceMode::Auto),
                              Model::DeviceMode(lamp.device.uid(), Model::DeviceMode::Manual),
                              Model::DeviceMode(idle.device.uid(), Model::DeviceMode::Manual)});
        QCOMPARE(lamp.writes(), (std::vector<int>{4, 9}));
        QVERIFY(idle.writes().empty());
    }

    void modeUpdatesArriveFromTheDevicesController()
    {
        Lamp lamp;
        // Any object with the controller's signal stands in for it: the queue only listens.
        ActionsDevicePropertyQueue queue(nullptr);
        QObject::connect(this, &TestActionsDevicePropertyQueue::modes, &queue,
                         &ActionsDevicePropertyQueue::onModesChanged, Qt::QueuedConnection);
        queue.write("power", {&lamp.device}, node(0), manual, 8);
        emit modes({Model::DeviceMode(lamp.device.uid(), Model::DeviceMode::Manual)});
        QTRY_COMPARE(lamp.writes(), (std::vector<int>{8}));
    }

    void foreignWritesAreCorrected_data()
    {
        QTest::addColumn<int>("foreign");
        QTest::addColumn<std::vector<int>>("expected");
        QTest::addRow("different value written back") << 0 << std::vector<int>{1, 0, 1};
        QTest::addRow("same value left alone") << 1 << std::vector<int>{1, 1};
    }

    void foreignWritesAreCorrected()
    {
        QFETCH(int, foreign);
        QFETCH(std::vector<int>, expected);
        Lamp lamp;
        ActionsDevicePropertyQueue queue(nullptr);
        queue.write("power", {&lamp.device}, node(0), automatic, 1);
        lamp.state->write(QStringLiteral("power"), foreign);
        QCOMPARE(lamp.writes(), expected);
        QCOMPARE(lamp.state->power(), 1);
    }

    // The queue's own writes come back as reports on the same call stack; they end there
    // whatever the device made of the value, or the queue would write it again without end.
    void ownWritesEndWhateverTheDeviceMakesOfThem()
    {
        Dimmer dimmer;
        ActionsDevicePropertyQueue queue(nullptr);
        queue.write("level", {&dimmer.device}, node(0), automatic, 150.0);
        QCOMPARE(dimmer.state->writes, (std::vector<double>{150.0, 100.0}));
        QCOMPARE(dimmer.state->level(), 100.0);
        // A later foreign write is still corrected, and again ends with the device's answer.
        dimmer.state->write(QStringLiteral("level"), 20.0);
        QCOMPARE(dimmer.state->writes, (std::vector<double>{150.0, 100.0, 20.0, 150.0, 100.0}));
    }

    // What the device writes of another of its properties while it takes the queue's write
    // is not the queue's own: a held property written so is corrected, as from outside.
    void otherPropertiesWrittenMeanwhileAreForeign()
    {
        PoweredDimmer dimmer;
        ActionsDevicePropertyQueue queue(nullptr);
        queue.write("power", {&dimmer.device}, node(0), automatic, 30);
        queue.write("level", {&dimmer.device}, node(1), automatic, 0.8);
        QCOMPARE(dimmer.state->level(), 0.8);
        QCOMPARE(dimmer.state->powerWrites, (std::vector<int>{30, 0, 30}));
        QCOMPARE(dimmer.state->power(), 30);
    }

    void nonFiniteValuesNeverReachTheDevice_data()
    {
        QTest::addColumn<double>("value");
        QTest::addRow("nan") << std::numeric_limits<double>::quiet_NaN();
        QTest::addRow("inf") << std::numeric_limits<double>::infinity();
        QTest::addRow("-inf") << -std::numeric_limits<double>::infinity();
    }

    void nonFiniteValuesNeverReachTheDevice()
    {
        QFETCH(double, value);
        Dimmer dimmer;
        ActionsDevicePropertyQueue queue(nullptr);
        QSignalSpy written(&dimmer.device, &Device::statePropertyWritten);
        queue.write("level", {&dimmer.device}, node(0), automatic, value);
        QVERIFY(dimmer.state->writes.empty());
        QCOMPARE(dimmer.state->level(), 7.0);
        QCOMPARE(written.count(), 0);
        // Nor from anybody else; the largest finite number still goes through.
        QVERIFY(!dimmer.state->write(QStringLiteral("level"), value));
        QVERIFY(!dimmer.state->write(QStringLiteral("level"), QString::number(value)));
        QCOMPARE(dimmer.state->level(), 7.0);
        QVERIFY(dimmer.state->write(QStringLiteral("level"), -std::numeric_limits<double>::max()));
        QCOMPARE(dimmer.state->level(), -std::numeric_limits<double>::max());
    }

    void missingAndReadOnlyPropertiesAreSkipped()
    {
        Lamp lamp;
        ActionsDevicePropertyQueue queue(nullptr);
        QSignalSpy written(&lamp.device, &Device::statePropertyWritten);
        queue.write("firmware", {&lamp.device}, node(0), automatic, 9);
        queue.write("colour", {&lamp.device}, node(0), automatic, 9);
        queue.write("colour", {&lamp.device}, node(1), automatic, 10);
        QCOMPARE(written.count(), 0);
        QCOMPARE(lamp.state->firmware(), 3);
        // The writer still holds its place: releasing hands on without a crash or a write.
        queue.release("colour", {&lamp.device}, node(0), automatic);
        QCOMPARE(written.count(), 0);
    }

    // Every run of a blueprint writes its outputs again, mostly with unchanged values: each
    // such write still reaches the device and its components, and the one after it that
    // changes the value, or a foreign write in between, is handled as the first would be.
    void repeatedWritesReachTheDeviceEveryTime()
    {
        Lamp lamp;
        ActionsDevicePropertyQueue queue(nullptr);
        QSignalSpy written(&lamp.device, &Device::statePropertyWritten);
        const std::vector<Device *> devices{&lamp.device};
        for (int run = 0; run < 3; ++run)
            queue.write("power", devices, node(0), automatic, 4);
        queue.write("power", devices, node(0), automatic, 5);
        QCOMPARE(lamp.writes(), (std::vector<int>{4, 4, 4, 5}));
        QCOMPARE(written.count(), 4);
        QCOMPARE(written.last().at(2).toInt(), 5);

        lamp.state->write(QStringLiteral("power"), 9);
        QCOMPARE(lamp.writes(), (std::vector<int>{4, 4, 4, 5, 9, 5}));
        queue.write("power", devices, node(0), automatic, 5);
        lamp.state->write(QStringLiteral("power"), 1);
        QCOMPARE(lamp.writes(), (std::vector<int>{4, 4, 4, 5, 9, 5, 5, 1, 5}));
        QCOMPARE(lamp.state->power(), 5);
    }

    // Names are matched in their UTF-8 form also where they do not fit the queue's short
    // buffer for them.
    void foreignWritesOfLongNamesAreCorrected()
    {
        Lamp lamp;
        ActionsDevicePropertyQueue queue(nullptr);
        const QByteArray name("colourTemperatureOfTheSecondaryChannelInKelvinAsTheInstallerSetIt");
        QVERIFY(name.size() > 64);
        queue.write(name, {&lamp.device}, node(0), automatic, 2700);
        queue.write(name, {&lamp.device}, node(0), automatic, 2700);
        QCOMPARE(lamp.state->colourTemperature, 2700);
        lamp.state->write(QString::fromUtf8(name), 4000);
        QCOMPARE(lamp.state->colourTemperature, 2700);
    }

    // A device given a new state object: the next write goes to the new one, and the old
    // one's properties are not used once it is gone.
    void aReplacedStateObjectGetsTheNextWrite()
    {
        Lamp lamp;
        ActionsDevicePropertyQueue queue(nullptr);
        queue.write("power", {&lamp.device}, node(0), automatic, 3);
        auto *replacement = new LampState;
        lamp.device.setStateData(replacement); // deletes the old one
        lamp.state = replacement;
        queue.write("power", {&lamp.device}, node(0), automatic, 3);
        QCOMPARE(lamp.writes(), (std::vector<int>{3}));
        replacement->write(QStringLiteral("power"), 8);
        QCOMPARE(lamp.writes(), (std::vector<int>{3, 8, 3}));
    }

    // More devices than the queue keeps room for on the stack.
    void aLargeZoneGetsEveryWrite()
    {
        std::vector<std::unique_ptr<Lamp>> lamps;
        std::vector<Device *> devices;
        for (int i = 0; i < 40; ++i) {
            lamps.push_back(std::make_unique<Lamp>());
            devices.push_back(&lamps.back()->device);
        }
        ActionsDevicePropertyQueue queue(nullptr);
        queue.write("power", devices, node(0), automatic, 6);
        queue.write("power", devices, node(0), automatic, 7);
        for (const auto &lamp : lamps)
            QCOMPARE(lamp->writes(), (std::vector<int>{6, 7}));
        queue.write("power", devices, node(1), automatic, 1);
        queue.release("power", devices, node(0), automatic);
        for (const auto &lamp : lamps)
            QCOMPARE(lamp->writes(), (std::vector<int>{6, 7, 1}));
    }

    void releasesOfUnknownWritersChangeNothing()
    {
        Lamp lamp;
        Lamp other;
        ActionsDevicePropertyQueue queue(nullptr);
        queue.release("power", {&lamp.device}, node(0), automatic);
        queue.write("power", {&lamp.device}, node(0), automatic, 3);
        queue.release("power", {&lamp.device}, node(1), automatic);
        queue.release("power", {&lamp.device}, node(0), manual);
        queue.release("power", {&other.device}, node(0), automatic);
        queue.releaseMode({&lamp.device}, node(0));
        // Still held by node 0: a foreign write is corrected.
        lamp.state->write(QStringLiteral("power"), 5);
        QCOMPARE(lamp.writes(), (std::vector<int>{3, 5, 3}));
    }

    void severalDevicesInOneWrite()
    {
        Lamp automaticLamp;
        Lamp manualLamp;
        manualLamp.device.setManualMode(true);
        ActionsDevicePropertyQueue queue(nullptr);
        queue.write("power", {&automaticLamp.device, &manualLamp.device, &automaticLamp.device},
                    node(0), automatic, 6);
        QCOMPARE(automaticLamp.writes(), (std::vector<int>{6, 6}));
        QVERIFY(manualLamp.writes().empty());
        queue.release("power", {&automaticLamp.device}, node(0), automatic);
        // Released for that device: the property is not held there any more.
        automaticLamp.state->write(QStringLiteral("power"), 0);
        QCOMPARE(automaticLamp.state->power(), 0);
    }

    void modeRequestsFollowArrivalOrder()
    {
        Lamp lamp;
        ActionsDevicePropertyQueue queue(nullptr);
        QSignalSpy modeChanges(&lamp.device, &Device::manualModeChanged);
        const std::vector<Device *> devices{&lamp.device};
        queue.writeMode(devices, node(0), manual);
        QVERIFY(lamp.device.manualMode());
        queue.writeMode(devices, node(1), automatic);
        QVERIFY(lamp.device.manualMode());
        // A request that is not the first changes its mode without effect.
        queue.writeMode(devices, node(1), 2);
        QVERIFY(lamp.device.manualMode());
        queue.releaseMode(devices, node(0));
        QVERIFY(!lamp.device.manualMode()); // 2 asks for automatic mode
        queue.releaseMode(devices, node(1));
        QVERIFY(!lamp.device.manualMode());
        QCOMPARE(modeChanges.count(), 2);

        // The first requester changing its mind changes the device.
        queue.writeMode(devices, node(2), automatic);
        queue.writeMode(devices, node(2), manual);
        QVERIFY(lamp.device.manualMode());
    }

    // A mode change signals, and what follows it may write through the queue at once, from
    // any thread: the queue's lock is no longer held by then.
    void modeChangesSignalUnlocked()
    {
        Lamp lamp;
        ActionsDevicePropertyQueue queue(nullptr);
        const std::vector<Device *> devices{&lamp.device};
        OtherThreadProbe probe;
        std::vector<bool> answered;
        connect(&lamp.device, &Device::manualModeChanged, this, [&] {
            answered.push_back(probe.returnsWithin(
                    [&] { queue.write("power", devices, node(3), manual, 4); }));
        });
        queue.writeMode(devices, node(0), manual);
        queue.writeMode(devices, node(1), automatic);
        queue.releaseMode(devices, node(0)); // hands the device over to node 1's request
        QCOMPARE(answered, (std::vector<bool>{true, true}));
        QVERIFY(!lamp.device.manualMode());
        QCOMPARE(lamp.writes(), (std::vector<int>{4}));
    }

signals:
    void modes(const std::vector<Model::DeviceMode> &modes);
};

TARVIK_TEST_MAIN(TestActionsDevicePropertyQueue)
#include "tst_actionsdevicepropertyqueue.moc"
