// The statistics store at the size of a real site: a year of minute rows of one meter and an
// hour of minute rows of 5,000 lamps. Reading the meter's year through the readers is timed
// beside a plain SELECT of the same rows; so is the "statistics" request of a server
// instance for a month of the meter's minute rows (the most one request may ask for), from
// the request sent to the reply decoded as a client decodes it, beside the floor its format
// sets (the plain SELECT, the same document written by QJsonDocument, compressed,
// uncompressed and parsed back) and the server's encoding and the client's decoding that
// come on top of it. Writing one minute of the 5,000 lamps is timed against the minute it
// has to fit in.
//
// The database is filled once, through the store's own writers, into a cache folder
// (TARVIK_BENCH_CACHE, or "tarvik-bench/statistics" in the user's cache folder; about
// 110 MB), and each run works on a copy of it. The cache carries a stamp of the bench's
// data, the store's layout version and the day it was filled: it is filled anew when one
// differs or when the year's first rows come near the age that the store trims.
//
// Run: bench_statistics [--benchmark_...]; TARVIK_BENCH_DIR names a folder for the server's
// data (a temporary one otherwise). With TARVIK_BENCH_REUSE=1 the database already in that
// folder's "db" folder is read as it is instead of a copy of the cache. TARVIK_BENCH_ITERATIONS
// sets every benchmark's iterations (1 for a run under valgrind, whose instruction counts do
// not depend on the machine's load).
#include "../common/benchapiclient.h"
#include "conversion/jsonapistatistics.h"
#include "model/jsonapirequest.h"
#include "model/jsonapiresponse.h"
#include "storage/statisticsdatabase.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int lampCount = 5000;
// The lamps' history written before the write benchmark: enough that their rows are not the
// only ones in the table, without filling it with a whole day of 7.2 million rows.
constexpr int lampMinutes = 60;
constexpr int minutesPerDay = 1440;
constexpr int daysPerYear = 365;
// The longest span of minute rows one request may ask for.
constexpr int daysPerRequest = 31;

using Data = StatisticsDatabase::Data;

const QString meterType = QStringLiteral("ElectricMeter.qml");
const QString lampType = QStringLiteral("Lamp.qml");

StatisticsDatabase::BlobSchema meterSchema()
{
    StatisticsDatabase::BlobSchema schema;
    for (int phase = 0; phase < 3; ++phase) {
        for (const char *reading : {"voltage_", "amperage_", "power_", "cosphi_"})
            schema.append({QLatin1String(reading) + QString::number(phase), Data::Double});
    }
    schema.append({QStringLiteral("power_accum"), Data::Double});
    return schema;
}

const StatisticsDatabase::BlobSchema lampSchema{{QStringLiteral("power"), Data::Int}};


struct Site
{
    std::unique_ptr<QTemporaryDir> temporary;
    QString root; // the server instance's data folder
    QString folder; // the statistics database's, inside it
    std::unique_ptr<StatisticsDatabase> db;
    QUuid meter;
    QDateTime yearFrom;
    QDateTime yearTo;
    qint64 meterRows = 0;
    // The span of the request: the first whole days of the year.
    QDateTime monthFrom;
    QDateTime monthTo;
    qint64 monthRows = 0;
    zmq::context_t context;
    std::unique_ptr<BenchApi::ServerThread> server;
    std::unique_ptr<zmq::socket_t> dealer;
    // One minute of the lamps; the write benchmark moves it on by a minute per run.
    std::vector<StatisticsDatabase::LogItem> lampMinute;
    QDateTime nextLampMinute;
    std::vector<double> fillMinuteMs;
};

Site *site = nullptr;

