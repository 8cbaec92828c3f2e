// The time the tarvik program takes to end once an operator closes its window: the
// demonstration site started, its desktop shown and left running (the demonstration gateway
// polling its devices) for a few seconds, then the window manager's close (WM_DELETE_WINDOW,
// what a click on the title bar's cross sends) given to the window, timed until the process
// has ended. Beside it, rounds ended by SIGTERM (a desktop logout) after the same run, and by
// SIGTERM right after the desktop's first frame, interleaved so that the machine's load
// touches all alike. Every round starts on the HOME of an earlier start, as on a station
// started before.
// Needs an X display: run it under xvfb-run -a -s "-screen 0 1920x1080x24" (with --mesa in
// TARVIK_BENCH_ARGS for software OpenGL, as the screen tests render).
//
// Run: bench_exit [rounds] [seconds of running before the close] [--log]. With --log, the
// program's output during each close's exit is printed with the milliseconds since the close,
// to show what the exit waited for. TARVIK_BENCH_PROGRAM names another tarvik to time (an
// earlier build's, to compare).
#include "benchtiming.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using BenchTiming::Series;

// The X display the windows are looked for on; closed with the benchmark.
class XDisplay
{
public:
    XDisplay()
        : m_display(XOpenDisplay(nullptr))
    {
        if (m_display) {
            m_pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
            m_protocolsAtom = XInternAtom(m_display, "WM_PROTOCOLS", False);
            m_deleteAtom = XInternAtom(m_display, "WM_DELETE_WINDOW", False);
        }
    }
    ~XDisplay()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    XDisplay(const XDisplay &) = delete;
    XDisplay &operator=(const XDisplay &) = delete;

    bool isOpen() const { return m_display != nullptr; }

    // The shown top-level window of the process that takes the window manager's close;
    // nothing when it has none.
    std::optional<Window> windowOf(qint64 pid) const
    {
        Window root = 0;
        Window parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children,
                        &count))
            return std::nullopt;
        std::optional<Window> found;
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(m_display, children[i], &attributes)
                || attributes.map_state != IsViewable || attributes.override_redirect)
                continue;
            if (pidOf(children[i]) == pid && takesDelete(children[i]))
                found = children[i];
        }
        if (children)
            XFree(children);
        return found;
    }

    // What the window manager sends when the operator closes the window.
    void close(Window window) const
    {
        XEvent event;
        std::memset(&event, 0, sizeof event);
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = m_protocolsAtom;
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(m_deleteAtom);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, window, False, NoEventMask, &event);
        XFlush(m_display);
    }

private:
    qint64 pidOf(Window window) const
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        qint64 pid = -1;
        if (XGetWindowProperty(m_display, window, m_pidAtom, 0, 1, False, XA_CARDINAL, &type,
                               &format, &items, &after, &data)
                    == Success
            && data && format == 32 && items == 1)
            pid = qint64(*reinterpret_cast<unsigned long *>(data));
        if (data)
            XFree(data);
        return pid;
    }

    bool takesDelete(Window window) const
    {
        Atom *protocols = nullptr;
        int count = 0;
        if (!XGetWMProtocols(m_display, window, &protocols, &count))
            return false;
        const bool takes = std::find(protocols, protocols + count, m_deleteAtom) != protocols + count;
        XFree(protocols);
        return takes;
    }

    ::Display *m_display = nullptr;
    Atom m_pidAtom = 0;
    Atom m_protocolsAtom = 0;
    Atom m_deleteAtom = 0;
};

enum class Ending { WindowClose, Terminate };

// One line of the program's output and when it came, in milliseconds since the end was asked.
struct LogLine
{
    double at = 0;
    QByteArray text;
};

