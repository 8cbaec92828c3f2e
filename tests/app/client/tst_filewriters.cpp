// Every kind of file the client and its embedded server write, onto a full disk: each writer
// says that it could not write (its result, or its warning where that is all it has), the
// file it would have replaced keeps its content and no empty one appears; once the disk
// has room again the same write goes through.
#include "api/resources/serverbackuparchive.h"
#include "app/client/appsettingsproxy.h"
#include "app/client/embedded/backuparchive.h"
#include "app/client/frontendsettings.h"
#include "app/client/languagecontroller.h"
#include "communicator/secretprotector.h"
#include "models/statistics/spreadsheetexport.h"
#include "state/view3dbundlearchive.h"
#include "system/hardwarerpicontroller.h"
#include "system/networkconfigfiles.h"
#include "system/networksettings.h"
#include "system/processes.h"

#include "bundlezip.h"
#include "messagecapture.h"
#include "recordingcommandrunner.h"
#include "smallfilesystem.h"
#include "tarviktest.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Creates the parent folders, then writes unbuffered so that each byte goes straight to the file.
// With buffering, write() could count bytes that fail later on flushing, and a lack of room would
// go unseen here.
bool put(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
           && file.write(bytes) == bytes.size();
}

// Gives nullopt for a file that is absent or cannot be opened and an empty array for an empty
// file. fullDisk() needs that difference to tell "nothing appeared" from "an empty file was left".
std::optional<QByteArray> contentOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Outside the small disk: what the writers read from.
struct Sources
{
    QTemporaryDir dir;
    QString path(const QString &relative) const { return dir.filePath(relative); }
};

} // namespace

// One writer of the product. `run` does the write into the folder and gives what the
// writer answered (writers that answer nothing give true); `warning` is what the writer
// logs when it fails, required where the answer cannot say it.
struct FileWriter
{
    QString file; // relative to the folder
    // Content put in place before the disk is filled, which must still be there after the failed
    // write. With nullopt the file must be absent after the failure.
    std::optional<QByteArray> old;
    // A regular expression searched for in each captured warning. Left empty where the answer
    // alone tells of the failure.
    QString warning;
    bool answers = true;
    // Done once before the disk is filled (folders the writer expects).
    std::function<bool(const QDir &folder)> prepare;
    // Called twice per row, first on the full disk and then with room again, so each one builds
    // its writer anew and keeps nothing between the calls.
    std::function<bool(const QDir &folder, const Sources &sources)> run;
};
Q_DECLARE_METATYPE(FileWriter)

class tst_FileWriters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fullDisk_data();
    void fullDisk();

private:
    Sources m_sources;
};

// Fills the sources once for all rows. They lie outside the small disk, so the reading side keeps
// working while the target is full.
void tst_FileWriters::initTestCase()
{
    QVERIFY(m_sources.dir.isValid());
    QVERIFY(put(m_sources.path(u"data/notes.txt"_s), "the data folder's file"));
    // A server's data folder as its backup reads it.
    const QString backend = m_sources.path(u"backend"_s);
    QVERIFY(QDir().mkpath(backend));
    {
        // The inner block destroys the query and the database handle before removeDatabase() is
        // called. Qt warns about a connection still in use if either is alive at that point.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"filewriters"_s);
        db.setDatabaseName(backend + u"/storage.sqlite"_s);
        QVERIFY(db.open());
        QSqlQuery query(db);
        // SQLite writes its pages only with the first change, so the table gives the backup a real
        // database instead of an empty file.
        QVERIFY(query.exec(u"CREATE TABLE Zones (uid TEXT)"_s));
        db.close();
    }
    QSqlDatabase::removeDatabase(u"filewriters"_s);
    QString reason;
    // This archive is also the input of the "backup archive unpacked" row, so a failure here has
    // to stop the whole test.
    QCOMPARE(BackupArchive::write(m_sources.path(u"site.tkb2"_s), QDir(m_sources.path(u"data"_s)),
                                  {u"notes.txt"_s}, &reason),
             BackupArchive::Outcome::Done);
}

