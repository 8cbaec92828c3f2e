// Runs of a blueprint instance: a chain of 20 compute nodes, each feeding the next, run
// as the engine runs it (run lock, the Void rule per node, publishing), beside a plain loop
// that copies the same values through 20 slots; and the outdoor light-regulation standard
// blueprint on a zone of lamps and a light sensor (real device objects, the server's
// actions controller as host and property queue). Reports runs per second, nanoseconds
// per node evaluation and heap allocations per run in the steady state (the goal: none),
// and for the light regulation the lamp writes per run (one per lamp, also unchanged ones).
//
// Run: bench_actions [--benchmark_...]
#include "../../tests/backend/devices/devicetestsupport.h"
#include "actions/actioninstance.h"
#include "actions/actioninstancehost.h"
#include "actions/actionscontroller.h"
#include "conversion/standardblueprints.h"
#include "devices/device.h"
#include "devices/devicescontrollerbase.h"
#include "model/actionblueprint.h"
#include "model/backendmetatypes.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDebug>

#include <atomic>
#include <cstddef>

namespace {

std::atomic<long long> allocationCount{0};
#if defined(__SANITIZE_ADDRESS__)
constexpr bool allocationsCounted = false;
#else
constexpr bool allocationsCounted = true;
#endif

constexpr int chainLength = 20;

class NoDevicesHost final : public ActionInstanceHost
{
public:
    std::vector<std::shared_ptr<Device>> devicesInZones(const QSet<QUuid> &) const override
    {
        return {};
    }
    Model::ActionBlueprint blueprint(const QUuid &) const override { return {}; }
    ActionsDevicePropertyQueue *propertyQueue() override { return nullptr; }
};

// Variable nodes v0 → v1 → … → v19: each stores what the previous one loads.
Model::ActionBlueprint chainBlueprint()
{
    Model::ActionBlueprint blueprint(QStringLiteral("chain"), QUuid::createUuid());
    QUuid previous;
    for (int i = 0; i < chainLength; ++i) {
        const QUuid uid = QUuid::createUuid();
        Model::NodeInstance node(uid, QStringLiteral("variable"));
        Model::NodePropertyInstance name(uid, QStringLiteral("name"));
        name.value = Model::TypedValue::fromString(QStringLiteral("v%1").arg(i));
        node.properties.push_back(name);
        Model::NodeInputInstance input(QStringLiteral("input"));
        if (!previous.isNull()) {
            input.connectionNode = previous;
            input.connectionProperty = QStringLiteral("output");
        }
        node.inputs = {input, Model::NodeInputInstance(QStringLiteral("initial"))};
        node.outputs = {Model::NodeOutputInstance(QStringLiteral("output"))};
        blueprint.nodes.push_back(node);
        previous = uid;
    }
    return blueprint;
}

void BM_InstanceChain(benchmark::State &state)
{
    NoDevicesHost host;
    ActionInstance instance(chainBlueprint(), &host, nullptr, {}, ActionInstance::Automatic, {});
    instance.setVariable(QStringLiteral("v0"), Model::TypedValue::fromInteger(42));
    for (int i = 0; i < 100; ++i)
        instance.execute(); // reach the steady state: every variable exists
    const long long allocationsBefore = allocationCount.load();
    for (auto _ : state)
        instance.execute();
    const double runs = double(state.iterations());
    state.counters["runs/s"] = benchmark::Counter(runs, benchmark::Counter::kIsRate);
    state.counters["ns/node"] = benchmark::Counter(
            runs * chainLength, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (allocationsCounted)
        state.counters["allocs/run"] = double(allocationCount.load() - allocationsBefore) / runs;
    if (instance.variable(QStringLiteral("v19")) != Model::TypedValue::fromInteger(42))
        state.SkipWithError("the chain did not carry the value");
}
BENCHMARK(BM_InstanceChain)->Unit(benchmark::kMicrosecond);

// Baseline: the values alone, copied through 20 slots without nodes, ports or locks.
void BM_PlainCopyChain(benchmark::State &state)
{
    std::vector<Model::TypedValue> values(chainLength);
    values[0] = Model::TypedValue::fromInteger(42);
    for (auto _ : state) {
        for (int i = 1; i < chainLength; ++i)
            values[i] = values[i - 1];
        benchmark::DoNotOptimize(values.data());
    }
    const double runs = double(state.iterations());
    state.counters["runs/s"] = benchmark::Counter(runs, benchmark::Counter::kIsRate);
    state.counters["ns/node"] = benchmark::Counter(
            runs * chainLength, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainCopyChain)->Unit(benchmark::kMicrosecond);

// The light-regulation case: a zone with lampCount dimmable lamps and a light sensor, the
// outdoor light standard blueprint reading the sensor and setting the lamps' power.
constexpr int lampCount = 8;

// Device types of the demonstration zone, reduced to the state the blueprint touches: no
// gateway behind them, so the figures are the engine's and the property queue's alone.
// The sensor keeps the real type's url, which the blueprint's device node names.
const char lampJson[] = R"({"url": "BenchLamp.qml", "version": 1, "locale": "ru_RU",
 "name": "Lamp", "commonType": "lamp", "parameters": [],
 "state": [{"identificator": "power", "description": "Power", "type": "double", "def": 0}]})";
const char lampQml[] = R"(import QtQml 2.15
import tarvik.backend 1.0
Device { stateData: DeviceProperties { property real power: 0 } }
)";
const char sensorJson[] = R"({"url": "PollingLightSensor.qml", "version": 1, "locale": "ru_RU",
 "name": "Light sensor", "commonType": "polling_light_sensor", "parameters": [],
 "state": [{"identificator": "brightness", "description": "Brightness", "type": "int",
 "access": "out"}]})";
