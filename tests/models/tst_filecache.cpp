// The download cache folder in the tests' own cache location: names in both forms, names
// that would leave the folder, and the housekeeping at destruction on a manual clock, with
// the files' ages set through their modification times: used files refreshed, unused ones
// deleted only once strictly older than the limit, subfolders alike, unrecorded files and
// symbolic links left alone, and a moved cache housekeeping once. Besides, what the cache
// learns of the files it verifies: the mesh bounds read from good and broken mesh files.
#include "heldopens.h"
#include "manualclock.h"
#include "meshfiles.h"
#include "models/filecache.h"
#include "models/meshbounds.h"

#include "pipereleaser.h"
#include "smallfilesystem.h"
#include "tarviktest.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QVector3D>

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 day = 24 * 60 * 60;
// A mesh box's corner: x, y and z.
using Corner = std::array<float, 3>;
constexpr qint64 limit = 30 * day;

QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// One report of a cache's handlers.
struct Heard
{
    QByteArray digest;
    QString path;
    QString storeError;
};

// What a cache's handlers hear, in order, in the thread they hear it in.
class Listener
{
public:
    explicit Listener(FileCache &cache)
    {
        cache.addCheckHandler(&m_context, [this](const QByteArray &digest, const QString &path,
                                                 const QString &storeError) {
            heard.append({digest, path, storeError});
            threads.append(QThread::currentThread());
        });
    }
    qsizetype count() const { return heard.size(); }
    QList<Heard> heard;
    QList<QThread *> threads;

private:
    QObject m_context;
};

} // namespace

class tst_FileCache : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void folderUnderTheCacheLocation();
    void bothFormsOfANameAreOneEntry_data();
    void bothFormsOfANameAreOneEntry();
    void namesOutsideTheFolder_data();
    void namesOutsideTheFolder();
    void housekeeping_data();
    void housekeeping();
    void usedFileGetsTheShutdownTime();
    void fileWrittenButNeverInsertedIsLeftAlone();
    void symbolicLinksAreNotFollowed();
    void moveLeavesAnEmptyCache();
    void verifiedFile_data();
    void verifiedFile();
    void checkDoesNotWaitForTheFile();
    void checkHandler_data();
    void checkHandler();
    void storeVerified_data();
    void storeVerified();
    void storeDoesNotWaitForTheDisk();
    void storeThatFailsIsHeardAsFailed_data();
    void storeThatFailsIsHeardAsFailed();
    void inspectorLearnsFromVerifiedBytes_data();
    void inspectorLearnsFromVerifiedBytes();
    void meshBounds_data();
    void meshBounds();
    void meshBoundsOfDamagedBytes();
    void meshesOfQtPass();

private:
    QString folderPath() const { return QDir(m_base).filePath(QStringLiteral("testcache")); }
    // Writes a file below the cache folder, last modified `age` seconds before the clock.
    QString writeFile(const QString &name, qint64 age)
    {
        const QString path = QDir(folderPath()).filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // Flushed first: a later flush would stamp the file with the wall clock.
        if (!file.open(QIODevice::WriteOnly) || file.write("content") != 7 || !file.flush()
            || !file.setFileTime(m_clock->now().addSecs(-age), QFileDevice::FileModificationTime))
            qFatal("cannot prepare %s", qPrintable(path));
        return path;
    }
    static QDateTime modified(const QString &path) { return QFileInfo(path).lastModified(); }

    QString m_base;
    std::unique_ptr<ManualClock> m_clock;
};

void tst_FileCache::init()
{
    m_base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QVERIFY(!m_base.isEmpty());
    QDir(folderPath()).removeRecursively();
    m_clock = std::make_unique<ManualClock>(QDateTime(QDate(2025, 6, 1), QTime(12, 0)));
}

void tst_FileCache::cleanup()
{
    QDir(folderPath()).removeRecursively();
    m_clock.reset();
}

void tst_FileCache::folderUnderTheCacheLocation()
{
    QVERIFY(!QFileInfo::exists(folderPath()));
    {
        FileCache cache(QStringLiteral("testcache"), limit, *m_clock);
        // Made on construction, with its parents.
        QVERIFY(QFileInfo(folderPath()).isDir());
        QCOMPARE(cache.folder(), folderPath());
        QCOMPARE(cache.filePath(QStringLiteral("abc")), folderPath() + QStringLiteral("/abc"));
        // Nothing looked up or changed.
        QVERIFY(!cache.contains(QStringLiteral("abc")));
        QVERIFY(!QFileInfo::exists(cache.filePath(QStringLiteral("abc"))));
    }
    // An absolute folder is taken as it is.
    QTemporaryDir other;
    FileCache absolute(other.filePath(QStringLiteral("sub")), limit, *m_clock);
    QCOMPARE(absolute.folder(), other.filePath(QStringLiteral("sub")));
    QVERIFY(QFileInfo(other.filePath(QStringLiteral("sub"))).isDir());
}

void tst_FileCache::bothFormsOfANameAreOneEntry_data()
{
    QTest::addColumn<bool>("insertAbsolute");
    QTest::addColumn<QString>("name");
    QTest::addRow("insert relative, ask absolute") << false << "a1b2";
    QTest::addRow("insert absolute, ask relative") << true << "a1b2";
    QTest::addRow("in a subfolder, relative first") << false << "sub/a1b2";
    QTest::addRow("in a subfolder, absolute first") << true << "sub/a1b2";
}

