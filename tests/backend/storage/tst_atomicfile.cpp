/*
 * Runs AtomicFile's write, copy and writeByName against a real folder and checks that a call
 * either puts the whole new content in place or leaves the old state behind. A test typically
 * prepares the target file, calls AtomicFile once, then compares the error text, the target's
 * content and the listing of the folder, where a forgotten temporary file would show. Tests of a
 * failing disk put a small file system at the test folder first and are skipped where it cannot be
 * mounted. The folder is renewed before each test function and data row, so no state passes from
 * one to the next.
 */
#include "storage/atomicfile.h"

#include "readonlyfolder.h"
#include "smallfilesystem.h"
#include "tarviktest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <optional>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Sets the process's umask for the fixture's lifetime.
class Umask
{
public:
    // umask() returns the mask it replaces, so one call both sets the new one and saves the old.
    // The mask belongs to the whole process, so it also affects files the test itself creates
    // while the object lives.
    explicit Umask(mode_t mask)
        : m_saved(::umask(mask))
    { }
    ~Umask() { ::umask(m_saved); }
    // A copy would put the saved mask back a second time, perhaps in the middle of another
    // fixture's lifetime.
    Umask(const Umask &) = delete;
    Umask &operator=(const Umask &) = delete;

private:
    mode_t m_saved;
};

// Uses lstat, so a symbolic link reports its own mode and not that of its target. A failed call
// gives mode_t(-1), which has bits outside 07777 and so can never equal a mode that was really
// read.
mode_t modeOf(const QString &path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return mode_t(-1);
    // Drops the file type bits and keeps the permissions with the set-user-ID, set-group-ID and
    // sticky bits, so that an unexpected special bit fails a comparison too.
    return info.st_mode & 07777;
}

// A file that cannot be opened gives a marker text instead of an empty array. Otherwise the rows
// that expect an empty file would also pass with no file at all.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Prepares a file without going through AtomicFile. Unbuffered writing makes the result of write()
// the system's own answer; with a buffer, a refusal could come only at the flush, after this
// function had returned true.
bool put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
           && file.write(bytes) == bytes.size();
}

// Everything in the folder, hidden files included.
QStringList entriesOf(const QString &folder)
{
    // QDir::System is needed for dangling links, which Qt leaves out of a listing otherwise. The
    // fixed order by name lets two listings be compared directly.
    return QDir(folder).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class tst_AtomicFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void writes_data();
    void writes();
    void replacesLinkNotTarget();
    void writerMaySeek();

    void fullDisk_data();
    void fullDisk();
    void moreThanTheDisk();
    void readOnlyDisk();
    void refusedPlaces_data();
    void refusedPlaces();
    void writerFailure_data();
    void writerFailure();

    void permissions_data();
    void permissions();
    void noReplace_data();
    void noReplace();

    void concurrentWritersLeaveOneWhole();

    void copy_data();
    void copy();
    void writeByName_data();
    void writeByName();

private:
    QString folder() const { return m_dir->path(); }
    QString target() const { return m_dir->filePath(u"file.bin"_s); }

    // Optional so that init() can destroy one folder and create the next in the same member.
    std::optional<QTemporaryDir> m_dir;
};

void tst_AtomicFile::init()
{
    // emplace() first destroys the folder of the previous row, which removes it with its content,
    // and then creates a new one.
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
}

// An empty optional in "before" means that no file exists, which differs from an existing empty
// file. The lengths go both ways: with 10000 old bytes and 5 new ones, an overwrite in place
// without truncation would leave 9995 old bytes at the end.
void tst_AtomicFile::writes_data()
{
    QTest::addColumn<std::optional<QByteArray>>("before");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addRow("new file") << std::optional<QByteArray>() << QByteArray("content");
    QTest::addRow("new empty file") << std::optional<QByteArray>() << QByteArray();
    QTest::addRow("replaces a longer one")
            << std::optional<QByteArray>(QByteArray(10000, 'o')) << QByteArray("short");
    QTest::addRow("replaces a shorter one")
            << std::optional<QByteArray>(QByteArray("o")) << QByteArray(300000, 'n');
    QTest::addRow("empties one") << std::optional<QByteArray>(QByteArray("old")) << QByteArray();
}

