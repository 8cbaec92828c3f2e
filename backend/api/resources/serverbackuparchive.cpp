/*
 * Packs a server's databases and pictures into one zip archive while the server may keep running.
 * Everything is first copied into a temporary folder laid out like the archive: databases through
 * an SQLite snapshot, pictures as plain files. Only when all copies are made does writeZip read
 * them back by the collected names and write the archive atomically. Each step returns false with
 * a reason on failure, and the first failure ends the backup.
 */
#include "api/resources/serverbackuparchive.h"

#include "storage/atomicfile.h"
#include "storage/filemanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The archive's folder of the server's configuration, as the data folder names it.
const QString entryFolder = u"backend/"_s;
const QString configurationDatabase = u"storage.sqlite"_s;
const QStringList sceneDatabases{u"view3ditems_storage.sqlite"_s};
const QString pictureFolder = u"imagelayers"_s;
constexpr qint64 CopyChunkBytes = 256 * 1024;
constexpr int BusyTimeoutMs = 10000;

bool fail(QString *reason, const QString &text)
{
    // Callers may pass null when they do not want the text; the constant false lets them report
    // and return in one statement.
    if (reason)
        *reason = text;
    return false;
}

// A consistent copy of a database that its server keeps writing: SQLite reads one
// snapshot of it, committed transactions and the write-ahead log included, whatever the
// server commits meanwhile.
bool snapshot(const QString &database, const QString &copy, QString *reason)
{
    // Qt keeps connections by name for the whole process, so a fresh name keeps simultaneous
    // backups from replacing each other's connection.
    const QString connection = u"backup-"_s + QUuid::createUuid().toString(QUuid::Id128);
    bool done = false;
    QString error;
    {
        // The inner block ends the lives of `db` and `query` before removeDatabase, which requires
        // that nothing uses the connection any more.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
        db.setDatabaseName(database);
        // A locked database is waited for up to 10 seconds before the copy fails.
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1"_s.arg(BusyTimeoutMs));
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            // The copy's name is bound, never part of the statement.
            done = query.prepare(u"VACUUM INTO ?"_s);
            if (done) {
                // SQLite refuses to vacuum into a file that already has content, so `copy` must
                // name a new file; the fresh staging folder provides that.
                query.addBindValue(copy);
                done = query.exec();
            }
            if (!done)
                error = query.lastError().text();
            query.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (!done)
        return fail(reason, u"%1 cannot be copied: %2"_s.arg(database, error));
    return true;
}

bool copyFile(const QString &from, const QString &to, QString *reason)
{
    QString why;
    // Creates the missing parent folders too, and succeeds when they already exist, as for the
    // second picture of a folder.
    if (!QDir().mkpath(QFileInfo(to).path()))
        return fail(reason, u"%1 cannot be created"_s.arg(QFileInfo(to).path()));
    if (!AtomicFile::copy(from, to, &why))
        return fail(reason, u"%1 cannot be copied: %2"_s.arg(from, why));
    return true;
}

bool addEntry(QuaZip &zip, const QString &name, const QString &path, QString *reason)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return fail(reason, u"%1 cannot be read: %2"_s.arg(path, in.errorString()));
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(name, path), nullptr, 0, Z_DEFLATED,
                    Z_DEFAULT_COMPRESSION)) {
        return fail(reason, u"entry %1 cannot be started (error %2)"_s.arg(name).arg(
                                    entry.getZipError()));
    }
    // One buffer serves the whole file, so memory use does not grow with its size: 600000 bytes
    // are read as 262144, 262144 and 75712, and the following read of 0 ends the loop.
    QByteArray chunk(CopyChunkBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 read = in.read(chunk.data(), chunk.size());
        if (read < 0)
            return fail(reason, u"%1 cannot be read: %2"_s.arg(path, in.errorString()));
        if (read == 0)
            break;
        if (entry.write(chunk.constData(), read) != read)
            return fail(reason, u"entry %1 cannot be written"_s.arg(name));
    }
    // Closing flushes the last compressed data, so an error can still appear here and is checked
    // before the entry counts as written.
    entry.close();
    if (entry.getZipError() != ZIP_OK)
        return fail(reason, u"entry %1 cannot be written"_s.arg(name));
    return true;
}

// Entries named as in the data folder, from the files below `staged`.
bool writeZip(const QString &archiveFile, const QDir &staged, const std::vector<QString> &names,
              QString *reason)
{
    const auto pack = [&](QIODevice &out, QString *why) {
        QuaZip zip(&out);
        // The device is the atomic write's: the archive leaves it open.
        zip.setAutoClose(false);
        // Keeps picture names with characters beyond ASCII readable in the archive.
        zip.setUtf8Enabled(true);
        if (!zip.open(QuaZip::mdCreate))
            return fail(why, u"the archive cannot be started (error %1)"_s.arg(zip.getZipError()));
        for (const QString &name : names) {
            if (!addEntry(zip, name, staged.filePath(name), why))
                return false;
        }
        // The zip's central directory is written on closing; without it the archive cannot be
        // opened, hence the second error check.
        zip.close();
        if (zip.getZipError() != ZIP_OK)
            return fail(why, u"the archive cannot be finished"_s);
        return true;
    };
    QString why;
    // A false from `pack` fails the whole write, and `why` carries its text into the message that
    // names the archive.
    if (!AtomicFile::write(archiveFile, pack, &why))
        return fail(reason, u"%1 cannot be written: %2"_s.arg(archiveFile, why));
    return true;
}

} // namespace

namespace ServerBackupArchive {

bool write(const QString &backendFolder, const QString &archiveFile, QString *reason)
{
    const QDir backend(backendFolder);
    // The configuration database is required, whereas a missing scene database is skipped in the
    // loop below.
    if (!QFileInfo(backend.filePath(configurationDatabase)).isFile())
        return fail(reason, u"the server has no %1"_s.arg(configurationDatabase));
    // The copies are made beside the archive and go with the folder.
    QTemporaryDir staging(QFileInfo(archiveFile).absolutePath() + u"/staging-XXXXXX"_s);
    // The folder of `archiveFile` must already exist, as QTemporaryDir does not create parent
    // folders. It also needs room for the copies besides the archive.
    if (!staging.isValid())
        return fail(reason, staging.errorString());
    const QDir staged(staging.path());
    if (!staged.mkpath(entryFolder))
        return fail(reason, u"%1 cannot be created"_s.arg(staged.filePath(entryFolder)));

    std::vector<QString> names;
    for (const QString &database : QStringList{configurationDatabase} + sceneDatabases) {
        const QString source = backend.filePath(database);
        if (!QFileInfo(source).isFile())
            continue;
        // The same name serves as the path below the staging folder and as the zip entry, here
        // "backend/storage.sqlite".
        const QString name = entryFolder + database;
        if (!snapshot(source, staged.filePath(name), reason))
            return false;
        names.push_back(name);
    }
    const QDir pictures(backend.filePath(pictureFolder));
    // Databases and pictures share no common snapshot: each is copied at its own moment, so a
    // picture changed meanwhile can be newer than the database copies.
    for (const QString &picture : FileManager::findFiles(pictures, {})) {
        const QString name = entryFolder + pictureFolder + u'/' + picture;
        if (!copyFile(pictures.filePath(picture), staged.filePath(name), reason))
            return false;
        names.push_back(name);
    }
    // The staging folder is removed when `staging` goes out of scope, so the archive has to be
    // finished before this function returns.
    return writeZip(archiveFile, staged, names, reason);
}

} // namespace ServerBackupArchive