void tst_FileCache::bothFormsOfANameAreOneEntry()
{
    QFETCH(bool, insertAbsolute);
    QFETCH(QString, name);
    FileCache cache(QStringLiteral("testcache"), limit, *m_clock);
    const QString absolute = cache.filePath(name);
    QVERIFY(QDir::isAbsolutePath(absolute));
    cache.insert(insertAbsolute ? absolute : name);
    QVERIFY(cache.contains(name));
    QVERIFY(cache.contains(absolute));
    // Another spelling of the same path is the same entry too.
    QVERIFY(cache.contains(QStringLiteral("./") + name));
    QVERIFY(!cache.contains(name + u'x'));
}

void tst_FileCache::namesOutsideTheFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addRow("empty") << "";
    QTest::addRow("the folder itself") << ".";
    QTest::addRow("parent") << "..";
    QTest::addRow("up and out") << "../outside";
    QTest::addRow("down, then out") << "sub/../../outside";
    QTest::addRow("another absolute path") << "/tmp/outside";
    QTest::addRow("a sibling folder") << "@SIBLING@/name";
}

void tst_FileCache::namesOutsideTheFolder()
{
    QFETCH(QString, name);
    name.replace(QStringLiteral("@SIBLING@"), folderPath() + QStringLiteral("-other"));
    // A file of that name outside, old enough to be deleted if the cache took it.
    const QString outside = QDir::cleanPath(QDir(folderPath()).absoluteFilePath(name));
    const bool makeOutside = !name.isEmpty() && name != u'.' && name != QStringLiteral("..")
            && !outside.startsWith(QStringLiteral("/tmp/"));
    if (makeOutside) {
        QDir().mkpath(QFileInfo(outside).absolutePath());
        QFile file(outside);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.setFileTime(m_clock->now().addSecs(-2 * limit),
                                 QFileDevice::FileModificationTime));
    }
    {
        FileCache cache(QStringLiteral("testcache"), limit, *m_clock);
        QCOMPARE(cache.filePath(name), QString());
        cache.insert(name);
        QVERIFY(!cache.contains(name));
    }
    if (makeOutside) {
        QVERIFY(QFileInfo::exists(outside));
        QFile::remove(outside);
    }
    QDir(folderPath() + QStringLiteral("-other")).removeRecursively();
}

void tst_FileCache::housekeeping_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("age");
    QTest::addColumn<bool>("asked"); // contains only
    QTest::addColumn<bool>("used"); // insert
    QTest::addColumn<bool>("kept");

    QTest::addRow("unused, a day old") << "a" << day << false << false << true;
    QTest::addRow("unused, exactly 30 days old") << "a" << limit << false << false << true;
    QTest::addRow("unused, a second older") << "a" << limit + 1 << false << false << false;
    QTest::addRow("asked for only, 31 days old") << "a" << limit + day << true << false << false;
    QTest::addRow("used, 40 days old") << "a" << 40 * day << false << true << true;
    QTest::addRow("subfolder, unused, exactly 30 days") << "x/y/a" << limit << false << false
                                                        << true;
    QTest::addRow("subfolder, unused, a second older") << "x/y/a" << limit + 1 << false << false
                                                       << false;
    QTest::addRow("subfolder, used, 40 days old") << "x/a" << 40 * day << true << true << true;
    // A time stamp ahead of the clock is no age.
    QTest::addRow("from the future") << "a" << -day << false << false << true;
}

void tst_FileCache::housekeeping()
{
    QFETCH(QString, name);
    QFETCH(qint64, age);
    QFETCH(bool, asked);
    QFETCH(bool, used);
    QFETCH(bool, kept);

    QDir().mkpath(folderPath());
    const QString path = writeFile(name, age);
    {
        FileCache cache(QStringLiteral("testcache"), limit, *m_clock);
        QVERIFY(cache.contains(name));
        if (asked)
            QVERIFY(cache.contains(cache.filePath(name)));
        if (used)
            cache.insert(name);
        // Nothing happens before the cache goes.
        QVERIFY(QFileInfo::exists(path));
    }
    QCOMPARE(QFileInfo::exists(path), kept);
}

void tst_FileCache::usedFileGetsTheShutdownTime()
{
    QDir().mkpath(folderPath());
    const QString used = writeFile(QStringLiteral("used"), 40 * day);
    const QString kept = writeFile(QStringLiteral("kept"), 2 * day);
    const QDateTime keptTime = modified(kept);
    {
        FileCache cache(QStringLiteral("testcache"), limit, *m_clock);
        cache.insert(QStringLiteral("used"));
        // "now" is taken at shutdown, not at construction.
        m_clock->advance(std::chrono::hours(5));
    }
    QCOMPARE(modified(used), m_clock->now());
    QCOMPARE(modified(kept), keptTime);
    QFile file(used);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("content")); // refreshed, not truncated
}

void tst_FileCache::fileWrittenButNeverInsertedIsLeftAlone()
{
    QString late;
    {
        FileCache cache(QStringLiteral("testcache"), limit, *m_clock);
        late = writeFile(QStringLiteral("late"), 60 * day);
        QVERIFY(!cache.contains(QStringLiteral("late")));
    }
    QVERIFY(QFileInfo::exists(late));
    // The next run records it as unused, and its shutdown expires it.
    {
        FileCache cache(QStringLiteral("testcache"), limit, *m_clock);
        QVERIFY(cache.contains(QStringLiteral("late")));
    }
    QVERIFY(!QFileInfo::exists(late));
}