void tst_AtomicFile::writes()
{
    QFETCH(std::optional<QByteArray>, before);
    QFETCH(QByteArray, bytes);
    if (before)
        QVERIFY(put(target(), *before));
    // The text is set beforehand to show that a successful write does not touch the caller's error
    // string, not even to clear it.
    QString error = u"untouched"_s;
    QVERIFY(AtomicFile::write(target(), bytes, &error));
    QCOMPARE(error, u"untouched"_s);
    QCOMPARE(contentOf(target()), bytes);
    // The exact listing proves that the temporary file is gone after success.
    QCOMPARE(entriesOf(folder()), QStringList{u"file.bin"_s});
}

// Symbolic links are not followed: the link's own place gets the file.
void tst_AtomicFile::replacesLinkNotTarget()
{
    const QString elsewhere = m_dir->filePath(u"elsewhere"_s);
    QVERIFY(put(elsewhere, "not ours"));
    // The first argument is what the link points to, the second is the link itself, so the
    // target's name is now a link to "elsewhere".
    QVERIFY(QFile::link(elsewhere, target()));
    QString error;
    QVERIFY2(AtomicFile::write(target(), "new", &error), qPrintable(error));
    QVERIFY(!QFileInfo(target()).isSymLink());
    QCOMPARE(contentOf(target()), QByteArray("new"));
    // Had the write gone through the link, this file would hold "new" and the check of the
    // target's content would still pass.
    QCOMPARE(contentOf(elsewhere), QByteArray("not ours"));
}

// An archive writer goes back to fill in sizes once it knows them.
void tst_AtomicFile::writerMaySeek()
{
    QString error;
    QVERIFY2(AtomicFile::write(
                     target(),
                     [](QIODevice &device, QString *) {
                         // The first write fills bytes 0 to 7 with four placeholders and "body".
                         // Seeking to 0 overwrites the placeholders with "head", and seeking to 8
                         // returns to the end for "tail", giving 12 bytes. A device that only
                         // appends would fail here.
                         return device.write("....body") == 8 && device.seek(0)
                                && device.write("head") == 4 && device.seek(8)
                                && device.write("tail") == 4;
                     },
                     &error),
             qPrintable(error));
    QCOMPARE(contentOf(target()), QByteArray("headbodytail"));
}

// Sizes are chosen by when the lack of space can come to light: at the final commit for content
// that fits a buffer, or already during writing for 100000 bytes. Each size is tried with and
// without an old file to preserve.
void tst_AtomicFile::fullDisk_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("callback");
    QTest::addColumn<bool>("existing");
    // 6,144 bytes fit one buffer of a buffered save file, which the disk refuses only in
    // its commit.
    for (const bool existing : {false, true}) {
        const char *over = existing ? "over a file" : "new file";
        QTest::addRow("one buffer, %s", over) << QByteArray(6144, 'p') << false << existing;
        QTest::addRow("one byte, %s", over) << QByteArray(1, 'p') << false << existing;
        QTest::addRow("several buffers, %s", over) << QByteArray(100000, 'p') << false << existing;
        // This writer reports success whatever its write returned, so the failure has to be
        // noticed by AtomicFile itself.
        QTest::addRow("writer ignoring its write, %s", over)
                << QByteArray(6144, 'p') << true << existing;
    }
}

void tst_AtomicFile::fullDisk()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, callback);
    QFETCH(bool, existing);
    const SmallFileSystem disk(folder());
    if (!disk.isMounted())
        QSKIP("no right to mount a small file system here");
    // The old file must be written before the disk is filled, as there is no room for it
    // afterwards.
    if (existing)
        QVERIFY(put(target(), "old content"));
    QVERIFY(disk.fill());
    // Taken after fill(), so anything that filling leaves in the folder belongs to the expected
    // listing.
    const QStringList before = entriesOf(folder());

    QString error;
    const bool written = callback ? AtomicFile::write(
                                 target(),
                                 [&bytes](QIODevice &device, QString *) {
                                     // The result is dropped on purpose and true is returned,
                                     // which is the case this row is about.
                                     device.write(bytes);
                                     return true;
                                 },
                                 &error)
                                  : AtomicFile::write(target(), bytes, &error);
    QVERIFY(!written);
    // The expected text comes from the same system call as the real one, so the check does not
    // depend on the language of the messages. Text around it is allowed.
    QVERIFY2(error.contains(qt_error_string(ENOSPC)), qPrintable(error));
    QCOMPARE(entriesOf(folder()), before);
    if (existing)
        QCOMPARE(contentOf(target()), QByteArray("old content"));

    // The space was all that was missing.
    QVERIFY(disk.free());
    // The same call on the same path now succeeds, so the failed attempt left nothing behind that
    // blocks a later one.
    QVERIFY2(AtomicFile::write(target(), bytes, &error), qPrintable(error));
    QCOMPARE(contentOf(target()), bytes);
}

