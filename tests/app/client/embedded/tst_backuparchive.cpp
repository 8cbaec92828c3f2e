// The client's reader of backup archives, on archives the test writes itself: repeated
// names, bombs and lying sizes are refused before anything reaches the data folder.
#include "app/client/embedded/backuparchive.h"

#include "bundlezip.h"
#include "tarviktest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfileinfo.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using BundleZip::Entry;

// The files below the folder, relative, sorted.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

// Every size the archive's headers give for its entries, central directory and local
// headers alike, set to `declared`: the data stays as written.
QByteArray withDeclaredSize(QByteArray archive, quint32 declared)
{
    const auto patch = [&archive, declared](const QByteArray &signature, int offset) {
        for (qsizetype at = archive.indexOf(signature); at >= 0;
             at = archive.indexOf(signature, at + 4)) {
            for (int i = 0; i < 4; ++i)
                archive[at + offset + i] = char((declared >> (8 * i)) & 0xff);
        }
    };
    patch(QByteArrayLiteral("PK\x01\x02"), 24);
    patch(QByteArrayLiteral("PK\x03\x04"), 22);
    return archive;
}

} // namespace

class tst_BackupArchive : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void soundArchiveIsExtracted();
    void refusedWhole_data();
    void refusedWhole();
    void ratioBound_data();
    void ratioBound();

private:
    QString writeArchive(const QByteArray &bytes);
    BackupArchive::Outcome extract(const QString &archive, const BackupArchive::Limits &limits,
                                   QString *reason);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_BackupArchive::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(m_dir->filePath(u"target"_s)));
}

QString tst_BackupArchive::writeArchive(const QByteArray &bytes)
{
    const QString path = m_dir->filePath(u"archive.tkb2"_s);
    QFile file(path);
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

BackupArchive::Outcome tst_BackupArchive::extract(const QString &archive,
                                                  const BackupArchive::Limits &limits,
                                                  QString *reason)
{
    return BackupArchive::extract(archive, QDir(m_dir->filePath(u"target"_s)), limits, reason);
}

void tst_BackupArchive::soundArchiveIsExtracted()
{
    const QString archive = writeArchive(BundleZip::zip(
            {{u"backend/"_s, {}}, {u"backend/storage.sqlite"_s, "storage"}, {u"db/x"_s, "x"}}));
    QVERIFY(!archive.isEmpty());
    QString reason;
    QCOMPARE(extract(archive, {}, &reason), BackupArchive::Outcome::Done);
    QCOMPARE(filesBelow(m_dir->filePath(u"target"_s)),
             QStringList({u"backend/storage.sqlite"_s, u"db/x"_s}));
}

void tst_BackupArchive::refusedWhole_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QString>("reason");

    const std::vector<Entry> sound{{u"backend/storage.sqlite"_s, "first"}, {u"db/x"_s, "x"}};
    std::vector<Entry> repeated = sound;
    repeated.push_back({u"backend/storage.sqlite"_s, "second"});
    QTest::addRow("repeated file") << BundleZip::zip(repeated) << u"given twice"_s;
    std::vector<Entry> sameBytes = sound;
    sameBytes.push_back({u"db/x"_s, "x"});
    QTest::addRow("repeated file, same bytes") << BundleZip::zip(sameBytes) << u"given twice"_s;
    std::vector<Entry> folders = sound;
    folders.push_back({u"db/"_s, {}});
    folders.push_back({u"db/"_s, {}});
    QTest::addRow("repeated folder") << BundleZip::zip(folders) << u"given twice"_s;
    std::vector<Entry> fileAndFolder = sound;
    fileAndFolder.push_back({u"db/x/"_s, {}});
    QTest::addRow("file and folder of one name")
            << BundleZip::zip(fileAndFolder) << u"given twice"_s;

    // The headers say 8 bytes; the data inflates to a megabyte.
    QTest::addRow("sizes that lie")
            << withDeclaredSize(BundleZip::zip({{u"db/x"_s, QByteArray(1 << 20, '\0')}}), 8)
            << QString();
}

