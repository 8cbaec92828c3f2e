/*
 * Drives the versioned table setup of `SqlStorageBase` through a small storage of its own, then
 * checks the JSON conversions and the database object that storages share. The helper storage runs
 * its upgrade while it is constructed, so making one with a given target is both how a test
 * prepares a file at that version and how it triggers an upgrade. What ran is read from the
 * helper's log, what was kept is read back with SQL. Every test starts on an empty temporary
 * directory, and storages made within one test share its `DbManager`, which is how a later one
 * finds the earlier one's tables.
 */
#include "storage/sqlstoragebase.h"
#include "storage/storagedatabase.h"

#include "tarviktest.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

// A storage whose step k adds column c<k+1>, and which records what its upgrade ran.
class LadderStorage : public SqlStorageBase
{
public:
    // `Statement` makes the SQL itself fail. `StepResult` lets the SQL succeed and has the step
    // return false, so the rollback has a real change to undo.
    enum class Failure { None, Statement, StepResult };

    // Steps count from 1, so the default `failingStep` of 0 matches none of them.
    LadderStorage(DbManager *manager, int target, int failingStep = 0,
                  Failure failure = Failure::None)
        : SqlStorageBase(manager, u"Ladder"_s, target)
        , m_failingStep(failingStep)
        , m_failure(failure)
    {
        // Runs in the body, after `m_failingStep` and `m_failure` are set, because the steps read
        // both.
        upgraded = createOrUpgrade();
    }

    // Step k leads from version k to k + 1, so a target of 3 needs two steps and a target of 1
    // none. `k` is captured by value; a reference would outlive its loop variable.
    bool createOrUpgrade()
    {
        std::vector<UpgradeStep> steps;
        for (int k = 1; k < m_targetVersion; ++k)
            steps.push_back([this, k] { return step(k); });
        return upgradeTables(
                [this] {
                    log << u"create"_s;
                    return m_client.exec(u"CREATE TABLE IF NOT EXISTS Ladder (id INTEGER)"_s);
                },
                steps);
    }

    // A write as every storage's write methods begin it.
    bool write()
    {
        // The check comes before any SQL, so a refused write leaves the table as it was.
        if (refusesWrites())
            return false;
        return m_client.exec(u"INSERT INTO Ladder (id) VALUES (1)"_s);
    }

    QStringList log;
    bool upgraded = false;

private:
    bool step(int k)
    {
        // Logged before the statement runs, so a step that fails is listed too.
        log << u"step%1"_s.arg(k);
        if (k == m_failingStep && m_failure == Failure::Statement)
            return m_client.exec(u"ALTER TABLE Missing ADD COLUMN x INTEGER"_s);
        const bool added = m_client.exec(
                u"ALTER TABLE Ladder ADD COLUMN c%1 INTEGER NOT NULL DEFAULT 0"_s.arg(k + 1));
        // The column has already been added when a `StepResult` failure is reported.
        return added && !(k == m_failingStep && m_failure == Failure::StepResult);
    }

    int m_failingStep;
    Failure m_failure;
};

// Column names in table order; field 1 of a `table_info` row is the name. A table that does not
// exist gives no rows and so an empty list.
QStringList columns(DbManager::Client &client, const QString &table)
{
    QStringList result;
    client.exec(u"PRAGMA table_info(%1)"_s.arg(table), [&result](QSqlQuery &q) {
        while (q.next())
            result << q.value(1).toString();
    });
    return result;
}

// All rows are returned, not just the first, so a version stored twice would show up in the
// comparison.
QList<QPair<int, int>> versionRows(DbManager::Client &client, const QString &name)
{
    QList<QPair<int, int>> rows;
    client.exec(u"SELECT id, version FROM `%1_version_table`"_s.arg(name), [&rows](QSqlQuery &q) {
        while (q.next())
            rows.append({q.value(0).toInt(), q.value(1).toInt()});
    });
    return rows;
}

} // namespace