// The disk takes the first part of the content and refuses the rest.
void tst_AtomicFile::moreThanTheDisk()
{
    const SmallFileSystem disk(folder());
    if (!disk.isMounted())
        QSKIP("no right to mount a small file system here");
    QVERIFY(put(target(), "old content"));
    QString error;
    // The disk is not filled first, so writing gets under way before space runs out, and a partly
    // written new file has to be removed again.
    QVERIFY(!AtomicFile::write(target(), QByteArray(300000, 'p'), &error));
    QVERIFY2(error.contains(qt_error_string(ENOSPC)), qPrintable(error));
    QCOMPARE(contentOf(target()), QByteArray("old content"));
    // Without a fill() the listing can be spelled out: only the old file may remain.
    QCOMPARE(entriesOf(folder()), QStringList{u"file.bin"_s});
}

void tst_AtomicFile::readOnlyDisk()
{
    const SmallFileSystem disk(folder());
    if (!disk.isMounted())
        QSKIP("no right to mount a small file system here");
    QVERIFY(put(target(), "old content"));
    // The order matters: the old content has to be in place before the disk refuses writes.
    QVERIFY(disk.makeReadOnly());
    QString error;
    QVERIFY(!AtomicFile::write(target(), "new content", &error));
    QVERIFY2(error.contains(qt_error_string(EROFS)), qPrintable(error));
    QCOMPARE(contentOf(target()), QByteArray("old content"));
}

// Places are relative to the test folder, in which "sub" and "locked" exist and "missing" does
// not. "sub/" ends in a slash and so names no file, while "sub" names one whose place is taken by
// a folder; the two must give different reasons.
void tst_AtomicFile::refusedPlaces_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("reason");
    QTest::addRow("no file name") << QString() << u"no file name"_s;
    QTest::addRow("folder name") << u"sub/"_s << u"no file name"_s;
    QTest::addRow("missing folder") << u"missing/file.bin"_s << qt_error_string(ENOENT);
    QTest::addRow("a folder in the place") << u"sub"_s << qt_error_string(EISDIR);
    QTest::addRow("read-only folder") << u"locked/file.bin"_s << qt_error_string(EACCES);
}

