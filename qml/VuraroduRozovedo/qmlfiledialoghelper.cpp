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
    return QFileInfo(url.toLocalFile()).absolutePath();
}

QUrl QmlFileDialogHelper::getFolderUrl(const QUrl &url) const
{
    const QString folder = getFolder(url);
    return folder.isEmpty() ? QUrl() : QUrl::fromLocalFile(folder);
}

QString QmlFileDialogHelper::getFileName(const QUrl &url) const
{
    const QString text = url.toString();
    return text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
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