void tst_FileCache::symbolicLinksAreNotFollowed()
{
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("target"));
    const QString targetFolder = outside.filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkpath(targetFolder));
    const QDateTime old = m_clock->now().addSecs(-2 * limit);
    for (const QString &path : {target, targetFolder + QStringLiteral("/inner")}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    QDir().mkpath(folderPath());
    const QString fileLink = QDir(folderPath()).filePath(QStringLiteral("link"));
    const QString usedLink = QDir(folderPath()).filePath(QStringLiteral("usedlink"));
    const QString folderLink = QDir(folderPath()).filePath(QStringLiteral("linkedfolder"));
    QVERIFY(QFile::link(target, fileLink));
    QVERIFY(QFile::link(target, usedLink));
    QVERIFY(QFile::link(targetFolder, folderLink));
    {
        FileCache cache(QStringLiteral("testcache"), limit, *m_clock);
        // The listing does not record links nor descend into linked folders.
        QVERIFY(!cache.contains(QStringLiteral("link")));
        QVERIFY(!cache.contains(QStringLiteral("linkedfolder/inner")));
        // Names that pass through a link are recorded if an owner uses them, but
        // housekeeping leaves whatever lies behind alone.
        cache.insert(QStringLiteral("usedlink"));
        cache.insert(QStringLiteral("linkedfolder/inner"));
    }
    QVERIFY(QFileInfo::exists(target));
    QCOMPARE(modified(target), old);
    QCOMPARE(modified(targetFolder + QStringLiteral("/inner")), old);
    QVERIFY(QFileInfo(fileLink).isSymLink());
    QVERIFY(QFileInfo(usedLink).isSymLink());
}

void tst_FileCache::moveLeavesAnEmptyCache()
{
    QDir().mkpath(folderPath());
    const QString old = writeFile(QStringLiteral("old"), limit + day);
    const QString used = writeFile(QStringLiteral("used"), 40 * day);
    std::optional<FileCache> moved;
    {
        FileCache first(QStringLiteral("testcache"), limit, *m_clock);
        first.insert(QStringLiteral("used"));
        moved.emplace(std::move(first));
        QVERIFY(!first.contains(QStringLiteral("old")));
        QVERIFY(moved->contains(QStringLiteral("old")));
        QCOMPARE(moved->folder(), folderPath());
        m_clock->advance(std::chrono::hours(1));
    }
    // The moved-from cache housekept nothing.
    QVERIFY(QFileInfo::exists(old));
    QCOMPARE(modified(used), m_clock->now().addSecs(-40 * day - 3600));

    // Assigning over a cache housekeeps what it held before.
    FileCache other(QStringLiteral("testcache-b"), limit, *m_clock);
    other = std::move(*moved);
    QVERIFY(other.contains(QStringLiteral("used")));
    moved.reset();
    QVERIFY(QFileInfo::exists(old));
    {
        FileCache last = std::move(other);
    }
    QVERIFY(!QFileInfo::exists(old));
    QCOMPARE(modified(used), m_clock->now());
    QDir(QDir(m_base).filePath(QStringLiteral("testcache-b"))).removeRecursively();
}

TARVIK_TEST_MAIN(tst_FileCache)
// Content kept by digest counts only when the file holds exactly the digest's bytes.
void tst_FileCache::verifiedFile_data()
{
    QTest::addColumn<QByteArray>("onDisk"); // empty: no file
    QTest::addColumn<bool>("found");
    QTest::addRow("intact") << QByteArray("mesh bytes") << true;
    QTest::addRow("damaged, same size") << QByteArray("mesh bytez") << false;
    QTest::addRow("truncated") << QByteArray("mesh") << false;
    QTest::addRow("missing") << QByteArray() << false;
}

void tst_FileCache::verifiedFile()
{
    QFETCH(QByteArray, onDisk);
    QFETCH(bool, found);
    const QByteArray bytes("mesh bytes");
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    const QString name = FileCache::digestName(digest);
    QCOMPARE(name.size(), 64);
    QCOMPARE(name, name.toLower());
    QDir().mkpath(folderPath());
    const QString path = QDir(folderPath()).filePath(name);
    if (!onDisk.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(onDisk);
    }
    FileCache cache(QStringLiteral("testcache"), limit, *m_clock);
    // The first look starts the check and answers nothing yet.
    QCOMPARE(cache.verifiedFile(digest), QString());
    QCOMPARE(cache.isChecking(digest), !onDisk.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!cache.isChecking(digest), 30000);
    QCOMPARE(cache.verifiedFile(digest), found ? path : QString());
    // The verdict is kept: a second look gives the same answer without reading again.
    QCOMPARE(cache.verifiedFile(digest), found ? path : QString());
    QVERIFY(!cache.isChecking(digest));
    QCOMPARE(cache.verifiedFile(QByteArray()), QString());
}

