// Runs of a blueprint instance: a chain of 20 compute nodes, each feeding the next, run
// as the engine runs it (run lock, the Void rule per node, publishing), beside a plain loop
// that copies the same values through 20 slots. Reports runs per second, nanoseconds per
// node evaluation and heap allocations per run in the steady state (the goal: none).
//
// Run: bench_actions [--benchmark_...]
#include "actions/actioninstance.h"
#include "actions/actioninstancehost.h"
#include "model/actionblueprint.h"
#include "model/backendmetatypes.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long long> allocationCount{0};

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

} // namespace

void *operator new(std::size_t size)
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void *memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void *memory) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Model::registerBackendTypes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
