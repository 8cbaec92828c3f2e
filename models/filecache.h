// One folder of downloaded content under the user's writable cache location, with the
// names the program used since the cache was made. Owners write the files themselves and
// report each name they use with `insert`; at destruction the used files get the current
// time and unused ones older than the age limit are deleted. Only names inside the folder
// count, and symbolic links are never followed. Movable, not copyable. GUI thread; the
// files kept by digest are read, hashed and written in the global thread pool.
#pragma once

#include "storage/clock.h"

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QIODevice;
class QObject;

class FileCache
{
public:
    // `folder` is resolved against the writable cache location (an absolute one is taken
    // as it is) and made when missing; every file below it is recorded as unused. The age
    // limit is in seconds; `clock` gives the housekeeping's "now" and must outlive the cache.
    FileCache(const QString &folder, qint64 maxAge, const Clock &clock = Clock::system());
    ~FileCache();

    FileCache(FileCache &&other) noexcept;
    // Runs this cache's housekeeping first, as its destruction would.
    FileCache &operator=(FileCache &&other) noexcept;
    FileCache(const FileCache &) = delete;
    FileCache &operator=(const FileCache &) = delete;

    QString folder() const { return m_directory.absolutePath(); }
    // The absolute path of a name inside the folder; empty for a name that would lead
    // outside it ("..", another folder's absolute path). Touches no disk.
    QString filePath(const QString &name) const;
    // Whether the name was found at construction or used since; a name given relative to
    // the folder and the absolute path `filePath` gives are the same entry.
    bool contains(const QString &name) const;
    // Marks the name used, which keeps its file at shutdown; names outside the folder are
    // ignored.
    void insert(const QString &name);

    // Content the server keeps by hash is stored under its SHA-256 digest, named by the
    // digest's 64 lower-case hexadecimal digits without extension.
    static QString digestName(const QByteArray &digest);
    // The path of the digest's file when its bytes were found to hash to the digest, marked
    // used; empty otherwise, so a damaged file counts as missing. Reads nothing: a listed
    // file not yet checked is read and hashed in the thread pool from this call on (once
    // per name and cache), while `isChecking` says so, and the check handler hears the
    // outcome.
    QString verifiedFile(const QByteArray &digest);
    // Whether the digest's file is being read and hashed, or a download of it stored: the
    // owner fetches it only if the check finds it missing or damaged.
    bool isChecking(const QByteArray &digest) const;
    // The outcome of a check or a store: the path as `verifiedFile` then gives it (empty for
    // a damaged or unreadable file, and for a download not stored), and why a download was
    // not stored (empty after a check, and after a stored download). A file a check found
    // wanting is for the owner to fetch; a download that could not be stored is not, since
    // fetching it again at once would meet the same disk.
    using CheckHandler = std::function<void(const QByteArray &digest, const QString &path,
                                            const QString &storeError)>;
    // Each handler is called in the GUI thread once per finished check or store, in the
    // order they were added; a handler is dropped with its `context`.
    void addCheckHandler(QObject *context, CheckHandler handler);
    // Stores downloaded bytes under their digest in the thread pool; the check handlers hear
    // the path, marked used, once the file holds them. Bytes that do not hash to the digest
    // are refused (nothing written); a file that does not hold exactly these bytes is
    // replaced whole, through a temporary file. A download of a digest already being stored
    // is dropped: its bytes are the same. Until the handlers hear, `isChecking` is true and
    // `verifiedFile` gives only a file already verified; a check under way is superseded.
    void storeVerified(const QByteArray &digest, const QByteArray &bytes);

    // What the owner wants to know of its files' bytes, learnt while they are at hand anyway:
    // called in the thread pool on each file found to hash to its digest and on the bytes of
    // each download stored, with the bytes open for reading. Its
    // result is kept with the verdict; it gives a null value for what it does not know, and
    // must not touch the owner. Set before the first check.
    using Inspector = std::function<QVariant(QIODevice &bytes)>;
    void setInspector(Inspector inspector) { m_inspector = std::move(inspector); }
    // What the inspector gave for the digest's verified file; null before that or without an
    // inspector.
    QVariant inspection(const QByteArray &digest) const;

private:
    // The entry key of a name: its path relative to the folder; empty outside the folder.
    QString key(const QString &name) const;
    // Whether the key's path, from the folder down, passes through no symbolic link.
    bool isPlainPath(const QString &key) const;
    void housekeeping();

    class Checks;
    struct Verdict
    {
        bool intact = false;
        QVariant inspection;
    };
    static Verdict checkFile(const QString &path, const QByteArray &digest,
                             const Inspector &inspect);
    struct Stored
    {
        QString error; // empty once stored
        QVariant inspection;
    };
    static Stored storeFile(const QString &path, const QByteArray &digest,
                            const QByteArray &bytes, const Inspector &inspect);
    void checkFinished(const QByteArray &digest, quint64 ticket, const Verdict &verdict);
    void storeFinished(const QByteArray &digest, quint64 ticket, const Stored &stored);
    void report(const QByteArray &digest, const QString &path, const QString &storeError);

    QDir m_directory;
    QHash<QString, bool> m_entries; // key → used in this run
    // The verdicts and the checks and stores under way; on the heap, so that a moved cache
    // still receives the work it started.
    std::unique_ptr<Checks> m_checks;
    Inspector m_inspector;
    qint64 m_maxAge = 0;
    const Clock *m_clock = nullptr;
};
