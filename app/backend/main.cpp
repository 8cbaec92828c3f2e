// tarvik-backend: the headless Tarvik server. Runs one server instance on a data folder
// and a port from its command line until SIGINT or SIGTERM.
#include "app/backend/backendoptions.h"
#include "app/backend/backendserver.h"
#include "model/backendmetatypes.h"
#include "state/backendmanager.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Written by the signal handler, read in the event loop: the only safe way out of a
// handler into Qt.
int signalPipe[2] = {-1, -1};

void onStopSignal(int)
{
    // The value does not matter, only that the pipe becomes readable. A failed write is ignored:
    // if the pipe is full, the notifier already has bytes to wake it.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

bool installStopSignals()
{
    // O_NONBLOCK keeps the handler from hanging on a full pipe and lets the reading loop in main
    // end when the pipe is empty. The pipe must exist before the handlers that write to it are
    // installed.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvik-backend"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVIK_VERSION));

    int exitCode = 0;
    // The exit code is 2 for a bad command line and 1 for the startup failures below.
    const std::optional<BackendOptions> options = BackendOptions::parse(app.arguments(), exitCode);
    if (!options)
        return exitCode;

    qInstallMessageHandler(backendMessageHandler);
    std::printf("Data folder: %s\n", qPrintable(options->dataFolder));
    std::fflush(stdout);
    if (const QString problem = BackendOptions::checkDataFolder(options->dataFolder);
        !problem.isEmpty()) {
        std::fprintf(stderr, "tarvik-backend: cannot use the data folder: %s\n", qPrintable(problem));
        return 1;
    }
    // Done before the server starts: a signal during startup leaves its byte in the pipe, and the
    // notifier reports it once app.exec runs.
    if (!installStopSignals()) {
        std::fprintf(stderr, "tarvik-backend: cannot watch for stop signals\n");
        return 1;
    }

    Model::registerBackendTypes();
    registerBackendMetaTypes();

    QSocketNotifier stopNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app, [&] {
        char byte = 0;
        // Empties the pipe, so several signals in quick succession lead to one activation; a byte
        // left behind would trigger the notifier again.
        while (::read(signalPipe[0], &byte, 1) > 0) { }
        qInfo() << "Stop signal received";
        QCoreApplication::quit();
    });

    BackendServer server(*options);
    if (!server.startInstance()) {
        std::fprintf(stderr, "tarvik-backend: the server could not start: %s\n",
                     qPrintable(server.error()));
        return 1;
    }
    const int result = app.exec();
    // Stopped explicitly so that the next message is logged after the server thread has ended. The
    // destructor's second stop then finds nothing to wait for.
    server.stopInstance();
    qInfo() << "Server stopped";
    return result;
}