// A cached file that does not answer at once (here a pipe nobody writes yet, as a slow or
// hung disk would) must not hold up the caller: the window's thread asks, and the answer
// comes once the bytes have been read elsewhere.
void tst_FileCache::checkDoesNotWaitForTheFile()
{
    const QByteArray bytes("picture bytes");
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    QDir().mkpath(folderPath());
    const QString path = QDir(folderPath()).filePath(FileCache::digestName(digest));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const TarvikTest::PipeReleaser releaser{QFile::encodeName(path)};
    FileCache cache(QStringLiteral("testcache"), limit, *m_clock);
    cache.insert(path);
    QCOMPARE(cache.verifiedFile(digest), QString());

    // The writer's end opens only while a reader holds the other.
    int writer = -1;
    const auto openWriter = [&writer, &path] {
        if (writer < 0)
            writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        return writer >= 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(openWriter(), 30000);
    QCOMPARE(::write(writer, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(writer);
    QTRY_COMPARE_WITH_TIMEOUT(cache.verifiedFile(digest), path, 30000);
}

// The owner hears each check's outcome once, in its own thread, and fetches what is damaged;
// a download stored meanwhile needs no answer.
void tst_FileCache::checkHandler_data()
{
    QTest::addColumn<QByteArray>("onDisk");
    QTest::addColumn<bool>("intact");
    QTest::addRow("intact") << QByteArray("mesh bytes") << true;
    QTest::addRow("damaged") << QByteArray("mesh bytez") << false;
}

void tst_FileCache::checkHandler()
{
    QFETCH(QByteArray, onDisk);
    QFETCH(bool, intact);
    const QByteArray digest = QCryptographicHash::hash("mesh bytes", QCryptographicHash::Sha256);
    QDir().mkpath(folderPath());
    const QString path = QDir(folderPath()).filePath(FileCache::digestName(digest));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(onDisk), onDisk.size());
    }
    FileCache cache(QStringLiteral("testcache"), limit, *m_clock);
    Listener listener(cache);
    QCOMPARE(cache.verifiedFile(digest), QString());
    // Asking again while the check runs starts no second one.
    QCOMPARE(cache.verifiedFile(digest), QString());
    QTRY_VERIFY_WITH_TIMEOUT(!cache.isChecking(digest), 30000);
    QCOMPARE(listener.count(), 1);
    QCOMPARE(listener.heard[0].digest, digest);
    QCOMPARE(listener.heard[0].path, intact ? path : QString());
    QCOMPARE(listener.heard[0].storeError, QString());
    QCOMPARE(listener.threads, QList<QThread *>{QThread::currentThread()});
    QCOMPARE(cache.verifiedFile(digest), intact ? path : QString());

    // A second cache whose download is stored while its check runs: the stored file stands,
    // and only the store is heard of.
    FileCache second(QStringLiteral("testcache"), limit, *m_clock);
    Listener secondListener(second);
    QCOMPARE(second.verifiedFile(digest), QString());
    second.storeVerified(digest, "mesh bytes");
    QVERIFY(second.isChecking(digest));
    QTRY_VERIFY_WITH_TIMEOUT(!second.isChecking(digest), 30000);
    QCOMPARE(second.verifiedFile(digest), path);
    // Once the check has ended and its report has come through the event loop, it is ignored.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(secondListener.count(), 1);
    QCOMPARE(secondListener.heard[0].path, path);
    QCOMPARE(secondListener.heard[0].storeError, QString());
    QCOMPARE(second.verifiedFile(digest), path);

    // A handler whose context is gone is not called.
    FileCache third(QStringLiteral("testcache"), limit, *m_clock);
    QFile::remove(path);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(onDisk), onDisk.size());
    }
    bool called = false;
    {
        QObject gone;
        third.addCheckHandler(&gone, [&](const QByteArray &, const QString &, const QString &) {
            called = true;
        });
    }
    QCOMPARE(third.verifiedFile(digest), QString());
    QTRY_VERIFY_WITH_TIMEOUT(!third.isChecking(digest), 30000);
    QVERIFY(!called);
    QCOMPARE(third.verifiedFile(digest), intact ? path : QString());
}

void tst_FileCache::storeVerified_data()
{
    QTest::addColumn<QByteArray>("onDisk"); // empty: no file
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("rewritten");
    const QByteArray bytes("texture bytes");
    QTest::addRow("new") << QByteArray() << bytes << true << true;
    QTest::addRow("damaged, same size") << QByteArray("texture bytez") << bytes << true << true;
    QTest::addRow("other size") << QByteArray("tex") << bytes << true << true;
    QTest::addRow("already intact") << bytes << bytes << true << false;
    QTest::addRow("wrong bytes") << QByteArray() << QByteArray("texture bytez") << false << false;
    QTest::addRow("wrong bytes over a file")
            << QByteArray("old") << QByteArray("texture bytez") << false << false;
}

void tst_FileCache::storeVerified()
{
    QFETCH(QByteArray, onDisk);
    QFETCH(QByteArray, received);
    QFETCH(bool, stored);
    QFETCH(bool, rewritten);
    const QByteArray digest =
            QCryptographicHash::hash("texture bytes", QCryptographicHash::Sha256);
    QDir().mkpath(folderPath());
    const QString path = QDir(folderPath()).filePath(FileCache::digestName(digest));
    QDateTime before;
    if (!onDisk.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(onDisk) == onDisk.size() && file.flush());
        QVERIFY(file.setFileTime(m_clock->now().addDays(-1), QFileDevice::FileModificationTime));
        file.close();
        before = modified(path);
    }
    FileCache cache(QStringLiteral("testcache"), limit, *m_clock);
    Listener listener(cache);
    if (!stored)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"not stored: the bytes do not hash"_s));
    cache.storeVerified(digest, received);
    QTRY_COMPARE(listener.count(), 1);
    QVERIFY(!cache.isChecking(digest));
    QCOMPARE(listener.heard[0].digest, digest);
    QCOMPARE(listener.heard[0].path, stored ? path : QString());
    QCOMPARE(listener.heard[0].storeError.isEmpty(), stored);
    QCOMPARE(listener.threads, QList<QThread *>{QThread::currentThread()});
    QFile file(path);
    if (stored) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), received);
        // Stored bytes are known intact without a check.
        QCOMPARE(cache.verifiedFile(digest), path);
        QVERIFY(cache.contains(path));
    } else if (onDisk.isEmpty()) {
        QVERIFY(!file.exists());
    } else {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), onDisk);
    }
    if (!onDisk.isEmpty())
        QCOMPARE(modified(path) != before, rewritten);
    QCOMPARE(QDir(folderPath()).entryList(QDir::Files).size(), stored || !onDisk.isEmpty() ? 1 : 0);
}

