#include "storage/dbmanager.h"

#include "readonlystore.h"
#include "smallfilesystem.h"
#include "storagetestutils.h"
#include "tarviktest.h"
#include "testwaits.h"

#include <QFile>
#include <QMutex>
#include <QSet>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

class tst_DbManager : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void filePath_data();
    void filePath();
    void folderButNoFileUntilOpened();
    void journalMode_data();
    void journalMode();
    void clientsHaveOwnConnections();
    void invalidClients();

    void listBindings_data();
    void listBindings();
    void listBindingReplacesWholePlaceholders();
    void batch();
    void rowCallbackMayRunStatements();
    void forwardOnlyQueries();
    void schemaVersion();

    void failedStatementRollsBackGroup();
    void nestedGuards();
    void explicitCommitAndRollback();
    void failedBeginRefusesGroup();
    void commitOnAFullDisk();
    void movedGuard();

    void renderedStatement();
    void failureLogsHideBoundValues_data();
    void failureLogsHideBoundValues();

    void removeFiles();

    void threadsWriteThroughOwnConnections();
    void threadStatementsStayOutOfOtherThreadsGroup();
    void foreignKeysFollowToOtherThreads();
    void threadConnectionClosedWhenThreadEnds_data();
    void threadConnectionClosedWhenThreadEnds();
    void settingsInPlaceBeforeFirstStatement_data();
    void settingsInPlaceBeforeFirstStatement();
    void foreignKeysNotSwitchedInsideGroup();
    void groupOutlivingItsConnection_data();
    void groupOutlivingItsConnection();
    void closeLeavesOtherThreadsStatementRunning();

    void readGroupLeavesWritersFree_data();
    void readGroupLeavesWritersFree();
    void readGroupRefusesWrites_data();
    void readGroupRefusesWrites();

    void everyThreadWritesOnceTheFolderIsWritable_data();
    void everyThreadWritesOnceTheFolderIsWritable();
    void connectionNotOpenedAnewUnderAReadOrGroup_data();
    void connectionNotOpenedAnewUnderAReadOrGroup();

private:
    // Runs `statements` alone or in a write group; true when they and the group succeeded.
    static bool runStatements(DbManager::Client &client, bool inGroup,
                              const std::function<bool()> &statements);
    int count(DbManager::Client &client, const QString &table = u"t"_s);
    QStringList names(DbManager::Client &client);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DbManager> m_db;
};

void tst_DbManager::init()
{
    m_db.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_db = std::make_unique<DbManager>(QDir(m_dir->path()), u"test"_s, DbManager::Wal);
}

bool tst_DbManager::runStatements(DbManager::Client &client, bool inGroup,
                                  const std::function<bool()> &statements)
{
    std::optional<DbManager::Transaction> group;
    if (inGroup)
        group.emplace(client);
    const bool ok = statements();
    return group ? group->finish() && ok : ok;
}

int tst_DbManager::count(DbManager::Client &client, const QString &table)
{
    int result = -1;
    client.exec(u"SELECT COUNT(*) FROM %1"_s.arg(table), [&result](QSqlQuery &q) {
        if (q.next())
            result = q.value(0).toInt();
    });
    return result;
}

QStringList tst_DbManager::names(DbManager::Client &client)
{
    QStringList result;
    client.exec(u"SELECT name FROM t ORDER BY name"_s, [&result](QSqlQuery &q) {
        while (q.next())
            result << q.value(0).toString();
    });
    return result;
}

void tst_DbManager::filePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileName");
    QTest::addRow("plain") << u"users"_s << u"users.sqlite"_s;
    QTest::addRow("already suffixed") << u"users.sqlite"_s << u"users.sqlite"_s;
    QTest::addRow("suffix is case-sensitive") << u"users.SQLITE"_s << u"users.SQLITE.sqlite"_s;
}

void tst_DbManager::filePath()
{
    QFETCH(QString, name);
    QFETCH(QString, fileName);
    const DbManager db(QDir(m_dir->path()), name, DbManager::Delete);
    QCOMPARE(db.filePath(), m_dir->path() + u'/' + fileName);
    QCOMPARE(db.name(), name);
}

void tst_DbManager::folderButNoFileUntilOpened()
{
    const QString folder = m_dir->filePath(u"a/b"_s);
    DbManager db{QDir(folder), u"storage"_s, DbManager::Wal};
    QVERIFY(QDir(folder).exists());
    QVERIFY(!db.exists());
    auto client = db.open();
    QVERIFY(client.isOpen());
    QVERIFY(db.exists());
    QVERIFY(QFile::exists(folder + u"/storage.sqlite"_s));
}

void tst_DbManager::journalMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("reported");
    QTest::addRow("delete") << int(DbManager::Delete) << u"delete"_s;
    QTest::addRow("truncate") << int(DbManager::Truncate) << u"truncate"_s;
    QTest::addRow("persist") << int(DbManager::Persist) << u"persist"_s;
    QTest::addRow("memory") << int(DbManager::Memory) << u"memory"_s;
    QTest::addRow("wal") << int(DbManager::Wal) << u"wal"_s;
    QTest::addRow("off") << int(DbManager::Off) << u"off"_s;
    QTest::addRow("unknown value") << 42 << u"delete"_s;
}

