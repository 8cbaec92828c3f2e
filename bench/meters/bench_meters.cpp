// The meters' year table at the size of a large site: 20 meters with a year of hourly
// samples each (as the table provider fetches them for a year, with its 5-day margins).
// The model builds the calendar-month table in the GUI thread from one reply, as it does
// when the reply arrives. Beside it, in the same run, a plain pass reads the same samples'
// times and four meter values and adds them up per meter and calendar month: the least any
// code does with that reply. The goal: the model takes at most three times the plain pass.
//
// Run: bench_meters [repetitions]. Each figure is the median of the repetitions.
#include "models/statistics/metershourlylistmodel.h"

#include "model/backendmetatypes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "../common/benchtiming.h"

namespace {

using BenchTiming::medianMs;

constexpr int meterCount = 20;

QUuid meterUid(int i)
{
    return QUuid(0xe0000000u + uint(i), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
}

// Every hour from 5 days before the year to 5 days after it, each meter's reading growing
// by its power.
Model::Statistics yearReply(const QDateTime &from, const QDateTime &to)
{
    const QStringList schema{QStringLiteral("voltage_0"), QStringLiteral("power_0"),
                             QStringLiteral("power_1"),   QStringLiteral("power_2"),
                             QStringLiteral("power_accum")};
    const qint64 first = from.addDays(-5).toMSecsSinceEpoch();
    const qint64 last = to.addDays(5).toMSecsSinceEpoch();
    Model::LocalOffsets offsets;
    std::vector<Model::Statistics::Item> items;
    for (int m = 0; m < meterCount; ++m) {
        Model::Statistics::Item item;
        item.uid = meterUid(m);
        item.type = QStringLiteral("ElectricMeter.qml");
        item.schema = schema;
        double reading = 1000.0 * m;
        for (qint64 at = first, i = 0; at <= last; at += 3600000, ++i) {
            const double p0 = 1000 + (i * 7 + m) % 500;
            const double p1 = 800 + (i * 11 + m) % 400;
            const double p2 = 1200 + (i * 13 + m) % 300;
            reading += (p0 + p1 + p2) / 1000.0;
            item.values.beginSample(at, offsets.at(at));
            item.values.appendNumber(230.0, Model::Statistics::Value::Double);
            item.values.appendNumber(p0, Model::Statistics::Value::Double);
            item.values.appendNumber(p1, Model::Statistics::Value::Double);
            item.values.appendNumber(p2, Model::Statistics::Value::Double);
            item.values.appendNumber(reading, Model::Statistics::Value::Double);
        }
        items.push_back(std::move(item));
    }
    return Model::Statistics(std::move(items), from.addDays(-5), to.addDays(5));
}

struct MonthSums
{
    double p0 = 0;
    double p1 = 0;
    double p2 = 0;
    double accum = 0;
};

// The baseline: each sample's time and four values, summed per meter and calendar month
// (month bounds found once per month, not per sample).
std::map<QUuid, std::vector<MonthSums>> plainPass(const Model::Statistics &reply,
                                                  const QDateTime &from, const QDateTime &to)
{
    std::map<QUuid, std::vector<MonthSums>> result;
    const qint64 start = from.toMSecsSinceEpoch();
    const qint64 end = to.toMSecsSinceEpoch();
    std::vector<qint64> monthEnds;
    for (QDateTime month = from; month <= to; month = month.addMonths(1))
        monthEnds.push_back(month.addMonths(1).toMSecsSinceEpoch());
    for (const Model::Statistics::Item &item : reply.items) {
        const qsizetype c0 = item.schema.indexOf(QStringLiteral("power_0"));
        const qsizetype c1 = item.schema.indexOf(QStringLiteral("power_1"));
        const qsizetype c2 = item.schema.indexOf(QStringLiteral("power_2"));
        const qsizetype ca = item.schema.indexOf(QStringLiteral("power_accum"));
        std::vector<MonthSums> &months = result[item.uid];
        months.assign(monthEnds.size(), MonthSums());
        std::size_t month = 0;
        for (qsizetype i = 0; i < qsizetype(item.values.size()); ++i) {
            const qint64 at = item.values.msecsAt(i);
            if (at < start || at > end)
                continue;
            while (month + 1 < monthEnds.size() && at >= monthEnds[month])
                ++month;
            MonthSums &sums = months[month];
            sums.p0 += item.values.numberAt(i, c0).number;
            sums.p1 += item.values.numberAt(i, c1).number;
            sums.p2 += item.values.numberAt(i, c2).number;
            sums.accum = std::max(sums.accum, item.values.numberAt(i, ca).number);
        }
    }
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Model::registerBackendTypes();
    const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 15;

    const QDateTime from(QDate(2024, 1, 1), QTime(0, 0));
    const QDateTime to(QDate(2024, 12, 31), QTime(23, 59, 59));
    const Model::Statistics reply = yearReply(from, to);

    MetersHourlyListModel model;
    model.setRowInterval(MetersHourlyListModel::Month);
    model.setFrom(from);
    model.setTo(to);

    std::vector<qint64> modelTimes;
    std::vector<qint64> plainTimes;
    double checksum = 0;
    QElapsedTimer timer;
    for (int r = 0; r < repetitions; ++r) {
        timer.start();
        model.onStatisticsReceived(reply);
        modelTimes.push_back(timer.nsecsElapsed());

        timer.start();
        const auto sums = plainPass(reply, from, to);
        plainTimes.push_back(timer.nsecsElapsed());
        checksum += sums.begin()->second.front().p0;
    }
    if (model.rowCount() != 12 || model.header().size() != meterCount) {
        std::fprintf(stderr, "unexpected table: %d rows, %lld meters\n", model.rowCount(),
                     qlonglong(model.header().size()));
        return 1;
    }
    const double modelMs = medianMs(modelTimes);
    const double plainMs = medianMs(plainTimes);
    std::printf("samples: %lld (%d meters, hourly, a year and 10 days)\n",
                qlonglong(reply.valueCount()), meterCount);
    std::printf("model, year table by calendar months: %.2f ms\n", modelMs);
    std::printf("plain pass, sums per meter and month:  %.2f ms\n", plainMs);
    std::printf("ratio: %.2f (goal at most 3)\n", modelMs / plainMs);
    std::printf("cores: %d, repetitions: %d (checksum %.0f)\n", QThread::idealThreadCount(),
                repetitions, checksum);
    return 0;
}