// A cache folder whose files do not answer at once (each open held, as a slow or hung disk
// holds it) must not hold up the window's thread: the store returns, the window's events go
// on, and the handlers hear the path once the disk answers. The file of the digest is a
// damaged one of the download's size, which is read before it is replaced. The hold is let go
// once the store returned, or, when the window's thread is held in it, after the fixtures'
// wait.
void tst_FileCache::storeDoesNotWaitForTheDisk()
{
    const QByteArray bytes("mesh bytes");
    const QByteArray digest = sha256(bytes);
    QDir().mkpath(folderPath());
    const QString path = QDir(folderPath()).filePath(FileCache::digestName(digest));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("mesh bytez"), bytes.size());
    }
    FileCache cache(QStringLiteral("testcache"), limit, *m_clock);
    Listener listener(cache);
    HeldOpens held(folderPath());
    if (!held.isActive())
        QSKIP("no right to watch file access here");
    ReleaseUnlessReturned watch(held);

    cache.storeVerified(digest, bytes);
    QVERIFY2(watch.returned(), "the file was opened in the window's thread");
    // The store waits in the disk meanwhile, and the window's thread goes on.
    QTRY_VERIFY(held.heldCount() > 0);
    bool answered = false;
    QTimer::singleShot(0, [&answered] { answered = true; });
    QTRY_VERIFY(answered);
    QCOMPARE(listener.count(), 0);
    QVERIFY(cache.isChecking(digest));
    QCOMPARE(cache.verifiedFile(digest), QString());

    held.release();
    QTRY_COMPARE(listener.count(), 1);
    QCOMPARE(listener.heard[0].path, path);
    QCOMPARE(listener.heard[0].storeError, QString());
    QCOMPARE(cache.verifiedFile(digest), path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
}

// A download that cannot be stored is heard of as failed, with why, and never as stored:
// the cache gives no path for it, and a file that was there stays as it was, even when the
// disk refuses the bytes only as they are flushed.
void tst_FileCache::storeThatFailsIsHeardAsFailed_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QString>("error"); // a part of why
    const QByteArray bytes("texture bytes");
    QTest::addRow("a folder in the file's place") << "folder" << bytes << "directory";
    QTest::addRow("a full disk over a damaged file") << "full disk" << bytes << "space";
    QTest::addRow("bytes of another digest") << "" << QByteArray("texture bytez") << "hash";
}

void tst_FileCache::storeThatFailsIsHeardAsFailed()
{
    QFETCH(QString, obstacle);
    QFETCH(QByteArray, received);
    QFETCH(QString, error);
    const QByteArray digest = sha256("texture bytes");
    QDir().mkpath(folderPath());
    const QString path = QDir(folderPath()).filePath(FileCache::digestName(digest));
    std::optional<SmallFileSystem> disk;
    if (obstacle == u"folder"_s) {
        QVERIFY(QDir().mkpath(path));
    } else if (obstacle == u"full disk"_s) {
        disk.emplace(folderPath());
        if (!disk->isMounted())
            QSKIP("no right to mount a small file system here");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("texture bytez"), received.size());
        file.close();
        QVERIFY(disk->fill());
    }
    FileCache cache(folderPath(), limit, *m_clock);
    Listener listener(cache);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"was not stored: .*"_s + error,
                                                          QRegularExpression::CaseInsensitiveOption));
    cache.storeVerified(digest, received);
    QTRY_COMPARE(listener.count(), 1);
    QCOMPARE(listener.heard[0].digest, digest);
    QCOMPARE(listener.heard[0].path, QString());
    QVERIFY2(listener.heard[0].storeError.contains(error, Qt::CaseInsensitive),
             qPrintable(listener.heard[0].storeError));
    QVERIFY(!cache.isChecking(digest));
    QCOMPARE(cache.verifiedFile(digest), QString());
    // Only a file that was there at the start is listed.
    QCOMPARE(cache.contains(path), obstacle == u"full disk"_s);
    if (obstacle == u"folder"_s) {
        QVERIFY(QFileInfo(path).isDir());
    } else if (obstacle == u"full disk"_s) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("texture bytez"));
        QCOMPARE(QDir(folderPath()).entryList(QDir::Files).size(), 2); // with the filler
    } else {
        QVERIFY(!QFileInfo::exists(path));
    }
}

// The owner's inspector sees the bytes that hashed to their digest only, off the caller's
// thread, whether a check reads them or a download is stored.
void tst_FileCache::inspectorLearnsFromVerifiedBytes_data()
{
    QTest::addColumn<QByteArray>("onDisk"); // empty: stored from a download instead
    QTest::addColumn<bool>("learnt");
    QTest::addRow("checked, intact") << QByteArray("mesh bytes") << true;
    QTest::addRow("checked, damaged") << QByteArray("mesh bytez") << false;
    QTest::addRow("downloaded") << QByteArray() << true;
}

void tst_FileCache::inspectorLearnsFromVerifiedBytes()
{
    QFETCH(QByteArray, onDisk);
    QFETCH(bool, learnt);
    const QByteArray bytes("mesh bytes");
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    QDir().mkpath(folderPath());
    const QString path = QDir(folderPath()).filePath(FileCache::digestName(digest));
    if (!onDisk.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(onDisk), onDisk.size());
    }
    FileCache cache(QStringLiteral("testcache"), limit, *m_clock);
    // Read from the start, whatever the device's position after hashing.
    std::atomic<QThread *> thread = nullptr;
    cache.setInspector([&thread](QIODevice &device) {
        thread = QThread::currentThread();
        return device.seek(0) ? QVariant(device.readAll()) : QVariant();
    });
    QVERIFY(!cache.inspection(digest).isValid());
    if (onDisk.isEmpty()) {
        cache.storeVerified(digest, bytes);
        QTRY_VERIFY_WITH_TIMEOUT(!cache.isChecking(digest), 30000);
        QCOMPARE(cache.verifiedFile(digest), path);
    } else {
        QCOMPARE(cache.verifiedFile(digest), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!cache.isChecking(digest), 30000);
    }
    QCOMPARE(thread.load() != nullptr, learnt);
    if (learnt)
        QVERIFY(thread.load() != QThread::currentThread());
    QCOMPARE(cache.inspection(digest), learnt ? QVariant(bytes) : QVariant());
    // A moved cache keeps what it learnt and its inspector.
    FileCache moved = std::move(cache);
    QCOMPARE(moved.inspection(digest), learnt ? QVariant(bytes) : QVariant());
    if (!learnt) {
        moved.storeVerified(digest, bytes);
        QTRY_VERIFY_WITH_TIMEOUT(!moved.isChecking(digest), 30000);
        QCOMPARE(moved.verifiedFile(digest), path);
        QCOMPARE(moved.inspection(digest), QVariant(bytes));
    }
}

