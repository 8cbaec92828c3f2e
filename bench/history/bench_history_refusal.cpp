// What the journal and the fault history cost the server in memory when a logged-in client
// asks for more than one reply may carry, and when it asks for just under that. The stores
// hold what a BMS writing over BACnet (every write journalled) and flapping links leave:
// 100,500 journal entries and 100,500 fault rows of ten devices in the last ten days, and
// 1,000,000 of each in the five weeks before. tarvik-backend runs as its own process, started
// anew for each request; its resident memory once it has started (the baseline) is printed
// beside its peak while it answers, read from /proc, the peak counted anew from the request.
//
// Run: bench_history_refusal [rounds]; TARVIK_BENCH_DIR names the data folder (a temporary
// one otherwise), which keeps the stores for later runs for a few days.
#include "backendprocess.h"
#include "benchapiclient.h"
#include "model/jsonapirequest.h"
#include "storage/heartbeatdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUrlQuery>
#include <QUuid>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr qint64 recentRows = 100500;
constexpr qint64 olderRows = 1000000;
constexpr qint64 replyRowCap = 100000;
// Rows of an answer just under the cap.
constexpr qint64 answeredRows = 99000;
constexpr int devices = 10;
// Seconds between two rows: the recent ones end an hour before the stores were filled
// (9.3 days of them), the older ones end a minute before the ten days (34.7 days).
constexpr qint64 recentStepSecs = 8;
constexpr qint64 olderStepSecs = 3;
constexpr qint64 daySecs = 86400;
// Stores older than this are filled anew: the journal drops its entries at two months.
constexpr qint64 keptDays = 7;

const QString journalText = QStringLiteral("Установка мощности в ручном режиме для зоны '%1' в %2%");

// Times of the rows, in seconds since the epoch, from the moment the stores were filled.
qint64 recentTime(qint64 filled, qint64 index)
{
    return filled - 3600 - (recentRows - index) * recentStepSecs;
}

qint64 olderTime(qint64 filled, qint64 index)
{
    return filled - 10 * daySecs - 60 - (olderRows - index) * olderStepSecs;
}

// Every row of a store, older ones first, with its time and its number within its block.
template<typename Write>
bool writeRows(qint64 filled, const Write &write)
{
    for (qint64 i = 0; i < olderRows; ++i) {
        if (!write(olderTime(filled, i), i))
            return false;
    }
    for (qint64 i = 0; i < recentRows; ++i) {
        if (!write(recentTime(filled, i), i))
            return false;
    }
    return true;
}

QUuid deviceUid(int index)
{
    return QUuid(0x2b000000u + uint(index), 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0);
}

QString filledFile(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("bench-filled.txt"));
}

// Runs `fill` on the SQLite file in one transaction; false with the error printed.
bool fillFile(const QString &path, const std::function<bool(QSqlDatabase &)> &fill)
{
    const QString name = QStringLiteral("bench-fill");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open() && db.transaction() && fill(db) && db.commit();
        if (!ok)
            std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(db.lastError().text()));
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool run(QSqlQuery &query)
{
    if (query.exec())
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(query.lastQuery()),
                 qPrintable(query.lastError().text()));
    return false;
}

bool fillJournal(const QString &folder, qint64 filled)
{
    return fillFile(QDir(folder).filePath(QStringLiteral("db/systemlog.sqlite")),
                    [filled](QSqlDatabase &db) {
        QSqlQuery text(db);
        text.prepare(QStringLiteral("INSERT OR IGNORE INTO LogEntries (text) VALUES (?)"));
        text.addBindValue(journalText);
        QSqlQuery id(db);
        id.prepare(QStringLiteral("SELECT id FROM LogEntries WHERE text = ?"));
        id.addBindValue(journalText);
        if (!run(text) || !run(id) || !id.next())
            return false;
        const qint64 entryId = id.value(0).toLongLong();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO Log (time, cause, username, entry_id,"
                                      " parameters) VALUES (?, 'USR', 'BACnet', ?, ?)"));
        const auto write = [&](qint64 seconds, qint64 index) {
            const QStringList parameters{QStringLiteral("Зона %1").arg(index % 400),
                                         QString::number(index % 101)};
            insert.bindValue(0, seconds * 1000);
            insert.bindValue(1, entryId);
            insert.bindValue(2, QJsonDocument(QJsonArray::fromStringList(parameters))
                                        .toJson(QJsonDocument::Indented));
            return run(insert);
        };
        return writeRows(filled, write);
    });
}

