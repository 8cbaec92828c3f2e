// Reading a mapped site's zone and property tables over Modbus TCP: libmodbus clients against
// our server, and in the same run against a plain libmodbus server holding the same registers.
// Goal: our requests per second at least 0.8 times libmodbus's, with one client and with four.
//
// Run: bench_modbus [--benchmark_...]. Everything listens on 127.0.0.1 only.
#include "integration/modbus/modbuscontroller.h"
#include "integration/modbus/modbussite.h"
#include "model/backendmetatypes.h"
#include "storage/dbmanager.h"
#include "storage/systemlogdatabase.h"
#include "storage/translator.h"

#include <benchmark/benchmark.h>
#include <modbus/modbus.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThreadPool>

#include <atomic>
#include <cstdio>
#include <memory>
#include <algorithm>
#include <sys/select.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;
using Model::ModbusMapping;

namespace {

// Both counts size the site, the mapping in main(), the plain server's tables and the client's
// buffers, so change them only here. Each table is read in one request, and Modbus allows at most
// 125 registers per read: zoneCount can't exceed 125 nor propertyCount 62 (2 * 62 = 124).
constexpr int zoneCount = 64;      // holding registers 0..63
constexpr int propertyCount = 60;  // float32 properties, input registers 0..119
constexpr int lampsPerZone = 4;

// Hands every source text back untranslated, so the journal needs no translation catalogue.
class SourceTexts : public Translator
{
public:
    QString translate(const QString &, const char *, const char *text, const char *,
                      int) const override
    {
        return QString::fromUtf8(text);
    }
};

// A site of lamps in zones and meters with a float "energy" each; nothing changes.
class StaticSite : public ModbusSite
{
public:
    // Fills the tables once; nothing alters them afterwards, so each poll of the site sees the
    // same state.
    StaticSite()
    {
        Model::DeviceTypeInfo::Parameter energy;
        energy.identificator = u"energy"_s;
        energy.limits = {Model::ValueLimits(Model::TypedValue::Double), {}};
        Model::DeviceTypeInfo meterType(QUrl(u"Meter.qml"_s));
        meterType.state = {energy};
        m_types = {meterType};
        for (int zone = 0; zone < zoneCount; ++zone) {
            for (int lamp = 0; lamp < lampsPerZone; ++lamp) {
                // Lamps get random uids because nothing looks them up by uid later; zones and
                // meters are named again in main() and so need repeatable ones.
                const QUuid uid = QUuid::createUuid();
                m_devices.insert(uid, Model::DeviceDescriptor(QUrl(u"Lamp.qml"_s), uid,
                                                              zoneUid(zone), 1, {}, {}, {}));
                // The remainder keeps the power within 0..100; with these counts the highest is 63
                // + 3 = 66, so it doesn't wrap.
                m_states.insert(uid, Model::DeviceState(uid, {{u"power"_s, (zone + lamp) % 101}}));
                m_modes.insert(uid, Model::DeviceMode(uid, Model::DeviceMode::Auto));
            }
        }
        for (int meter = 0; meter < propertyCount; ++meter) {
            const QUuid uid = meterUid(meter);
            m_devices.insert(uid, Model::DeviceDescriptor(meterType.url, uid, {}, 1, {}, {}, {}));
            m_states.insert(uid, Model::DeviceState(uid, {{u"energy"_s, meter * 1.5}}));
        }
    }

    // A version 5 uid is a hash of its name: the same number gives the same uid at each call,
    // which lets main() map the zones and meters built in the constructor. The "meter" prefix
    // keeps meter 7 apart from zone 7.
    static QUuid zoneUid(int zone) { return QUuid::createUuidV5(QUuid(), QString::number(zone)); }
    static QUuid meterUid(int meter)
    {
        return QUuid::createUuidV5(QUuid(), u"meter %1"_s.arg(meter));
    }

