// The saved connections' databases as the client reads them at its start: its own table of
// connections (the schema version, each row, its storage map's JSON text and its password,
// decrypted when protected), and the older client's offline-storage database it imports
// once. Either file may come from another machine.
// Input: one byte whose value modulo 2 picks the database (the client's own, the older
// client's), then the SQLite file's bytes.
#include "fuzzentries.h"

#include "communicator/secretprotector.h"
#include "communicator/storedconnections.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Made once per process: the parallel runs of the fuzzer each have their own.
const QTemporaryDir &workFolder()
{
    static const QTemporaryDir folder;
    return folder;
}

// A fixed key, so that the seeds' protected passwords decrypt: bytes 1 to 32.
SecretProtector &protector()
{
    static SecretProtector *made = [] {
        const QString path = QDir(workFolder().path()).filePath(QStringLiteral("client.key"));
        QFile key(path);
        TARVIK_FUZZ_CHECK(key.open(QIODevice::WriteOnly | QIODevice::Truncate,
                                   QFile::ReadOwner | QFile::WriteOwner));
        QByteArray bytes(SecretProtector::KeySize, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i + 1);
        TARVIK_FUZZ_CHECK(key.write(bytes) == bytes.size());
        key.close();
        SecretProtector::Options options;
        options.keyFilePath = path;
        options.useCredentialStore = false;
        return new SecretProtector(options);
    }();
    return *made;
}

void readCurrent(const QDir &folder)
{
    DbManager database(folder, QStringLiteral("client_connections"), DbManager::Wal);
    DbManager::Client client = database.open();
    (void)client.getSchemaVersion();
    for (const StoredConnection &row : readStoredConnections(client)) {
        const StoredPassword password = readStoredPassword(row.password, protector());
        TARVIK_FUZZ_CHECK(!password.inClear || password.plain == row.password);
    }
    client.close();
}

void readOlder(const QDir &folder)
{
    (void)readOlderConnections(QFileInfo(folder.filePath(QStringLiteral("TarvikFrontendSettings.sqlite"))));
}

} // namespace

int fuzzConnections(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QTemporaryDir &work = workFolder();
    TARVIK_FUZZ_CHECK(work.isValid());
    (void)protector();
    QDir folder(QDir(work.path()).filePath(QStringLiteral("db")));
    TARVIK_FUZZ_CHECK(folder.mkpath(QStringLiteral(".")));
    const bool older = data[0] % 2 == 1;
    const QString file = folder.filePath(older ? QStringLiteral("TarvikFrontendSettings.sqlite")
                                               : QStringLiteral("client_connections.sqlite"));
    {
        QFile out(file);
        TARVIK_FUZZ_CHECK(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        TARVIK_FUZZ_CHECK(out.write(reinterpret_cast<const char *>(data) + 1, qint64(size) - 1)
                          == qint64(size) - 1);
    }
    if (older)
        readOlder(folder);
    else
        readCurrent(folder);
    TARVIK_FUZZ_CHECK(folder.removeRecursively());
    return 0;
}

TARVIK_FUZZ_HARNESS("connections", fuzzConnections)
