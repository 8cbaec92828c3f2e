// tarvik: the Tarvik desktop client with its embedded servers.
#include "app/client/clientoptions.h"
#include "app/client/frontendmanager.h"
#include "app/client/versioncontroller.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <memory>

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
    const ClientOptions options = ClientOptions::read(parser);
    options.prepareEnvironment();

    QString appDirPath;
    {
        QCoreApplication probe(argc, argv);
        appDirPath = QCoreApplication::applicationDirPath();
    }
    QCoreApplication::addLibraryPath(appDirPath + QStringLiteral("/plugins"));

    QApplication app(argc, argv);
    options.configureApplication();

    int exitCode = 1;
    {
        FrontendManager shell(appDirPath, options.kiosk, options.keyboard, options.fullscreen,
                              options.ignoreCompat, options.demoFiles, options.noServer);
        // Its QML errors are in the log already.
        if (shell.mainWindowLoaded())
            exitCode = QApplication::exec();
    }
    return exitCode;
}