    std::vector<Model::DeviceTypeInfo> deviceTypes(const QString &) const override { return m_types; }
    // Returned by value, but QHash shares its data implicitly, so a call costs a reference count
    // and not a copy of the entries.
    QHash<QUuid, Model::DeviceDescriptor> devices() const override { return m_devices; }
    QHash<QUuid, Model::DeviceState> deviceStates() const override { return m_states; }
    QHash<QUuid, Model::DeviceMode> deviceModes() const override { return m_modes; }
    QHash<QUuid, Model::ButtonState> buttonStates() const override { return {}; }
    void executeOneshot(const std::vector<std::vector<Model::ActionBlueprintInstance>> &) override
    { }
    void changeButtonStates(const std::vector<Model::ButtonState> &) override { }

private:
    std::vector<Model::DeviceTypeInfo> m_types;
    QHash<QUuid, Model::DeviceDescriptor> m_devices;
    QHash<QUuid, Model::DeviceState> m_states;
    QHash<QUuid, Model::DeviceMode> m_modes;
};

// Listening on port 0 makes the system pick an unused port; the probe closes on return, which
// leaves the number for a server to bind.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// libmodbus's own server with the same tables, served as libmodbus's examples serve several
// clients: one thread, select() over the listening socket and the connections. Our server also
// answers every client from one thread.
class PlainServer
{
public:
    explicit PlainServer(quint16 port)
        : m_mapping(modbus_mapping_new(0, 0, zoneCount, 2 * propertyCount))
        , m_context(modbus_new_tcp("127.0.0.1", port))
    {
        // The listener must exist before the thread starts, as serve() uses it from its first
        // round.
        m_listener = modbus_tcp_listen(m_context, 16);
        m_thread = std::thread([this] { serve(); });
    }
    ~PlainServer()
    {
        // The flag goes first, so that serve() leaves its loop, at the latest after one select()
        // timeout. The socket, context and mapping are released only after the join, because the
        // thread uses them until then.
        m_stopping = true;
        m_thread.join();
        ::close(m_listener);
        modbus_free(m_context);
        modbus_mapping_free(m_mapping);
    }

private:
    void serve()
    {
        std::vector<int> clients;
        std::vector<uint8_t> query(MODBUS_TCP_MAX_ADU_LENGTH);
        while (!m_stopping) {
            // select() overwrites the set with the ready sockets, so it is rebuilt from the client
            // list on every round.
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(m_listener, &readable);
            int highest = m_listener;
            for (int client : clients) {
                FD_SET(client, &readable);
                highest = std::max(highest, client);
            }
            // A tenth of a second: the longest an idle server takes to notice m_stopping.
            timeval wait{0, 100000};
            if (::select(highest + 1, &readable, nullptr, nullptr, &wait) <= 0)
                continue;
            if (FD_ISSET(m_listener, &readable)) {
                // A connection accepted here wasn't in the set given to select(), so the loop
                // below passes over it and its first request is read in the next round.
                const int client = ::accept(m_listener, nullptr, nullptr);
                if (client >= 0)
                    clients.push_back(client);
            }
            for (auto client = clients.begin(); client != clients.end();) {
                if (!FD_ISSET(*client, &readable)) {
                    ++client;
                    continue;
                }
                // One context serves all connections: it is pointed at the client's socket before
                // the receive, and the reply then goes out on that same socket.
                modbus_set_socket(m_context, *client);
                const int length = modbus_receive(m_context, query.data());
                if (length > 0)
                    modbus_reply(m_context, query.data(), length, m_mapping);
                // -1 means an error or a connection closed by the client. A length of 0 gets no
                // reply but keeps the connection.
                if (length == -1) {
                    ::close(*client);
                    client = clients.erase(client);
                } else {
                    ++client;
                }
            }
        }
        for (int client : clients)
            ::close(client);
    }

