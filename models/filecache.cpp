#include "models/filecache.h"

#include "storage/atomicfile.h"
#include "storage/filemanager.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent>

#include <utility>

// Lives in the GUI thread; the watchers of the checks and stores under way are its children,
// so work that ends after the cache is gone reports to no one.
class FileCache::Checks : public QObject
{
public:
    struct Work
    {
        quint64 ticket = 0;
        bool store = false;
    };

    // The ticket of new work on the name, which replaces any under way: only the report
    // bearing the current ticket counts.
    quint64 start(const QString &name, bool store)
    {
        pending.insert(name, {++lastTicket, store});
        return lastTicket;
    }
    // Hands the work's result to `done` in this object's thread, unless this object is gone.
    template<typename Result, typename Done>
    void watch(QFuture<Result> future, Done done)
    {
        auto *watcher = new QFutureWatcher<Result>(this);
        QObject::connect(watcher, &QFutureWatcher<Result>::finished, this, [watcher, done] {
            watcher->deleteLater();
            done(watcher->result());
        });
        watcher->setFuture(future);
    }
    // Whether the report is of the name's current work, which then ends.
    bool finish(const QString &name, quint64 ticket)
    {
        const auto work = pending.constFind(name);
        if (work == pending.cend() || work->ticket != ticket)
            return false;
        pending.erase(work);
        return true;
    }

    FileCache *owner = nullptr;
    QHash<QString, bool> verified; // digest name → its file's bytes matched when read
    QHash<QString, QVariant> inspections; // digest name → the inspector's result
    QHash<QString, Work> pending;
    quint64 lastTicket = 0;
    std::vector<std::pair<QPointer<QObject>, CheckHandler>> handlers;
};

FileCache::FileCache(const QString &folder, qint64 maxAge, const Clock &clock)
    : m_directory(QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                          .absoluteFilePath(folder))
    , m_checks(std::make_unique<Checks>())
    , m_maxAge(maxAge)
    , m_clock(&clock)
{
    m_checks->owner = this;
    if (!m_directory.exists() && !m_directory.mkpath(QStringLiteral(".")))
        qWarning() << "Cannot create the cache folder" << m_directory.absolutePath();
    for (const QString &name :
         FileManager::findFiles(m_directory, {QStringLiteral("*")}))
        m_entries.insert(name, false);
}

FileCache::~FileCache()
{
    housekeeping();
}

FileCache::FileCache(FileCache &&other) noexcept
    : m_directory(other.m_directory)
    , m_entries(std::exchange(other.m_entries, {}))
    , m_checks(std::exchange(other.m_checks, std::make_unique<Checks>()))
    , m_inspector(other.m_inspector)
    , m_maxAge(other.m_maxAge)
    , m_clock(other.m_clock)
{
    m_checks->owner = this;
    other.m_checks->owner = &other;
}

FileCache &FileCache::operator=(FileCache &&other) noexcept
{
    if (this != &other) {
        housekeeping();
        m_directory = other.m_directory;
        m_entries = std::exchange(other.m_entries, {});
        m_checks = std::exchange(other.m_checks, std::make_unique<Checks>());
        m_checks->owner = this;
        other.m_checks->owner = &other;
        m_inspector = other.m_inspector;
        m_maxAge = other.m_maxAge;
        m_clock = other.m_clock;
    }
    return *this;
}

// Pool side: only the path, the digest and the inspector, never the cache.
FileCache::Verdict FileCache::checkFile(const QString &path, const QByteArray &digest,
                                        const Inspector &inspect)
{
    Verdict verdict;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return verdict;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    verdict.intact = hash.addData(&file) && hash.result() == digest;
    if (verdict.intact && inspect)
        verdict.inspection = inspect(file);
    return verdict;
}

QString FileCache::key(const QString &name) const
{
    if (name.isEmpty())
        return {};
    // Relative names are cleaned as they are; absolute ones become relative to the folder,
    // so both forms of a name meet in one key.
    const QString relative = m_directory.relativeFilePath(name);
    if (relative.isEmpty() || relative == u'.' || relative == QStringLiteral("..")
        || relative.startsWith(QStringLiteral("../")) || QDir::isAbsolutePath(relative))
        return {};
    return relative;
}

bool FileCache::isPlainPath(const QString &key) const
{
    QString path = m_directory.absolutePath();
    for (const QString &part : key.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + part;
        if (QFileInfo(path).isSymLink())
            return false;
    }
    return true;
}

QString FileCache::filePath(const QString &name) const
{
    const QString relative = key(name);
    return relative.isEmpty() ? QString() : m_directory.absoluteFilePath(relative);
}

bool FileCache::contains(const QString &name) const
{
    const QString relative = key(name);
    return !relative.isEmpty() && m_entries.contains(relative);
}

void FileCache::insert(const QString &name)
{
    const QString relative = key(name);
    if (!relative.isEmpty())
        m_entries.insert(relative, true);
}

QString FileCache::digestName(const QByteArray &digest)
{
    return QString::fromLatin1(digest.toHex());
}