void tst_DbManager::journalMode()
{
    QFETCH(int, mode);
    QFETCH(QString, reported);
    DbManager db(QDir(m_dir->path()), u"mode"_s, DbManager::JournalMode(mode));
    auto client = db.open();
    QString actual;
    QVERIFY(client.exec(u"PRAGMA journal_mode;"_s, [&actual](QSqlQuery &q) {
        if (q.next())
            actual = q.value(0).toString();
    }));
    QCOMPARE(actual, reported);

    int timeout = 0;
    QVERIFY(client.exec(u"PRAGMA busy_timeout;"_s, [&timeout](QSqlQuery &q) {
        if (q.next())
            timeout = q.value(0).toInt();
    }));
    QCOMPARE(timeout, DbManager::BusyTimeoutMs);
}

void tst_DbManager::clientsHaveOwnConnections()
{
    const qsizetype before = QSqlDatabase::connectionNames().size();
    {
        auto first = m_db->open();
        auto second = m_db->open();
        QVERIFY(first.isOpen());
        QVERIFY(second.isOpen());
        const QStringList added = QSqlDatabase::connectionNames();
        QCOMPARE(added.size(), before + 2);
        for (const QString &name : added)
            QVERIFY(name.startsWith(u"test{"_s));

        QVERIFY(first.exec(u"CREATE TABLE t (name TEXT)"_s));
        QVERIFY(second.exec(u"INSERT INTO t VALUES ('x')"_s));
        QCOMPARE(count(first), 1);

        DbManager::Client moved = std::move(first);
        QVERIFY(moved.isOpen());
        QVERIFY(!first.isOpen());
        QCOMPARE(QSqlDatabase::connectionNames().size(), before + 2);
    }
    QCOMPARE(QSqlDatabase::connectionNames().size(), before);
}

void tst_DbManager::invalidClients()
{
    DbManager::Client empty;
    QVERIFY(!empty.isOpen());
    QTest::ignoreMessage(QtWarningMsg,
                         "Trying to execute SQL on invalid Client: PRAGMA user_version;");
    QCOMPARE(empty.getSchemaVersion(), -1);

    auto client = m_db->open();
    client.close();
    QVERIFY(!client.isOpen());
    QTest::ignoreMessage(QtWarningMsg, "Trying to execute SQL on invalid Client: SELECT 1");
    QVERIFY(!client.exec(u"SELECT 1"_s));

    // A plain file where the folder should be: the database cannot be opened.
    QFile file(m_dir->filePath(u"file"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    DbManager blocked(QDir(file.fileName() + u"/sub"_s), u"blocked"_s, DbManager::Wal);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(u"^Can not open db \\[blocked\\{.*\\}\\]!$"_s));
    auto failed = blocked.open();
    QVERIFY(!failed.isOpen());
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(u"^Trying to execute SQL on invalid Client:"_s));
    DbManager::Transaction transaction(failed);
    QVERIFY(!transaction.isActive());
    QVERIFY(!failed.exec(u"SELECT 1"_s));
    QVERIFY(!transaction.finish());
}

void tst_DbManager::listBindings_data()
{
    QTest::addColumn<QVariantList>("ids");
    QTest::addColumn<QStringList>("remaining");
    QTest::addRow("three") << QVariantList{1, 3, 4} << QStringList{u"b"_s};
    QTest::addRow("one") << QVariantList{2} << QStringList{u"a"_s, u"c"_s, u"d"_s};
    QTest::addRow("empty") << QVariantList{} << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
}

void tst_DbManager::listBindings()
{
    QFETCH(QVariantList, ids);
    QFETCH(QStringList, remaining);
    auto client = m_db->open();
    QVERIFY(client.exec(u"CREATE TABLE t (id INTEGER, name TEXT)"_s));
    QVERIFY(client.execBatch(u"INSERT INTO t (id, name) VALUES (:id, :name)"_s,
                             {{u":id"_s, QVariantList{1, 2, 3, 4}},
                              {u":name"_s, QVariantList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}}}));
    QVERIFY(client.exec(u"DELETE FROM t WHERE id IN (:ids)"_s, {{u":ids"_s, ids}}));
    QCOMPARE(names(client), remaining);
}

void tst_DbManager::listBindingReplacesWholePlaceholders()
{
    auto client = m_db->open();
    QVERIFY(client.exec(u"CREATE TABLE t (id INTEGER, idx INTEGER, name TEXT)"_s));
    QVERIFY(client.execBatch(u"INSERT INTO t VALUES (:id, :idx, :name)"_s,
                             {{u":id"_s, QVariantList{1, 2, 3}},
                              {u":idx"_s, QVariantList{7, 7, 8}},
                              {u":name"_s, QVariantList{u"a"_s, u"b"_s, u"c"_s}}}));
    QVERIFY(client.exec(u"DELETE FROM t WHERE id IN (:id) AND idx = :idx"_s,
                        {{u":id"_s, QVariantList{1, 3}}, {u":idx"_s, 7}}));
    QCOMPARE(names(client), (QStringList{u"b"_s, u"c"_s}));
}

void tst_DbManager::batch()
{
    auto client = m_db->open();
    QVERIFY(client.exec(u"CREATE TABLE t (name TEXT UNIQUE)"_s));
    QVERIFY(client.execBatch(u"INSERT INTO t (name) VALUES (:name)"_s,
                             {{u":name"_s, QVariantList{u"a"_s, u"b"_s}}}));
    QCOMPARE(names(client), (QStringList{u"a"_s, u"b"_s}));

    // A row that fails inside a group takes the whole group with it.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(u"^Can not execute sql: \"INSERT INTO t"_s));
    DbManager::Transaction transaction(client);
    QVERIFY(!client.execBatch(u"INSERT INTO t (name) VALUES (:name)"_s,
                              {{u":name"_s, QVariantList{u"c"_s, u"a"_s, u"d"_s}}}));
    QVERIFY(!transaction.finish());
    QCOMPARE(names(client), (QStringList{u"a"_s, u"b"_s}));
}