void fill(Site &s)
{
    // The year starts today: trimming at a later opening (a reusing run) finds nothing old
    // enough to delete, whereas a year up to today would lose the months a site does not keep.
    s.yearFrom = QDateTime(QDate::currentDate(), QTime(0, 0));
    s.yearTo = s.yearFrom.addSecs(60LL * minutesPerDay * daysPerYear);
    s.db = std::make_unique<StatisticsDatabase>(s.folder);

    // One meter, a year of minutes, written a day per batch.
    s.meter = QUuid::createUuid();
    const StatisticsDatabase::BlobSchema meter = meterSchema();
    if (!s.db->logEntity(s.meter, meterType, meter, QStringLiteral("Main meter")))
        qFatal("could not register the meter");
    QElapsedTimer timer;
    timer.start();
    std::vector<StatisticsDatabase::LogItem> day(minutesPerDay);
    for (int d = 0; d < daysPerYear; ++d) {
        for (int m = 0; m < minutesPerDay; ++m) {
            QVariantMap values;
            const double base = 220.0 + (d * minutesPerDay + m) % 1000 / 100.0;
            for (const auto &field : meter)
                values.insert(field.first, base);
            day[m] = {s.meter, meterType, meter,
                      s.yearFrom.addSecs(60LL * (qint64(d) * minutesPerDay + m)), values};
        }
        if (!s.db->log(day, StatisticsDatabase::Minute))
            qFatal("could not write the meter's rows");
    }
    s.meterRows = qint64(daysPerYear) * minutesPerDay;
    std::fprintf(stderr, "meter year written: %lld rows in %.1f s\n", s.meterRows,
                 timer.elapsed() / 1000.0);

    // 5,000 lamps, registered in one transaction, then the last hour of the year minute by
    // minute as the collector writes it.
    DbManager manager(QDir(s.folder), QStringLiteral("statistics"), DbManager::Wal);
    {
        DbManager::Client client = manager.open();
        DbManager::Transaction transaction(client);
        for (int i = 0; i < lampCount; ++i) {
            const QUuid lamp = QUuid::createUuid();
            if (!s.db->logEntity(client, lamp, lampType, lampSchema, QString::number(i)))
                qFatal("could not register a lamp");
            s.lampMinute.push_back({lamp, lampType, lampSchema, {}, {}});
        }
        if (!transaction.commit())
            qFatal("could not register the lamps");
    }
    timer.restart();
    QElapsedTimer minuteTimer;
    const QDateTime dayFrom = s.yearTo.addSecs(-60LL * lampMinutes);
    for (int m = 0; m < lampMinutes; ++m) {
        for (int i = 0; i < lampCount; ++i) {
            s.lampMinute[i].time = dayFrom.addSecs(60LL * m);
            s.lampMinute[i].values = {{QStringLiteral("power"), (i + m) % 101}};
        }
        minuteTimer.start();
        if (!s.db->log(s.lampMinute, StatisticsDatabase::Minute))
            qFatal("could not write the lamps' rows");
        s.fillMinuteMs.push_back(minuteTimer.nsecsElapsed() / 1e6);
    }
    s.nextLampMinute = s.yearTo;
    std::vector<double> sorted = s.fillMinuteMs;
    std::sort(sorted.begin(), sorted.end());
    std::fprintf(stderr,
                 "lamp hour written: %d minutes of %d rows in %.1f s; one minute's batch: "
                 "median %.1f ms, 95%% %.1f ms, max %.1f ms\n",
                 lampMinutes, lampCount, timer.elapsed() / 1000.0, sorted[sorted.size() / 2],
                 sorted[sorted.size() * 95 / 100], sorted.back());
}