    modbus_mapping_t *m_mapping;
    modbus_t *m_context;
    int m_listener = -1;
    // Atomic because the destructor's thread writes it while the serving thread reads it.
    std::atomic<bool> m_stopping = false;
    std::thread m_thread;
};

struct Servers
{
    quint16 ours = 0;
    quint16 plain = 0;
};
// Benchmark functions receive only their state, so the ports reach them through this global.
// main() fills it before the benchmarks run; their threads only read it.
Servers servers;

// Retries up to 200 times with 10 ms pauses, about two seconds in all, then returns null. The
// caller owns the returned client and must close and free it.
modbus_t *connectClient(quint16 port)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        modbus_t *client = modbus_new_tcp("127.0.0.1", port);
        modbus_set_slave(client, 1);
        if (modbus_connect(client) == 0)
            return client;
        modbus_free(client);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
}

// One iteration: the whole zone table, then the whole property table (two requests).
void readTables(benchmark::State &state, quint16 port)
{
    // Each benchmark thread opens its own connection, before the timed loop, so connecting isn't
    // measured.
    modbus_t *client = connectClient(port);
    if (!client) {
        state.SkipWithError("no connection");
        return;
    }
    uint16_t zones[zoneCount];
    uint16_t properties[2 * propertyCount];
    for (auto _ : state) {
        // A read returns the number of registers received, and anything but the full count ends
        // the run. Values aren't checked: the plain server's tables are all zeros.
        if (modbus_read_registers(client, 0, zoneCount, zones) != zoneCount
            || modbus_read_input_registers(client, 0, 2 * propertyCount, properties)
                    != 2 * propertyCount) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(zones);
        benchmark::DoNotOptimize(properties);
    }
    // Two requests per iteration. Counters are summed over the threads and then divided by the
    // time: four threads with 1000 iterations each in 2 s give 4000 requests per second.
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["requests_per_second"] = benchmark::Counter(
            double(state.iterations() * 2), benchmark::Counter::kIsRate);
    modbus_close(client);
    modbus_free(client);
}

void BM_OurServer(benchmark::State &state)
{
    readTables(state, servers.ours);
}
void BM_PlainLibmodbus(benchmark::State &state)
{
    readTables(state, servers.plain);
}

// Real time, since a client spends much of a request waiting for the server, which its CPU time
// would leave out.
BENCHMARK(BM_OurServer)->UseRealTime()->Threads(1)->Threads(4)->MinTime(2.0);
BENCHMARK(BM_PlainLibmodbus)->UseRealTime()->Threads(1)->Threads(4)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Model::registerBackendTypes();
    // Declared before the journal and the database, so the directory is removed only after both
    // are destroyed.
    QTemporaryDir dir;
    SourceTexts texts;
    QThreadPool pool;
    SystemLogDatabase journal(texts, dir.path(), &pool);
    DbManager db(QDir(dir.path()), u"storage"_s, DbManager::Wal);
    StaticSite site;
    ModbusController controller(site, db, journal);

    ModbusMapping mapping;
    mapping.enabled = true;
    mapping.bindAddress = u"127.0.0.1"_s;
    mapping.port = freePort();
    for (int zone = 0; zone < zoneCount; ++zone)
        mapping.items.emplace_back(zone, ModbusMapping::ZoneItem(StaticSite::zoneUid(zone)));
    for (int meter = 0; meter < propertyCount; ++meter) {
        ModbusMapping::PropertyItem property;
        property.uid = StaticSite::meterUid(meter);
        property.property = u"energy"_s;
        property.conversion = {ModbusMapping::CastToFloat32, 1.0};
        // A float32 fills two registers, so meter 59 takes 118 and 119, the last of the table.
        mapping.items.emplace_back(2 * meter, property);
    }
    if (!controller.setMapping(mapping)) {
        std::fprintf(stderr, "the benchmark map was refused\n");
        return 1;
    }
    servers.ours = quint16(mapping.port);
    servers.plain = freePort();
    PlainServer plain(servers.plain);

    std::printf("cores: %u\n", std::thread::hardware_concurrency());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
