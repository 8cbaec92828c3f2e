// Makes a folder, its sub-folders and their files read-only for every thread of the process
// until `makeWritable()` (or the end of the fixture), as an administrator who takes the write
// modes away, or a volume remounted read-only, does to a running server. Test machines often
// run as root, whom file modes do not stop: the fixture then also gives up root as the
// process's effective user for that time (the C library changes the ids of every thread, and
// with them the capabilities that override modes) and takes it back after. Unlike
// ReadOnlyFolder, which stops only the calling thread, it stops the server's pool threads too.
#pragma once

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <sys/types.h>
#include <unistd.h>

#include <utility>

class ReadOnlyStore
{
public:
    // Everything in it must be readable by others while it is read-only: the modes become
    // r-x for folders and r-- for files, for everyone.
    explicit ReadOnlyStore(const QString &path)
    {
        m_modes.append({path, QFile::permissions(path)});
        QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                      | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString entry = it.next();
            if (!QFileInfo(entry).isSymLink())
                m_modes.append({entry, QFile::permissions(entry)});
        }
        constexpr QFile::Permissions readable = QFile::ReadOwner | QFile::ReadUser
                                                | QFile::ReadGroup | QFile::ReadOther;
        constexpr QFile::Permissions enterable = QFile::ExeOwner | QFile::ExeUser
                                                 | QFile::ExeGroup | QFile::ExeOther;
        for (const auto &[entry, mode] : std::as_const(m_modes)) {
            Q_UNUSED(mode);
            QFile::setPermissions(entry, QFileInfo(entry).isDir() ? readable | enterable
                                                                  : readable);
        }
        if (::geteuid() == 0)
            m_wasRoot = ::seteuid(Nobody) == 0;
    }

    ~ReadOnlyStore() { makeWritable(); }

    ReadOnlyStore(const ReadOnlyStore &) = delete;
    ReadOnlyStore &operator=(const ReadOnlyStore &) = delete;

    // Whether the process's writes are refused by the modes: false when root could not be
    // given up.
    bool refusesWrites() const { return ::geteuid() != 0; }

    void makeWritable()
    {
        if (std::exchange(m_wasRoot, false))
            static_cast<void>(::seteuid(0));
        for (auto it = m_modes.crbegin(); it != m_modes.crend(); ++it)
            QFile::setPermissions(it->first, it->second);
        m_modes.clear();
    }

private:
    static constexpr uid_t Nobody = 65534;
    QList<std::pair<QString, QFile::Permissions>> m_modes;
    bool m_wasRoot = false;
};