// Finds the meter and its year in a database an earlier run filled.
void reuse(Site &s)
{
    const QString name = QStringLiteral("reuse");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QDir(s.folder).filePath(QStringLiteral("statistics.sqlite")));
        QSqlQuery query(db);
        if (!db.open()
            || !query.exec(QStringLiteral(
                    "SELECT v.uid, min(e.time), max(e.time), count(*) FROM EntityFullView v"
                    " JOIN Entries e ON e.entity_id = v.entity_id"
                    " WHERE v.type = 'ElectricMeter.qml' GROUP BY v.uid"))
            || !query.next())
            qFatal("no filled database to reuse in %s", qPrintable(s.folder));
        s.meter = QUuid::fromRfc4122(query.value(0).toByteArray());
        s.yearFrom = QDateTime::fromMSecsSinceEpoch(query.value(1).toLongLong());
        s.yearTo = QDateTime::fromMSecsSinceEpoch(query.value(2).toLongLong()).addSecs(60);
        s.meterRows = query.value(3).toLongLong();
        if (!query.exec(QStringLiteral("SELECT v.uid, max(e.time) FROM EntityFullView v"
                                       " JOIN Entries e ON e.entity_id = v.entity_id"
                                       " WHERE v.type = 'Lamp.qml' GROUP BY v.uid")))
            qFatal("could not list the lamps");
        QDateTime last;
        while (query.next()) {
            s.lampMinute.push_back({QUuid::fromRfc4122(query.value(0).toByteArray()), lampType,
                                    lampSchema, {}, {}});
            last = std::max(last, QDateTime::fromMSecsSinceEpoch(query.value(1).toLongLong()));
        }
        s.nextLampMinute = last.addSecs(60);
    }
    QSqlDatabase::removeDatabase(name);
    s.db = std::make_unique<StatisticsDatabase>(s.folder);
    std::fprintf(stderr, "reusing %lld meter rows and %zu lamps\n", s.meterRows,
                 s.lampMinute.size());
}

// What the cache's stamp says: the bench's data, the store's layout and the day of the fill.
constexpr int cacheFormat = 1;
// The store keeps minute rows for three months at least: a cache older than this is filled
// anew before the year's first rows are trimmed at an opening.
constexpr int cacheDays = 60;
const QString databaseFile = QStringLiteral("statistics.sqlite");

int layoutVersion(const QString &file)
{
    const QString name = QStringLiteral("layout-version");
    int version = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery query(db);
        if (db.open() && query.exec(QStringLiteral("PRAGMA user_version")) && query.next())
            version = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(name);
    return version;
}

// The layout version the store writes now, read from an empty store.
int currentLayoutVersion()
{
    QTemporaryDir empty;
    { StatisticsDatabase db(empty.path()); }
    return layoutVersion(QDir(empty.path()).filePath(databaseFile));
}

QString cacheStamp(int layout, const QDate &filled)
{
    return QStringLiteral("format %1, layout %2, filled %3")
            .arg(cacheFormat)
            .arg(layout)
            .arg(filled.toString(Qt::ISODate));
}