void tst_DbManager::rowCallbackMayRunStatements()
{
    auto client = m_db->open();
    QVERIFY(client.exec(u"CREATE TABLE t (name TEXT)"_s));
    QVERIFY(client.exec(u"CREATE TABLE copy (name TEXT)"_s));
    QVERIFY(client.execBatch(u"INSERT INTO t (name) VALUES (:name)"_s,
                             {{u":name"_s, QVariantList{u"a"_s, u"b"_s, u"c"_s}}}));
    bool inner = true;
    QVERIFY(client.exec(u"SELECT name FROM t"_s, [&](QSqlQuery &q) {
        while (q.next())
            inner &= client.exec(u"INSERT INTO copy (name) VALUES (:name)"_s,
                                 {{u":name"_s, q.value(0)}});
    }));
    QVERIFY(inner);
    QCOMPARE(count(client, u"copy"_s), 3);
}

void tst_DbManager::forwardOnlyQueries()
{
    auto client = m_db->open();
    QVERIFY(!client.isForwardOnly());
    client.setForwardOnly(true);
    QVERIFY(client.isForwardOnly());
    bool forwardOnly = false;
    QVERIFY(client.exec(u"SELECT 1"_s, [&](QSqlQuery &q) { forwardOnly = q.isForwardOnly(); }));
    QVERIFY(forwardOnly);
    client.setForwardOnly(false);
    QVERIFY(client.exec(u"SELECT 1"_s, [&](QSqlQuery &q) { forwardOnly = q.isForwardOnly(); }));
    QVERIFY(!forwardOnly);
}

void tst_DbManager::schemaVersion()
{
    auto client = m_db->open();
    QCOMPARE(client.getSchemaVersion(), 0);
    QVERIFY(client.setSchemaVersion(7));
    auto other = m_db->open();
    QCOMPARE(other.getSchemaVersion(), 7);
}

void tst_DbManager::failedStatementRollsBackGroup()
{
    auto client = m_db->open();
    QVERIFY(client.exec(u"CREATE TABLE t (name TEXT UNIQUE)"_s));
    QVERIFY(client.exec(u"INSERT INTO t (name) VALUES ('a')"_s));

    {
        DbManager::Transaction transaction(client);
        QVERIFY(transaction.isActive());
        QVERIFY(client.exec(u"INSERT INTO t (name) VALUES ('b')"_s));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"^Can not execute sql: \"INSERT INTO t \\(name\\) "
                                                "VALUES \\('a'\\)\";\nError: UNIQUE constraint"_s));
        QVERIFY(!client.exec(u"INSERT INTO t (name) VALUES ('a')"_s));
        // Refused without running: no second warning, and 'c' never lands.
        QVERIFY(!client.exec(u"INSERT INTO t (name) VALUES ('c')"_s));
        QVERIFY(!client.exec(u"SELECT name FROM t"_s));
        QVERIFY(!transaction.finish());
        QVERIFY(!transaction.isActive());
    }
    QCOMPARE(names(client), QStringList{u"a"_s});

    // After the group the client runs statements again; a guard's destructor commits.
    {
        DbManager::Transaction transaction(client);
        QVERIFY(client.exec(u"INSERT INTO t (name) VALUES ('d')"_s));
    }
    QCOMPARE(names(client), (QStringList{u"a"_s, u"d"_s}));

    // Another connection sees neither a half group nor a failed one.
    auto reader = m_db->open();
    QCOMPARE(names(reader), (QStringList{u"a"_s, u"d"_s}));
}

void tst_DbManager::nestedGuards()
{
    auto client = m_db->open();
    QVERIFY(client.exec(u"CREATE TABLE t (name TEXT UNIQUE)"_s));
    {
        DbManager::Transaction outer(client);
        {
            DbManager::Transaction inner(client);
            QVERIFY(!inner.isActive());
            QVERIFY(client.exec(u"INSERT INTO t (name) VALUES ('a')"_s));
            QVERIFY(inner.finish()); // its part is sound; nothing was committed
            QVERIFY(!inner.commit());
        }
        auto reader = m_db->open();
        QCOMPARE(count(reader), 0);
        QVERIFY(outer.rollback());
    }
    QCOMPARE(count(client), 0);

    // An inner rollback cannot undo just its part, so the whole group fails.
    {
        DbManager::Transaction outer(client);
        QVERIFY(client.exec(u"INSERT INTO t (name) VALUES ('a')"_s));
        {
            DbManager::Transaction inner(client);
            QVERIFY(client.exec(u"INSERT INTO t (name) VALUES ('b')"_s));
            QVERIFY(!inner.rollback());
        }
        QVERIFY(!client.exec(u"INSERT INTO t (name) VALUES ('c')"_s));
        QVERIFY(!outer.finish());
    }
    QCOMPARE(count(client), 0);
}

void tst_DbManager::explicitCommitAndRollback()
{
    auto client = m_db->open();
    QVERIFY(client.exec(u"CREATE TABLE t (name TEXT UNIQUE)"_s));
    {
        DbManager::Transaction transaction(client);
        QVERIFY(client.exec(u"INSERT INTO t (name) VALUES ('a')"_s));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Can not execute sql"_s));
        QVERIFY(!client.exec(u"INSERT INTO t (name) VALUES ('a')"_s));
        QVERIFY(transaction.commit()); // keeps what succeeded
        QVERIFY(!transaction.commit());
        QVERIFY(!transaction.rollback());
        QVERIFY(!transaction.finish());
    }
    QCOMPARE(names(client), QStringList{u"a"_s});
    {
        DbManager::Transaction transaction(client);
        QVERIFY(client.exec(u"INSERT INTO t (name) VALUES ('b')"_s));
        QVERIFY(transaction.rollback());
    }
    QCOMPARE(names(client), QStringList{u"a"_s});
}