bool fillFaults(const QString &folder, qint64 filled)
{
    return fillFile(QDir(folder).filePath(QStringLiteral("db/faults.sqlite")),
                    [filled](QSqlDatabase &db) {
        // The server's first start may have recorded faults of its own (the USB router finds
        // no hardware on most machines): the devices take the ids the store gives them.
        QSqlQuery entity(db);
        entity.prepare(QStringLiteral("INSERT INTO Entities (uid) VALUES (?)"));
        std::vector<qint64> entityIds;
        for (int d = 0; d < devices; ++d) {
            entity.bindValue(0, deviceUid(d).toRfc4122());
            if (!run(entity))
                return false;
            entityIds.push_back(entity.lastInsertId().toLongLong());
        }
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO Faults (timestamp, utc, error_general,"
                                      " error_detail, entity_id) VALUES (?, ?, ?, 0, ?)"));
        // A flapping link: communication lost and back, in turn.
        const auto write = [&](qint64 seconds, qint64 index) {
            insert.bindValue(0, toDecimalTimestamp(QDateTime::fromSecsSinceEpoch(seconds)));
            insert.bindValue(1, seconds);
            insert.bindValue(2, (index / devices) % 2 == 0 ? 1 : 0);
            insert.bindValue(3, entityIds[std::size_t(index % devices)]);
            return run(insert);
        };
        return writeRows(filled, write);
    });
}

// The fault history shows what the server recorded while it ran: it ran throughout,
// from before the oldest row until a minute before the stores were filled.
bool fillHeartbeat(const QString &folder, qint64 filled)
{
    return fillFile(QDir(folder).filePath(QStringLiteral("backend/heartbeat.sqlite")),
                    [filled](QSqlDatabase &db) {
        QSqlQuery clear(db);
        clear.prepare(QStringLiteral("DELETE FROM Heartbeat"));
        QSqlQuery insert(db);
        insert.prepare(
                QStringLiteral("INSERT INTO Heartbeat (timestamp, alive, utc) VALUES (?, ?, ?)"));
        const auto write = [&insert](qint64 seconds, int alive) {
            insert.bindValue(0, toDecimalTimestamp(QDateTime::fromSecsSinceEpoch(seconds)));
            insert.bindValue(1, alive);
            insert.bindValue(2, seconds);
            return run(insert);
        };
        return run(clear) && write(filled - 61 * daySecs, 0) && write(filled - 60, 1);
    });
}

// The server lays out its stores at its first start; the rows go in behind it.
bool fillStores(const QString &folder, qint64 filled)
{
    {
        BenchBackend::Process process(folder);
        if (!process.start())
            return false;
    }
    QElapsedTimer timer;
    timer.start();
    if (!fillJournal(folder, filled) || !fillFaults(folder, filled)
        || !fillHeartbeat(folder, filled))
        return false;
    std::printf("Wrote %lld journal entries and %lld fault rows in %.1f s\n",
                recentRows + olderRows, recentRows + olderRows, double(timer.elapsed()) / 1000);
    QFile mark(filledFile(folder));
    return mark.open(QIODevice::WriteOnly) && mark.write(QByteArray::number(filled)) > 0;
}

qint64 readFilled(const QString &folder)
{
    QFile mark(filledFile(folder));
    return mark.open(QIODevice::ReadOnly) ? mark.readAll().toLongLong() : 0;
}

struct Ask
{
    const char *what;
    QByteArray body;
    qint64 rows; // in the reply; -1 when refused
};

QByteArray journalRequest(qint64 fromSecs, qint64 toSecs)
{
    JsonAPI::Request request = JsonAPI::Request::makeGet(QStringLiteral("system_log"), QString());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("from"), QString::number(fromSecs * 1000));
    query.addQueryItem(QStringLiteral("to"), QString::number(toSecs * 1000));
    request.query = query;
    return BenchApi::document(request.toVariant().toMap());
}

// As the client asks for it.
QByteArray faultsRequest(qint64 fromSecs, qint64 toSecs)
{
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    QJsonArray uids;
    for (int d = 0; d < devices; ++d)
        uids.append(deviceUid(d).toString(QUuid::WithBraces));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("from"), QDateTime::fromSecsSinceEpoch(fromSecs).toString(format));
    query.addQueryItem(QStringLiteral("to"), QDateTime::fromSecsSinceEpoch(toSecs).toString(format));
    query.addQueryItem(QStringLiteral("uids"),
                       QString::fromUtf8(QJsonDocument(uids).toJson(QJsonDocument::Compact)));
    JsonAPI::Request request = JsonAPI::Request::makeGet(QStringLiteral("faults"), QString());
    request.query = query;
    return BenchApi::document(request.toVariant().toMap());
}