bool cacheIsCurrent(const QString &cache, int layout)
{
    QFile stamp(QDir(cache).filePath(QStringLiteral("stamp")));
    if (!stamp.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(stamp.readAll()).trimmed();
    const QDate filled = QDate::fromString(text.section(u' ', -1), Qt::ISODate);
    return filled.isValid() && filled.daysTo(QDate::currentDate()) < cacheDays
            && text == cacheStamp(layout, filled)
            && layoutVersion(QDir(cache).filePath(databaseFile)) == layout;
}

QStringList databaseFiles(const QString &folder)
{
    return QDir(folder).entryList({databaseFile + u'*'}, QDir::Files);
}

// Fills the cache unless it is current, then copies its database into the site's folder.
void copyFromCache(Site &s)
{
    QString cache = qEnvironmentVariable("TARVIK_BENCH_CACHE");
    if (cache.isEmpty()) {
        cache = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
                        .filePath(QStringLiteral("tarvik-bench/statistics"));
    }
    const int layout = currentLayoutVersion();
    if (!cacheIsCurrent(cache, layout)) {
        std::fprintf(stderr, "filling the cache in %s ...\n", qPrintable(cache));
        QDir(cache).removeRecursively();
        if (!QDir().mkpath(cache))
            qFatal("could not make the cache folder %s", qPrintable(cache));
        Site filled;
        filled.folder = cache;
        fill(filled);
        filled.db.reset(); // closes the file, its log merged
        QFile stamp(QDir(cache).filePath(QStringLiteral("stamp")));
        if (!stamp.open(QIODevice::WriteOnly)
            || stamp.write(cacheStamp(layout, QDate::currentDate()).toUtf8()) < 0)
            qFatal("could not write the cache's stamp");
    }
    for (const QString &name : databaseFiles(s.folder))
        QFile::remove(QDir(s.folder).filePath(name));
    for (const QString &name : databaseFiles(cache)) {
        if (!QFile::copy(QDir(cache).filePath(name), QDir(s.folder).filePath(name)))
            qFatal("could not copy %s from the cache", qPrintable(name));
    }
    reuse(s);
}

void checkRows(benchmark::State &state, qint64 rows, qint64 expected)
{
    state.counters["rows"] = double(rows);
    if (rows != expected)
        state.SkipWithError("the read did not return the whole span");
}

// Baseline: the same rows through Qt SQL, the columns read and nothing made of them.
void plainSelect(benchmark::State &state, const QDateTime &from, const QDateTime &to,
                 qint64 expected)
{
    const QString name = QStringLiteral("plain-select");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QDir(site->folder).filePath(QStringLiteral("statistics.sqlite")));
        if (!db.open())
            qFatal("could not open the database");
        qint64 entityId = 0;
        {
            QSqlQuery lookup(db);
            lookup.prepare(QStringLiteral(
                    "SELECT entity_id FROM EntityFullView WHERE uid = :uid AND type = :type"));
            lookup.bindValue(QStringLiteral(":uid"), site->meter.toRfc4122());
            lookup.bindValue(QStringLiteral(":type"), meterType);
            if (!lookup.exec() || !lookup.next())
                qFatal("meter entity not found");
            entityId = lookup.value(0).toLongLong();
        }
        for (auto _ : state) {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            query.prepare(QStringLiteral("SELECT time, data FROM Entries WHERE entity_id = :id"
                                         " AND time BETWEEN :from AND :to ORDER BY time"));
            query.bindValue(QStringLiteral(":id"), entityId);
            query.bindValue(QStringLiteral(":from"), from.toMSecsSinceEpoch());
            query.bindValue(QStringLiteral(":to"), to.toMSecsSinceEpoch());
            if (!query.exec())
                qFatal("plain select failed");
            qint64 rows = 0;
            qint64 sum = 0;
            while (query.next()) {
                sum += query.value(0).toLongLong();
                sum += query.value(1).toByteArray().size();
                ++rows;
            }
            benchmark::DoNotOptimize(sum);
            checkRows(state, rows, expected);
        }
    }
    QSqlDatabase::removeDatabase(name);
}

// The client's request for the month of the meter's minute rows.
QByteArray monthRequestBody()
{
    JsonAPI::Statistics::Request query;
    query.from = site->monthFrom;
    query.to = site->monthTo;
    JsonAPI::Statistics::insertEntity(query.entities, site->meter, meterType);
    JsonAPI::Request request = JsonAPI::Request::makeGet(QStringLiteral("statistics"),
                                                         QStringLiteral("minute"));
    request.query = JsonAPI::Statistics::requestToQuery(query);
    return BenchApi::document(request.toVariant().toMap());
}

// The "statistics" request of a client: sent, answered by the server instance, and the reply
// decoded into the record the client's models read.
void statisticsRequest(benchmark::State &state)
{
    const QByteArray body = monthRequestBody();
    double replyBytes = 0;
    for (auto _ : state) {
        BenchApi::sendRequest(*site->dealer, "statistics", body);
        const QByteArray reply = qUncompress(BenchApi::receiveReply(*site->dealer));
        replyBytes = double(reply.size());
        const JsonAPI::Response response
                = JsonAPI::Response::fromVariant(QJsonDocument::fromJson(reply).toVariant());
        if (response.data.empty()) {
            state.SkipWithError("the request was refused");
            std::fprintf(stderr, "%s\n", reply.left(2000).constData());
            break;
        }
        const Model::Statistics result = JsonAPI::Statistics::fromVariant(response.data.front());
        checkRows(state, result.valueCount(), site->monthRows);
    }
    state.counters["reply_MB"] = replyBytes / 1e6;
}