void tst_DbManager::failedBeginRefusesGroup()
{
    auto holder = m_db->open();
    QVERIFY(holder.exec(u"CREATE TABLE t (name TEXT)"_s));
    auto client = m_db->open();
    QVERIFY(client.exec(u"PRAGMA busy_timeout = 0;"_s)); // fail at once instead of waiting

    auto hold = std::make_unique<DbManager::Transaction>(holder);
    QVERIFY(holder.exec(u"INSERT INTO t (name) VALUES ('held')"_s));
    // The group cannot begin; its statements must not run one by one outside it.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(u"^Can not execute sql: \"BEGIN "
                                            "IMMEDIATE\";\nError: database is locked"_s));
    {
        DbManager::Transaction transaction(client);
        QVERIFY(!client.exec(u"SELECT name FROM t"_s));
        QVERIFY(!transaction.finish());
    }
    QVERIFY(hold->finish());
    hold.reset();
    QCOMPARE(names(client), QStringList{u"held"_s});
}

// SQLite rolls a group back itself when its COMMIT finds the disk full; the group then
// fails with that one error, and the next one goes through once there is room again.
void tst_DbManager::commitOnAFullDisk()
{
    QTemporaryDir dir;
    SmallFileSystem volume(dir.path());
    if (!volume.isMounted())
        QSKIP("mounting a file system needs root");
    DbManager manager(QDir(dir.path()), u"full"_s, DbManager::Wal);
    DbManager::Client client = manager.open();
    QVERIFY(client.exec(u"CREATE TABLE t (v BLOB)"_s));
    QVERIFY(client.exec(u"INSERT INTO t VALUES (zeroblob(100))"_s));
    QVERIFY(volume.fill());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"COMMIT.*full"_s,
                                                          QRegularExpression::DotMatchesEverythingOption));
    QTest::failOnWarning(QRegularExpression(u"ROLLBACK"_s));
    {
        DbManager::Transaction group(client);
        QVERIFY(client.exec(u"INSERT INTO t VALUES (zeroblob(5000))"_s));
        QVERIFY(!group.finish());
    }
    QCOMPARE(StorageTest::count(client, u"t"_s), 1);

    QVERIFY(volume.free());
    DbManager::Transaction group(client);
    QVERIFY(client.exec(u"INSERT INTO t VALUES (zeroblob(5000))"_s));
    QVERIFY(group.finish());
    QCOMPARE(StorageTest::count(client, u"t"_s), 2);
}

void tst_DbManager::movedGuard()
{
    auto client = m_db->open();
    QVERIFY(client.exec(u"CREATE TABLE t (name TEXT)"_s));
    DbManager::Transaction first(client);
    QVERIFY(client.exec(u"INSERT INTO t (name) VALUES ('a')"_s));
    DbManager::Transaction second(std::move(first));
    QVERIFY(!first.isActive());
    QVERIFY(!first.finish());
    QVERIFY(second.isActive());
    QVERIFY(second.finish());
    QCOMPARE(names(client), QStringList{u"a"_s});
}

void tst_DbManager::renderedStatement()
{
    auto client = m_db->open();
    QVERIFY(client.exec(u"CREATE TABLE t (uid BLOB, name TEXT, at TEXT, n INTEGER)"_s));
    QString rendered;
    QVERIFY(client.exec(u"INSERT INTO t (uid, name, at, n)\n   VALUES (:uid, :name, :at, :n)"_s,
                        {{u":uid"_s, QByteArray("\x00\xab\x10", 3)},
                         {u":name"_s, u"it''s"_s},
                         {u":at"_s, u"12:30"_s},
                         {u":n"_s, QVariant()}},
                        [&rendered](QSqlQuery &query) {
                            rendered = DbManager::Client::queryString(query);
                        }));
    QCOMPARE(rendered,
             u"INSERT INTO t (uid, name, at, n) VALUES (x'00ab10', 'it''s', '12:30', )"_s);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(u"^Can not prepare sql: \"SELECT x FROM "
                                            "nowhere\";\nError: no such table: nowhere"_s));
    QVERIFY(!client.exec(u"SELECT x FROM nowhere"_s));
}

void tst_DbManager::failureLogsHideBoundValues_data()
{
    QTest::addColumn<QString>("database");
    QTest::addRow("users") << u"users"_s;
    QTest::addRow("devices") << u"devices"_s;
    QTest::addRow("configuration") << u"configuration"_s;
}

void tst_DbManager::failureLogsHideBoundValues()
{
    // Device rows hold meter and camera passwords as the users file holds digests: no
    // database's failure log shows what was bound.
    QFETCH(QString, database);
    DbManager manager(QDir(m_dir->path()), database, DbManager::Delete);
    auto client = manager.open();
    QVERIFY(client.exec(u"CREATE TABLE t (name TEXT UNIQUE, secret TEXT)"_s));
    const QVariantMap row{{u":name"_s, u"admin"_s}, {u":secret"_s, u"hunter2"_s}};
    QVERIFY(client.exec(u"INSERT INTO t VALUES (:name, :secret)"_s, row));
    QTest::ignoreMessage(QtWarningMsg, "Can not execute sql: \"INSERT INTO t VALUES (:name, "
                                       ":secret)\";\nError: UNIQUE constraint failed: t.name "
                                       "Unable to fetch row");
    QVERIFY(!client.exec(u"INSERT INTO t VALUES (:name,\n :secret)"_s, row));
}

