// Round trip and pipelined throughput of "ping" through a server instance's JSON API, beside
// a bare cppzmq ROUTER that echoes the same frames, in one process and one run: the ratio of
// the two is what counts, since absolute times on shared machines vary from run to run.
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

    const auto start = Clock::now();
    const double cpuStart = processCpuSeconds();
    int sent = 0;
    int received = 0;
    while (received < pipelined) {
        while (sent < pipelined && sent - received < window) {
            sendRequest(dealer, "p", pingRequest);
            ++sent;
        }
        receiveReply(dealer);
        ++received;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.requestsPerSecond = pipelined / seconds;
    figures.cpuUsPerRequest = (processCpuSeconds() - cpuStart) * 1e6 / pipelined;
    return figures;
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
    }

    std::printf("cores %d, %d round trips, %d pipelined with %d in flight\n",
                QThread::idealThreadCount(), roundTrips, pipelined, window);
    print("raw DEALER/ROUTER echo", raw);
    print("API ping", api);
    std::printf("round trip ratio (p50) %.2f (goal <= 2), throughput ratio %.2f (goal >= 0.5)\n",
                api.p50Us / raw.p50Us, api.requestsPerSecond / raw.requestsPerSecond);
    return 0;
}