void tst_BackupArchive::refusedWhole()
{
    QFETCH(QByteArray, archive);
    QFETCH(QString, reason);
    const QString path = writeArchive(archive);
    QVERIFY(!path.isEmpty());

    QString why;
    QCOMPARE(extract(path, {}, &why), BackupArchive::Outcome::Failed);
    QVERIFY2(why.contains(reason), qPrintable(why));
    // Checked before the first byte is written, or the lying entry is cut off at what it
    // declared: nothing past that lands in the folder.
    qint64 bytes = 0;
    for (const QString &file : filesBelow(m_dir->filePath(u"target"_s)))
        bytes += QFileInfo(m_dir->filePath(u"target/"_s + file)).size();
    QVERIFY(bytes <= 8);
    if (!reason.isEmpty())
        QCOMPARE(filesBelow(m_dir->filePath(u"target"_s)), QStringList());
}

void tst_BackupArchive::ratioBound_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<int>("ratioAbove");
    QTest::addColumn<bool>("defaults");
    QTest::addColumn<bool>("accepted");

    // Zeros deflate about a thousand to one, as bombs do; a site's databases unpack to
    // less than seventy times their archive.
    const QByteArray zeros
            = BundleZip::zip({{u"backend/storage.sqlite"_s, "storage"},
                              {u"db/statistics.sqlite"_s, QByteArray(16 << 20, '\0')}});
    QTest::addRow("bomb under the default bound") << zeros << 0 << true << false;
    QTest::addRow("ratio at the bound") << zeros << 0 << false << true;
    QTest::addRow("ratio one past the bound") << zeros << 1 << false << false;
    // Several entries each under the bound may not sum past it.
    const QByteArray parts = BundleZip::zip({{u"db/a"_s, QByteArray(1 << 20, '\0')},
                                             {u"db/b"_s, QByteArray(1 << 20, '\0')},
                                             {u"db/c"_s, QByteArray(1 << 20, '\0')}});
    QTest::addRow("entries at the bound together") << parts << 0 << false << true;
    QTest::addRow("entries past the bound together") << parts << 1 << false << false;
}

// With a bound of r, an archive of S bytes may unpack to r × S bytes: the test sets the
// smallest r that admits the archive, or one less.
void tst_BackupArchive::ratioBound()
{
    QFETCH(QByteArray, archive);
    QFETCH(int, ratioAbove);
    QFETCH(bool, defaults);
    QFETCH(bool, accepted);
    const QString path = writeArchive(archive);
    QVERIFY(!path.isEmpty());
    BackupArchive::Limits limits;
    if (!defaults) {
        QuaZip zip(path);
        QVERIFY(zip.open(QuaZip::mdUnzip));
        qint64 total = 0;
        for (const QuaZipFileInfo64 &info : zip.getFileInfoList64())
            total += qint64(info.uncompressedSize);
        const qint64 size = QFileInfo(path).size();
        const int smallest = int((total + size - 1) / size);
        QVERIFY(smallest > 100);
        limits.maxUnpackedRatio = smallest - ratioAbove;
    }

    QString reason;
    QCOMPARE(extract(path, limits, &reason),
             accepted ? BackupArchive::Outcome::Done : BackupArchive::Outcome::Failed);
    if (accepted) {
        QCOMPARE(filesBelow(m_dir->filePath(u"target"_s)).size(), int(archive.count("PK\x01\x02")));
    } else {
        QVERIFY2(reason.contains(u"times the archive"_s), qPrintable(reason));
        QCOMPARE(filesBelow(m_dir->filePath(u"target"_s)), QStringList());
    }
}

TARVIK_TEST_MAIN(tst_BackupArchive)
#include "tst_backuparchive.moc"