void tst_DbManager::removeFiles()
{
    {
        auto client = m_db->open();
        QVERIFY(client.exec(u"CREATE TABLE t (name TEXT)"_s));
        QVERIFY(QFile::exists(m_db->filePath() + u"-wal"_s));
    }
    // The last connection's clean close already took the side files away.
    QVERIFY(!QFile::exists(m_db->filePath() + u"-wal"_s));
    QVERIFY(m_db->remove());
    QVERIFY(!m_db->exists());
    QVERIFY(!m_db->remove());

    // Stale side files of another mode are not this manager's business.
    DbManager plain(QDir(m_dir->path()), u"plain"_s, DbManager::Delete);
    plain.open();
    QFile stale(plain.filePath() + u"-wal"_s);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    QVERIFY(plain.remove());
    QVERIFY(stale.exists());
}

void tst_DbManager::threadsWriteThroughOwnConnections()
{
    auto shared = m_db->open();
    QVERIFY(shared.exec(u"CREATE TABLE t (thread INTEGER, n INTEGER)"_s));
    auto second = m_db->open();

    constexpr int groups = 60;
    constexpr int rowsPerGroup = 5;
    auto writer = [](DbManager::Client *client, int thread) {
        int failures = 0;
        for (int g = 0; g < groups; ++g) {
            DbManager::Transaction transaction(*client);
            // Reading before writing inside a group is where deferred transactions fail.
            failures += !client->exec(u"SELECT COUNT(*) FROM t"_s, [](QSqlQuery &q) { q.next(); });
            for (int r = 0; r < rowsPerGroup; ++r)
                failures
                        += !client->exec(u"INSERT INTO t (thread, n) VALUES (:thread, :n)"_s,
                                         {{u":thread"_s, thread}, {u":n"_s, g * rowsPerGroup + r}});
            failures += !transaction.finish();
            // Single statements outside a group meet the other threads' groups too.
            failures += !client->exec(u"UPDATE t SET n = n WHERE thread = :thread"_s,
                                      {{u":thread"_s, thread}});
        }
        return failures;
    };

    QThreadPool pool;
    pool.setMaxThreadCount(3);
    // Two threads share one client, a third uses a client of its own.
    auto a = QtConcurrent::run(&pool, writer, &shared, 1);
    auto b = QtConcurrent::run(&pool, writer, &shared, 2);
    auto c = QtConcurrent::run(&pool, writer, &second, 3);
    QCOMPARE(a.result(), 0);
    QCOMPARE(b.result(), 0);
    QCOMPARE(c.result(), 0);
    QCOMPARE(count(shared), 3 * groups * rowsPerGroup);
    pool.waitForDone();
}

void tst_DbManager::threadStatementsStayOutOfOtherThreadsGroup()
{
    auto client = m_db->open();
    QVERIFY(client.exec(u"CREATE TABLE t (name TEXT)"_s));

    QThreadPool pool;
    QSemaphore started;
    DbManager::Transaction transaction(client);
    QVERIFY(client.exec(u"INSERT INTO t (name) VALUES ('group')"_s));
    // The other thread's write waits for this group's lock, then lands on its own.
    auto other = QtConcurrent::run(&pool, [&] {
        started.release();
        return client.exec(u"INSERT INTO t (name) VALUES ('other')"_s);
    });
    started.acquire();
    QVERIFY(transaction.rollback());
    QVERIFY(other.result());
    QCOMPARE(names(client), QStringList{u"other"_s});
    pool.waitForDone();
}

void tst_DbManager::foreignKeysFollowToOtherThreads()
{
    auto client = m_db->open();
    QVERIFY(client.setForeignKeys(true));
    QVERIFY(client.exec(u"CREATE TABLE parent (id INTEGER PRIMARY KEY)"_s));
    QVERIFY(client.exec(u"CREATE TABLE t (name TEXT, parent INTEGER "
                        "REFERENCES parent(id) ON DELETE CASCADE)"_s));
    QVERIFY(client.exec(u"INSERT INTO parent (id) VALUES (1)"_s));
    QVERIFY(client.exec(u"INSERT INTO t (name, parent) VALUES ('child', 1)"_s));

    QThreadPool pool;
    auto removed = QtConcurrent::run(
            &pool, [&] { return client.exec(u"DELETE FROM parent WHERE id = 1"_s); });
    QVERIFY(removed.result());
    QCOMPARE(count(client), 0);
    pool.waitForDone();
}

void tst_DbManager::threadConnectionClosedWhenThreadEnds_data()
{
    QTest::addColumn<bool>("usedAfterClose");
    QTest::addRow("thread ends") << false;
    QTest::addRow("thread tries another statement") << true;
}