QString FileCache::verifiedFile(const QByteArray &digest)
{
    const QString name = digestName(digest);
    const QString path = filePath(name);
    if (digest.isEmpty() || path.isEmpty() || !contains(name))
        return {};
    const auto checked = m_checks->verified.constFind(name);
    if (checked == m_checks->verified.cend()) {
        if (m_checks->pending.contains(name))
            return {};
        if (!isPlainPath(key(name))) {
            m_checks->verified.insert(name, false);
            return {};
        }
        // A mesh or a plan picture can be large, and the file may sit on a slow disk: the
        // window must not wait for it.
        const quint64 ticket = m_checks->start(name, false);
        m_checks->watch(QtConcurrent::run(&FileCache::checkFile, path, digest, m_inspector),
                        [checks = m_checks.get(), digest, ticket](const Verdict &verdict) {
                            checks->owner->checkFinished(digest, ticket, verdict);
                        });
        return {};
    }
    if (!*checked)
        return {};
    insert(name);
    return path;
}

bool FileCache::isChecking(const QByteArray &digest) const
{
    return m_checks->pending.contains(digestName(digest));
}

void FileCache::addCheckHandler(QObject *context, CheckHandler handler)
{
    m_checks->handlers.emplace_back(context, std::move(handler));
}

QVariant FileCache::inspection(const QByteArray &digest) const
{
    return m_checks->inspections.value(digestName(digest));
}

void FileCache::checkFinished(const QByteArray &digest, quint64 ticket, const Verdict &verdict)
{
    const QString name = digestName(digest);
    // A download stored meanwhile has the last word.
    if (!m_checks->finish(name, ticket))
        return;
    const bool intact = verdict.intact;
    m_checks->verified.insert(name, intact);
    if (verdict.inspection.isValid())
        m_checks->inspections.insert(name, verdict.inspection);
    if (!intact)
        qInfo() << "The cached file" << filePath(name)
                << "is damaged or unreadable: it is fetched again";
    report(digest, verifiedFile(digest), {});
}

void FileCache::report(const QByteArray &digest, const QString &path, const QString &storeError)
{
    // A copy: a handler may add another.
    const auto handlers = m_checks->handlers;
    for (const auto &[context, handler] : handlers) {
        if (context)
            handler(digest, path, storeError);
    }
}

// Pool side, like the check: only the path, the bytes and the inspector.
FileCache::Stored FileCache::storeFile(const QString &path, const QByteArray &digest,
                                       const QByteArray &bytes, const Inspector &inspect)
{
    Stored stored;
    if (QCryptographicHash::hash(bytes, QCryptographicHash::Sha256) != digest) {
        stored.error = QStringLiteral("the bytes do not hash to their digest");
        return stored;
    }
    const QFileInfo info(path);
    bool intact = false;
    if (info.isSymLink()) {
        // Not ours to write through: the link goes, the download takes its place.
        QFile::remove(path);
    } else if (info.isFile() && info.size() == bytes.size()) {
        QFile existing(path);
        intact = existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes;
    }
    if (!intact) {
        if (!AtomicFile::write(path, bytes, &stored.error))
            return stored;
    }
    if (inspect) {
        QBuffer buffer;
        buffer.setData(bytes);
        if (buffer.open(QIODevice::ReadOnly))
            stored.inspection = inspect(buffer);
    }
    return stored;
}

void FileCache::storeVerified(const QByteArray &digest, const QByteArray &bytes)
{
    if (digest.isEmpty())
        return;
    const QString name = digestName(digest);
    const QString path = filePath(name);
    if (path.isEmpty())
        return;
    const auto current = m_checks->pending.constFind(name);
    if (current != m_checks->pending.cend() && current->store)
        return;
    // Hashing and writing a mesh takes its time, and the folder may sit on a slow disk: the
    // window must not wait for it.
    const quint64 ticket = m_checks->start(name, true);
    m_checks->watch(QtConcurrent::run(&FileCache::storeFile, path, digest, bytes, m_inspector),
                    [checks = m_checks.get(), digest, ticket](const Stored &stored) {
                        checks->owner->storeFinished(digest, ticket, stored);
                    });
}

void FileCache::storeFinished(const QByteArray &digest, quint64 ticket, const Stored &stored)
{
    const QString name = digestName(digest);
    if (!m_checks->finish(name, ticket))
        return;
    const QString path = filePath(name);
    if (!stored.error.isEmpty()) {
        qWarning().noquote() << "The download of" << path << "was not stored:" << stored.error;
        report(digest, {}, stored.error);
        return;
    }
    m_checks->verified.insert(name, true);
    m_checks->inspections.remove(name);
    if (stored.inspection.isValid())
        m_checks->inspections.insert(name, stored.inspection);
    insert(name);
    report(digest, path, {});
}

void FileCache::housekeeping()
{
    if (m_entries.isEmpty())
        return;
    const QDateTime now = m_clock->now();
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        const QString path = m_directory.absoluteFilePath(it.key());
        const QFileInfo info(path);
        // A link could point anywhere: neither its target's time nor the link is ours.
        if (!info.exists() || !isPlainPath(it.key()) || !info.isFile())
            continue;
        QFile file(path);
        if (it.value()) {
            if (file.open(QIODevice::ReadWrite)
                && !file.setFileTime(now, QFileDevice::FileModificationTime))
                qWarning() << "Cannot refresh the time of the cached file" << path;
        } else if (info.lastModified().secsTo(now) > m_maxAge) {
            if (!file.remove())
                qWarning() << "Cannot delete the expired cached file" << path;
        }
    }
    m_entries.clear();
}