// The month's reply as the server sends it, before compression; read once.
const QByteArray &monthReplyJson()
{
    static const QByteArray json = [] {
        BenchApi::sendRequest(*site->dealer, "statistics", monthRequestBody());
        return qUncompress(BenchApi::receiveReply(*site->dealer));
    }();
    return json;
}

// The floor the format sets, step by step: the same document written by QJsonDocument,
// compressed as the server compresses replies, uncompressed and parsed back. With the plain
// SELECT of the rows these add up to what no request of this format can go below.
void floorWrite(benchmark::State &state)
{
    const QJsonDocument document = QJsonDocument::fromJson(monthReplyJson());
    for (auto _ : state)
        benchmark::DoNotOptimize(document.toJson(QJsonDocument::Compact));
    state.counters["MB"] = monthReplyJson().size() / 1e6;
}

void floorCompress(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(qCompress(monthReplyJson(), 1));
}

void floorUncompress(benchmark::State &state)
{
    const QByteArray compressed = qCompress(monthReplyJson(), 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(qUncompress(compressed));
}

void floorParse(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(monthReplyJson()));
}

// Where the request's time goes beyond the floor: the server's encoding of what the reader
// gave (as the server writes it, and through the document layer's variants for comparison),
// and the client's decoding of the parsed document into its record.
void serverEncode(benchmark::State &state, bool direct)
{
    const Model::Statistics result = site->db->get(QSet<QUuid>{site->meter}, {}, site->monthFrom,
                                                   site->monthTo, StatisticsDatabase::Minute);
    for (auto _ : state) {
        const QByteArray json = direct
                ? JsonAPI::Statistics::toResponseJson(result)
                : JsonAPI::Response(JsonAPI::Statistics::toVariant(result)).toJson();
        benchmark::DoNotOptimize(json);
    }
}

void clientDecode(benchmark::State &state)
{
    for (auto _ : state) {
        const JsonAPI::Response response = JsonAPI::Response::fromVariant(
                QJsonDocument::fromJson(monthReplyJson()).toVariant());
        const Model::Statistics result = JsonAPI::Statistics::fromVariant(response.data.front());
        checkRows(state, result.valueCount(), site->monthRows);
    }
}

void monthReader(benchmark::State &state)
{
    for (auto _ : state) {
        const Model::Statistics result = site->db->get(QSet<QUuid>{site->meter}, {},
                                                       site->monthFrom, site->monthTo,
                                                       StatisticsDatabase::Minute);
        checkRows(state, result.valueCount(), site->monthRows);
    }
}

void setReader(benchmark::State &state)
{
    for (auto _ : state) {
        const Model::Statistics result = site->db->get(QSet<QUuid>{site->meter}, {},
                                                       site->yearFrom, site->yearTo,
                                                       StatisticsDatabase::Minute);
        checkRows(state, result.valueCount(), site->meterRows);
    }
}

void uidReader(benchmark::State &state)
{
    for (auto _ : state) {
        const Model::Statistics result = site->db->get(site->meter, site->yearFrom, site->yearTo,
                                                       StatisticsDatabase::Minute);
        checkRows(state, result.valueCount(), site->meterRows);
    }
}

void uidAndTypeReader(benchmark::State &state)
{
    for (auto _ : state) {
        const Model::Statistics result = site->db->get(site->meter, meterType, site->yearFrom,
                                                       site->yearTo, StatisticsDatabase::Minute);
        checkRows(state, result.valueCount(), site->meterRows);
    }
}

