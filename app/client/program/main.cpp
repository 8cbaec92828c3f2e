// tarvik: the Tarvik desktop client with its embedded servers.
#include "app/client/clientoptions.h"
#include "app/client/frontendmanager.h"
#include "app/client/versioncontroller.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDebug>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// Written by the signal handler, read in the event loop: the only safe way out of a
// handler into Qt.
int signalPipe[2] = {-1, -1};

void onStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// A desktop logout (SIGHUP, SIGTERM), `kill` or Ctrl+C ends the program as closing its window
// does: the event loop ends and the shell stops the servers and removes the demonstration's
// temporary folders on its way out.
bool installStopSignals()
{
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0
            && ::sigaction(SIGHUP, &action, nullptr) == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationVersion(VersionController::Version.toString());

    QCommandLineParser parser;
    ClientOptions::addOptions(parser);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // Help, version and errors end the process here, before any folder or server exists.
    parser.process(arguments);
    ClientOptions options = ClientOptions::read(parser);
    QString environmentError;
    if (!options.readEnvironment(&environmentError)) {
        std::fprintf(stderr, "tarvik: %s\n", qPrintable(environmentError));
        return 1;
    }
    options.prepareEnvironment();

    QString appDirPath;
    {
        QCoreApplication probe(argc, argv);
        appDirPath = QCoreApplication::applicationDirPath();
    }
    QCoreApplication::addLibraryPath(appDirPath + QStringLiteral("/plugins"));

    QApplication app(argc, argv);
    options.configureApplication();
    if (!installStopSignals()) {
        std::fprintf(stderr, "tarvik: cannot watch for stop signals\n");
        return 1;
    }
    // A signal that comes while the shell starts waits in the pipe and ends the event loop
    // as soon as it runs.
    QSocketNotifier stopNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        while (::read(signalPipe[0], &byte, 1) > 0) { }
        qInfo() << "Stop signal received";
        QCoreApplication::quit();
    });

    int exitCode = 1;
    {
        FrontendManager shell(FrontendManager::entryOptions(appDirPath, options));
        // Its QML errors are in the log already.
        if (shell.mainWindowLoaded())
            exitCode = QApplication::exec();
    }
    return exitCode;
}