// Rows of an answer: journal entries, or the faults of every device.
qint64 replyRows(const QByteArray &reply)
{
    const QVariantMap document = QJsonDocument::fromJson(reply).toVariant().toMap();
    if (document.contains(QStringLiteral("errors")))
        return -1;
    const QVariant data = document.value(QStringLiteral("data"));
    if (data.typeId() == QMetaType::QVariantList)
        return data.toList().size();
    qint64 rows = 0;
    const QVariantMap byUid = data.toMap()
                                      .value(QStringLiteral("attributes"))
                                      .toMap()
                                      .value(QStringLiteral("by_uid"))
                                      .toMap();
    for (const QVariant &faults : byUid)
        rows += faults.toList().size();
    return rows;
}

BenchBackend::Measured askOnce(const QString &folder, const Ask &ask)
{
    return BenchBackend::measureOnFreshServer(folder, "history", ask.body);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    std::unique_ptr<QTemporaryDir> temporary;
    const QString folder
            = BenchBackend::dataFolder(temporary, QStringLiteral("history-refusal-site"));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    qint64 filled = readFilled(folder);
    if (filled <= 0 || now - filled > keptDays * daySecs) {
        std::printf("Filling the stores in %s ...\n", qPrintable(folder));
        std::fflush(stdout);
        QDir(folder).removeRecursively();
        filled = now;
        if (!QDir().mkpath(folder) || !fillStores(folder, filled)) {
            std::fprintf(stderr, "the stores could not be filled\n");
            return 1;
        }
    }

    // The answer just under the cap: the first recent rows; the fault history adds the
    // fault each device had at its start.
    const qint64 tenDays = filled - 10 * daySecs;
    const qint64 wholeRange = filled - 60 * daySecs;
    const qint64 journalEnd = recentTime(filled, answeredRows - 1);
    const qint64 faultsFrom = recentTime(filled, 0) - 1;
    const qint64 faultsEnd = recentTime(filled, answeredRows - devices - 1);
    const std::vector<Ask> asks{
            {"journal, refusing its last ten days", journalRequest(tenDays, filled), -1},
            {"journal, refusing its whole range", journalRequest(wholeRange, filled), -1},
            {"journal, answering 99,000 entries",
             journalRequest(recentTime(filled, 0), journalEnd), answeredRows},
            {"faults, refusing their last ten days", faultsRequest(tenDays, filled), -1},
            {"faults, refusing their whole range", faultsRequest(wholeRange, filled), -1},
            {"faults, answering 99,000 rows", faultsRequest(faultsFrom, faultsEnd),
             answeredRows},
    };

    std::printf("cores: %d, rounds: %d\n", QThread::idealThreadCount(), rounds);
    std::printf("stored: %lld journal entries and %lld fault rows of %d devices in the last ten "
                "days, %lld of each before; one reply may carry %lld\n",
                recentRows, recentRows, devices, olderRows, replyRowCap);
    for (const Ask &ask : asks) {
        std::vector<double> idles;
        std::vector<double> peaks;
        std::vector<qint64> times;
        for (int i = 0; i < rounds; ++i) {
            const BenchBackend::Measured measured = askOnce(folder, ask);
            if (measured.peakMb < 0)
                return 1;
            const qint64 rows = replyRows(measured.reply);
            const bool refused = measured.reply.contains("\"query_size_error\"");
            if (ask.rows < 0 ? !refused : rows != ask.rows) {
                std::fprintf(stderr, "%s: not the reply expected (%lld rows): %s\n", ask.what,
                             (long long)rows, measured.reply.left(500).constData());
                return 1;
            }
            idles.push_back(measured.idleMb);
            peaks.push_back(measured.peakMb);
            times.push_back(measured.ms);
        }
        const double idle = BenchBackend::median(idles);
        const double peak = BenchBackend::median(peaks);
        std::printf("%-38s idle %4.0f MB, peak %4.0f MB = %+5.0f MB over idle, in %6lld ms "
                    "(medians)\n",
                    ask.what, idle, peak, peak - idle, (long long)BenchBackend::median(times));
        std::fflush(stdout);
    }
    return 0;
}
