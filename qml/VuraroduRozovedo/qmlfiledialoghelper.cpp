/*
 * Turns the URLs a file dialog hands over into local paths, folders and file names, and back into
 * file URLs. Apart from getFolder, which takes file URLs only, the folder methods read their
 * argument through localPathOf, where an empty path means the URL names nothing local; each caller
 * then falls back to the home folder, an empty result or false. Paths are made absolute and clean
 * before they are compared. Since no state is held, the disk is asked anew on each call.
 */
#include "qmlfiledialoghelper.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

QmlFileDialogHelper::QmlFileDialogHelper(QObject *parent)
    : QObject(parent)
{
}

QStringList QmlFileDialogHelper::getDrives() const
{
    QStringList drives;
    const QFileInfoList roots = QDir::drives();
    for (const QFileInfo &root : roots)
        drives.append(root.absoluteFilePath());
    return drives;
}

QString QmlFileDialogHelper::getFolder(const QUrl &url) const
{
    if (!url.isLocalFile())
        return QString();
    // Works on the text of the path, so nothing has to exist: /a/b.txt gives /a, and /a/b/ with
    // its closing slash gives /a/b.
    return QFileInfo(url.toLocalFile()).absolutePath();
}

QUrl QmlFileDialogHelper::getFolderUrl(const QUrl &url) const
{
    const QString folder = getFolder(url);
    return folder.isEmpty() ? QUrl() : QUrl::fromLocalFile(folder);
}

namespace {

// A file URL's local path, or the text of a URL without a scheme as a path: some dialogs
// hand back bare paths.
QString localPathOf(const QUrl &url)
{
    if (url.isLocalFile())
        return url.toLocalFile();
    if (url.scheme().isEmpty())
        return url.path();
    return {};
}

QString cleanAbsolutePath(const QString &path)
{
    // Brings different spellings to one form, so that existingFolder can compare two folders as
    // strings: /media/x/ and /media/./x both become /media/x.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

QUrl QmlFileDialogHelper::existingFolder(const QUrl &folder, const QUrl &makeable) const
{
    const QString path = localPathOf(folder);
    if (path.isEmpty())
        return QUrl::fromLocalFile(QDir::homePath());
    const QString asked = cleanAbsolutePath(path);
    if (QFileInfo(asked).isDir())
        return QUrl::fromLocalFile(asked);
    const QString made = localPathOf(makeable);
    // The comparison stands before mkpath, so no other missing folder is ever created; mkpath also
    // makes the parents that are missing.
    if (!made.isEmpty() && cleanAbsolutePath(made) == asked && QDir().mkpath(asked))
        return QUrl::fromLocalFile(asked);
    // Climbs one level at a time: for a missing /media/x/logs it tries /media/x, then /media. The
    // root is its own parent, which ends the loop.
    for (QString below = asked, above = QFileInfo(asked).absolutePath(); above != below;
         below = above, above = QFileInfo(above).absolutePath()) {
        if (QFileInfo(above).isDir())
            return QUrl::fromLocalFile(above);
    }
    return QUrl::fromLocalFile(QDir::homePath());
}

QString QmlFileDialogHelper::missingFolderPath(const QUrl &folder) const
{
    const QString path = localPathOf(folder);
    if (path.isEmpty())
        return {};
    const QString asked = cleanAbsolutePath(path);
    // A plain file at this path counts as a missing folder too.
    return QFileInfo(asked).isDir() ? QString() : asked;
}

QVariantList QmlFileDialogHelper::folderChain(const QUrl &folder) const
{
    const QString path = localPathOf(folder);
    if (path.isEmpty())
        return {};
    QVariantList chain;
    QDir dir(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    for (;;) {
        // The root has no dirName, so its path serves as its name: /home/a yields "/", "home",
        // "a".
        const QString name = dir.isRoot() ? dir.absolutePath() : dir.dirName();
        chain.prepend(QVariantMap{{QStringLiteral("name"), name},
                                  {QStringLiteral("url"), QUrl::fromLocalFile(dir.absolutePath())}});
        if (dir.isRoot() || !dir.cdUp())
            break;
    }
    return chain;
}

QUrl QmlFileDialogHelper::saveTarget(const QUrl &folder, const QString &name,
                                     const QString &suffix) const
{
    const QString path = localPathOf(folder);
    const QString trimmed = name.trimmed();
    // Tested after trimming, so that " .. " cannot slip through as a name.
    if (path.isEmpty() || trimmed.isEmpty() || trimmed == QLatin1String(".")
        || trimmed == QLatin1String("..") || trimmed.contains(QLatin1Char('/'))
        || trimmed.contains(QDir::separator()))
        return {};
    QString file = trimmed;
    // Whatever follows the last dot counts as a suffix: with "csv", "report" becomes "report.csv"
    // while "report.txt" stays.
    if (!suffix.isEmpty() && QFileInfo(file).suffix().isEmpty())
        file += QLatin1Char('.') + suffix;
    return QUrl::fromLocalFile(QDir(path).filePath(file));
}

QString QmlFileDialogHelper::getFileName(const QUrl &url) const
{
    const QString text = url.toString();
    // Without a slash lastIndexOf gives -1, so the whole text is returned.
    return text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
}

bool QmlFileDialogHelper::isExistingFile(const QUrl &url) const
{
    const QString path = localPathOf(url);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool QmlFileDialogHelper::openFileExternally(const QUrl &url) const
{
    return QDesktopServices::openUrl(url);
}

bool QmlFileDialogHelper::openLocalFile(const QString &path) const
{
    if (path.isEmpty())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