// The rows fill FileWriter by position: file, old content, warning pattern, whether it answers,
// preparation, write. The lambdas run later, in fullDisk(), so they may capture only by value.
void tst_FileWriters::fullDisk_data()
{
    QTest::addColumn<FileWriter>("writer");
    const QByteArray old = "the content it had";

    QTest::addRow("language choice") << FileWriter{
            LanguageController::FileName.toString(),
            R"({"locale": "ru_RU", "activeLayouts": []})"_ba,
            u"^The language choice could not be stored"_s,
            false,
            {},
            [](const QDir &folder, const Sources &) {
                LanguageController language(folder);
                // Keeps the locale and changes the layouts from none to "en", so that a successful
                // write differs from the old content, as the last check of fullDisk() demands.
                language.set(language.locale(), {u"en"_s});
                return true;
            }};
    QTest::addRow("client settings") << FileWriter{
            FrontendSettings::FileName,
            R"({"dark_theme": false})"_ba,
            u"^Can not write the client settings"_s,
            false,
            {},
            [](const QDir &folder, const Sources &) {
                // Written when it goes.
                FrontendSettings settings(nullptr, folder, false, false, false);
                // Inverts the value instead of setting a fixed one, so there is a change to store
                // whichever theme was loaded.
                settings.setDarkTheme(!settings.darkTheme());
                return true;
            }};
    // QML's store: a change of one value writes the whole file again.
    QTest::addRow("client INI store") << FileWriter{
            u"frontend.ini"_s,
            "[General]\nkept=the content it had\n"_ba,
            u"^Cannot write the client's settings file"_s,
            false,
            {},
            [](const QDir &folder, const Sources &) {
                AppSettingsProxy store(folder.filePath(u"frontend.ini"_s));
                // The 4000 characters make the new file far larger than the few dozen bytes it
                // replaces.
                store.setValue(u"shopContentX"_s, QString(4000, u'x'));
                return true;
            }};
    QTest::addRow("backup archive") << FileWriter{
            u"site.tkb2"_s, old, {}, true, {},
            [](const QDir &folder, const Sources &sources) {
                QString reason;
                // Any outcome but Done counts as a failure. The reason text is not compared.
                return BackupArchive::write(folder.filePath(u"site.tkb2"_s),
                                            QDir(sources.path(u"data"_s)), {u"notes.txt"_s},
                                            &reason)
                       == BackupArchive::Outcome::Done;
            }};
    // The target folder is made before the disk is filled, so the failure met is that of writing
    // notes.txt. There is no old file, so a failed extraction must leave none behind, not even a
    // partial one.
    QTest::addRow("backup archive unpacked") << FileWriter{
            u"unpacked/notes.txt"_s, std::nullopt, {}, true,
            [](const QDir &folder) { return folder.mkpath(u"unpacked"_s); },
            [](const QDir &folder, const Sources &sources) {
                QString reason;
                return BackupArchive::extract(sources.path(u"site.tkb2"_s),
                                              QDir(folder.filePath(u"unpacked"_s)), {}, &reason)
                       == BackupArchive::Outcome::Done;
            }};
    QTest::addRow("server's own backup archive") << FileWriter{
            u"server.tkb2"_s, old, {}, true, {},
            [](const QDir &folder, const Sources &sources) {
                QString reason;
                return ServerBackupArchive::write(sources.path(u"backend"_s),
                                                  folder.filePath(u"server.tkb2"_s), &reason);
            }};
    QTest::addRow("3D bundle unpacked") << FileWriter{
            u"bundle/mesh.bin"_s, std::nullopt, {}, true,
            [](const QDir &folder) { return folder.mkpath(u"bundle"_s); },
            [](const QDir &folder, const Sources &) {
                // The archive is built in memory, so only the unpacked file of 6144 bytes needs
                // room on the disk.
                const QByteArray archive = BundleZip::zip({{u"mesh.bin"_s, QByteArray(6144, 'm')}});
                return View3DBundleArchive::unpack(archive, QDir(folder.filePath(u"bundle"_s)), {});
            }};
    for (const auto format : {SpreadsheetExport::Csv, SpreadsheetExport::Xlsx}) {
        const QString name = format == SpreadsheetExport::Csv ? u"table.csv"_s : u"table.xlsx"_s;
        // Adds one row per format, named "spreadsheet table.csv" and "spreadsheet table.xlsx". The
        // lambda copies format and name because both loop variables are gone when it runs.
        QTest::addRow("spreadsheet %s", qPrintable(name)) << FileWriter{
                name, old, {}, true, {},
                [format, name](const QDir &folder, const Sources &) {
                    SpreadsheetExport table;
                    for (int row = 0; row < 100; ++row)
                        table.setValue(QString::number(row), u"value"_s, row * 1.5);
                    // A null result from save() is taken as the failure, so the negation turns it
                    // into the common "true means done".
                    return !table.save(format, folder.filePath(name)).isNull();
                }};
    }
    QTest::addRow("network settings") << FileWriter{
            u"network.json"_s, old, {}, true, {},
            [](const QDir &folder, const Sources &) {
                NetworkSettings settings;
                settings.dns = {QHostAddress(u"192.0.2.53"_s)};
                return settings.save(folder.filePath(u"network.json"_s));
            }};
    // The first character, the leading slash, is dropped to make the path relative to the folder.
    // QDir::filePath() returns an absolute path unchanged, which would point the checks at the
    // real system instead of the small disk given as system root.
    QTest::addRow("resolver drop-in") << FileWriter{
            QString::fromLatin1(NetworkConfigFiles::ResolvedDropIn).mid(1), old, {}, true, {},
            [](const QDir &folder, const Sources &) {
                return NetworkConfigFiles(SystemRoot(folder.path()))
                        .writeResolvedDropIn({QHostAddress(u"192.0.2.53"_s)});
            }};
    QTest::addRow("updater hand-over") << FileWriter{
            QString::fromLatin1(HardwareRPiController::UpdaterArgumentsFile).mid(1), old, {}, true,
            {},
            [](const QDir &folder, const Sources &) {
                // Declared before the Processes that borrows it, so it is destroyed after it.
                RecordingCommandRunner runner;
                Processes processes(Processes::borrowed(runner));
                HardwareRPiController controller(processes, SystemRoot(folder.path()));
                return controller.runUpdater(
                        QString::fromLatin1(HardwareRPiController::RestoreBackupCommand),
                        u"/tmp/site.tkb2"_s);
            }};
    QTest::addRow("key file") << FileWriter{
            u"client.key"_s, std::nullopt, {}, true, {},
            [](const QDir &folder, const Sources &) {
                SecretProtector::Options options;
                // With the credential store off, the key has to go to the file, and that is the
                // write under test.
                options.useCredentialStore = false;
                options.keyFilePath = folder.filePath(u"client.key"_s);
                SecretProtector protector(options);
                return protector.protect(u"secret"_s).has_value();
            }};
}