void tst_DbManager::threadConnectionClosedWhenThreadEnds()
{
    QFETCH(bool, usedAfterClose);
    auto client = m_db->open();
    const qsizetype before = QSqlDatabase::connectionNames().size();
    bool ran = false;
    std::unique_ptr<QThread> thread(QThread::create([&] { ran = client.exec(u"SELECT 1"_s); }));
    thread->start();
    QVERIFY(thread->wait(30000));
    QVERIFY(ran);
    QCOMPARE(QSqlDatabase::connectionNames().size(), before);

    // A thread that outlives its client keeps its connection until the thread ends or
    // comes back to the closed client: only that thread ever closes it.
    QThreadPool pool;
    QSemaphore done;
    QSemaphore release;
    bool refused = false;
    auto future = QtConcurrent::run(&pool, [&] {
        ran = client.exec(u"SELECT 1"_s);
        done.release();
        release.acquire();
        if (usedAfterClose) {
            refused = !client.exec(u"SELECT 2"_s);
            done.release();
            release.acquire();
        }
    });
    done.acquire();
    QVERIFY(ran);
    QCOMPARE(QSqlDatabase::connectionNames().size(), before + 1);
    client.close();
    QCOMPARE(QSqlDatabase::connectionNames().size(), before);
    if (usedAfterClose) {
        QTest::ignoreMessage(QtWarningMsg, "Trying to execute SQL on invalid Client: SELECT 2");
        release.release();
        done.acquire();
        QVERIFY(refused);
        QCOMPARE(QSqlDatabase::connectionNames().size(), before - 1);
    }
    release.release();
    future.waitForFinished();
    pool.waitForDone();
    QCOMPARE(QSqlDatabase::connectionNames().size(), before - 1);
}

void tst_DbManager::settingsInPlaceBeforeFirstStatement_data()
{
    QTest::addColumn<bool>("inGroup");
    QTest::addRow("first statement alone") << false;
    QTest::addRow("first statement inside a group") << true;
}

void tst_DbManager::settingsInPlaceBeforeFirstStatement()
{
    QFETCH(bool, inGroup);
    auto client = m_db->open();
    QVERIFY(client.setForeignKeys(true));
    QVERIFY(client.exec(u"CREATE TABLE parent (id INTEGER PRIMARY KEY)"_s));
    QVERIFY(client.exec(u"CREATE TABLE t (name TEXT, parent INTEGER "
                        "REFERENCES parent(id) ON DELETE CASCADE)"_s));
    QVERIFY(client.exec(u"INSERT INTO parent (id) VALUES (1)"_s));
    QVERIFY(client.exec(u"INSERT INTO t (name, parent) VALUES ('child', 1)"_s));

    struct Seen
    {
        QVariantList settings;
        bool ok = false;
    };
    QThreadPool pool;
    const Seen seen = QtConcurrent::run(&pool, [&] {
                          Seen result;
                          result.ok = runStatements(client, inGroup, [&] {
                              for (const QString &setting :
                                   {u"foreign_keys"_s, u"busy_timeout"_s, u"journal_mode"_s})
                                  result.settings << StorageTest::scalar(
                                          client, u"PRAGMA %1"_s.arg(setting));
                              return client.exec(u"DELETE FROM parent WHERE id = 1"_s);
                          });
                          return result;
                      }).result();
    pool.waitForDone();
    QVERIFY(seen.ok);
    QCOMPARE(seen.settings, (QVariantList{1, DbManager::BusyTimeoutMs, u"wal"_s}));
    QCOMPARE(count(client), 0); // the child went with its parent
}

void tst_DbManager::foreignKeysNotSwitchedInsideGroup()
{
    auto client = m_db->open();
    QVERIFY(client.setForeignKeys(true));
    {
        DbManager::Transaction transaction(client);
        // SQLite would take the switch and ignore it: it is refused, and says so.
        QTest::ignoreMessage(QtWarningMsg, "Can not switch foreign keys inside a transaction: "
                                           "\"PRAGMA foreign_keys = OFF;\"");
        QVERIFY(!client.setForeignKeys(false));
        QVERIFY(transaction.finish());
    }
    QCOMPARE(StorageTest::scalar(client, u"PRAGMA foreign_keys"_s), QVariant(1));
    QVERIFY(client.setForeignKeys(false));
    QCOMPARE(StorageTest::scalar(client, u"PRAGMA foreign_keys"_s), QVariant(0));
}

void tst_DbManager::groupOutlivingItsConnection_data()
{
    QTest::addColumn<QString>("how");
    QTest::addRow("client closed on the group's thread") << u"close"_s;
    QTest::addRow("group's thread ended") << u"thread end"_s;
    QTest::addRow("guard ended on another thread first") << u"other thread"_s;
}

void tst_DbManager::groupOutlivingItsConnection()
{
    QFETCH(QString, how);
    auto reader = m_db->open();
    QVERIFY(reader.exec(u"CREATE TABLE t (name TEXT)"_s));
    auto client = m_db->open();

    std::unique_ptr<DbManager::Transaction> transaction;
    bool inserted = false;
    const auto beginGroup = [&] {
        transaction = std::make_unique<DbManager::Transaction>(client);
        inserted = client.exec(u"INSERT INTO t (name) VALUES ('lost')"_s);
    };
    if (how == u"thread end"_s) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Closing db \\[test\\{.*\\}\\] "
                                                              "inside a transaction"_s));
        std::unique_ptr<QThread> thread(QThread::create(beginGroup));
        thread->start();
        QVERIFY(thread->wait(30000));
    } else {
        beginGroup();
        if (how == u"other thread"_s) {
            // The other thread must not touch this thread's connection: refused, and the
            // group stays open here.
            QTest::ignoreMessage(
                    QtWarningMsg,
                    QRegularExpression(u"^A transaction on db \\[test\\{.*\\}\\] was "
                                       "ended on another thread; nothing is committed$"_s));
            bool ended = true;
            std::unique_ptr<QThread> thread(
                    QThread::create([&] { ended = transaction->commit(); }));
            thread->start();
            QVERIFY(thread->wait(30000));
            QVERIFY(!ended);
        } else {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Closing db \\[test\\{.*\\}\\] "
                                                                  "inside a transaction: the group "
                                                                  "is rolled back$"_s));
            client.close();
        }
    }
    QVERIFY(inserted);
    if (how == u"other thread"_s) {
        QVERIFY(!transaction->isActive());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Closing db \\[test\\{.*\\}\\] "
                                                              "inside a transaction"_s));
        client.close();
    } else {
        QVERIFY(transaction->isActive());
    }
    // The guard finds its connection closed: nothing to commit, and it says so by its result.
    QVERIFY(!transaction->commit());
    QVERIFY(!transaction->isActive());
    transaction.reset();
    QCOMPARE(count(reader), 0);
    QVERIFY(reader.exec(u"INSERT INTO t (name) VALUES ('after')"_s)); // no lock left behind
}