void tst_FileCache::meshBounds_data()
{
    using Box = MeshFile::Bounds;
    using MeshFiles::Mesh;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("usable");
    // A part of the reason a refused file is given.
    QTest::addColumn<QString>("error");
    // The corners as the file holds them, not as QVector3D: a QVector3D in a QVariant needs
    // QtGui's registration of its types, and the optimised build links QtGui into this program
    // only where the program itself calls into it, which it does not.
    QTest::addColumn<Corner>("minimum");
    QTest::addColumn<Corner>("maximum");
    const auto good = [](const char *name, const QByteArray &bytes, const Box &box) {
        QTest::addRow("%s", name) << bytes << true << QString() << box.minimum << box.maximum;
    };
    const auto broken = [](const char *name, const QByteArray &bytes, const char *error) {
        QTest::addRow("%s", name) << bytes << false << QString::fromLatin1(error) << Corner{}
                                  << Corner{};
    };
    const Box plain{{-1, -2, 0}, {1, 2, 3}};
    const Box other{{5, 5, 5}, {6, 7, 8}};
    const auto mesh = [](auto change) {
        Mesh result;
        change(result);
        return result;
    };
    const auto withBox = [&mesh](const Box &box) {
        return mesh([&box](Mesh &m) { m.subsets = {box}; }).bytes();
    };
    const auto damaged = [&mesh](auto change) { return MeshFiles::fileOf(mesh(change)); };

    good("balsam's plane", MeshFiles::balsamPlane(), {{-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}});
    good("version 5", MeshFiles::fileOf(Mesh()), plain);
    good("version 3, subsets without lightmap sizes", damaged([](Mesh &m) { m.version = 3; }),
         plain);
    good("version 4", damaged([](Mesh &m) { m.version = 4; }), plain);
    good("two subsets: their union", damaged([&](Mesh &m) { m.subsets = {plain, other}; }),
         {{-1, -2, 0}, {6, 7, 8}});
    good("an empty box counts as the scene counts it",
         damaged([&](Mesh &m) { m.subsets = {{{1, 1, 1}, {-1, -1, -1}}, other}; }),
         {{1, 1, 1}, {6, 7, 8}});
    good("names of every length modulo four", damaged([](Mesh &m) {
             m.attributes = {"attr_pos", "attr_norm", {"attr_color", 10, 4}, {"attr_joints", 6, 4}};
             m.vertexBytes = 4 * m.vertexSize();
         }),
         plain);
    good("blocks of lengths of every remainder", damaged([](Mesh &m) {
             m.attributes = {"attr_pos"};
             m.stride = 13;
             m.vertexBytes = 5 * 13;
             m.indexType = 3;
             m.indices = {0, 1, 2, 0, 2, 4, 3};
             m.subsetCount = 7;
         }),
         plain);
    good("16-bit indices", damaged([](Mesh &m) { m.indexType = 3; }), plain);
    good("a subset of the last index alone", damaged([](Mesh &m) {
             m.subsetOffset = 5;
             m.subsetCount = 1;
         }),
         plain);
    good("an attribute that ends the vertex", damaged([](Mesh &m) {
             m.attributes = {"attr_pos", {"attr_uv0", 10, 2}};
             m.stride = 24;
             m.attributes[1].offset = 16;
         }),
         plain);
    good("without indices, subsets over the vertices", damaged([](Mesh &m) {
             m.indices.clear();
             m.subsetCount = 4;
         }),
         plain);
    // As Qt's own meshes have it: Quick 3D reads no offset of the table.
    good("a footer's table offset of 0", MeshFiles::file({{1, withBox(plain)}}, 0), plain);
    good("of two meshes, number 0", MeshFiles::file({{1, withBox(plain)}, {0, withBox(other)}}),
         other);
    good("of two meshes without a number 0, the lowest",
         MeshFiles::file({{3, withBox(plain)}, {2, withBox(other)}}), other);
    good("of two meshes of one number, the later",
         MeshFiles::file({{2, withBox(plain)}, {2, withBox(other)}}), other);
    good("a stated size past the mesh's end, short of the table", [] {
        QByteArray bytes = Mesh().bytes();
        qToLittleEndian(quint32(bytes.size() - 12 + 8), bytes.data() + 8);
        return MeshFiles::file({{1, bytes + QByteArray(8, '\0')}});
    }(), plain);

    broken("empty", QByteArray(), "too short");
    broken("shorter than the footer", MeshFiles::balsamPlane().right(15), "too short");
    broken("the plane cut by a byte", MeshFiles::balsamPlane().chopped(1), "footer");
    broken("no mesh file", QByteArray("\x89PNG\r\n\x1a\n rust image bytes"), "footer");
    broken("footer of another file", MeshFiles::file({{1, withBox(plain)}}, {}, {}, 1234),
           "footer");
    broken("footer of another version",
           MeshFiles::file({{1, withBox(plain)}}, {}, {}, 555777497, 2), "footer");
    broken("no meshes", MeshFiles::file({}), "number of meshes");
    broken("more meshes than the file holds", MeshFiles::file({{1, withBox(plain)}}, {}, 100000),
           "number of meshes");
    broken("most meshes a count can say", MeshFiles::file({{1, withBox(plain)}}, {}, 0xffffffffu),
           "number of meshes");

    broken("a mesh past the end", [&] {
        QByteArray bytes = MeshFiles::fileOf(Mesh());
        qToLittleEndian(quint64(bytes.size()), bytes.data() + bytes.size() - 32);
        return bytes;
    }(), "does not start within");
    broken("a mesh at the last offset", [&] {
        QByteArray bytes = MeshFiles::fileOf(Mesh());
        qToLittleEndian(~quint64(0), bytes.data() + bytes.size() - 32);
        return bytes;
    }(), "does not start within");
    broken("another mark", damaged([](Mesh &m) { m.mark = 1; }), "mark");
    broken("version 2", damaged([](Mesh &m) { m.version = 2; }), "version 2");
    broken("version 6, newer than this Qt reads", damaged([](Mesh &m) { m.version = 6; }),
           "version 6");
    broken("a stated size of 0", damaged([](Mesh &m) { m.size = 0; }), "stated size");
    broken("a stated size short of its subsets", damaged([](Mesh &m) { m.size = 100; }),
           "past the mesh");
    broken("a stated size into the table of meshes", [&] {
        QByteArray bytes = Mesh().bytes();
        qToLittleEndian(quint32(bytes.size() - 12 + 1), bytes.data() + 8);
        return MeshFiles::file({{1, bytes}});
    }(), "stated size");
    broken("no subsets", damaged([](Mesh &m) { m.subsets.clear(); }), "no subsets");
    broken("no attributes", damaged([](Mesh &m) { m.attributes.clear(); }), "attribute count");
    broken("more attributes than the file holds",
           damaged([](Mesh &m) { m.statedAttributes = 0xffffffffu; }), "attribute count");
    broken("a name longer than the file",
           damaged([](Mesh &m) { m.statedNameLength = 0xfffffff0u; }), "name of attribute 0");
    broken("a name of no length", damaged([](Mesh &m) { m.statedNameLength = 0; }),
           "name of attribute 0");
    broken("no positions", damaged([](Mesh &m) { m.attributes = {"attr_norm", "attr_uv0"}; }),
           "no positions");
    broken("positions of two numbers", damaged([](Mesh &m) {
               m.attributes = {{"attr_pos", 10, 2}, "attr_norm"};
               m.stride = 24;
           }),
           "positions");
    broken("positions of integers", damaged([](Mesh &m) { m.attributes[0].type = 6; }),
           "positions");
    for (const quint32 type : {0u, 1u, 3u, 9u, 11u, 12u, 0xffffffffu}) {
        QTest::addRow("attribute of component type %u", type)
                << damaged([type](Mesh &m) { m.attributes[1].type = type; }) << false
                << QStringLiteral("attribute 1 has 3 components of type %1").arg(type)
                << Corner{} << Corner{};
    }
    for (const quint32 components : {0u, 5u, 0xffffffffu}) {
        QTest::addRow("attribute of %u components", components)
                << damaged([components](Mesh &m) {
                       m.attributes[1].components = components;
                       m.stride = 24;
                   })
                << false << QStringLiteral("attribute 1 has %1 components").arg(components) << Corner{}
                << Corner{};
    }
    broken("an attribute past the vertex's end", damaged([](Mesh &m) {
               m.stride = 24;
               m.attributes[1].offset = 13;
           }),
           "outside the 24-byte vertex");
    broken("an attribute at an offset past the vertex", damaged([](Mesh &m) {
               m.stride = 24;
               m.attributes[1].offset = 0xfffffff8u;
           }),
           "outside the 24-byte vertex");
    broken("vertices of no size", damaged([](Mesh &m) { m.stride = 0; }), "no size");
    broken("vertex data of a part of a vertex", damaged([](Mesh &m) { m.vertexBytes = 4 * 24 + 4; }),
           "no whole number");
    broken("no vertex data", damaged([](Mesh &m) {
               m.vertexBytes = 0;
               m.indices.clear();
           }),
           "no whole number");
    broken("vertices longer than the file",
           damaged([](Mesh &m) { m.statedVertexBytes = 0xfffffff0u; }), "vertex data runs past");
    broken("vertices longer than the mesh, whole", damaged([](Mesh &m) {
               m.statedVertexBytes = 24 * 100;
           }),
           "run");
    for (const quint32 type : {0u, 1u, 2u, 4u, 6u, 7u, 10u, 12u}) {
        QTest::addRow("index type %u", type) << damaged([type](Mesh &m) { m.indexType = type; })
                                             << false << QStringLiteral("index type %1").arg(type)
                                             << Corner{} << Corner{};
    }
    broken("index data of half an index", damaged([](Mesh &m) { m.statedIndexBytes = 22; }),
           "no whole number of indices");
    broken("indices longer than the file",
           damaged([](Mesh &m) { m.statedIndexBytes = 0xfffffff0u; }), "index data");
    broken("an index past the last vertex", damaged([](Mesh &m) { m.indices[4] = 4; }),
           "index 4 names vertex 4 of 4");
    broken("the largest index", damaged([](Mesh &m) { m.indices[0] = 0xffffffffu; }),
           "index 0 names vertex 4294967295");
    broken("a 16-bit index past the last vertex", damaged([](Mesh &m) {
               m.indexType = 3;
               m.indices[5] = 0xffff;
           }),
           "index 5 names vertex 65535");
    broken("a subset one past the indices", damaged([](Mesh &m) { m.subsetCount = 7; }),
           "subset 0 draws elements 0 to 7 of 6");
    broken("a subset starting past the indices", damaged([](Mesh &m) {
               m.subsetOffset = 7;
               m.subsetCount = 0;
           }),
           "subset 0 draws elements 7 to 7 of 6");
    broken("a subset whose end wraps around", damaged([](Mesh &m) {
               m.subsetOffset = 2;
               m.subsetCount = 0xffffffffu;
           }),
           "subset 0 draws");
    broken("without indices, a subset past the vertices", damaged([](Mesh &m) {
               m.indices.clear();
               m.subsetCount = 5;
           }),
           "of 4");
    broken("more subsets than the file holds", damaged([](Mesh &m) { m.statedSubsets = 1000; }),
           "subsets run past");
    broken("most subsets a count can say",
           damaged([](Mesh &m) { m.statedSubsets = 0xffffffffu; }), "subsets run past");
    for (const quint32 mode : {0u, 8u, 0xffffffffu}) {
        QTest::addRow("draw mode %u", mode) << damaged([mode](Mesh &m) { m.drawMode = mode; })
                                            << false << QStringLiteral("draw mode %1").arg(mode)
                                            << Corner{} << Corner{};
    }
    for (const quint32 winding : {0u, 3u}) {
        QTest::addRow("winding %u", winding)
                << damaged([winding](Mesh &m) { m.winding = winding; }) << false
                << QStringLiteral("winding %1").arg(winding) << Corner{} << Corner{};
    }
    broken("a subset name past the mesh", [&] {
        QByteArray bytes = Mesh().bytes();
        // The last subset's name length: before its lightmap size, the padding, its name and
        // the padding after it.
        const qsizetype nameLengthAt = bytes.size() - 4 - 4 - 4 - 4 - 4 - 4;
        qToLittleEndian(quint32(0x7fffffff), bytes.data() + nameLengthAt);
        return MeshFiles::file({{1, bytes}});
    }(), "name of subset 0");
    const auto cut = [](qsizetype keep) {
        return MeshFiles::file({{1, Mesh().bytes().left(keep)}});
    };
    broken("cut in its header", cut(10), "does not start");
    broken("cut in its table", cut(40), "does not start");
    broken("cut in its attribute names", cut(12 + 56 + 2 * 16 + 4 + 6), "");
    broken("cut in its vertices", cut(12 + 56 + 2 * 16 + 4 + 48 + 10), "");
    broken("cut in its subsets", cut(Mesh().bytes().size() - 20), "");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    broken("a bound not a number", MeshFiles::file({{1, withBox({{0, nan, 0}, {1, 1, 1}})}}),
           "not finite");
    broken("an infinite bound", MeshFiles::file({{1, withBox({{0, 0, 0}, {1, infinity, 1}})}}),
           "not finite");
}

