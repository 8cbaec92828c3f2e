#include "storage/atomicfile.h"

#include "storage/storagelogging.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 CopyChunkBytes = 256 * 1024;

QString systemReason(const QString &what, int code)
{
    return what + QStringLiteral(": ") + qt_error_string(code);
}

mode_t modeOf(QFileDevice::Permissions permissions)
{
    mode_t mode = 0;
    // Qt's owner and user bits both name the file's owner here.
    if (permissions & (QFileDevice::ReadOwner | QFileDevice::ReadUser))
        mode |= S_IRUSR;
    if (permissions & (QFileDevice::WriteOwner | QFileDevice::WriteUser))
        mode |= S_IWUSR;
    if (permissions & (QFileDevice::ExeOwner | QFileDevice::ExeUser))
        mode |= S_IXUSR;
    if (permissions & QFileDevice::ReadGroup)
        mode |= S_IRGRP;
    if (permissions & QFileDevice::WriteGroup)
        mode |= S_IWGRP;
    if (permissions & QFileDevice::ExeGroup)
        mode |= S_IXGRP;
    if (permissions & QFileDevice::ReadOther)
        mode |= S_IROTH;
    if (permissions & QFileDevice::WriteOther)
        mode |= S_IWOTH;
    if (permissions & QFileDevice::ExeOther)
        mode |= S_IXOTH;
    return mode;
}

// The new content's file, beside its target so that the rename stays on one file system.
// Removed unless it was put in place.
class PendingFile
{
public:
    ~PendingFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.isEmpty())
            ::unlink(m_path.constData());
    }

    // Created with `mode` (less the umask) by this call alone: a file of that name that is
    // already there is never opened.
    bool create(const QByteArray &target, mode_t mode, QString *reason)
    {
        for (int attempt = 0; attempt < 64; ++attempt) {
            const QByteArray candidate
                    = hiddenBeside(target) + '.'
                      + QByteArray::number(QRandomGenerator::system()->generate(), 36);
            const int fd = ::open(candidate.constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
            if (fd >= 0) {
                m_fd = fd;
                m_path = candidate;
                return true;
            }
            if (errno != EEXIST) {
                *reason = systemReason(QStringLiteral("no new file could be made beside it"),
                                       errno);
                return false;
            }
        }
        *reason = QStringLiteral("no free name for a new file beside it");
        return false;
    }

    int fd() const { return m_fd; }
    const QByteArray &path() const { return m_path; }

    // Flushed to the disk and closed: a disk that refuses the content late refuses it here.
    bool finish(QString *reason)
    {
        if (::fsync(m_fd) != 0) {
            *reason = systemReason(QStringLiteral("the content could not be flushed to the disk"),
                                   errno);
            return false;
        }
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0) {
            *reason = systemReason(QStringLiteral("the file could not be closed"), errno);
            return false;
        }
        return true;
    }

    // Once renamed the file is the target's, no longer ours to remove.
    void placed() { m_path.clear(); }

private:
    static QByteArray hiddenBeside(const QByteArray &target)
    {
        const qsizetype slash = target.lastIndexOf('/');
        return target.left(slash + 1) + '.' + target.mid(slash + 1);
    }

    int m_fd = -1;
    QByteArray m_path;
};

bool putInPlace(const QByteArray &from, const QByteArray &to, bool replace, QString *reason)
{
    if (replace) {
        if (::rename(from.constData(), to.constData()) == 0)
            return true;
        *reason = systemReason(QStringLiteral("the new content could not be put in place"), errno);
        return false;
    }
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) {
        *reason = systemReason(QStringLiteral("the new content could not be put in place"), errno);
        return false;
    }
    // A file system without the no-replace rename still refuses a link over an existing
    // name; the new file's own name then goes.
    if (::link(from.constData(), to.constData()) != 0) {
        *reason = systemReason(QStringLiteral("the new content could not be put in place"), errno);
        return false;
    }
    ::unlink(from.constData());
    return true;
}

// The rename is durable once its folder is; a folder that cannot be synced still holds the
// complete new file, so this is worth a warning and no more.
void syncFolder(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int code = errno;
        // Some file systems cannot sync a folder at all.
        if (code != EINVAL && code != EROFS) {
            qCWarning(lcTarvikStorage).noquote()
                    << QStringLiteral(
                               "The folder of %1 could not be synced after it was written: %2")
                               .arg(path, qt_error_string(code));
        }
    }
    if (fd >= 0)
        ::close(fd);
}