void tst_FileWriters::fullDisk()
{
    QFETCH(FileWriter, writer);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Declared after the temporary folder it is mounted on, so it is destroyed first.
    const SmallFileSystem disk(dir.path(), u"size=256k"_s);
    // Without the mount the writes would land on the ordinary disk, which has room, and the row
    // would fail for no fault of the writer.
    if (!disk.isMounted())
        QSKIP("no right to mount a small file system here");
    const QDir folder(dir.path());
    const QString path = folder.filePath(writer.file);
    // Folders, old content and preparation all come before fill(), because each of them needs room
    // itself.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    if (writer.old)
        QVERIFY(put(path, *writer.old));
    if (writer.prepare)
        QVERIFY(writer.prepare(folder));
    QVERIFY(disk.fill());

    // Capturing starts only after the setup, so its messages cannot pass for the writer's warning.
    const MessageCapture capture;
    const auto warned = [&] {
        // An empty pattern would match every text, so a row without one must never count as having
        // warned.
        if (writer.warning.isEmpty())
            return false;
        const QRegularExpression pattern(writer.warning);
        const QStringList warnings = MessageCapture::warnings();
        return std::any_of(warnings.cbegin(), warnings.cend(),
                           [&](const QString &text) { return pattern.match(text).hasMatch(); });
    };
    const bool answered = writer.run(folder, m_sources);
    if (writer.answers)
        QVERIFY2(!answered, "the write onto a full disk was answered as done");
    else
        QVERIFY2(warned(), qPrintable(u"no warning: "_s + MessageCapture::warnings().join(u" | "_s)));
    // Compares the optionals, so one check covers both cases. For the key file, whose old value is
    // nullopt, an empty client.key would read as an empty array and fail here.
    QCOMPARE(contentOf(path), writer.old);

    QVERIFY(disk.free());
    // Drops the warnings of the failed run. Otherwise warned() would find them again after the
    // second run.
    MessageCapture::clear();
    QVERIFY2(writer.run(folder, m_sources), qPrintable(MessageCapture::warnings().join(u" | "_s)));
    if (!writer.answers)
        QVERIFY2(!warned(), qPrintable(MessageCapture::warnings().join(u" | "_s)));
    const std::optional<QByteArray> written = contentOf(path);
    QVERIFY(written);
    QVERIFY(!written->isEmpty());
    // A row with old content needs new bytes here, since finding the old ones would mean that the
    // write did nothing. For a row without old content the check holds once the file exists.
    QVERIFY(written != writer.old);
}

TARVIK_TEST_MAIN(tst_FileWriters)
#include "tst_filewriters.moc"
