// Round trip and pipelined throughput of "ping" through a server instance's JSON API, beside
// a bare cppzmq ROUTER that echoes the same frames, in one process and one run: the ratio of
// the two is what counts, since absolute times on shared machines vary from run to run.
// Then reads of "devices" pipelined on one connection, as plain JSON and compressed as the
// client sends every request: the two must run alike, the reads beside each other; and a read
// sent right after a backup, which must not wait for it.
// usage: bench_api [round trips] [pipelined requests] [requests in flight]
// TARVIK_BENCH_ONLY=echo or =api runs one of the two alone, for a run under valgrind: the
// difference of the instruction counts of two request numbers is the cost per request.
#include "benchechoserver.h"
#include "../common/benchapiclient.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <zmq.hpp>

namespace {

using Clock = std::chrono::steady_clock;

struct Figures
{
    double p50Us = 0;
    double p99Us = 0;
    double requestsPerSecond = 0;
    // Processor time of the whole process (client and server) per pipelined request: what
    // a loaded machine's scheduling does not change.
    double cpuUsPerRequest = 0;
};

double processCpuSeconds()
{
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

using namespace BenchApi;

const QByteArray pingRequest = document(
        {{"method", "GET"}, {"link", "ping"}, {"client_version", "5.8.0"}});

// `count` requests that `send` sends, `window` of them in flight: requests per second and
// processor time each.
Figures pipeline(zmq::socket_t &dealer, int count, int window, const std::function<void()> &send)
{
    Figures figures;
    const auto start = Clock::now();
    const double cpuStart = processCpuSeconds();
    int sent = 0;
    int received = 0;
    while (received < count) {
        while (sent < count && sent - received < window) {
            send();
            ++sent;
        }
        receiveReply(dealer);
        ++received;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.requestsPerSecond = count / seconds;
    figures.cpuUsPerRequest = (processCpuSeconds() - cpuStart) * 1e6 / count;
    return figures;
}

// A request as the client sends it when `compressed` (indented JSON through qCompress, the
// header flagged), or as compact plain JSON.
struct ClientMessage
{
    QByteArray header;
    QByteArray body;
};

ClientMessage clientMessage(const QVariantMap &request, const QByteArray &requestId,
                            bool compressed)
{
    const QByteArray json = QJsonDocument::fromVariant(request).toJson(
            compressed ? QJsonDocument::Indented : QJsonDocument::Compact);
    return {MessageHeader(compressed ? MessageHeader::Json | MessageHeader::Compressed
                                     : MessageHeader::Json,
                          requestId)
                    .toByteArray(),
            compressed ? qCompress(json, -1) : json};
}

void send(zmq::socket_t &dealer, const ClientMessage &message)
{
    dealer.send(zmq::message_t(), zmq::send_flags::sndmore);
    dealer.send(zmq::buffer(message.header.constData(), size_t(message.header.size())),
                zmq::send_flags::sndmore);
    dealer.send(zmq::buffer(message.body.constData(), size_t(message.body.size())),
                zmq::send_flags::none);
}

Figures measure(zmq::socket_t &dealer, int roundTrips, int pipelined, int window)
{
    Figures figures;
    for (int i = 0; i < 200; ++i) { // warm-up
        sendRequest(dealer, "w", pingRequest);
        receiveReply(dealer);
    }
    std::vector<double> times;
    times.reserve(size_t(roundTrips));
    for (int i = 0; i < roundTrips; ++i) {
        const auto start = Clock::now();
        sendRequest(dealer, "r", pingRequest);
        receiveReply(dealer);
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    figures.p50Us = times[times.size() / 2];
    figures.p99Us = times[std::min(times.size() - 1, times.size() * 99 / 100)];

    const Figures throughput
            = pipeline(dealer, pipelined, window, [&] { sendRequest(dealer, "p", pingRequest); });
    figures.requestsPerSecond = throughput.requestsPerSecond;
    figures.cpuUsPerRequest = throughput.cpuUsPerRequest;
    return figures;
}

// Requests pipelined on one connection with `window` in flight, plain or compressed.
Figures pipelinedReads(zmq::socket_t &dealer, const QVariantMap &request, bool compressed,
                       int count, int window)
{
    const ClientMessage message = clientMessage(request, "devices", compressed);
    for (int i = 0; i < 100; ++i) { // warm-up
        send(dealer, message);
        receiveReply(dealer);
    }
    return pipeline(dealer, count, window, [&] { send(dealer, message); });
}

// A "zones" read sent right after a "system_backup" read on the same connection, `rounds`
// times: the median time to the read's reply and to the backup's.
struct BehindBackup
{
    double readMs = 0;
    double backupMs = 0;
};

BehindBackup readBehindBackup(zmq::socket_t &dealer, bool compressed, int rounds)
{
    const auto read = [&](const QByteArray &id, const QString &link) {
        return clientMessage({{"method", "GET"}, {"link", link}, {"client_version", "5.8.0"}},
                             id, compressed);
    };
    const ClientMessage backup = read("b", "system_backup");
    const ClientMessage zones = read("z", "zones");
    // The request id of the next reply.
    const auto receiveId = [&] {
        QList<QByteArray> frames;
        for (;;) {
            zmq::message_t message;
            (void)dealer.recv(message);
            frames.append(QByteArray(static_cast<const char *>(message.data()),
                                     qsizetype(message.size())));
            if (!message.more())
                break;
        }
        const std::optional<MessageHeader> header = MessageHeader::fromByteArray(frames.value(1));
        return header ? header->payload : QByteArray();
    };
    std::vector<double> reads;
    std::vector<double> backups;
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        send(dealer, backup);
        send(dealer, zones);
        for (int replies = 0; replies < 2; ++replies) {
            const QByteArray id = receiveId();
            const double ms
                    = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            (id == "z" ? reads : backups).push_back(ms);
        }
    }
    std::sort(reads.begin(), reads.end());
    std::sort(backups.begin(), backups.end());
    return {reads.empty() ? 0 : reads[reads.size() / 2],
            backups.empty() ? 0 : backups[backups.size() / 2]};
}

void printPipelined(const char *name, const Figures &figures)
{
    std::printf("%-22s pipelined %9.0f requests/s, %5.1f us of processor time each\n", name,
                figures.requestsPerSecond, figures.cpuUsPerRequest);
}

using BenchEcho::EchoServer;

void print(const char *name, const Figures &figures)
{
    std::printf("%-22s p50 %8.1f us   p99 %8.1f us   pipelined %9.0f requests/s, "
                "%5.1f us of processor time each\n",
                name, figures.p50Us, figures.p99Us, figures.requestsPerSecond,
                figures.cpuUsPerRequest);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int roundTrips = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int pipelined = argc > 2 ? std::atoi(argv[2]) : 20000;
    const int window = argc > 3 ? std::atoi(argv[3]) : 64;
    zmq::context_t context;

    const QByteArray only = qgetenv("TARVIK_BENCH_ONLY");
    Figures raw;
    if (only != "api") {
        EchoServer echo(context);
        zmq::socket_t dealer(context, zmq::socket_type::dealer);
        dealer.set(zmq::sockopt::linger, 0);
        dealer.connect(echo.endpoint());
        raw = measure(dealer, roundTrips, pipelined, window);
    }

    Figures api;
    Figures plainReads;
    Figures compressedReads;
    BehindBackup plainBehind;
    BehindBackup compressedBehind;
    const int reads = std::max(1, pipelined / 10);
    if (only != "echo") {
        QTemporaryDir folder;
        const quint16 port = ApiTest::freePortPair();
        ServerThread server(folder.path(), port);
        server.begin();
        zmq::socket_t dealer(context, zmq::socket_type::dealer);
        dealer.set(zmq::sockopt::linger, 0);
        dealer.connect("tcp://127.0.0.1:" + std::to_string(port));
        if (!loginAsAdmin(dealer))
            return 1;
        api = measure(dealer, roundTrips, pipelined, window);
        const QVariantMap devices{{"method", "GET"}, {"link", "devices"},
                                  {"client_version", "5.8.0"}};
        plainReads = pipelinedReads(dealer, devices, false, reads, window);
        compressedReads = pipelinedReads(dealer, devices, true, reads, window);
        plainBehind = readBehindBackup(dealer, false, 20);
        compressedBehind = readBehindBackup(dealer, true, 20);
    }

    std::printf("cores %d, %d round trips, %d pipelined with %d in flight\n",
                QThread::idealThreadCount(), roundTrips, pipelined, window);
    print("raw DEALER/ROUTER echo", raw);
    print("API ping", api);
    std::printf("round trip ratio (p50) %.2f (goal <= 2), throughput ratio %.2f (goal >= 0.5)\n",
                api.p50Us / raw.p50Us, api.requestsPerSecond / raw.requestsPerSecond);
    std::printf("%d \"devices\" reads pipelined on one connection with %d in flight\n", reads,
                window);
    printPipelined("plain JSON reads", plainReads);
    printPipelined("compressed reads", compressedReads);
    std::printf("compressed to plain throughput ratio %.2f (goal >= 0.8)\n",
                compressedReads.requestsPerSecond / plainReads.requestsPerSecond);
    std::printf("a \"zones\" read right after a \"system_backup\" read, median of 20:\n"
                "plain JSON             read answered at %7.2f ms, backup at %7.2f ms\n"
                "compressed             read answered at %7.2f ms, backup at %7.2f ms\n",
                plainBehind.readMs, plainBehind.backupMs, compressedBehind.readMs,
                compressedBehind.backupMs);
    return 0;
}
