// The delay of published device states: 50 SUB clients subscribe to "device_states" of a
// demonstration site (lamps on a demonstration gateway) while lamp levels change at a steady
// rate; each change is timed from the moment it is applied in the server instance's thread
// until its update has reached every subscriber. Beside it, in the same run, a bare cppzmq
// XPUB sends a document of the same kind for every change straight to the same number of
// subscribers: the floor that the transport alone gives. The goal is a p99 within the
// devices' 50 ms batch interval plus 10 ms.
// usage: bench_publish [seconds] [changes per second] [subscribers] [lamps]
#include "conversion/jsonapidevicestate.h"
#include "devices/device.h"

// The server thread and the free ports of the API's tests.
#include "apiserverthread.h"
#include "apitestsupport.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <zmq.hpp>

namespace {

using SteadyClock = std::chrono::steady_clock;

// The steady clock is shared by all threads of the process and never steps back, so a stamp taken
// in one thread can be subtracted from one taken in another.
qint64 nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
                   SteadyClock::now().time_since_epoch())
            .count();
}

// Lamp levels carry the change's number: level = number / 1000, inside the lamp's 0..100.
constexpr double levelScale = 1000.0;

struct Run
{
    int seconds = 5;
    int rate = 200;
    int subscribers = 50;
    int lamps = 200;
    // Also the size of the per-change tables; with the defaults 5 * 200 = 1000 changes, numbered 0
    // to 999.
    int changes() const { return seconds * rate; }
};

// When each change was applied, in microseconds of the steady clock; 0 until it was.
class ChangeTimes
{
public:
    explicit ChangeTimes(int count)
        : m_count(count)
        , m_times(new std::atomic<qint64>[std::size_t(count)])
    {
        // Zero is the mark for "not applied yet", so every slot has to hold it before the
        // receiving thread looks any up.
        for (int i = 0; i < count; ++i)
            m_times[std::size_t(i)].store(0);
    }
    // The index is not checked here, unlike in at(): callers pass only numbers handed out by
    // paced(), which stay below the count.
    void stamp(int change) { m_times[std::size_t(change)].store(nowUs(), std::memory_order_release); }
    qint64 at(int change) const
    {
        // Numbers decoded from received messages may lie outside the run, so they are answered
        // with 0, the same as a change not yet applied.
        return change >= 0 && change < m_count
                ? m_times[std::size_t(change)].load(std::memory_order_acquire)
                : 0;
    }

private:
    const int m_count;
    std::unique_ptr<std::atomic<qint64>[]> m_times;
};

// Receives on every subscriber until stopped; per subscriber, the first arrival of each
// change counts once.
class Receivers
{
public:
    // Sockets are set up in the constructing thread and handed over by starting the receiving
    // thread last; from then on only that thread may use them. `times` is kept by reference and
    // must outlive this object.
    Receivers(zmq::context_t &context, const std::string &endpoint, const Run &run,
              const ChangeTimes &times)
        : m_run(run)
        , m_times(times)
        , m_seen(std::size_t(run.subscribers), std::vector<bool>(std::size_t(run.changes())))
    {
        for (int i = 0; i < run.subscribers; ++i) {
            auto socket = std::make_unique<zmq::socket_t>(context, zmq::socket_type::sub);
            socket->set(zmq::sockopt::linger, 0);
            // Zero lifts the limit on queued messages. A SUB socket at its limit loses messages,
            // which would show up as missing changes whenever parsing falls behind. Like the other
            // options it is set before connect().
            socket->set(zmq::sockopt::rcvhwm, 0);
            socket->set(zmq::sockopt::subscribe, "device_states");
            socket->connect(endpoint);
            m_sockets.push_back(std::move(socket));
        }
        m_thread = std::thread([this] { receive(); });
    }

    // A std::thread destroyed while still joinable ends the program, so early returns are covered
    // here too; a second stop() does nothing more.
    ~Receivers() { stop(); }

