// Named program folders: a feature's folder inside the program's per-user folder, or
// beside the program. Plain value, usable on any thread.
#pragma once

#include <QDir>
#include <QString>

class AppDirectory
{
public:
    enum Kind { UserLocation = 0, ProgramLocation = 1 };

    AppDirectory(const QString &name, Kind kind = UserLocation,
                 const QString &folder = QStringLiteral(".tarviksmart"));

    // Paths only; neither creates anything. Parts are joined with "/" on every platform.
    QDir dataDir() const;
    QDir configDir() const;
    bool ensureDataDir() const;

    Kind kind;
    QString folder;
    QString name;
};

// Creates the directory with its missing parents; false (with a warning) when it cannot.
bool ensureDirExists(const QDir &dir);