class tst_SqlStorageBase : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void newFile();
    void ladder_data();
    void ladder();
    void failedStepRollsBack_data();
    void failedStepRollsBack();
    void foreignKeysOn();

    void variantToJson_data();
    void variantToJson();
    void jsonToVariant_data();
    void jsonToVariant();
    void columnEncodings();

    void storageDatabase();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after `m_dir`, so it is destroyed before the directory that holds its file.
    std::unique_ptr<DbManager> m_db;
};

// Qt Test calls this before every test function and again for every data row, so rows do not see
// each other's files.
void tst_SqlStorageBase::init()
{
    // The old manager goes first; replacing `m_dir` deletes the directory it works in.
    m_db.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_db = std::make_unique<DbManager>(QDir(m_dir->path()), u"storage"_s, DbManager::Wal);
}

void tst_SqlStorageBase::newFile()
{
    {
        LadderStorage storage(m_db.get(), 3);
        QVERIFY(storage.upgraded);
        QCOMPARE(storage.log, (QStringList{u"create"_s, u"step1"_s, u"step2"_s}));
        QCOMPARE(storage.getVersion(), 3);
    }
    // A second storage on the same file finds its target version stored and runs neither the
    // creation nor a step.
    LadderStorage again(m_db.get(), 3);
    QVERIFY(again.upgraded);
    QVERIFY(again.log.isEmpty());
    QCOMPARE(versionRows(again.client(), u"Ladder"_s), (QList<QPair<int, int>>{{0, 3}}));
    QCOMPARE(columns(again.client(), u"Ladder"_s), (QStringList{u"id"_s, u"c2"_s, u"c3"_s}));
}

// A new file runs the creation and then the whole ladder. An existing one starts at the step
// numbered like its stored version: from 2 to 4 runs steps 2 and 3.
void tst_SqlStorageBase::ladder_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("target");
    QTest::addColumn<QStringList>("ran");
    QTest::addColumn<int>("version");

    QTest::addRow("new file, target 1") << 0 << 1 << QStringList{u"create"_s} << 1;
    QTest::addRow("new file, target 3")
            << 0 << 3 << QStringList{u"create"_s, u"step1"_s, u"step2"_s} << 3;
    QTest::addRow("from 1 to 3") << 1 << 3 << QStringList{u"step1"_s, u"step2"_s} << 3;
    QTest::addRow("from 2 to 4") << 2 << 4 << QStringList{u"step2"_s, u"step3"_s} << 4;
    QTest::addRow("current") << 3 << 3 << QStringList{} << 3;
    QTest::addRow("newer file left alone") << 7 << 5 << QStringList{} << 7;
    // Neither creation nor steps run for -1, yet the target is stored as the version.
    QTest::addRow("negative version runs no step") << -1 << 3 << QStringList{} << 3;
}

void tst_SqlStorageBase::ladder()
{
    QFETCH(int, stored);
    QFETCH(int, target);
    QFETCH(QStringList, ran);
    QFETCH(int, version);

    // A temporary storage with `stored` as its target leaves the file at that version, with that
    // many columns.
    if (stored > 0)
        LadderStorage(m_db.get(), stored);
    // No target yields a negative version, so it is written over a file at version 1.
    if (stored < 0)
        QVERIFY(LadderStorage(m_db.get(), 1).setVersion(stored));
    LadderStorage storage(m_db.get(), target);
    QVERIFY(storage.upgraded);
    QCOMPARE(storage.log, ran);
    QCOMPARE(storage.getVersion(), version);
    // A table at version n has n columns, `id` and c2 to cn. The newer file keeps its 7 although
    // the target is 5; the negative one keeps only `id`.
    const int tableColumns = stored < 0 ? 1 : std::max(stored, target);
    QCOMPARE(columns(storage.client(), u"Ladder"_s).size(), tableColumns);
}

