// A small file system of its own (tmpfs) mounted on an empty folder for the fixture's
// lifetime, for the failures of a full or read-only disk. Mounting needs the right to mount
// (root on the test machines); without it `isMounted()` is false and the test skips.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/mount.h>

class SmallFileSystem
{
public:
    SmallFileSystem(const QString &path, const QString &options = QStringLiteral("size=128k"))
        : m_path(path)
    {
        m_mounted = ::mount("tmpfs", qPrintable(path), "tmpfs", 0, qPrintable(options)) == 0;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(qPrintable(m_path), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_path; }

    // Takes every byte left with one file; true once a write was refused for want of space.
    bool fill() const
    {
        QFile filler(fillerPath());
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        for (const qsizetype block : {qsizetype(4096), qsizetype(1)}) {
            const QByteArray bytes(block, 'x');
            while (filler.write(bytes) == bytes.size()) { }
        }
        return filler.error() != QFileDevice::NoError;
    }
    // Gives the space taken by `fill` back.
    bool free() const { return QFile::remove(fillerPath()); }
    bool makeReadOnly() const
    {
        return ::mount(nullptr, qPrintable(m_path), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QString fillerPath() const { return m_path + QStringLiteral("/filler"); }

    QString m_path;
    bool m_mounted = false;
};
