/*
 * Checks that PowerOnStatisticsStorage keeps one record of hours and last update for each device
 * uid, and that the records survive a reopen. Each test opens a DbManager on a fresh directory,
 * builds the storage on it, writes through save(), remove() or clear() and compares load(). Raw
 * SQL on the storage's own client shows the stored form or provokes errors. Since that client is
 * shared, a transaction opened on it also covers the storage calls made inside it.
 */
#include "storage/poweronstatisticsstorage.h"

#include "tarviktest.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// An invalid lastUpdate stands for a device that was never counted.
Model::DevicePowerOnInfo record(const QUuid &uid, double hours, const QDateTime &lastUpdate)
{
    Model::DevicePowerOnInfo info(uid);
    info.powerOnHours = hours;
    info.lastUpdate = lastUpdate;
    return info;
}

// Ordering both sides by uid makes comparisons independent of the row order of load(). The
// argument is a copy, so the caller's records keep their order.
std::vector<Model::DevicePowerOnInfo> sorted(std::vector<Model::DevicePowerOnInfo> records)
{
    std::sort(records.begin(), records.end(),
              [](const auto &a, const auto &b) { return a.uid < b.uid; });
    return records;
}

} // namespace

class tst_PowerOnStatisticsStorage : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void newDatabase();
    void roundTrip_data();
    void roundTrip();
    void saveOverwrites();
    void removeAndClear();
    void survivesReopen();
    void failedGroupKeepsPreviousRun();
    void failedLoadIsEmpty();

private:
    std::unique_ptr<DbManager> openManager();

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_PowerOnStatisticsStorage::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The path is the same on every call, so calling it again within a test reopens the same file. The
// manager has to outlive the storage, which is given only a plain pointer.
std::unique_ptr<DbManager> tst_PowerOnStatisticsStorage::openManager()
{
    return std::make_unique<DbManager>(QDir(m_dir->filePath(u"db"_s)), u"poweron_statistics"_s,
                                       DbManager::Wal);
}

void tst_PowerOnStatisticsStorage::newDatabase()
{
    auto manager = openManager();
    PowerOnStatisticsStorage storage(manager.get());
    QCOMPARE(manager->filePath(), m_dir->filePath(u"db/poweron_statistics.sqlite"_s));
    // The test never creates the "db" directory itself, so both directory and file must have come
    // from opening the storage.
    QVERIFY(manager->exists());

    QStringList tables;
    QVERIFY(storage.client().exec(
            u"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"_s,
            [&tables](QSqlQuery &q) {
                while (q.next())
                    tables << q.value(0).toString();
            }));
    // The exact list also rules out any additional table.
    QCOMPARE(tables, (QStringList{u"PowerOnStatistics"_s, u"PowerOnStatistics_version_table"_s}));
    QString row;
    QVERIFY(storage.client().exec(
            u"SELECT id, version FROM PowerOnStatistics_version_table"_s, [&row](QSqlQuery &q) {
                while (q.next())
                    row += u"(%1, %2)"_s.arg(q.value(0).toInt()).arg(q.value(1).toInt());
            }));
    QCOMPARE(row, u"(0, 1)"_s);
    QVERIFY(storage.load().empty());
}

void tst_PowerOnStatisticsStorage::roundTrip_data()
{
    QTest::addColumn<double>("hours");
    QTest::addColumn<QDateTime>("lastUpdate");
    QTest::addColumn<qint64>("stored");
    QTest::addRow("whole instant")
            << 12.5 << QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC) << qint64(1704067200000);
    // 23:59:59.999 at three hours ahead of UTC is 20:59:59.999 UTC, which is 1688158799999 ms
    // since the epoch. Storing the local clock time would be off by 10800000 ms.
    QTest::addRow("milliseconds, other zone")
            << 43800.125
            << QDateTime(QDate(2023, 6, 30), QTime(23, 59, 59, 999), Qt::OffsetFromUTC, 3 * 3600)
            << qint64(1688158799999);
    // An invalid time is stored as 0, and load() has to turn that 0 back into an invalid time.
    QTest::addRow("never counted") << 0.0 << QDateTime() << qint64(0);
}

void tst_PowerOnStatisticsStorage::roundTrip()
{
    QFETCH(double, hours);
    QFETCH(QDateTime, lastUpdate);
    QFETCH(qint64, stored);
    auto manager = openManager();
    PowerOnStatisticsStorage storage(manager.get());
    const QUuid uid = QUuid::createUuid();
    QVERIFY(storage.save(record(uid, hours, lastUpdate)));

    const auto loaded = storage.load();
    QCOMPARE(loaded.size(), size_t(1));
    QCOMPARE(loaded.front().uid, uid);
    QCOMPARE(loaded.front().powerOnHours, hours);
    // A record never counted reloads as never counted, not as 1 January 1970.
    QCOMPARE(loaded.front().lastUpdate.isValid(), lastUpdate.isValid());
    if (lastUpdate.isValid()) {
        QCOMPARE(loaded.front().lastUpdate.toMSecsSinceEpoch(), stored);
        // QDateTime compares instants, so this holds even if the loaded value is expressed in
        // another zone.
        QCOMPARE(loaded.front().lastUpdate, lastUpdate);
    }

    QVariant raw;
    QString type;
    // SQLite can keep text in a column meant for numbers, and toLongLong() would convert such text
    // without complaint. Only typeof() shows that a real integer was stored.
    QVERIFY(storage.client().exec(
            u"SELECT last_update, typeof(last_update) FROM PowerOnStatistics"_s, [&](QSqlQuery &q) {
                if (q.next()) {
                    raw = q.value(0);
                    type = q.value(1).toString();
                }
            }));
    QCOMPARE(raw.toLongLong(), stored);
    QCOMPARE(type, u"integer"_s);
}