void tst_SqlStorageBase::failedStepRollsBack_data()
{
    QTest::addColumn<int>("failure");
    QTest::addRow("statement fails") << int(LadderStorage::Failure::Statement);
    QTest::addRow("step reports failure") << int(LadderStorage::Failure::StepResult);
}

void tst_SqlStorageBase::failedStepRollsBack()
{
    QFETCH(int, failure);
    // Puts the file at version 1, so the failing upgrade below begins with step 1 and not with the
    // creation.
    LadderStorage(m_db.get(), 1);

    if (failure == int(LadderStorage::Failure::Statement))
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"^Can not prepare sql: \"ALTER TABLE Missing"_s));
    {
        // Target 3, failing in step 2: step 1 has already added `c2` by then.
        LadderStorage failed(m_db.get(), 3, 2, LadderStorage::Failure(failure));
        QVERIFY(!failed.upgraded);
        QCOMPARE(failed.log, (QStringList{u"step1"_s, u"step2"_s}));
        // The first step's column is gone with the rest of the upgrade.
        QCOMPARE(columns(failed.client(), u"Ladder"_s), QStringList{u"id"_s});
        QCOMPARE(failed.getVersion(), 1);
        // Tables in a layout this build does not write take no writes.
        QVERIFY(!failed.isWritable());
        // `ignoreMessage` also fails the test if the warning does not come, so the refusal has to
        // be logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Ladder refuses the write"_s));
        QVERIFY(!failed.write());
    }
    // The next start tries again.
    LadderStorage retried(m_db.get(), 3);
    QVERIFY(retried.upgraded);
    QCOMPARE(retried.log, (QStringList{u"step1"_s, u"step2"_s}));
    QCOMPARE(retried.getVersion(), 3);
    QVERIFY(retried.isWritable());
    QVERIFY(retried.write());
}

// SQLite keeps this setting per connection, so it is asked on the storage's own client.
void tst_SqlStorageBase::foreignKeysOn()
{
    LadderStorage storage(m_db.get(), 1);
    // Starts at -1 so that a callback that never ran is not taken for "off".
    int enabled = -1;
    QVERIFY(storage.client().exec(u"PRAGMA foreign_keys;"_s, [&enabled](QSqlQuery &q) {
        if (q.next())
            enabled = q.value(0).toInt();
    }));
    QCOMPARE(enabled, 1);
}

// Only lists, maps and hashes become JSON; other values give empty bytes, even a string that looks
// like an array. Map keys come out sorted.
void tst_SqlStorageBase::variantToJson_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("json");
    QTest::addRow("empty list") << QVariant(QVariantList{}) << QByteArray("[]");
    QTest::addRow("list") << QVariant(QVariantList{1, u"a"_s, true, QVariantMap{{u"k"_s, 2.5}}})
                          << QByteArray(R"([1,"a",true,{"k":2.5}])");
    QTest::addRow("string list") << QVariant(QStringList{u"x"_s, u"y"_s})
                                 << QByteArray(R"(["x","y"])");
    QTest::addRow("map") << QVariant(QVariantMap{{u"b"_s, 1}, {u"a"_s, QVariantList{2}}})
                         << QByteArray(R"({"a":[2],"b":1})");
    QTest::addRow("hash") << QVariant(QVariantHash{{u"a"_s, u"ü"_s}}) << QByteArray(R"({"a":"ü"})");
    QTest::addRow("string") << QVariant(u"[1]"_s) << QByteArray();
    QTest::addRow("number") << QVariant(5) << QByteArray();
    QTest::addRow("null") << QVariant() << QByteArray();
}

void tst_SqlStorageBase::variantToJson()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, json);
    // The `::` is needed: inside the class the plain name means the test slot.
    QCOMPARE(::variantToJson(value), json);
}

