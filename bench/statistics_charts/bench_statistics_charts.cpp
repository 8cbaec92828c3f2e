// The per-device statistics screen on a large zone: one reply of 50 lamps with 14 days of
// minute samples each, from its JSON document (read as the communicator reads it) to the
// model's filled rows: each lamp's power and savings resampled into 10-minute points. Beside
// it, in the same run, a plain pass parses the same document and averages the same power and
// savings into the same buckets: the least any code does with that reply. The goal: the
// model's way takes at most twice the plain pass.
//
// Run: bench_statistics_charts [repetitions]. Each figure is the median of the repetitions.
#include "conversion/jsonapidevice.h"
#include "conversion/jsonapidevicetypeinfo.h"
#include "conversion/jsonapistatistics.h"
#include "fakecommunicator.h"
#include "model/backendmetatypes.h"
#include "model/jsonapiresponse.h"
#include "models/enddeviceslistmodel.h"
#include "models/hostdeviceslistmodel.h"
#include "models/statistics/devicestatisticsprovidermodel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int lampCount = 50;
constexpr int days = 14;
constexpr qint64 bucketMs = 600 * 1000; // the model's bucket for a 14-day period

const QUuid zone = QUuid(0x7a000000u, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
const QString lampType = QStringLiteral("Lamp.qml");

QUuid lampUid(int i)
{
    return QUuid(0x7b000000u + uint(i), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
}

QByteArray replyDocument(const QDateTime &from, const QDateTime &to)
{
    Model::LocalOffsets offsets;
    std::vector<Model::Statistics::Item> items;
    const qint64 first = from.toMSecsSinceEpoch();
    const qint64 minutes = qint64(days) * 24 * 60;
    for (int lamp = 0; lamp < lampCount; ++lamp) {
        Model::Statistics::Item item{lampUid(lamp), lampType, {QStringLiteral("power")}, {}};
        item.values.reserve(minutes, minutes);
        for (qint64 minute = 0; minute < minutes; ++minute) {
            const qint64 at = first + minute * 60000;
            item.values.beginSample(at, offsets.at(at));
            item.values.appendNumber(double((minute / 7 + lamp) % 101),
                                     Model::Statistics::Value::Int);
        }
        items.push_back(std::move(item));
    }
    JsonAPI::Response response(
            JsonAPI::Statistics::toVariant(Model::Statistics(std::move(items), from, to)));
    response.serverVersion = JsonBackendCommunicator::clientVersion();
    return response.toJson();
}

// "yyyy-MM-dd HH:mm:ss" as milliseconds of a wall clock without zones.
qint64 wallMsecs(const QString &text)
{
    const QChar *c = text.constData();
    const auto number = [c](int at, int count) {
        int value = 0;
        for (int i = at; i < at + count; ++i)
            value = value * 10 + (c[i].unicode() - u'0');
        return value;
    };
    int y = number(0, 4);
    const int m = number(5, 2);
    const int d = number(8, 2);
    // Days from the civil date (proleptic Gregorian).
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const qint64 dayNumber = qint64(era) * 146097 + doe - 719468;
    return ((dayNumber * 24 + number(11, 2)) * 60 + number(14, 2)) * 60000
            + number(17, 2) * 1000;
}

struct Means
{
    std::vector<double> power;
    std::vector<double> savings;
};

// The baseline: the document parsed, each row's time and power read, power and savings
// averaged per lamp into the 10-minute buckets from the period's start.
std::vector<Means> plainPass(const QByteArray &body, qint64 fromWall)
{
    std::vector<Means> result;
    // One entity: "data" is that entity's object.
    const QJsonArray series = QJsonDocument::fromJson(body)
                                      .object()
                                      .value(QLatin1String("data"))
                                      .toObject()
                                      .value(QLatin1String("attributes"))
                                      .toObject()
                                      .value(QLatin1String("data"))
                                      .toArray();
    const std::size_t buckets = std::size_t(qint64(days) * 86400000 / bucketMs);
    for (const QJsonValue &one : series) {
        std::vector<double> power(buckets, 0);
        std::vector<double> savings(buckets, 0);
        std::vector<int> counts(buckets, 0);
        for (const QJsonValue &rowValue : one.toObject().value(QLatin1String("values")).toArray()) {
            const QJsonArray row = rowValue.toArray();
            const qint64 bucket = (wallMsecs(row.at(0).toString()) - fromWall) / bucketMs;
            if (bucket < 0 || bucket >= qint64(buckets))
                continue;
            const double p = row.at(1).toDouble();
            power[std::size_t(bucket)] += p;
            savings[std::size_t(bucket)] += p <= 0 ? 0 : std::clamp(100 - p, 0.0, 100.0);
            ++counts[std::size_t(bucket)];
        }
        for (std::size_t b = 0; b < buckets; ++b) {
            if (counts[b] > 0) {
                power[b] /= counts[b];
                savings[b] /= counts[b];
            }
        }
        result.push_back({std::move(power), std::move(savings)});
    }
    return result;
}

double medianMs(int repetitions, const std::function<void()> &run)
{
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Model::registerBackendTypes();
    const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    // Debug lines would time the terminal, not the model.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    const QDateTime from(QDate(2024, 3, 1), QTime(0, 0));
    const QDateTime to = from.addDays(days).addMSecs(-1);

    // A zone of 50 lamps whose type keeps statistics per device: a power and a savings
    // row each.
    FakeCommunicator communicator(nullptr, true);
    communicator.login();
    HostDevicesListModel gateways(&communicator);
    EndDevicesListModel devices(&communicator, &gateways);
    Model::DeviceTypeInfo lamp{QUrl(lampType)};
    lamp.name = QStringLiteral("Светильник");
    lamp.hasRadio = false;
    lamp.statistics = Model::DeviceTypeInfo::Statistics(
            QUrl(lampType), Model::DeviceTypeInfo::Statistics::Group::None,
            {{QStringLiteral("power"), QStringLiteral("Мощность, %"), QStringLiteral("int")}});
    communicator.publish("device_types/ru_RU", {JsonAPI::Entity::fromVariant(
                                                       JsonAPI::DeviceTypeInfo::toVariant(lamp))});
    std::vector<JsonAPI::Entity> lamps;
    for (int i = 0; i < lampCount; ++i) {
        const Model::DeviceDescriptor descriptor(QUrl(lampType), lampUid(i), zone, 1,
                                                 Model::TypedValue::fromInteger(i + 1), {},
                                                 QUuid());
        lamps.push_back(JsonAPI::Entity::fromVariant(JsonAPI::DeviceDescriptor::toVariant(
                descriptor, JsonBackendCommunicator::clientVersion())));
    }
    communicator.publish("devices", lamps);
    DeviceStatisticsProviderModel model(&communicator, &devices);
    model.setZoneUid(zone.toString());
    // Sets the period, as the first chart delegate does.
    model.requestOne(from, to, lampType, lampUid(0).toString(), QDateTime());
    const DeviceStatisticsProviderModel::RequestKey key{lampUid(0), lampType, from, to,
                                                        DeviceStatisticsProviderModel::Normal};

    const QByteArray body = replyDocument(from, to);
    std::size_t sink = 0;

    // As the communicator reads a statistics answer, then as the model takes it.
    const double modelMs = medianMs(repetitions, [&] {
        const QJsonDocument document = QJsonDocument::fromJson(body);
        const JsonAPI::Response response = JsonAPI::Response::fromVariant(document.toVariant());
        const Model::Statistics statistics = JsonAPI::Statistics::fromVariant(response.data.front());
        model.applyReply(key, statistics);
        sink += std::size_t(model.rows().front().points.size());
    });
    const qint64 fromWall = from.toMSecsSinceEpoch() + qint64(from.offsetFromUtc()) * 1000;
    std::vector<Means> plain;
    const double plainMs = medianMs(repetitions, [&] {
        plain = plainPass(body, fromWall);
        sink += plain.size();
    });

    // Both give the same points.
    if (model.rowCount() != 2 * lampCount || plain.size() != std::size_t(lampCount)) {
        std::fprintf(stderr, "unexpected rows: %d, plain %zu\n", model.rowCount(), plain.size());
        return 1;
    }
    for (const DeviceStatisticsProviderModel::Item &row : model.rows()) {
        const int lampIndex = int(row.uid.data1 - 0x7b000000u);
        const bool savings = row.fieldKey == DeviceStatisticsProviderModel::economyKey;
        const std::vector<double> &expected =
                savings ? plain[std::size_t(lampIndex)].savings : plain[std::size_t(lampIndex)].power;
        if (!row.loaded || std::size_t(row.points.size()) != expected.size()) {
            std::fprintf(stderr, "row of lamp %d: %lld points, expected %zu\n", lampIndex,
                         qint64(row.points.size()), expected.size());
            return 1;
        }
        for (std::size_t b = 0; b < expected.size(); ++b) {
            if (std::abs(row.points[qsizetype(b)].toDouble() - expected[b]) > 1e-9) {
                std::fprintf(stderr, "lamp %d bucket %zu differs\n", lampIndex, b);
                return 1;
            }
        }
    }

    std::printf("cores: %d\n", QThread::idealThreadCount());
    std::printf("%d lamps x %d days of minute samples, document %.1f MB\n", lampCount, days,
                double(body.size()) / 1e6);
    std::printf("plain pass (parse, average into 10-minute buckets): %8.1f ms\n", plainMs);
    std::printf("document to the model's rows:                       %8.1f ms\n", modelMs);
    std::printf("ratio: %.2f (goal: at most 2)\n", modelMs / plainMs);
    std::fprintf(stderr, "(%zu)\n", sink);
    return modelMs / plainMs <= 2.0 ? 0 : 1;
}
