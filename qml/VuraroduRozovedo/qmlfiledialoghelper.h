// Drive lists, folder and file names of URLs, and opening a file with the desktop's own
// application, for the file dialog and the screens. Keeps no state.
#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QmlFileDialogHelper : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit QmlFileDialogHelper(QObject *parent = nullptr);

    // The absolute path of each root drive, in the system's order ("/" alone on Unix).
    Q_INVOKABLE QStringList getDrives() const;
    // The folder holding the local file the URL names; empty when it names no local file.
    Q_INVOKABLE QString getFolder(const QUrl &url) const;
    Q_INVOKABLE QUrl getFolderUrl(const QUrl &url) const;
    // The part of the URL's text after its last slash.
    Q_INVOKABLE QString getFileName(const QUrl &url) const;
    // The folder a save dialog opens at for `folder` (a file URL or a bare local path), as a
    // file URL: the folder itself when it is there. A folder that is gone (a stick pulled out)
    // is never made, since what is saved into it would land on the station's own card: the
    // nearest folder above it that is there stands in. Only `makeable` (the download folder,
    // which a first start has not made yet) is made when missing; the home folder when
    // neither can be had.
    Q_INVOKABLE QUrl existingFolder(const QUrl &folder, const QUrl &makeable = QUrl()) const;
    // The local path of `folder` when it names a folder that is not there; empty when it is
    // there or names no local folder at all.
    Q_INVOKABLE QString missingFolderPath(const QUrl &folder) const;
    // Each folder from the root down to `folder` itself, as {"name", "url"} maps.
    Q_INVOKABLE QVariantList folderChain(const QUrl &folder) const;
    // The file URL of `name` in `folder`, with ".<suffix>" added when the name has no suffix
    // of its own; empty when the name is no plain file name (empty, "." or "..", or with a
    // separator).
    Q_INVOKABLE QUrl saveTarget(const QUrl &folder, const QString &name,
                                const QString &suffix) const;
    // Whether the URL (a file URL or a bare local path) names a file that is there, or a link
    // to one; false for a folder.
    Q_INVOKABLE bool isExistingFile(const QUrl &url) const;
    // True when the desktop could be asked to open the URL.
    Q_INVOKABLE bool openFileExternally(const QUrl &url) const;
    // Opens the file at the local path with the desktop's application, through its file URL
    // as Qt builds it (never by pasting "file://" before the path). False for an empty path
    // or when the desktop could not be asked.
    Q_INVOKABLE bool openLocalFile(const QString &path) const;
};
