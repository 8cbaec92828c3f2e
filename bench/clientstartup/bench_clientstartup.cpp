// The start of the tarvik program up to its first frame, beside an empty QML window built
// and set up alike (bench_clientstartup_emptywindow), ten fresh processes each; and the times
// of a demonstration start up to Connected and up to the first frame of the desktop page it
// then shows. tarvik starts on a HOME made by an earlier
// start, so the folders and databases exist as they do on every start after the first.
// The demonstration starts run on a fresh HOME each, as a newcomer's first start does: the
// software renderer then compiles every shader anew (the empty window draws none). Beside
// them, demonstration starts on the HOME of an earlier one, as on a station started before,
// where the renderer finds its shaders in its cache.
// Needs a display: run it under xvfb-run -a -s "-screen 0 1920x1080x24" (with --mesa in
// TARVIK_BENCH_ARGS for software OpenGL, as the screen tests render).
//
// Run: bench_clientstartup [rounds]. The goal: the median first frame of tarvik, and of its
// demonstration desktop, at most 3 times the empty window's.
#include "benchtiming.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// Milliseconds from the start of the process until a line of its output contains `marker`;
// nothing when it ends or takes a minute. The process is ended either way.
std::optional<double> timeUntil(const QString &program, const QStringList &arguments,
                                const QString &home, const QByteArray &marker)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    QByteArray output;
    std::optional<double> elapsed;
    while (timer.elapsed() < 60000 && process.state() != QProcess::NotRunning) {
        if (!process.waitForReadyRead(100))
            continue;
        output += process.readAll();
        if (output.contains(marker)) {
            elapsed = double(timer.nsecsElapsed()) / 1e6;
            break;
        }
    }
    process.terminate();
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
    }
    if (!elapsed)
        std::fprintf(stderr, "%s did not log %s:\n%s\n", qPrintable(program), marker.constData(),
                     (output + process.readAll()).right(2000).constData());
    return elapsed;
}

using BenchTiming::report;
using BenchTiming::Series;

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    const QString tarvik = QStringLiteral(TARVIK_PROGRAM);
    const QString emptyWindow = QStringLiteral(TARVIK_EMPTY_WINDOW_PROGRAM);
    const QStringList extra = qEnvironmentVariable("TARVIK_BENCH_ARGS")
                                      .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QTemporaryDir home;
    // The earlier start that makes the folders.
    if (!timeUntil(tarvik, extra, home.path(), "First frame"))
        return 1;

    Series baseline;
    Series client;
    Series connected;
    for (int round = 0; round < rounds; ++round) {
        // Interleaved, so that a change in the machine's load touches both alike.
        if (const auto time = timeUntil(emptyWindow, extra, home.path(), "First frame"))
            baseline.times.push_back(*time);
        if (const auto time = timeUntil(tarvik, extra, home.path(), "First frame"))
            client.times.push_back(*time);
    }
    Series desktop;
    Series desktopLater;
    const QStringList demo = extra + QStringList{QStringLiteral("--preload-demo"),
                                                 QStringLiteral(TARVIK_DEMO_PRESET_FILE)};
    // The earlier demonstration start whose caches the later ones find.
    if (!timeUntil(tarvik, demo, home.path(), "First frame of page desktop"))
        return 1;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir demoHome;
        if (const auto time = timeUntil(tarvik, demo, demoHome.path(), "Status: Connected"))
            connected.times.push_back(*time);
        QTemporaryDir desktopHome;
        if (const auto time = timeUntil(tarvik, demo, desktopHome.path(),
                                        "First frame of page desktop"))
            desktop.times.push_back(*time);
        if (const auto time = timeUntil(tarvik, demo, home.path(), "First frame of page desktop"))
            desktopLater.times.push_back(*time);
    }

    std::printf("cores: %d\n", QThread::idealThreadCount());
    report("empty QML window, first frame", baseline);
    report("tarvik, first frame", client);
    report("tarvik demonstration, Connected", connected);
    report("tarvik demonstration, desktop frame", desktop);
    report("  the same, on an earlier start's HOME", desktopLater);
    const double ratio = baseline.median() > 0 ? client.median() / baseline.median() : 0;
    std::printf("ratio of medians: %.2f (goal: at most 3)\n", ratio);
    const double desktopRatio = baseline.median() > 0 ? desktop.median() / baseline.median() : 0;
    std::printf("ratio of medians, demonstration desktop: %.2f (goal: at most 3)\n", desktopRatio);
    const double laterRatio = baseline.median() > 0 ? desktopLater.median() / baseline.median() : 0;
    std::printf("ratio of medians, demonstration desktop on an earlier start's HOME: %.2f\n",
                laterRatio);
    return 0;
}