const char sensorQml[] = R"(import QtQml 2.15
import tarvik.backend 1.0
Device { stateData: DeviceProperties { property int brightness: 0 } }
)";

// What a server instance holds for its actions: databases over a temporary folder (the
// device tests' register), the devices controller with the zone's devices and the actions
// controller.
struct LightZone
{
    FaultsRegister server;
    std::unique_ptr<DevicesControllerBase> devices;
    std::unique_ptr<ActionsController> controller;
    std::vector<std::shared_ptr<Device>> lamps;
    std::shared_ptr<Device> sensor;
    const QUuid zone = QUuid::createUuid();

    bool setUp()
    {
        const QDir types(server.folder.filePath(QStringLiteral("types")));
        if (!writeFile(types, QStringLiteral("BenchLamp/BenchLamp.json"), lampJson)
            || !writeFile(types, QStringLiteral("BenchLamp/BenchLamp.qml"), lampQml)
            || !writeFile(types, QStringLiteral("PollingLightSensor/PollingLightSensor.json"),
                          sensorJson)
            || !writeFile(types, QStringLiteral("PollingLightSensor/PollingLightSensor.qml"),
                          sensorQml))
            return false;
        devices = server.controller({types.path()});
        devices->loadDeviceTypes();
        for (int i = 0; i < lampCount; ++i)
            lamps.push_back(add(QStringLiteral("BenchLamp.qml"), i + 1));
        sensor = add(QStringLiteral("PollingLightSensor.qml"), lampCount + 1);
        for (const auto &lamp : lamps)
            if (!lamp)
                return false;
        if (!sensor || !sensor->stateData()->write(QStringLiteral("brightness"), 125))
            return false;
        controller = std::make_unique<ActionsController>(
                &server.translator, server.storage.dbManager(), devices.get(), nullptr, nullptr,
                nullptr, &server.journal);
        controller->loadBlueprints();
        return true;
    }

    std::shared_ptr<Device> add(const QString &type, int address)
    {
        return devices->createAndRegisterDevice(
                Model::DeviceDescriptor(QUrl(type), QUuid::createUuid(), zone, 1,
                                        Model::TypedValue::fromInteger(address), {}, QUuid()));
    }
};

void BM_LightRegulation(benchmark::State &state)
{
    LightZone zone;
    if (!zone.setUp()) {
        state.SkipWithError("the demonstration zone could not be set up");
        return;
    }
    ActionInstance instance(
            zone.controller->blueprint(Model::standardBlueprintUid4()), zone.controller.get(),
            zone.devices.get(), {zone.zone}, ActionInstance::Automatic,
            {Model::ExposedPropertyValue(QStringLiteral("lightSensor"),
                                         Model::TypedValue::fromDeviceUid(zone.sensor->uid()),
                                         std::nullopt)});
    const double nodeCount = double(instance.runOrder().size());
    if (nodeCount == 0) {
        state.SkipWithError("the light-regulation blueprint built no nodes");
        return;
    }
    for (int i = 0; i < 100; ++i)
        instance.execute();
    QCoreApplication::processEvents(); // queued writes and notifications of the warm-up
    // Every run writes the lamps again, also with an unchanged value, as device components
    // expect: counted here so that a run that skipped them would show.
    long long lampWrites = 0;
    std::vector<QMetaObject::Connection> counting;
    for (const auto &lamp : zone.lamps)
        counting.push_back(QObject::connect(lamp.get(), &Device::statePropertyWritten, lamp.get(),
                                            [&lampWrites] { ++lampWrites; }));
    const long long allocationsBefore = allocationCount.load();
    for (auto _ : state)
        instance.execute();
    const double runs = double(state.iterations());
    const long long allocations = allocationCount.load() - allocationsBefore;
    for (const QMetaObject::Connection &connection : counting)
        QObject::disconnect(connection);
    QCoreApplication::processEvents();
    state.counters["nodes"] = nodeCount;
    state.counters["writes/run"] = double(lampWrites) / runs;
    state.counters["runs/s"] = benchmark::Counter(runs, benchmark::Counter::kIsRate);
    state.counters["ns/node"] = benchmark::Counter(
            runs * nodeCount, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (allocationsCounted)
        state.counters["allocs/run"] = double(allocations) / runs;
    // 125 lx between the bounds 50 and 200 lx: half power.
    for (const auto &lamp : zone.lamps)
        if (lamp->stateData()->property("power").toInt() != 50) {
            qWarning() << "lamp power" << lamp->stateData()->property("power");
            state.SkipWithError("the lamps did not get the regulated power");
        }
}
BENCHMARK(BM_LightRegulation)->Unit(benchmark::kMicrosecond);

} // namespace

// Every heap allocation of the process, also Qt's own containers, which take their memory
// from malloc rather than operator new (and operator new ends in malloc as well).
// Under AddressSanitizer its runtime owns malloc; there the count is not taken.
#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *memory, std::size_t size);

void *malloc(std::size_t size)
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

void *calloc(std::size_t count, std::size_t size)
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

void *realloc(void *memory, std::size_t size)
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(memory, size);
}
}
#endif

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Model::registerBackendTypes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
