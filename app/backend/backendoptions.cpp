/*
 * Turns the command line into a BackendOptions value that is either complete and range-checked or
 * absent. The optional returned by parse says whether to go on, and exitCode says what the process
 * returns if not. parse only judges the text of the arguments; checkDataFolder is the separate
 * step that touches the disk, so help, version and usage errors create no folder.
 */
#include "app/backend/backendoptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cstdio>

QString BackendOptions::defaultDataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
            .filePath(QStringLiteral("tarvik-backend"));
}

std::optional<BackendOptions> BackendOptions::parse(const QStringList &arguments, int &exitCode)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
            "Tarvik server: one server instance with its JSON API (requests on the port, "
            "updates on the port + 1), gateways, blueprints and schedules."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption dataDir(
            QStringLiteral("data-dir"),
            QStringLiteral("Folder of the server's databases and files (default: %1).")
                    .arg(defaultDataFolder()),
            QStringLiteral("DIR"));
    const QCommandLineOption port(
            QStringLiteral("port"),
            QStringLiteral("Port of the JSON API requests; updates go out on the next port "
                           "(default: %1).")
                    .arg(DefaultPort),
            QStringLiteral("N"));
    const QCommandLineOption bind(
            QStringLiteral("bind"),
            QStringLiteral("Address on which the JSON API listens: one address of this machine, "
                           "such as 127.0.0.1 (default: * for every interface)."),
            QStringLiteral("ADDRESS"));
    parser.addOption(dataDir);
    parser.addOption(port);
    parser.addOption(bind);

    // std::nullopt converts to the empty optional, so a check can print, set the exit code and
    // leave in one return statement.
    const auto fail = [&](const QString &message) {
        std::fprintf(stderr, "tarvik-backend: %s\n", qPrintable(message));
        exitCode = 2;
        return std::nullopt;
    };
    // QCommandLineParser::parse only reports an error; process would end the program itself and
    // bypass exitCode.
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    // Handled before the values are checked, so "--help --port 0" still prints the help and gives
    // 0.
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        exitCode = 0;
        return std::nullopt;
    }
    if (parser.isSet(version)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        exitCode = 0;
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));

    BackendOptions options;
    options.dataFolder = parser.isSet(dataDir) ? parser.value(dataDir) : defaultDataFolder();
    if (options.dataFolder.isEmpty())
        return fail(QStringLiteral("the data folder must not be empty"));
    // A relative folder is resolved against the current directory once, here, so a later change of
    // directory cannot move the data.
    options.dataFolder = QFileInfo(options.dataFolder).absoluteFilePath();
    if (parser.isSet(port)) {
        bool ok = false;
        // toUInt clears `ok` for text such as "abc" or "-1". 65534 passes and puts the updates on
        // 65535; the upper limit also keeps the cast to quint16 from losing bits.
        const uint value = parser.value(port).toUInt(&ok);
        // The update port is the next one, so it must exist too.
        if (!ok || value == 0 || value >= 65535)
            return fail(QStringLiteral("the port must be a number from 1 to 65534, not '%1'")
                                .arg(parser.value(port)));
        options.port = quint16(value);
    }
    if (parser.isSet(bind)) {
        // Surrounding blanks are dropped for the check and the stored value, while the error
        // quotes the text as typed. A host name such as "localhost" gives a null QHostAddress and
        // is refused.
        const QString address = parser.value(bind).trimmed();
        // ZeroMQ would take a name too, and then bind whatever it resolves to later.
        if (address != QLatin1String("*") && QHostAddress(address).isNull())
            return fail(QStringLiteral("the bind address must be * or an IP address, not '%1'")
                                .arg(parser.value(bind)));
        options.bindAddress = address;
    }
    exitCode = 0;
    return options;
}

QString BackendOptions::checkDataFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return QStringLiteral("'%1' exists and is not a folder").arg(folder);
    if (!QDir().mkpath(folder))
        return QStringLiteral("the folder '%1' cannot be created").arg(folder);
    // Creating a real file also finds what permission bits may not show, such as a read-only file
    // system. Qt replaces XXXXXX to get a unique name, and the destructor removes the file.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".write-check-XXXXXX")));
    if (!probe.open())
        return QStringLiteral("no file can be written in '%1': %2").arg(folder, probe.errorString());
    return {};
}
