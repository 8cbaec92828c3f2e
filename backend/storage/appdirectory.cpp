/*
 * Builds the paths of a named folder from the platform's standard locations and creates missing
 * directories, logging a warning on failure.
 */
#include "appdirectory.h"
#include "storage/storagelogging.h"

#include <QCoreApplication>
#include <QDebug>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

AppDirectory::AppDirectory(const QString &name, Kind kind, const QString &folder)
    : kind(kind)
    , folder(folder)
    , name(name)
{ }

QDir AppDirectory::dataDir() const
{
    // Uses no `folder`, and needs the QCoreApplication to exist already.
    if (kind == ProgramLocation)
        return QDir(QCoreApplication::applicationDirPath() + u'/' + name);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/'
                + folder + u'/' + name);
}

QDir AppDirectory::configDir() const
{
    // The home directory, not the program's own as in dataDir().
    if (kind == ProgramLocation)
        return QDir(QStandardPaths::writableLocation(QStandardPaths::HomeLocation) + u'/' + name);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + u'/' + folder
                + u'/' + name);
}

bool AppDirectory::ensureDataDir() const
{
    return ensureDirExists(dataDir());
}

bool ensureDirExists(const QDir &dir)
{
    if (dir.exists())
        return true;
    // mkpath also succeeds when the directory has appeared since the check above.
    if (QDir().mkpath(dir.absolutePath()))
        return true;
    qCWarning(lcTarvikStorage).noquote() << u"Can not create folder %1"_s.arg(dir.absolutePath());
    return false;
}
