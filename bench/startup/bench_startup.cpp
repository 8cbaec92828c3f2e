// The start of tarvik-backend on a site of real size: 5,000 lamps, each on a radio address of
// its own, on 10 demonstration gateways, 500 zones and 200 blueprints. The time from
// starting the process until its server instance has emitted its first snapshots ("Server
// started" in its log) is timed beside a plain read of every row of the same SQLite files,
// in the same run; the process's peak resident memory is read from /proc before it is
// stopped.
//
// Run: bench_startup [rounds]; TARVIK_BENCH_DIR names the data folder (a temporary one
// otherwise). The goal: start at most 5 times the plain read, peak memory under 300 MB.
#include "actions/actionscontroller.h"
#include "state/backendmanager.h"
#include "state/backendstate.h"

#include "apitestsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int gatewayCount = 10;
constexpr int deviceCount = 5000;
constexpr int zoneCount = 500;
constexpr int blueprintCount = 200;

// Builds the site through the server's own checked operations, so the rows are what a
// real installation stores.
void seed(const QString &folder)
{
    BackendServices services;
    services.actions = actionsServiceFactory();
    BackendManager root(BackendManager::EmbeddedRunMode, folder, 0, {}, Clock::system(), services);
    BackendState &state = root.state();
    const QUuid part = QUuid::fromString(
            state.apiAddShopParts({Model::ShopPart({}, QStringLiteral("Цех"))}).front().value().toString());
    std::vector<Model::Zone> zones(zoneCount);
    for (int i = 0; i < zoneCount; ++i) {
        zones[i].partUid = part;
        zones[i].name = QStringLiteral("Зона %1").arg(i);
    }
    std::vector<QUuid> zoneUids;
    for (const Model::Result &result : state.apiAddZones(zones))
        zoneUids.push_back(QUuid::fromString(result.value().toString()));

    std::vector<Model::DeviceDescriptor> gateways(gatewayCount);
    for (Model::DeviceDescriptor &gateway : gateways)
        gateway.url = QUrl(QStringLiteral("DemoRouter.qml"));
    std::vector<QUuid> gatewayUids;
    for (const Model::Result &result : state.apiAddRouterDevices(gateways))
        gatewayUids.push_back(QUuid::fromString(result.value().toString()));

    // Each lamp has a radio address of its own on its gateway (1, 2, … in turn), as on a
    // real site, where two lamps on one address are a fault.
    std::vector<Model::DeviceDescriptor> devices(deviceCount);
    for (int i = 0; i < deviceCount; ++i) {
        devices[i].url = QUrl(QStringLiteral("Lamp.qml"));
        devices[i].zoneUid = zoneUids[std::size_t(i) % zoneUids.size()];
        devices[i].radioUid = gatewayUids[std::size_t(i) % gatewayUids.size()];
        devices[i].address = Model::TypedValue::fromInteger(i / int(gatewayUids.size()) + 1);
    }
    state.apiAddDevices(devices);

    std::vector<Model::BlueprintWithDependencies> blueprints(blueprintCount);
    for (int i = 0; i < blueprintCount; ++i)
        blueprints[std::size_t(i)].blueprint.name = QStringLiteral("Сценарий %1").arg(i);
    state.apiAddBlueprints(blueprints);
    // Let the queued device creations and journal writes finish before the root goes.
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
}

// Every row of every table of the files, each value touched: what any start must read.
qint64 plainReadMs(const QStringList &files, qint64 &rows)
{
    QElapsedTimer timer;
    timer.start();
    rows = 0;
    for (const QString &file : files) {
        const QString name = QStringLiteral("plain-read");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            if (!db.open())
                continue;
            QSqlQuery tables(db);
            tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
            QStringList names;
            while (tables.next())
                names.append(tables.value(0).toString());
            for (const QString &table : names) {
                QSqlQuery query(db);
                query.setForwardOnly(true);
                query.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
                while (query.next()) {
                    ++rows;
                    for (int column = 0; column < query.record().count(); ++column)
                        query.value(column);
                }
            }
        }
        QSqlDatabase::removeDatabase(name);
    }
    return timer.elapsed();
}

// Peak resident memory of a process in MB, from /proc; -1 when unreadable.
double peakResidentMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    return -1;
}

struct StartRun
{
    qint64 ms = -1;
    double peakMb = -1;
};

StartRun timeStart(const QString &folder)
{
    StartRun run;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral(TARVIK_BACKEND_PROGRAM),
                  {QStringLiteral("--data-dir"), folder, QStringLiteral("--port"),
                   QString::number(ApiTest::freePortPair())});
    QByteArray output;
    while (process.waitForReadyRead(120000)) {
        output += process.readAll();
        if (output.contains("Server started")) {
            run.ms = timer.elapsed();
            break;
        }
    }
    run.peakMb = peakResidentMb(process.processId());
    process.terminate();
    if (!process.waitForFinished(60000))
        process.kill();
    if (run.ms < 0)
        std::fprintf(stderr, "tarvik-backend did not start:\n%s\n", output.constData());
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    std::unique_ptr<QTemporaryDir> temporary;
    QString folder = qEnvironmentVariable("TARVIK_BENCH_DIR");
    if (folder.isEmpty()) {
        temporary = std::make_unique<QTemporaryDir>();
        folder = temporary->path();
    }
    folder = QDir(folder).filePath(QStringLiteral("site"));
    if (!QFile::exists(QDir(folder).filePath(QStringLiteral("backend/storage.sqlite")))) {
        std::printf("Building the site in %s ...\n", qPrintable(folder));
        std::fflush(stdout);
        seed(folder);
    }

    const QStringList files{QDir(folder).filePath(QStringLiteral("backend/storage.sqlite")),
                            QDir(folder).filePath(QStringLiteral("backend/view3ditems_storage.sqlite")),
                            QDir(folder).filePath(QStringLiteral("db/users.sqlite")),
                            QDir(folder).filePath(QStringLiteral("db/poweron_statistics.sqlite"))};
    std::vector<qint64> starts;
    std::vector<qint64> reads;
    double peak = 0;
    qint64 rows = 0;
    for (int round = 0; round < rounds; ++round) {
        const StartRun run = timeStart(folder);
        if (run.ms < 0)
            return 1;
        starts.push_back(run.ms);
        peak = std::max(peak, run.peakMb);
        reads.push_back(plainReadMs(files, rows));
    }
    std::sort(starts.begin(), starts.end());
    std::sort(reads.begin(), reads.end());
    const qint64 start = starts[starts.size() / 2];
    const qint64 read = std::max<qint64>(1, reads[reads.size() / 2]);
    std::printf("cores: %d, rounds: %d\n", QThread::idealThreadCount(), rounds);
    std::printf("tarvik-backend start to first snapshots (median): %lld ms\n", (long long)start);
    std::printf("plain read of the same files, %lld rows (median): %lld ms\n", (long long)rows,
                (long long)read);
    std::printf("ratio: %.1f (goal: at most 5)\n", double(start) / double(read));
    std::printf("peak resident memory: %.0f MB (goal: under 300 MB)\n", peak);
    return 0;
}