void tst_DbManager::closeLeavesOtherThreadsStatementRunning()
{
    auto client = m_db->open();
    QVERIFY(client.exec(u"CREATE TABLE t (n INTEGER)"_s));
    constexpr int rows = 50;
    QVariantList values;
    for (int i = 0; i < rows; ++i)
        values << i;
    QVERIFY(client.execBatch(u"INSERT INTO t (n) VALUES (:n)"_s, {{u":n"_s, values}}));
    const qsizetype before = QSqlDatabase::connectionNames().size();

    QThreadPool pool;
    QSemaphore reading;
    QSemaphore closed;
    auto other = QtConcurrent::run(&pool, [&] {
        int read = 0;
        const bool ok = client.exec(u"SELECT n FROM t ORDER BY n"_s, [&](QSqlQuery &q) {
            while (q.next()) {
                if (q.value(0).toInt() != read)
                    return;
                if (++read == 1) {
                    reading.release();
                    closed.acquire();
                }
            }
        });
        return ok ? read : -1;
    });
    reading.acquire();
    QCOMPARE(QSqlDatabase::connectionNames().size(), before + 1);
    client.close();
    QCOMPARE(QSqlDatabase::connectionNames().size(), before); // only the caller's own
    closed.release();
    QCOMPARE(other.result(), rows);
    // Its thread closed the connection as soon as the statement was done.
    QCOMPARE(QSqlDatabase::connectionNames().size(), before - 1);
    pool.waitForDone();
}

void tst_DbManager::readGroupLeavesWritersFree_data()
{
    QTest::addColumn<bool>("writeInGroup");
    QTest::addRow("single write") << false;
    QTest::addRow("write group") << true;
}

void tst_DbManager::readGroupLeavesWritersFree()
{
    QFETCH(bool, writeInGroup);
    auto client = m_db->open();
    QVERIFY(client.exec(u"CREATE TABLE t (name TEXT)"_s));
    QVERIFY(client.exec(u"INSERT INTO t (name) VALUES ('a')"_s));

    QThreadPool pool;
    DbManager::Transaction read(client, DbManager::Transaction::ReadOnly);
    QVERIFY(read.isActive());
    QCOMPARE(count(client), 1);
    // A writer that may not wait at all still gets through while the read group is open.
    const bool written
            = QtConcurrent::run(&pool, [&] {
                  return client.exec(u"PRAGMA busy_timeout = 0;"_s)
                         && runStatements(client, writeInGroup, [&] {
                                return client.exec(u"INSERT INTO t (name) VALUES ('b')"_s);
                            });
              }).result();
    QVERIFY(written);
    // The group reads one snapshot to its end.
    QCOMPARE(names(client), QStringList{u"a"_s});
    QVERIFY(read.finish());
    QCOMPARE(names(client), (QStringList{u"a"_s, u"b"_s}));
    pool.waitForDone();
}

void tst_DbManager::readGroupRefusesWrites_data()
{
    QTest::addColumn<bool>("nestedWriteGuard");
    QTest::addRow("write in the read group") << false;
    QTest::addRow("write guard nested in the read group") << true;
}

void tst_DbManager::readGroupRefusesWrites()
{
    QFETCH(bool, nestedWriteGuard);
    auto client = m_db->open();
    QVERIFY(client.exec(u"CREATE TABLE t (name TEXT)"_s));
    {
        DbManager::Transaction read(client, DbManager::Transaction::ReadOnly);
        std::optional<DbManager::Transaction> inner;
        if (nestedWriteGuard)
            inner.emplace(client);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"^Can not execute sql: \"INSERT INTO t \\(name\\) "
                                                "VALUES \\('x'\\)\";\nError: attempt to write a "
                                                "readonly database"_s));
        QVERIFY(!client.exec(u"INSERT INTO t (name) VALUES ('x')"_s));
        if (inner)
            QVERIFY(!inner->finish());
        QVERIFY(!read.finish());
    }
    QCOMPARE(count(client), 0);
    // Once the read group is over, the connection writes again.
    QVERIFY(client.exec(u"INSERT INTO t (name) VALUES ('y')"_s));
    QCOMPARE(names(client), QStringList{u"y"_s});
}

void tst_DbManager::everyThreadWritesOnceTheFolderIsWritable_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("inGroup");
    // Whether each thread also tried a write while the folder was read-only.
    QTest::addColumn<bool>("refusedMeanwhile");
    for (const DbManager::JournalMode mode : {DbManager::Wal, DbManager::Delete}) {
        for (const bool inGroup : {false, true}) {
            for (const bool refusedMeanwhile : {false, true}) {
                QTest::addRow("%s, %s, %s", qPrintable(DbManager::journalModeText(mode)),
                              inGroup ? "in a group" : "alone",
                              refusedMeanwhile ? "refused meanwhile" : "read meanwhile")
                        << int(mode) << inGroup << refusedMeanwhile;
            }
        }
    }
}