    void stop()
    {
        // The loop looks at the flag between polls, so the join waits for at most one 50 ms
        // timeout plus the batch in hand. Messages still queued after that stay unread and count
        // as missing.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    // One entry per subscriber and change, so 1000 changes to 50 subscribers give up to 50000. The
    // receiving thread appends without a lock: read it, and missing(), only after stop().
    std::vector<double> delaysMs;
    // Changes that did not reach every subscriber.
    long missing() const
    {
        // Counts pairs of subscriber and change: a change that three subscribers did not get adds
        // three.
        long count = 0;
        for (const std::vector<bool> &seen : m_seen)
            count += long(std::count(seen.begin(), seen.end(), false));
        return count;
    }

private:
    struct Arrival
    {
        int subscriber;
        qint64 timeUs;
        QByteArray payload;
    };

    void receive()
    {
        std::vector<zmq::pollitem_t> items;
        // The poll items keep the order of m_sockets, so one index serves both and is also the
        // subscriber's row in m_seen.
        for (const auto &socket : m_sockets)
            items.push_back({socket->handle(), 0, ZMQ_POLLIN, 0});
        std::vector<Arrival> arrivals;
        while (!m_stop) {
            if (zmq::poll(items, std::chrono::milliseconds(50)) <= 0)
                continue;
            // Every message is stamped before any is parsed, so that parsing the first does
            // not delay the others' times.
            arrivals.clear();
            for (std::size_t i = 0; i < items.size(); ++i) {
                // Each socket is emptied before the next one is looked at; a receive without
                // waiting returns no value once nothing is queued.
                for (;;) {
                    zmq::message_t message;
                    if (!m_sockets[i]->recv(message, zmq::recv_flags::dontwait))
                        break;
                    // Taken at the first frame. ZeroMQ delivers the frames of a message together,
                    // so the receives for the remaining ones do not wait on the network.
                    const qint64 time = nowUs();
                    // A copy is needed because the next receive reuses `message`; for a message of
                    // a single frame this is already the payload.
                    QByteArray last(static_cast<const char *>(message.data()),
                                    qsizetype(message.size()));
                    while (message.more()) {
                        (void)m_sockets[i]->recv(message);
                        // Overwritten for each further frame, so the final one remains: of topic,
                        // empty frame, two bytes and document, the document.
                        last = QByteArray(static_cast<const char *>(message.data()),
                                          qsizetype(message.size()));
                    }
                    arrivals.push_back({int(i), time, last});
                }
            }
            for (const Arrival &arrival : arrivals)
                record(arrival);
        }
    }

    void record(const Arrival &arrival)
    {
        // Data that cannot be uncompressed or parsed ends as an empty list, so such a message
        // records nothing. One document may carry several entities, each timed with the message's
        // arrival.
        const QVariantList entities = QJsonDocument::fromJson(qUncompress(arrival.payload))
                                              .toVariant()
                                              .toMap()
                                              .value(QStringLiteral("data"))
                                              .toList();
        std::vector<bool> &seen = m_seen[std::size_t(arrival.subscriber)];
        for (const QVariant &entity : entities) {
            const double level = entity.toMap()
                                         .value(QStringLiteral("attributes"))
                                         .toMap()
                                         .value(QStringLiteral("state"))
                                         .toMap()
                                         .value(QStringLiteral("power"), -1)
                                         .toDouble();
            // Rounding undoes the division by levelScale even where the double is slightly off:
            // change 123 travels as 0.123 and comes back as 123. An entity without a power gives
            // -1, hence -1000, which at() answers with 0.
            const int change = int(std::lround(level * levelScale));
            const qint64 applied = m_times.at(change);
            // The zero test has to come first: it also rejects numbers outside the run, which
            // would otherwise index past the end of `seen`. The second test drops repeats, so a
            // state sent again does not add a later, longer delay.
            if (applied == 0 || seen[std::size_t(change)])
                continue;
            seen[std::size_t(change)] = true;
            delaysMs.push_back(double(arrival.timeUs - applied) / 1000.0);
        }
    }

    const Run m_run;
    const ChangeTimes &m_times;
    std::vector<std::unique_ptr<zmq::socket_t>> m_sockets;
    std::vector<std::vector<bool>> m_seen;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Calls `change(i)` for every change at the run's steady rate.
template<typename Change>
void paced(const Run &run, Change change)
{
    const auto start = SteadyClock::now();
    // Whole microseconds: 200 changes a second give steps of 5000. The rate must lie between 1 and
    // 1000000, or this divides by zero or yields a step of zero.
    const auto step = std::chrono::microseconds(1000000 / run.rate);
    for (int i = 0; i < run.changes(); ++i) {
        // Each deadline is counted from the start, not from the previous call, so lateness does
        // not add up; after a slow call the overdue ones follow at once until the schedule is met
        // again.
        std::this_thread::sleep_until(start + step * i);
        change(i);
    }
}

// A document with one entity, whose level record() turns back into the number of the change.
QByteArray stateDocument(const QUuid &lamp, int change)
{
    const QVariantList data{JsonAPI::DeviceState::toVariant(
            Model::DeviceState(lamp, {{QStringLiteral("power"), change / levelScale}}))};
    return QJsonDocument::fromVariant(QVariantMap{{QStringLiteral("data"), data}})
            .toJson(QJsonDocument::Indented);
}

struct Figures
{
    double p50 = 0;
    double p99 = 0;
    double max = 0;
    std::size_t samples = 0;
    long missing = 0;
};

// Takes the delays by value because it sorts them. Without samples the delays stay 0 while the
// missing count is still filled in, so zeros there mean no data.
Figures figuresOf(std::vector<double> delays, long missing)
{
    Figures figures;
    figures.samples = delays.size();
    figures.missing = missing;
    if (delays.empty())
        return figures;
    std::sort(delays.begin(), delays.end());
    figures.p50 = delays[delays.size() / 2];
    // The index is rounded down: for 1000 samples p50 is the element at 500 and p99 the one at
    // 990.
    figures.p99 = delays[std::min(delays.size() - 1, delays.size() * 99 / 100)];
    figures.max = delays.back();
    return figures;
}

// Subscriptions reach an XPUB asynchronously; a pause lets them all arrive.
void settle()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

Figures rawFanOut(zmq::context_t &context, const Run &run)
{
    zmq::socket_t publisher(context, zmq::socket_type::xpub);
    publisher.set(zmq::sockopt::linger, 0);
    // No limit on the sending side either: an XPUB drops messages for a subscriber whose queue is
    // full.
    publisher.set(zmq::sockopt::sndhwm, 0);
    // The system picks a free port, and last_endpoint then tells the subscribers the real address.
    publisher.bind("tcp://127.0.0.1:*");
    const std::string endpoint = publisher.get(zmq::sockopt::last_endpoint);
    ChangeTimes times(run.changes());
    Receivers receivers(context, endpoint, run, times);
    // The XPUB hands subscriptions to its reader; drain them while they arrive.
    const auto drain = [&publisher] {
        zmq::message_t message;
        while (publisher.recv(message, zmq::recv_flags::dontwait)) { }
    };
    settle();
    drain();
    const QUuid lamp = QUuid::createUuid();
    paced(run, [&](int change) {
        // Built and compressed before the stamp, so that the raw figure holds only sending and
        // receiving. The compression matches the qUncompress() in record().
        const QByteArray payload = qCompress(stateDocument(lamp, change), 1);
        times.stamp(change);
        publisher.send(zmq::buffer("device_states", 13), zmq::send_flags::sndmore);
        publisher.send(zmq::message_t(), zmq::send_flags::sndmore);
        // The length is given explicitly because the first byte is zero and would end a C string.
        publisher.send(zmq::buffer("\x00\x06", 2), zmq::send_flags::sndmore);
        publisher.send(zmq::buffer(payload.constData(), size_t(payload.size())),
                       zmq::send_flags::none);
        drain();
    });
    // Gives the last changes time to arrive before the receivers stop; whatever is later counts as
    // missing.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    receivers.stop();
    return figuresOf(receivers.delaysMs, receivers.missing());
}

// The lamps of a demonstration site, once their device objects exist.
std::vector<std::shared_ptr<Device>> seedSite(BackendState &state, int lampCount)
{
    // The order matters: the zone needs the identifier of the part, and the lamps need those of
    // the zone and the gateway.
    const QUuid part = QUuid::fromString(
            state.apiAddShopParts({Model::ShopPart({}, QStringLiteral("Demo"))})
                    .front()
                    .value()
                    .toString());
    Model::Zone zone;
    zone.partUid = part;
    zone.name = QStringLiteral("Hall");
    const QUuid zoneUid = QUuid::fromString(state.apiAddZones({zone}).front().value().toString());
    Model::DeviceDescriptor gateway;
    gateway.url = QUrl(QStringLiteral("DemoRouter.qml"));
    const QUuid gatewayUid = QUuid::fromString(
            state.apiAddRouterDevices({gateway}).front().value().toString());
    std::vector<Model::DeviceDescriptor> lamps(static_cast<std::size_t>(lampCount));
    for (Model::DeviceDescriptor &lamp : lamps) {
        lamp.url = QUrl(QStringLiteral("Lamp.qml"));
        lamp.zoneUid = zoneUid;
        lamp.radioUid = gatewayUid;
    }
    std::vector<QUuid> uids;
    for (const Model::Result &result : state.apiAddDevices(lamps))
        uids.push_back(QUuid::fromString(result.value().toString()));

    EndDevicesController &devices = state.endDevicesController();
    std::vector<std::shared_ptr<Device>> objects;
    // Device objects may appear some time after the devices were added, so they are polled for up
    // to 600 * 50 ms = 30 s. On timeout the shorter list is returned, and the caller has to
    // compare its size.
    for (int attempt = 0; attempt < 600 && objects.size() < uids.size(); ++attempt) {
        // Starting afresh on each attempt avoids duplicates and keeps the lamps in the order of
        // `uids`.
        objects.clear();
        for (const QUuid &uid : uids) {
            if (std::shared_ptr<Device> device = devices.getDevice(uid))
                objects.push_back(std::move(device));
        }
        if (objects.size() < uids.size())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return objects;
}

Figures apiFanOut(zmq::context_t &context, const Run &run)
{
    // Declared before the server so that it is destroyed after it: the folder is removed only once
    // the server object is gone.
    QTemporaryDir folder;
    ApiTest::ServerThread server(folder.path());
    BackendManager *root = server.begin();
    if (!root) {
        std::fprintf(stderr, "the server could not bind a pair of free ports\n");
        return {};
    }
    const quint16 port = server.port();
    const std::vector<std::shared_ptr<Device>> lamps = seedSite(root->state(), run.lamps);
    if (int(lamps.size()) != run.lamps) {
        std::fprintf(stderr, "only %zu of %d lamps came up\n", lamps.size(), run.lamps);
        return {};
    }
    ChangeTimes times(run.changes());
    // The device states are subscribed to on the port after the server's own.
    Receivers receivers(context, "tcp://127.0.0.1:" + std::to_string(port + 1), run, times);
    // The site's start (lamp scripts, first polls and statistics) is not what is measured.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // Serves as the context object of the queued calls below: they run in the thread this object
    // lives in.
    QObject *serverThreadObject = &root->state().endDevicesController();
    paced(run, [&](int change) {
        // The changes go round the lamps. With 200 lamps at 200 changes a second each lamp changes
        // once a second, far apart compared with the 50 ms batch interval. The captured pointer
        // keeps the lamp alive until the call has run.
        const std::shared_ptr<Device> lamp = lamps[std::size_t(change % run.lamps)];
        QMetaObject::invokeMethod(
                serverThreadObject,
                [lamp, change, &times] {
                    // Stamped before the state is applied, as record() ignores a change whose time
                    // is still 0. Since this runs in the server's thread, waiting in its event
                    // queue is not part of the delay, but everything from applying onwards is.
                    times.stamp(change);
                    lamp->applyStateData({{QStringLiteral("power"), change / levelScale}});
                },
                Qt::QueuedConnection);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    receivers.stop();
    return figuresOf(receivers.delaysMs, receivers.missing());
}

void print(const char *name, const Figures &figures)
{
    std::printf("%-24s p50 %7.2f ms   p99 %7.2f ms   max %7.2f ms   %zu arrivals, %ld missing\n",
                name, figures.p50, figures.p99, figures.max, figures.samples, figures.missing);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Run run;
    // Text that is not a number is read by atoi as 0 and raised to 1, here and for the other
    // arguments.
    if (argc > 1)
        run.seconds = std::max(1, std::atoi(argv[1]));
    if (argc > 2)
        run.rate = std::clamp(std::atoi(argv[2]), 1, 100000);
    if (argc > 3)
        run.subscribers = std::max(1, std::atoi(argv[3]));
    if (argc > 4)
        run.lamps = std::max(1, std::atoi(argv[4]));
    // Shared by both measurements and declared before them, because destroying a context waits
    // until its sockets are closed.
    zmq::context_t context;

    // One after the other, so that the two measurements do not compete for the processor.
    const Figures raw = rawFanOut(context, run);
    const Figures api = apiFanOut(context, run);

    std::printf("cores %d, %d subscribers, %d changes/s for %d s over %d lamps\n",
                QThread::idealThreadCount(), run.subscribers, run.rate, run.seconds, run.lamps);
    print("raw XPUB fan-out", raw);
    print("API device_states", api);
    std::printf("API p99 %.2f ms (goal <= 60 ms: the 50 ms batch interval plus 10 ms)\n", api.p99);
    return 0;
}
