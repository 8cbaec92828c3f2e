// What the benchmarks that measure tarvik-backend as a process of its own share: starting it
// on a data folder and a free port with its log in a file, its resident memory and peak read
// from /proc, and the median of a run's rounds. The program's path comes from the
// benchmark's TARVIK_BACKEND_PROGRAM.
#pragma once

#include "apitestsupport.h"
#include "benchapiclient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace BenchBackend {

// A figure of /proc/<pid>/status in MB ("VmRSS", "VmHWM"); -1 when unreadable.
inline double statusMb(qint64 pid, const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    return -1;
}

// The peak counts from now on (the kernel's "clear_refs" 5).
inline bool resetPeak(qint64 pid)
{
    QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

template<typename Value>
Value median(std::vector<Value> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? Value() : values[values.size() / 2];
}

// The benchmark's data folder `name` below TARVIK_BENCH_DIR, which keeps it for later runs,
// or else below a temporary folder that `temporary` holds for this run.
inline QString dataFolder(std::unique_ptr<QTemporaryDir> &temporary, const QString &name)
{
    QString root = qEnvironmentVariable("TARVIK_BENCH_DIR");
    if (root.isEmpty()) {
        temporary = std::make_unique<QTemporaryDir>();
        root = temporary->path();
    }
    return QDir(root).filePath(name);
}

// tarvik-backend on a data folder; ended when this goes.
class Process
{
public:
    explicit Process(const QString &folder)
        : logFile(QDir(folder).filePath(QStringLiteral("bench-backend.log")))
        , folder(folder)
    { }
    ~Process() { stop(); }

    // Starts it on a free port and waits until it has started; false (with its log
    // printed) when it did not.
    bool start()
    {
        port = ApiTest::freePortPair();
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setStandardOutputFile(logFile);
        process.start(QStringLiteral(TARVIK_BACKEND_PROGRAM),
                      {QStringLiteral("--data-dir"), folder, QStringLiteral("--port"),
                       QString::number(port)});
        QElapsedTimer starting;
        starting.start();
        bool started = false;
        // Its own log is all a separate process tells; read while it starts.
        while (!started && starting.elapsed() < 120000
               && process.state() != QProcess::NotRunning) {
            QThread::msleep(100);
            started = log().contains("Server started");
        }
        if (!started)
            std::fprintf(stderr, "tarvik-backend did not start:\n%s\n",
                         log().right(4000).constData());
        return started;
    }

    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(60000))
            process.kill();
        process.waitForFinished(10000);
    }

    QByteArray log() const
    {
        QFile file(logFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    qint64 pid() const { return process.processId(); }
    std::string endpoint() const { return "tcp://127.0.0.1:" + std::to_string(port); }

private:
    const QString logFile;
    const QString folder;
    quint16 port = 0;
    QProcess process;
};

// One request's cost to the server: its resident memory before (after the login) and its
// peak while it answered, counted anew from the request.
struct Measured
{
    double idleMb = -1;
    double peakMb = -1; // -1 when it could not be read or no reply came
    qint64 ms = -1;
    QByteArray reply; // uncompressed
};

inline Measured measureRequest(const Process &process, zmq::socket_t &dealer,
                               const QByteArray &requestId, const QByteArray &body)
{
    Measured measured;
    measured.idleMb = statusMb(process.pid(), "VmRSS");
    if (!resetPeak(process.pid())) {
        std::fprintf(stderr, "the peak of tarvik-backend could not be reset\n");
        return measured;
    }
    QElapsedTimer timer;
    timer.start();
    BenchApi::sendRequest(dealer, requestId, body);
    measured.reply = qUncompress(BenchApi::receiveReply(dealer));
    measured.ms = timer.elapsed();
    measured.peakMb = statusMb(process.pid(), "VmHWM");
    if (measured.reply.isEmpty()) {
        std::fprintf(stderr, "no reply to the request; the server's log:\n%s\n",
                     process.log().right(4000).constData());
        measured.peakMb = -1;
    }
    return measured;
}

// The request's cost on a server started for it alone, logged in as the built-in
// administrator; a peak of -1 when a step failed (told on stderr).
inline Measured measureOnFreshServer(const QString &folder, const QByteArray &requestId,
                                     const QByteArray &body)
{
    Process process(folder);
    if (!process.start())
        return {};
    zmq::context_t context;
    zmq::socket_t dealer(context, zmq::socket_type::dealer);
    dealer.set(zmq::sockopt::linger, 0);
    dealer.set(zmq::sockopt::rcvtimeo, 600000);
    dealer.connect(process.endpoint());
    if (!BenchApi::loginAsAdmin(dealer))
        return {};
    return measureRequest(process, dealer, requestId, body);
}

} // namespace BenchBackend