void tst_PowerOnStatisticsStorage::saveOverwrites()
{
    auto manager = openManager();
    PowerOnStatisticsStorage storage(manager.get());
    const QUuid uid = QUuid::createUuid();
    const QDateTime first(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    QVERIFY(storage.save(record(uid, 1.0, first)));
    QVERIFY(storage.save(record(uid, 2.5, first.addSecs(3600))));
    const auto loaded = storage.load();
    QCOMPARE(loaded.size(), size_t(1));
    // The second save replaces the record: the hours are 2.5, not the sum 3.5, and the time moves
    // on by an hour.
    QVERIFY(loaded.front() == record(uid, 2.5, first.addSecs(3600)));
}

void tst_PowerOnStatisticsStorage::removeAndClear()
{
    auto manager = openManager();
    PowerOnStatisticsStorage storage(manager.get());
    const QDateTime at(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    QVERIFY(storage.save(record(a, 1, at)));
    QVERIFY(storage.save(record(b, 2, at)));

    QVERIFY(!storage.remove(QUuid::createUuid())); // not stored: nothing happens, and it says so
    QCOMPARE(storage.load().size(), size_t(2));
    QVERIFY(storage.remove(a));
    const auto left = storage.load();
    QCOMPARE(left.size(), size_t(1));
    QCOMPARE(left.front().uid, b);
    QVERIFY(storage.clear());
    QVERIFY(storage.load().empty());
}

void tst_PowerOnStatisticsStorage::survivesReopen()
{
    // A leap day with milliseconds; the second record, one day later, falls on 1 March.
    const QDateTime at(QDate(2024, 2, 29), QTime(6, 30, 15, 250), Qt::UTC);
    std::vector<Model::DevicePowerOnInfo> saved{record(QUuid::createUuid(), 100.75, at),
                                                record(QUuid::createUuid(), 0.001, at.addDays(1))};
    {
        auto manager = openManager();
        PowerOnStatisticsStorage storage(manager.get());
        // Groups both saves into one commit. finish() must succeed before the block closes the
        // database, or the reopened file would lack the records.
        DbManager::Transaction transaction(storage.client());
        for (const auto &info : saved)
            QVERIFY(storage.save(info));
        QVERIFY(transaction.finish());
    }
    auto manager = openManager();
    PowerOnStatisticsStorage storage(manager.get());
    QVERIFY(sorted(storage.load()) == sorted(saved));
}

void tst_PowerOnStatisticsStorage::failedGroupKeepsPreviousRun()
{
    auto manager = openManager();
    PowerOnStatisticsStorage storage(manager.get());
    const QDateTime at(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC);
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    QVERIFY(storage.save(record(a, 1, at)));
    QVERIFY(storage.save(record(b, 1, at)));
    const auto before = sorted(storage.load());

    DbManager::Transaction transaction(storage.client());
    // Succeeds on its own, but is undone with the rest of the group.
    QVERIFY(storage.save(record(a, 5, at.addSecs(60))));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Can not execute sql"_s));
    // The NULL uid is rejected, which makes the whole transaction count as failed.
    QVERIFY(!storage.client().exec(u"INSERT INTO PowerOnStatistics (uid, hours, last_update) "
                                   "VALUES (NULL, 0, 0)"_s));
    // Both calls would be valid alone, as a and b are stored. After the failed statement they must
    // report false, so the caller does not take them as done.
    QVERIFY(!storage.save(record(b, 5, at.addSecs(60))));
    QVERIFY(!storage.remove(a));
    QVERIFY(!transaction.finish());
    // Device a is back at 1 hour, not 5, and b is unchanged.
    QVERIFY(sorted(storage.load()) == before);
}

void tst_PowerOnStatisticsStorage::failedLoadIsEmpty()
{
    auto manager = openManager();
    PowerOnStatisticsStorage storage(manager.get());
    QVERIFY(storage.save(
            record(QUuid::createUuid(), 1, QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC))));
    // The row is still there, but a query naming hours can no longer be prepared. The empty result
    // below therefore comes from the failed read, not from an empty table.
    QVERIFY(storage.client().exec(u"ALTER TABLE PowerOnStatistics RENAME COLUMN hours TO h"_s));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(u"^Can not prepare sql: \"SELECT uid, hours"_s));
    QVERIFY(storage.load().empty());
}

TARVIK_TEST_MAIN(tst_PowerOnStatisticsStorage)
#include "tst_poweronstatisticsstorage.moc"