// What the check gives for each file, usable or damaged: the bounds of a usable one, nothing
// and the reason for a damaged one, the same through the client's reader and the check of
// bytes that the server runs.
void tst_FileCache::meshBounds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, usable);
    QFETCH(QString, error);
    QFETCH(Corner, minimum);
    QFETCH(Corner, maximum);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QString reason = QStringLiteral("unset");
    const std::optional<MeshBounds::Box> box = MeshBounds::read(buffer, &reason);
    QVERIFY2(box.has_value() == usable, qPrintable(usable ? reason : QStringLiteral("taken")));
    const MeshFile::Check checked = MeshFile::check(bytes);
    QCOMPARE(checked.usable(), usable);
    QCOMPARE(checked.error, reason);
    if (usable) {
        QVERIFY2(reason.isEmpty(), qPrintable(reason));
        QCOMPARE(box->minimum, QVector3D(minimum[0], minimum[1], minimum[2]));
        QCOMPARE(box->maximum, QVector3D(maximum[0], maximum[1], maximum[2]));
    } else {
        QVERIFY2(!reason.isEmpty(), "a refused mesh gives its reason");
        QVERIFY2(reason.contains(error), qPrintable(reason));
    }
}

// Every single damaged byte of a good file, and every file cut short: the reader keeps to
// the bytes there are (the sanitizers tell when it does not), and what it gives is a box.
void tst_FileCache::meshBoundsOfDamagedBytes()
{
    const QByteArray good = MeshFiles::fileOf(MeshFiles::Mesh());
    int boxes = 0;
    for (qsizetype i = 0; i < good.size(); ++i) {
        for (const char value : {'\x00', '\x01', '\x7f', '\x80', '\xff'}) {
            QByteArray bytes = good;
            bytes[i] = value;
            QBuffer buffer(&bytes);
            QVERIFY(buffer.open(QIODevice::ReadOnly));
            const std::optional<MeshBounds::Box> box = MeshBounds::read(buffer);
            if (box) {
                ++boxes;
                for (int k = 0; k < 3; ++k)
                    QVERIFY(std::isfinite(box->minimum[k]) && std::isfinite(box->maximum[k]));
            }
        }
    }
    // Damage in the vertices, the names or the padding leaves the bounds readable.
    QVERIFY(boxes > 0);
    for (qsizetype keep = 0; keep < good.size(); ++keep) {
        QByteArray bytes = good.left(keep);
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QVERIFY(!MeshBounds::read(buffer));
    }
}

// The meshes that ship with Quick 3D itself are what the check must take.
void tst_FileCache::meshesOfQtPass()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::QmlImportsPath)
            + QStringLiteral("/QtQuick3D/Helpers/meshes");
    QDirIterator files(folder, {QStringLiteral("*.mesh")}, QDir::Files);
    int checked = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString reason;
        QVERIFY2(MeshBounds::read(file, &reason), qPrintable(file.fileName() + QStringLiteral(": ") + reason));
        ++checked;
    }
    QVERIFY2(checked > 0, qPrintable(QStringLiteral("no meshes in ") + folder));
}

#include "tst_filecache.moc"
