// What a statistics request that the server refuses costs it in memory: on the start-up
// benchmark's site of 5,000 lamps, whose minute rows over some hours are several times the
// rows one reply may carry, a logged-in client asks for a month of minute rows of every
// lamp. tarvik-backend runs as its own process; its resident memory once it has started
// (the baseline) is printed beside its peak while it reads and refuses the request, read
// from /proc, the peak counted anew from the start of the request.
//
// Run: bench_statistics_refusal [rounds]; TARVIK_BENCH_DIR names the data folder (a
// temporary one otherwise), which keeps the site and its rows for later runs.
#include "backendprocess.h"
#include "benchapiclient.h"
#include "benchsite.h"
#include "conversion/jsonapistatistics.h"
#include "hardware/router_devices/gatewaycomponenttypes.h"
#include "model/jsonapirequest.h"
#include "storage/statisticsdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Minute rows of every lamp: 5,000 lamps times 8 hours is 2.4 million rows, about five
// times the 500,000 samples one reply may carry.
constexpr int rowMinutes = 8 * 60;
constexpr qint64 replyRowCap = 500000;
const QString lampType = QStringLiteral("Lamp.qml");
const StatisticsDatabase::BlobSchema lampSchema{
        {QStringLiteral("power"), StatisticsDatabase::Data::Int}};

QString lampsFile(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("bench-lamps.txt"));
}

// The site through the server's checked operations, then the lamps' minute rows up to the
// current minute through the store's own writers, before any server opens the folder.
bool buildSite(const QString &folder, std::vector<QUuid> &lamps)
{
    if (!BenchSite::buildInFolder(folder, [&lamps](BenchSite::Builder &builder) {
            lamps = BenchSite::addStartupSite(builder);
            return !lamps.empty();
        }))
        return false;
    QElapsedTimer timer;
    timer.start();
    {
        StatisticsDatabase statistics(QDir(folder).filePath(QStringLiteral("db")));
        std::vector<StatisticsDatabase::LogItem> minute;
        for (const QUuid &lamp : lamps) {
            if (!statistics.logEntity(lamp, lampType, lampSchema, lamp.toString()))
                return false;
            minute.push_back({lamp, lampType, lampSchema, {}, {}});
        }
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime first = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()))
                                        .addSecs(-60LL * rowMinutes);
        for (int m = 0; m < rowMinutes; ++m) {
            for (std::size_t i = 0; i < minute.size(); ++i) {
                minute[i].time = first.addSecs(60LL * m);
                minute[i].values = {{QStringLiteral("power"), int((i + std::size_t(m)) % 101)}};
            }
            if (!statistics.log(minute, StatisticsDatabase::Minute))
                return false;
        }
    }
    std::printf("Wrote %d minutes of %zu lamps' rows in %.1f s\n", rowMinutes, lamps.size(),
                double(timer.elapsed()) / 1000);
    QFile list(lampsFile(folder));
    if (!list.open(QIODevice::WriteOnly))
        return false;
    for (const QUuid &lamp : lamps)
        list.write(lamp.toByteArray() + '\n');
    return true;
}

std::vector<QUuid> readLamps(const QString &folder)
{
    std::vector<QUuid> lamps;
    QFile list(lampsFile(folder));
    if (list.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : list.readAll().split('\n')) {
            if (!line.isEmpty())
                lamps.push_back(QUuid::fromString(QLatin1String(line)));
        }
    }
    return lamps;
}

BenchBackend::Measured refuseOnce(const QString &folder, const std::vector<QUuid> &lamps)
{
    JsonAPI::Statistics::Request query;
    query.to = QDateTime::currentDateTime();
    query.from = query.to.addDays(-31);
    for (const QUuid &lamp : lamps)
        JsonAPI::Statistics::insertEntity(query.entities, lamp, lampType);
    JsonAPI::Request request
            = JsonAPI::Request::makeGet(QStringLiteral("statistics"), QStringLiteral("minute"));
    request.query = JsonAPI::Statistics::requestToQuery(query);
    return BenchBackend::measureOnFreshServer(folder, "statistics",
                                              BenchApi::document(request.toVariant().toMap()));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    std::unique_ptr<QTemporaryDir> temporary;
    const QString folder
            = BenchBackend::dataFolder(temporary, QStringLiteral("statistics-refusal-site"));
    std::vector<QUuid> lamps = readLamps(folder);
    if (lamps.empty()) {
        // The gateways' types, as a server instance registers them before it loads a site.
        registerGatewayComponentQmlTypes();
        std::printf("Building the site in %s ...\n", qPrintable(folder));
        std::fflush(stdout);
        QDir(folder).removeRecursively();
        if (!buildSite(folder, lamps)) {
            std::fprintf(stderr, "the site could not be built\n");
            return 1;
        }
    }

    std::vector<BenchBackend::Measured> runs;
    for (int i = 0; i < rounds; ++i) {
        BenchBackend::Measured round = refuseOnce(folder, lamps);
        if (round.peakMb < 0)
            return 1;
        if (!round.reply.contains("query_size_error")) {
            std::fprintf(stderr, "the request was not refused: %s\n",
                         round.reply.left(500).constData());
            return 1;
        }
        runs.push_back(round);
    }
    std::vector<double> idles;
    std::vector<double> peaks;
    std::vector<qint64> times;
    for (const BenchBackend::Measured &round : runs) {
        idles.push_back(round.idleMb);
        peaks.push_back(round.peakMb);
        times.push_back(round.ms);
    }
    const double idle = BenchBackend::median(idles);
    const double peak = BenchBackend::median(peaks);
    std::printf("cores: %d, rounds: %d\n", QThread::idealThreadCount(), rounds);
    std::printf("stored: %zu lamps x %d minute rows = %lld rows; one reply may carry %lld\n",
                lamps.size(), rowMinutes, qint64(lamps.size()) * rowMinutes, replyRowCap);
    std::printf("tarvik-backend resident once started (median): %.0f MB\n", idle);
    std::printf("peak while refusing a month of every lamp's minute rows (median): %.0f MB "
                "= %+.0f MB over the idle figure, refused in %lld ms\n",
                peak, peak - idle, (long long)BenchBackend::median(times));
    return 0;
}