// Threads that first reach the store while its folder is read-only (a pool's threads, each
// with a connection of its own) read it and are refused writes; once it is writable again,
// each of them writes at its next statement, round after round, without a restart.
void tst_DbManager::everyThreadWritesOnceTheFolderIsWritable()
{
    QFETCH(int, mode);
    QFETCH(bool, inGroup);
    QFETCH(bool, refusedMeanwhile);
    constexpr int threads = 4;
    DbManager manager(QDir(m_dir->path()), u"store"_s, DbManager::JournalMode(mode));
    DbManager::Client client = manager.open();
    QVERIFY(client.exec(u"CREATE TABLE t (name TEXT)"_s));
    QVERIFY(client.exec(u"INSERT INTO t (name) VALUES ('first')"_s));
    QThreadPool pool;
    pool.setMaxThreadCount(threads);
    pool.setExpiryTimeout(-1);
    // Runs `work` on every thread of the pool at once; how many of them it succeeded on.
    // The pool keeps its threads between the rounds (waitForDone would end them, and their
    // connections with them).
    QSet<QThread *> seen;
    QMutex seenMutex;
    const auto onEveryThread = [&](const std::function<bool()> &work) {
        QSemaphore started;
        QSemaphore done;
        std::atomic<int> succeeded{0};
        for (int i = 0; i < threads; ++i) {
            pool.start([&] {
                started.release();
                // Each task holds its thread until all have one: every thread takes one.
                started.acquire(threads);
                started.release(threads);
                {
                    QMutexLocker locker(&seenMutex);
                    seen.insert(QThread::currentThread());
                }
                if (work())
                    ++succeeded;
                done.release();
            });
        }
        done.acquire(threads);
        return succeeded.load();
    };
    const auto write = [&client, inGroup](const QString &name) {
        return runStatements(client, inGroup, [&] {
            return client.exec(u"INSERT INTO t (name) VALUES (:name)"_s, {{u":name"_s, name}});
        });
    };

    ReadOnlyStore readOnly(m_dir->path());
    QVERIFY2(readOnly.refusesWrites(), "root could not be given up");
    QCOMPARE(onEveryThread([&] { return count(client) == 1; }), threads);
    if (refusedMeanwhile) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Can not .*sql"_s));
        QCOMPARE(onEveryThread([&] { return !write(u"refused"_s); }), threads);
    }
    readOnly.makeWritable();
    for (int round = 0; round < 3; ++round) {
        QCOMPARE(onEveryThread([&] { return write(u"round %1"_s.arg(round)); }), threads);
        QCOMPARE(count(client), 1 + threads * (round + 1));
    }
    QCOMPARE(seen.size(), qsizetype(threads));
}

void tst_DbManager::connectionNotOpenedAnewUnderAReadOrGroup_data()
{
    QTest::addColumn<bool>("inGroup");
    QTest::addRow("under a read's rows") << false;
    QTest::addRow("inside a group") << true;
}

// A thread that reached the store while it was read-only is in the middle of a read or a
// group when it becomes writable: the connection is not opened anew under them (the read's
// rows would end, the group's statements would run outside it and stay), so the write among
// them is refused, and the thread's next statement writes.
void tst_DbManager::connectionNotOpenedAnewUnderAReadOrGroup()
{
    QFETCH(bool, inGroup);
    DbManager manager(QDir(m_dir->path()), u"store"_s, DbManager::Wal);
    DbManager::Client client = manager.open();
    QVERIFY(client.exec(u"CREATE TABLE t (name TEXT)"_s));
    QVERIFY(client.exec(u"INSERT INTO t (name) VALUES ('first'), ('second')"_s));
    ReadOnlyStore readOnly(m_dir->path());
    QVERIFY2(readOnly.refusesWrites(), "root could not be given up");
    const auto insert = [&client](const QString &name) {
        return client.exec(u"INSERT INTO t (name) VALUES (:name)"_s, {{u":name"_s, name}});
    };
    QStringList read;
    bool insideTaken = true;
    bool groupTaken = true;
    bool afterTaken = false;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Can not execute sql"_s));
    QThread *thread = QThread::create([&] {
        if (inGroup) {
            DbManager::Transaction group(client);
            readOnly.makeWritable();
            insideTaken = insert(u"inside"_s);
            groupTaken = group.finish();
        } else {
            client.exec(u"SELECT name FROM t ORDER BY name"_s, [&](QSqlQuery &query) {
                while (query.next()) {
                    read << query.value(0).toString();
                    if (read.size() == 1) {
                        readOnly.makeWritable();
                        insideTaken = insert(u"inside"_s);
                    }
                }
            });
            groupTaken = false;
        }
        afterTaken = insert(u"after"_s);
    });
    thread->start();
    QVERIFY(thread->wait(TarvikTest::DefaultWaitMs));
    delete thread;
    QVERIFY(!insideTaken);
    QVERIFY(!groupTaken);
    if (!inGroup)
        QCOMPARE(read, (QStringList{u"first"_s, u"second"_s}));
    QVERIFY(afterTaken);
    QCOMPARE(names(client), (QStringList{u"after"_s, u"first"_s, u"second"_s}));
}

TARVIK_TEST_MAIN(tst_DbManager)
#include "tst_dbmanager.moc"
