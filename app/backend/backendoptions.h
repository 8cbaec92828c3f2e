// The command line of tarvik-backend: the data folder, the API port and the address it
// binds. Read in the main
// thread before anything starts.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

struct BackendOptions
{
    static constexpr quint16 DefaultPort = 23140;

    QString dataFolder;
    // Requests on this port, updates on the next one.
    quint16 port = DefaultPort;
    // "*" (every interface) or one address of this machine.
    QString bindAddress = QStringLiteral("*");

    // "tarvik-backend" in the user's data location.
    static QString defaultDataFolder();
    // Parses the arguments (the program name first). Prints help or the version and
    // returns nothing with `exitCode` 0, or prints the error and returns nothing with a
    // non-zero `exitCode`.
    static std::optional<BackendOptions> parse(const QStringList &arguments, int &exitCode);
    // Creates the folder when missing and checks that files can be written in it; the
    // reason when it cannot be used, else empty.
    static QString checkDataFolder(const QString &folder);
};
