// A temporary folder standing in for the host's "/" in tests of the controller-device
// administration, with the fixed folders the administration writes to. A fixture that
// would stand for the machine's own root stops the test program at once.
#pragma once

#include "system/systemroot.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

class SystemTestRoot
{
public:
    SystemTestRoot()
    {
        refuseMachineRoot(m_folder.isValid() ? m_folder.path() : QString());
        QDir root(m_folder.path());
        for (const char *folder : {"opt/tarvik", "program", "tmp", "usr/local/bin"})
            root.mkpath(QString::fromLatin1(folder));
    }

    // Aborts on "/" however spelled, and on an empty path (a folder that could not be made).
    static void refuseMachineRoot(const QString &root)
    {
        if (SystemRoot::namesMachineRoot(root)) {
            std::fprintf(stderr, "A test's system root is the machine's own root: \"%s\"\n",
                         qPrintable(root));
            std::abort();
        }
    }

    QString folder() const { return m_folder.path(); }
    SystemRoot root() const { return SystemRoot(m_folder.path()); }
    // An absolute path of the host below this root.
    QString path(const QString &absolutePath) const { return m_folder.path() + absolutePath; }

    bool write(const QString &absolutePath, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(path(absolutePath)).absolutePath());
        QFile file(path(absolutePath));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    QByteArray read(const QString &absolutePath) const
    {
        QFile file(path(absolutePath));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool exists(const QString &absolutePath) const { return QFileInfo::exists(path(absolutePath)); }

private:
    QTemporaryDir m_folder;
};