// One minute of 5,000 lamps' rows, as the collector hands them in on the whole minute.
void writeLampMinute(benchmark::State &state)
{
    const int lamps = int(site->lampMinute.size());
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < lamps; ++i) {
            site->lampMinute[i].time = site->nextLampMinute;
            site->lampMinute[i].values = {{QStringLiteral("power"), i % 101}};
        }
        site->nextLampMinute = site->nextLampMinute.addSecs(60);
        state.ResumeTiming();
        if (!site->db->log(site->lampMinute, StatisticsDatabase::Minute))
            state.SkipWithError("write failed");
    }
    state.counters["rows"] = lamps;
}

// Prints the console table and then the ratios the goals are stated in.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                realMs[run.benchmark_name()] = run.GetAdjustedRealTime(); // in the run's unit
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto find = [this](const char *prefix) -> double {
            for (const auto &[name, ms] : realMs) {
                if (name.rfind(prefix, 0) == 0)
                    return ms;
            }
            return -1;
        };
        const double plain = find("BM_ReadMeterYear/PlainSelect");
        std::printf("\nReading a year of minute rows (%lld rows) against the plain SELECT:\n",
                    site->meterRows);
        for (const char *reader : {"BM_ReadMeterYear/SetReader", "BM_ReadMeterYear/UidReader",
                                   "BM_ReadMeterYear/UidAndTypeReader"}) {
            const double ms = find(reader);
            if (plain > 0 && ms > 0)
                std::printf("  %-36s %8.1f ms  = %.2fx the plain SELECT (goal: at most 2x)\n",
                            reader, ms, ms / plain);
        }
        const double monthPlain = find("BM_RequestMeterMonth/PlainSelect");
        std::printf("A month of minute rows (%lld rows, the most one request may ask for) "
                    "against the plain SELECT of them (%.1f ms):\n",
                    site->monthRows, monthPlain);
        for (const char *reader : {"BM_RequestMeterMonth/SetReader",
                                   "BM_RequestMeterMonth/StatisticsRequest"}) {
            const double ms = find(reader);
            if (monthPlain > 0 && ms > 0)
                std::printf("  %-40s %8.1f ms  = %.2fx\n", reader, ms, ms / monthPlain);
        }
        double floor = monthPlain;
        std::printf("The floor of the format for the month's reply:\n");
        std::printf("  %-40s %8.1f ms\n", "plain SELECT", monthPlain);
        for (const char *step : {"BM_RequestMeterMonth/Floor/WriteJson",
                                 "BM_RequestMeterMonth/Floor/Compress",
                                 "BM_RequestMeterMonth/Floor/Uncompress",
                                 "BM_RequestMeterMonth/Floor/ParseJson"}) {
            const double ms = find(step);
            floor = ms > 0 && floor > 0 ? floor + ms : -1;
            std::printf("  %-40s %8.1f ms\n", step + 21, ms);
        }
        const double request = find("BM_RequestMeterMonth/StatisticsRequest");
        if (floor > 0 && request > 0)
            std::printf("  floor %.1f ms; the whole request %.1f ms = %.2fx the floor "
                        "(goal: at most 2x)\n",
                        floor, request, request / floor);
        std::printf("  beyond it: %-29s %8.1f ms (through the document layer's variants: "
                    "%.1f ms)\n  %-40s %8.1f ms\n",
                    "the server's encoding", find("BM_RequestMeterMonth/ServerEncode/Direct"),
                    find("BM_RequestMeterMonth/ServerEncode/DocumentLayer"),
                    "the client's decoding", find("BM_RequestMeterMonth/ClientDecode"));
        const double write = find("BM_WriteMinuteOf5000Lamps");
        if (write > 0)
            std::printf("Writing one minute of %d lamps: %.1f ms = %.2f%% of the minute "
                        "(goal: under 10%%, 6000 ms)\n",
                        lampCount, write, write / 600.0);
    }