// One run of the program on `home`: started on the demonstration archive, run `runMs` past
// the desktop's first frame and ended as `ending` says. The milliseconds from asking the end
// until the process had ended, with the output that came meanwhile; nothing when a step
// failed (said on standard error).
std::optional<double> exitTime(const XDisplay &display, const QString &home,
                               const QStringList &arguments, int runMs, Ending ending,
                               std::vector<LogLine> *exitLog)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(qEnvironmentVariable("TARVIK_BENCH_PROGRAM", QStringLiteral(TARVIK_PROGRAM)),
                  arguments);
    const auto fail = [&](const char *what, const QByteArray &output) -> std::optional<double> {
        std::fprintf(stderr, "tarvik: %s:\n%s\n", what, output.right(3000).constData());
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    };
    if (!process.waitForStarted(10000))
        return fail("did not start", {});

    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    // Up to the desktop's first frame, then the run.
    while (!output.contains("First frame of page desktop")) {
        if (clock.elapsed() > 60000 || process.state() == QProcess::NotRunning)
            return fail("did not show its desktop", output + process.readAll());
        if (process.waitForReadyRead(100))
            output += process.readAll();
    }
    QElapsedTimer running;
    running.start();
    while (running.elapsed() < runMs && process.state() != QProcess::NotRunning) {
        if (process.waitForReadyRead(int(std::max<qint64>(1, runMs - running.elapsed()))))
            output += process.readAll();
    }
    if (process.state() == QProcess::NotRunning)
        return fail("ended while it ran", output + process.readAll());
    output.clear();

    QElapsedTimer timer;
    if (ending == Ending::WindowClose) {
        const std::optional<Window> window = display.windowOf(process.processId());
        if (!window)
            return fail("has no window that takes the close", process.readAll());
        timer.start();
        display.close(*window);
    } else {
        timer.start();
        ::kill(pid_t(process.processId()), SIGTERM);
    }
    QByteArray partial;
    const auto takeLines = [&] {
        partial += process.readAll();
        qsizetype end = 0;
        while ((end = partial.indexOf('\n')) >= 0) {
            if (exitLog)
                exitLog->push_back({double(timer.nsecsElapsed()) / 1e6, partial.left(end)});
            partial.remove(0, end + 1);
        }
    };
    while (process.state() != QProcess::NotRunning) {
        if (timer.elapsed() > 60000)
            return fail("did not end within a minute of the close", partial);
        process.waitForReadyRead(10);
        takeLines();
    }
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    takeLines();
    if (process.exitStatus() != QProcess::NormalExit)
        return fail("crashed on its way out", partial);
    return elapsed;
}

// The program's records, without the source places ("file.cpp:12:") that head each.
void printLog(const char *title, const std::vector<LogLine> &log)
{
    std::printf("%s\n", title);
    for (const LogLine &line : log) {
        if (line.text.endsWith(':') && !line.text.contains(' '))
            continue;
        std::printf("  %8.1f  %s\n", line.at, line.text.constData());
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList positional = app.arguments().mid(1);
    const bool printExitLog = positional.removeAll(QStringLiteral("--log")) > 0;
    const int rounds = positional.size() > 0 ? std::max(1, positional.at(0).toInt()) : 5;
    const int seconds = positional.size() > 1 ? std::max(0, positional.at(1).toInt()) : 5;
    const XDisplay display;
    if (!display.isOpen()) {
        std::fprintf(stderr, "bench_exit needs an X display: run it under xvfb-run\n");
        return 1;
    }
    const QStringList arguments = qEnvironmentVariable("TARVIK_BENCH_ARGS")
                                          .split(QLatin1Char(' '), Qt::SkipEmptyParts)
            + QStringList{QStringLiteral("--preload-demo"), QStringLiteral(TARVIK_DEMO_PRESET_FILE)};
    QTemporaryDir home;
    // The earlier start that makes the folders and the renderer's caches.
    if (!exitTime(display, home.path(), arguments, 0, Ending::Terminate, nullptr))
        return 1;

    Series closed;
    Series terminated;
    Series terminatedAtOnce;
    for (int round = 0; round < rounds; ++round) {
        std::vector<LogLine> log;
        if (const auto time = exitTime(display, home.path(), arguments, seconds * 1000,
                                       Ending::WindowClose, &log)) {
            closed.times.push_back(*time);
            if (printExitLog)
                printLog(qPrintable(QStringLiteral("exit of close round %1 (%2 ms):")
                                            .arg(round + 1)
                                            .arg(*time, 0, 'f', 1)),
                         log);
        }
        if (const auto time = exitTime(display, home.path(), arguments, seconds * 1000,
                                       Ending::Terminate, nullptr))
            terminated.times.push_back(*time);
        if (const auto time = exitTime(display, home.path(), arguments, 0, Ending::Terminate,
                                       nullptr))
            terminatedAtOnce.times.push_back(*time);
    }

    std::printf("cores: %d; %d s of running before the end\n", QThread::idealThreadCount(),
                seconds);
    BenchTiming::report("window closed, until the process ended", closed, 44);
    BenchTiming::report("SIGTERM after the same run", terminated, 44);
    BenchTiming::report("SIGTERM at the desktop's first frame", terminatedAtOnce, 44);
    return closed.times.size() == size_t(rounds) ? 0 : 1;
}