void tst_AtomicFile::refusedPlaces()
{
    QFETCH(QString, place);
    QFETCH(QString, reason);
    QVERIFY(QDir(folder()).mkpath(u"sub"_s));
    QVERIFY(QDir(folder()).mkpath(u"locked"_s));
    const QStringList before = entriesOf(folder());
    // The folder must exist before it is locked, and the listing is taken first. The lock holds
    // until the end of the test, so it covers the write.
    const ReadOnlyFolder locked(m_dir->filePath(u"locked"_s));
    QString error;
    // An empty place has to stay an empty path. Joined to the folder it would name the folder
    // instead and test another case.
    const QString path = place.isEmpty() ? QString() : m_dir->filePath(place);
    QVERIFY(!AtomicFile::write(path, "content", &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(entriesOf(folder()), before);
    // The listing of the test folder does not reach into its subfolders, so a temporary file left
    // in one of these would go unnoticed without the two extra checks.
    QVERIFY(entriesOf(m_dir->filePath(u"sub"_s)).isEmpty());
    QVERIFY(entriesOf(m_dir->filePath(u"locked"_s)).isEmpty());
}

// A writer that fails without giving a reason gets a general text, so the caller never sees an
// empty error for a failed write.
void tst_AtomicFile::writerFailure_data()
{
    QTest::addColumn<QString>("writerReason");
    QTest::addColumn<QString>("reason");
    QTest::addRow("with a reason")
            << u"the archive could not be closed"_s << u"the archive could not be closed"_s;
    QTest::addRow("without one") << QString() << u"the content could not be made"_s;
}

void tst_AtomicFile::writerFailure()
{
    QFETCH(QString, writerReason);
    QFETCH(QString, reason);
    QVERIFY(put(target(), "old content"));
    QString error;
    QVERIFY(!AtomicFile::write(
            target(),
            [&writerReason](QIODevice &device, QString *why) {
                // Some bytes are already written when the writer gives up, so there is partial
                // content to throw away.
                device.write("half of the new");
                if (!writerReason.isEmpty())
                    *why = writerReason;
                return false;
            },
            &error));
    // Compared for equality, unlike the system errors: the writer's reason is passed on with
    // nothing added.
    QCOMPARE(error, reason);
    QCOMPARE(contentOf(target()), QByteArray("old content"));
    QCOMPARE(entriesOf(folder()), QStringList{u"file.bin"_s});
}

// With no permissions asked, a new file gets 0666 less the umask: 022 gives 0644 and 077 gives
// 0600. An existing file passes its mode on to its replacement, and asked permissions override
// both. Modes are written in octal as chmod takes them.
void tst_AtomicFile::permissions_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("existingMode"); // -1: no file yet
    QTest::addColumn<int>("asked"); // -1: none asked
    QTest::addColumn<int>("mode");
    using P = QFileDevice;
    // Qt's permission flags have other bit values than the octal modes, so these two numbers are
    // only for the "asked" column: the first corresponds to 0600, the second to 0644.
    const int ownerOnly = int((P::ReadOwner | P::WriteOwner).toInt());
    const int readable = int((P::ReadOwner | P::WriteOwner | P::ReadGroup | P::ReadOther).toInt());
    QTest::addRow("new, usual umask") << 022 << -1 << -1 << 0644;
    QTest::addRow("new, strict umask") << 077 << -1 << -1 << 0600;
    QTest::addRow("existing keeps its own") << 022 << 0640 << -1 << 0640;
    QTest::addRow("existing owner-only keeps it") << 0 << 0600 << -1 << 0600;
    QTest::addRow("owner-only asked, new, no umask") << 0 << -1 << ownerOnly << 0600;
    QTest::addRow("owner-only asked over a readable one") << 022 << 0644 << ownerOnly << 0600;
    QTest::addRow("readable asked over an owner-only one") << 022 << 0600 << readable << 0644;
    // Less the umask of 077, the asked 0644 would shrink to 0600; the row expects it unchanged.
    QTest::addRow("asked ones are exact, not less the umask") << 077 << -1 << readable << 0644;
}

void tst_AtomicFile::permissions()
{
    QFETCH(int, umask);
    QFETCH(int, existingMode);
    QFETCH(int, asked);
    QFETCH(int, mode);
    // Set before anything is created and restored on every way out, including an early return from
    // a failed check.
    const Umask mask(mode_t(umask & 0777));
    if (existingMode >= 0) {
        QVERIFY(put(target(), "old"));
        // The mode put() gives depends on the umask, while chmod does not, so the starting mode is
        // exact.
        QCOMPARE(::chmod(QFile::encodeName(target()).constData(), mode_t(existingMode)), 0);
    }
    AtomicFile::Options options;
    // Where nothing is asked, the option keeps its default, which is the case under test in the
    // rows with -1.
    if (asked >= 0)
        options.permissions = QFileDevice::Permissions::fromInt(asked);
    // The content is written only once the new file has its final permissions.
    QList<int> pendingModes;
    QString error;
    QVERIFY2(AtomicFile::write(
                     target(),
                     [&](QIODevice &device, QString *) {
                         // While the writer runs, the old file is still in place and the new one
                         // stands beside it under another name. Anything that is not "file.bin" is
                         // therefore the pending file, and its mode is recorded before the secret
                         // is written.
                         for (const QString &name : entriesOf(folder())) {
                             if (name != u"file.bin"_s)
                                 pendingModes.append(int(modeOf(m_dir->filePath(name))));
                         }
                         return device.write("secret") == 6;
                     },
                     &error, options),
             qPrintable(error));
    // Comparing the whole list also proves that there was exactly one pending file. Had it been
    // readable by others at first and restricted later, its recorded mode would differ here.
    QCOMPARE(pendingModes, QList<int>{mode});
    QCOMPARE(int(modeOf(target())), mode);
    QCOMPARE(contentOf(target()), QByteArray("secret"));
}

void tst_AtomicFile::noReplace_data()
{
    QTest::addColumn<QString>("existing"); // "", "file" or "link"
    QTest::addColumn<bool>("written");
    QTest::addRow("nothing there") << QString() << true;
    QTest::addRow("a file there") << u"file"_s << false;
    // A check that follows links would find nothing behind this name and take the place for free.
    // The link itself must count as occupying it.
    QTest::addRow("a dangling link there") << u"link"_s << false;
}

void tst_AtomicFile::noReplace()
{
    QFETCH(QString, existing);
    QFETCH(bool, written);
    if (existing == u"file"_s)
        QVERIFY(put(target(), "first key"));
    else if (existing == u"link"_s)
        QVERIFY(QFile::link(m_dir->filePath(u"nowhere"_s), target()));
    // Holds the old file or the link, or nothing, and must be the same after a refusal.
    const QStringList before = entriesOf(folder());
    AtomicFile::Options options;
    // Turns the usual replacement off: an occupied name now makes the write fail.
    options.replace = false;
    QString error;
    QCOMPARE(AtomicFile::write(target(), "second key", &error, options), written);
    if (written) {
        QCOMPARE(contentOf(target()), QByteArray("second key"));
        QCOMPARE(entriesOf(folder()), QStringList{u"file.bin"_s});
        return;
    }
    // The refusal carries the system's own "exists" error for the link as well as for the file.
    QVERIFY2(error.contains(qt_error_string(EEXIST)), qPrintable(error));
    QCOMPARE(entriesOf(folder()), before);
    if (existing == u"file"_s)
        QCOMPARE(contentOf(target()), QByteArray("first key"));
    else
        QVERIFY(QFileInfo(target()).isSymLink());
}

// Each writer has a new file of its own: whichever rename comes last, the file holds one
// writer's content whole, and nothing else is left.
void tst_AtomicFile::concurrentWritersLeaveOneWhole()
{
    QList<QByteArray> contents;
    for (int writer = 0; writer < 8; ++writer)
        contents.append(QByteArray(20000 + writer, char('a' + writer)));
    const QString path = target();
    // blockingMapped returns only after the last writer is done, so the checks below see the final
    // state. The path is captured by value and shared by the writers.
    const QList<bool> results
            = QtConcurrent::blockingMapped(contents, [path](const QByteArray &bytes) {
                  bool all = true;
                  for (int round = 0; round < 20; ++round)
                      all = AtomicFile::write(path, bytes) && all;
                  return all;
              });
    // 8 writers with 20 rounds make 160 writes, and not one may fail because another writer got in
    // between.
    QCOMPARE(results, QList<bool>(contents.size(), true));
    QVERIFY(contents.contains(contentOf(target())));
    QCOMPARE(entriesOf(folder()), QStringList{u"file.bin"_s});
}

void tst_AtomicFile::copy_data()
{
    QTest::addColumn<QString>("source"); // "file", "missing", "folder" or an existing path
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<QString>("reason"); // empty: copied
    QTest::addRow("whole, in several chunks") << u"file"_s << false << QString();
    QTest::addRow("missing source") << u"missing"_s << false << u"cannot be read"_s;
    QTest::addRow("a folder as the source") << u"folder"_s << false << u"cannot be read"_s;
    // Opens, but its first read fails (offset 0 is no mapped address): no end of file.
    QTest::addRow("a source whose read fails")
            << u"/proc/self/mem"_s << false << u"cannot be read"_s;
    QTest::addRow("full disk") << u"file"_s << true << qt_error_string(ENOSPC);
}

void tst_AtomicFile::copy()
{
    QFETCH(QString, source);
    QFETCH(bool, fullDisk);
    QFETCH(QString, reason);
    // The source lies outside the small disk, which holds the copy alone.
    QTemporaryDir sources;
    QVERIFY(sources.isValid());
    // An absolute source is used as it stands. For "missing" the path is built but nothing is
    // created there.
    const QString from = source.startsWith(u'/') ? source : sources.filePath(u"source"_s);
    const QByteArray content(700000, 's');
    if (source == u"file"_s)
        QVERIFY(put(from, content));
    else if (source == u"folder"_s)
        QVERIFY(QDir().mkpath(from));
    // Mounted only in the row that needs it, yet declared here so that it stays mounted until the
    // test ends.
    std::optional<SmallFileSystem> disk;
    if (fullDisk) {
        // With size=1m an empty disk could take the 700,000 bytes, so it is the filling that makes
        // the copy fail.
        disk.emplace(folder(), u"size=1m"_s);
        if (!disk->isMounted())
            QSKIP("no right to mount a small file system here");
    }
    // Must come after the mount, which hides what the folder held before.
    QVERIFY(put(target(), "old content"));
    if (disk)
        QVERIFY(disk->fill());
    const QStringList before = entriesOf(folder());
    QString error;
    const bool copied = AtomicFile::copy(from, target(), &error);
    if (reason.isEmpty()) {
        QVERIFY2(copied, qPrintable(error));
        QCOMPARE(contentOf(target()), content);
        QCOMPARE(entriesOf(folder()), QStringList{u"file.bin"_s});
        return;
    }
    QVERIFY(!copied);
    QVERIFY2(error.contains(reason), qPrintable(error));
    // A source that fails, even one that opens and fails at its first read, must not replace the
    // old file with an empty or shortened one.
    QCOMPARE(contentOf(target()), QByteArray("old content"));
    QCOMPARE(entriesOf(folder()), before);
}

void tst_AtomicFile::writeByName_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<bool>("refuses");
    QTest::addColumn<QString>("reason"); // empty: written
    QTest::addRow("written by name") << false << false << QString();
    QTest::addRow("full disk") << true << false << qt_error_string(ENOSPC);
    QTest::addRow("writer refuses") << false << true << u"the workbook could not be closed"_s;
}