private:
    std::map<std::string, double> realMs;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    Site s;
    s.root = qEnvironmentVariable("TARVIK_BENCH_DIR");
    if (s.root.isEmpty()) {
        s.temporary = std::make_unique<QTemporaryDir>();
        s.root = s.temporary->path();
    }
    s.folder = QDir(s.root).filePath(QStringLiteral("db"));
    QDir().mkpath(s.folder);
    site = &s;
    if (qEnvironmentVariableIntValue("TARVIK_BENCH_REUSE") != 0)
        reuse(s);
    else
        copyFromCache(s);
    s.monthFrom = s.yearFrom;
    s.monthTo = s.yearFrom.addSecs(60LL * (minutesPerDay * daysPerRequest - 1));
    s.monthRows = qint64(minutesPerDay) * daysPerRequest;

    // A server instance on the same data, and a client logged in to it.
    const quint16 port = ApiTest::freePortPair();
    s.server = std::make_unique<BenchApi::ServerThread>(s.root, port);
    s.server->begin();
    s.dealer = std::make_unique<zmq::socket_t>(s.context, zmq::socket_type::dealer);
    s.dealer->set(zmq::sockopt::linger, 0);
    s.dealer->connect("tcp://127.0.0.1:" + std::to_string(port));
    if (!BenchApi::loginAsAdmin(*s.dealer))
        return 1;

    const int iterationsSet = qEnvironmentVariableIntValue("TARVIK_BENCH_ITERATIONS");
    const auto iterations = [iterationsSet](int usual) {
        return iterationsSet > 0 ? iterationsSet : usual;
    };
    benchmark::RegisterBenchmark("BM_ReadMeterYear/PlainSelect",
                                 [](benchmark::State &state) {
                                     plainSelect(state, site->yearFrom, site->yearTo,
                                                 site->meterRows);
                                 })
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations(5));
    benchmark::RegisterBenchmark("BM_ReadMeterYear/SetReader", setReader)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations(5));
    benchmark::RegisterBenchmark("BM_ReadMeterYear/UidReader", uidReader)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations(5));
    benchmark::RegisterBenchmark("BM_ReadMeterYear/UidAndTypeReader", uidAndTypeReader)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations(5));
    benchmark::RegisterBenchmark("BM_RequestMeterMonth/PlainSelect",
                                 [](benchmark::State &state) {
                                     plainSelect(state, site->monthFrom, site->monthTo,
                                                 site->monthRows);
                                 })
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations(10));
    benchmark::RegisterBenchmark("BM_RequestMeterMonth/SetReader", monthReader)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations(10));
    benchmark::RegisterBenchmark("BM_RequestMeterMonth/StatisticsRequest", statisticsRequest)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations(10));
    for (const auto &[name, function] :
         std::initializer_list<std::pair<const char *, void (*)(benchmark::State &)>>{
                 {"BM_RequestMeterMonth/Floor/WriteJson", floorWrite},
                 {"BM_RequestMeterMonth/Floor/Compress", floorCompress},
                 {"BM_RequestMeterMonth/Floor/Uncompress", floorUncompress},
                 {"BM_RequestMeterMonth/Floor/ParseJson", floorParse},
                 {"BM_RequestMeterMonth/ServerEncode/Direct",
                  [](benchmark::State &state) { serverEncode(state, true); }},
                 {"BM_RequestMeterMonth/ServerEncode/DocumentLayer",
                  [](benchmark::State &state) { serverEncode(state, false); }},
                 {"BM_RequestMeterMonth/ClientDecode", clientDecode}}) {
        benchmark::RegisterBenchmark(name, function)
                ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations(10));
    }
    benchmark::RegisterBenchmark("BM_WriteMinuteOf5000Lamps", writeLampMinute)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations(20));

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    s.dealer.reset();
    s.server.reset();
    s.db.reset();
    return 0;
}