// Only an array or object parses to a value. Empty, malformed and scalar input all give a null
// variant.
void tst_SqlStorageBase::jsonToVariant_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QVariant>("value");
    QTest::addRow("empty array") << QByteArray("[]") << QVariant(QVariantList{});
    QTest::addRow("nested") << QByteArray(R"({"a":[1,"x"],"b":{}})")
                            << QVariant(QVariantMap{{u"a"_s, QVariantList{1.0, u"x"_s}},
                                                    {u"b"_s, QVariantMap{}}});
    QTest::addRow("empty bytes") << QByteArray() << QVariant();
    QTest::addRow("malformed") << QByteArray("{\"a\":") << QVariant();
    QTest::addRow("scalar") << QByteArray("5") << QVariant();
}

void tst_SqlStorageBase::jsonToVariant()
{
    QFETCH(QByteArray, json);
    QFETCH(QVariant, value);
    const QVariant parsed = ::jsonToVariant(json);
    // Compared separately, so an empty list and "nothing parsed" are kept apart.
    QCOMPARE(parsed.isNull(), value.isNull());
    QCOMPARE(parsed, value);
}

// Writes uids and JSON lists as columns and reads them back, including nulls and damaged values.
void tst_SqlStorageBase::columnEncodings()
{
    auto client = m_db->open();
    QVERIFY(client.exec(u"CREATE TABLE t (n INTEGER, uid BLOB, list TEXT)"_s));
    const QUuid uid = QUuid::createUuid();
    const QVariantList list{1, u"two"_s};
    // Each placeholder gets one list with an entry per row. The uids are 16 bytes, null and 15
    // bytes.
    QVERIFY(client.execBatch(
            u"INSERT INTO t (n, uid, list) VALUES (:n, :uid, :list)"_s,
            {{u":n"_s, QVariantList{1, 2, 3}},
             {u":uid"_s, QVariantList{uid.toRfc4122(), QVariant(), uid.toRfc4122().left(15)}},
             {u":list"_s, QVariantList{::variantToJson(list), u"[\"text\"]"_s, QVariant()}}}));
    QList<QUuid> uids;
    QVariantList lists;
    QStringList storedAs;
    QVERIFY(client.exec(u"SELECT uid, list, typeof(list) FROM t ORDER BY n"_s, [&](QSqlQuery &q) {
        while (q.next()) {
            uids << QUuid::fromRfc4122(q.value(0).toByteArray());
            lists << ::jsonToVariant(q.value(1).toByteArray());
            storedAs << q.value(2).toString();
        }
    }));
    // `fromRfc4122` gives a null uid for anything but 16 bytes, so rows 2 and 3 read alike.
    QCOMPARE(uids, (QList<QUuid>{uid, QUuid(), QUuid()}));
    QCOMPARE(lists, (QVariantList{list, QVariantList{u"text"_s}, QVariant()}));
    // JSON handed over as bytes is stored as a blob, the same kind of text given as a string as
    // text; the lists above read back from both.
    QCOMPARE(storedAs, (QStringList{u"blob"_s, u"text"_s, u"null"_s}));
}

void tst_SqlStorageBase::storageDatabase()
{
    const QString backend = m_dir->filePath(u"data/backend"_s);
    StorageDatabase database(backend);
    DbManager *manager = database.dbManager();
    QCOMPARE(manager->name(), u"storage"_s);
    QCOMPARE(manager->journalMode(), DbManager::Wal);
    QCOMPARE(manager->filePath(), backend + u"/storage.sqlite"_s);
    QVERIFY(QDir(backend).exists());
    // Constructing the database makes the directory, but the file appears only once a storage is
    // set up on it.
    QVERIFY(!manager->exists());

    LadderStorage storage(manager, 1);
    QVERIFY(manager->exists());
    QString mode;
    QVERIFY(storage.client().exec(u"PRAGMA journal_mode;"_s, [&mode](QSqlQuery &q) {
        if (q.next())
            mode = q.value(0).toString();
    }));
    QCOMPARE(mode, u"wal"_s);
}

TARVIK_TEST_MAIN(tst_SqlStorageBase)
#include "tst_sqlstoragebase.moc"