// As a library that opens the file by its name itself, buffered, and says what it got.
void tst_AtomicFile::writeByName()
{
    QFETCH(bool, fullDisk);
    QFETCH(bool, refuses);
    QFETCH(QString, reason);
    std::optional<SmallFileSystem> disk;
    if (fullDisk) {
        disk.emplace(folder());
        if (!disk->isMounted())
            QSKIP("no right to mount a small file system here");
    }
    QVERIFY(put(target(), "old content"));
    // A mode that a newly created file would not get under the usual umask, so finding it again at
    // the end shows that it was carried over.
    QCOMPARE(::chmod(QFile::encodeName(target()).constData(), 0640), 0);
    if (disk)
        QVERIFY(disk->fill());
    const QStringList before = entriesOf(folder());
    const QByteArray content(6144, 'w');
    QString error;
    const bool written = AtomicFile::writeByName(
            target(),
            [&](const QString &name, QString *why) {
                if (refuses) {
                    *why = reason;
                    return false;
                }
                // The writer opens the name it was handed and not the target, which it must leave
                // alone.
                QFile file(name);
                // The 6,144 bytes can stay in QFile's buffer, so write() may succeed on a full
                // disk. The explicit flush brings the failure out while the error text can still
                // be read; left to the destructor, it would be lost.
                if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                    || file.write(content) != content.size() || !file.flush()) {
                    *why = file.errorString();
                    return false;
                }
                return true;
            },
            &error);
    if (reason.isEmpty()) {
        QVERIFY2(written, qPrintable(error));
        QCOMPARE(contentOf(target()), content);
        // The mode survives although the file was opened and truncated by name.
        QCOMPARE(int(modeOf(target())), 0640);
        QCOMPARE(entriesOf(folder()), QStringList{u"file.bin"_s});
        return;
    }
    QVERIFY(!written);
    QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(contentOf(target()), QByteArray("old content"));
    QCOMPARE(entriesOf(folder()), before);
}

TARVIK_TEST_MAIN(tst_AtomicFile)
#include "tst_atomicfile.moc"