// A disk that takes only part of the content says why at the next write.
bool writeWhole(QIODevice &device, const char *data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 written = device.write(data + done, size - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// Fills the pending file, opened as `fd` and named `name`; false with the reason.
using Fill = std::function<bool(int fd, const QString &name, QString *reason)>;

bool placeFile(const QString &path, const Fill &fill, QString *reason,
               const AtomicFile::Options &options)
{
    const QFileInfo info(path);
    if (path.isEmpty() || info.fileName().isEmpty()) {
        *reason = QStringLiteral("no file name is given");
        return false;
    }
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    struct stat existing = {};
    const bool exists = ::lstat(target.constData(), &existing) == 0;
    if (exists && !options.replace) {
        *reason = systemReason(QStringLiteral("the file is not replaced"), EEXIST);
        return false;
    }
    if (exists && S_ISDIR(existing.st_mode)) {
        *reason = systemReason(QStringLiteral("the new content could not be put in place"), EISDIR);
        return false;
    }
    // A mode to set after the creation is set before any content is written; until then the
    // file is its owner's alone.
    std::optional<mode_t> mode;
    if (options.permissions)
        mode = modeOf(*options.permissions);
    else if (exists && S_ISREG(existing.st_mode))
        mode = existing.st_mode & 07777;

    PendingFile pending;
    if (!pending.create(target, mode ? S_IRUSR | S_IWUSR : 0666, reason))
        return false;
    if (mode && ::fchmod(pending.fd(), *mode) != 0) {
        *reason = systemReason(QStringLiteral("the permissions could not be set"), errno);
        return false;
    }
    if (!fill(pending.fd(), QFile::decodeName(pending.path()), reason))
        return false;
    if (!pending.finish(reason) || !putInPlace(pending.path(), target, options.replace, reason))
        return false;
    pending.placed();
    syncFolder(info.absoluteFilePath());
    return true;
}

bool writeFile(const QString &path, const Fill &fill, QString *error,
               const AtomicFile::Options &options)
{
    QString reason;
    const bool written = placeFile(path, fill, &reason, options);
    if (!written && error)
        *error = reason;
    return written;
}

} // namespace

bool AtomicFile::write(const QString &path, const Writer &writer, QString *error,
                       const Options &options)
{
    const Fill fill = [&writer](int fd, const QString &, QString *reason) {
        QFile device;
        if (!device.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                         QFileDevice::DontCloseHandle)) {
            *reason = QStringLiteral("the new file could not be opened: ") + device.errorString();
            return false;
        }
        QString writerReason;
        const bool written = writer(device, &writerReason);
        // A refused write fails the whole even where the writer did not look at its result.
        if (device.error() != QFileDevice::NoError) {
            *reason = QStringLiteral("the content could not be written: ") + device.errorString();
            return false;
        }
        if (!written) {
            *reason = writerReason.isEmpty() ? QStringLiteral("the content could not be made")
                                             : writerReason;
            return false;
        }
        return true;
    };
    return writeFile(path, fill, error, options);
}

bool AtomicFile::writeByName(const QString &path, const NameWriter &writer, QString *error,
                             const Options &options)
{
    const Fill fill = [&writer](int, const QString &name, QString *reason) {
        QString writerReason;
        if (writer(name, &writerReason))
            return true;
        *reason = writerReason.isEmpty() ? QStringLiteral("the content could not be made")
                                         : writerReason;
        return false;
    };
    return writeFile(path, fill, error, options);
}

bool AtomicFile::write(const QString &path, const QByteArray &bytes, QString *error,
                       const Options &options)
{
    return write(
            path,
            [&bytes](QIODevice &device, QString *) {
                return writeWhole(device, bytes.constData(), bytes.size());
            },
            error, options);
}

bool AtomicFile::copy(const QString &from, const QString &to, QString *error,
                      const Options &options)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1 cannot be read: %2").arg(from, source.errorString());
        return false;
    }
    return write(
            to,
            [&](QIODevice &device, QString *reason) {
                QByteArray chunk(CopyChunkBytes, Qt::Uninitialized);
                for (;;) {
                    const qint64 read = source.read(chunk.data(), chunk.size());
                    if (read < 0) {
                        *reason = QStringLiteral("%1 cannot be read: %2")
                                          .arg(from, source.errorString());
                        return false;
                    }
                    if (read == 0)
                        return true;
                    if (!writeWhole(device, chunk.constData(), read))
                        return false;
                }
            },
            error, options);
}
