// The meters' table and its workbook export, on statistics replies built in the test: hour
// rows of a day with zeros and the footer's sums, the first hour unscaled, the scaling of
// phases to metered energy, calendar-month rows (also across a daylight saving change), end
// readings, the provider's margins, the export's slots, titles, file names and the three
// tables read back by openpyxl, and the export's refusals and failures; a query of which
// one series fails, however it fails, leaves no table of the other.
#include "fakecommunicator.h"
#include "namesmodel.h"
#include "statisticsreadfailures.h"
#include "xlsxreadback.h"

#include "communicator/clientcontext.h"
#include "conversion/jsonapistatistics.h"
#include "models/export/xlsxdocument.h"
#include "models/statistics/metershourlylistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QUuid meterA(0x0000000a, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
const QUuid meterB(0x0000000b, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
const QStringList meterSchema{QStringLiteral("power_0"), QStringLiteral("power_1"),
                              QStringLiteral("power_2"), QStringLiteral("power_accum")};

QDateTime at(int month, int day, int hour, int minute = 0, int second = 0, int year = 2024)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

struct Point
{
    QDateTime time;
    double p0;
    double p1;
    double p2;
    double accum;
};

void addSeries(Model::Statistics &statistics, const QUuid &uid, const std::vector<Point> &points)
{
    for (const Point &point : points) {
        statistics.addSample(uid, meterSchema, QStringLiteral("ElectricMeter.qml"), point.time,
                             {point.p0, point.p1, point.p2, point.accum});
    }
}

MeterSample sample(const QDateTime &time, double p0, double p1, double p2, double accum)
{
    return {time.toMSecsSinceEpoch(), p0, p1, p2, accum};
}

QVariantMap rowValue(const MetersHourlyListModel &model, int row, int meter)
{
    return model.data(model.index(row), MetersHourlyListModel::ValuesRole)
        .toList()
        .value(meter)
        .toMap();
}

bool near(double a, double b)
{
    return std::abs(a - b) < 1e-9;
}

} // namespace

Q_DECLARE_METATYPE(MeterSeries)

class tst_MetersHourlyListModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void hourRowsOfADay();
    void emptyReply();
    void failedSeriesLeavesNoTable_data();
    void failedSeriesLeavesNoTable();
    void scalePhasesToEnergy_data();
    void scalePhasesToEnergy();
    void averagePerInterval();
    void monthRows();
    void endReadings();
    void providerMargins_data();
    void providerMargins();
    void queryWindowWithinServerLimit_data();
    void queryWindowWithinServerLimit();
    void rowIntervalBounds();
    void exportSlots_data();
    void exportSlots();
    void exportTitleAndFileName();
    void consumptionExport();
    void entireDayExports();
    void averagePowerExport();
    void averagePowerOfTodayWithoutSamples();
    void readingsOfHoursWithoutSamples();
    void tableAndReadingsAgreeOnEverySlot_data();
    void tableAndReadingsAgreeOnEverySlot();
    void newRowTakenInOnceItBegins_data();
    void newRowTakenInOnceItBegins();
    void runningPeriodExport_data();
    void runningPeriodExport();
    void exportRefusals();
    void exportWithoutSamples();
    void exportSaveFails();

private:
    // Hourly samples of meter A from 26 April to 5 June 2024, its reading 1 kWh higher each
    // hour, except that on 20 May the meter reports 0.
    Model::Statistics mayOfMeterA() const;
    QJsonObject runExport(MetersHourlyListModel &model, const QDateTime &from,
                          const QDateTime &to, int resolution, int type, int phases,
                          const Model::Statistics &data, QString *path = nullptr);

    std::unique_ptr<FakeCommunicator> m_communicator;
    std::unique_ptr<ClientContext::Scope> m_context;
    std::unique_ptr<NamesModel> m_devices;
    bool m_exportAsked = false;
};

void tst_MetersHourlyListModel::init()
{
    m_context.reset();
    m_communicator = std::make_unique<FakeCommunicator>();
    m_communicator->login();
    m_devices = std::make_unique<NamesModel>(std::vector<std::pair<QUuid, QString>>{
        {meterA, QStringLiteral("Счётчик 1")}, {meterB, QStringLiteral("Счётчик 2")}});
    ClientContext::Objects objects = ClientContext::objects();
    objects.communicator = m_communicator.get();
    objects.devicesModel = m_devices.get();
    m_context = std::make_unique<ClientContext::Scope>(objects);
    QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)).removeRecursively();
}

void tst_MetersHourlyListModel::hourRowsOfADay()
{
    MetersHourlyListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setFrom(at(5, 1, 14, 30));
    model.setTo(at(5, 1, 9, 0));
    QCOMPARE(model.from(), at(5, 1, 0, 0));
    QCOMPARE(model.to(), at(5, 1, 23, 59, 59));

    Model::Statistics data;
    // Meter B first in the reply: the columns still follow the uids' order.
    addSeries(data, meterB, {{at(5, 1, 1, 30), 1000, 0, 0, 5}});
    addSeries(data, meterA, {
                                {at(4, 30, 23, 0), 1, 1, 1, 9}, // in the margin: left out
                                {at(5, 1, 2, 0), 100, 200, 300, 10},
                                {at(5, 1, 4, 0), 100, 100, 200, 10.8},
                                {at(5, 2, 0, 0, 30), 1, 1, 1, 11}, // after the period
                            });
    QSignalSpy header(&model, &MetersHourlyListModel::headerChanged);
    QSignalSpy footer(&model, &MetersHourlyListModel::footerChanged);
    QSignalSpy total(&model, &MetersHourlyListModel::totalEnergyChanged);
    model.onStatisticsReceived(data);
    QCOMPARE(header.count(), 1);
    QCOMPARE(footer.count(), 1);
    QCOMPARE(total.count(), 1);

    QCOMPARE(model.header(), (QStringList{meterA.toString(), meterB.toString()}));
    // 00:00 up to 04:00, the last hour with data; zeros where a meter has none.
    QCOMPARE(model.rowCount(), 5);
    // p0, p1, p2 of meter A and of meter B per row, kWh: the first hour of A keeps its mean
    // power; the next is the metered 0.8 kWh split as the phases' powers (1:1:2).
    const double expected[5][2][3] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}},
        {{0.1, 0.2, 0.3}, {0, 0, 0}},
        {{0, 0, 0}, {0, 0, 0}},
        {{0.2, 0.2, 0.4}, {0, 0, 0}},
    };
    // Which meter had samples in each row: the zeros of the others are no consumption.
    const bool expectedData[5][2] = {{false, false}, {false, true}, {true, false},
                                     {false, false}, {true, false}};
    for (int row = 0; row < 5; ++row) {
        QCOMPARE(model.data(model.index(row), MetersHourlyListModel::TimeRole).toDateTime(),
                 at(5, 1, row, 0));
        for (int meter = 0; meter < 2; ++meter) {
            const QVariantMap value = rowValue(model, row, meter);
            QCOMPARE(value.value("time").toDateTime(), at(5, 1, row, 0));
            QVERIFY2(value.value("hasData").toBool() == expectedData[row][meter],
                     qPrintable(QStringLiteral("row %1 meter %2").arg(row).arg(meter)));
            double sum = 0;
            for (int phase = 0; phase < 3; ++phase) {
                const double got = value.value(QStringLiteral("p%1").arg(phase)).toDouble();
                QVERIFY2(near(got, expected[row][meter][phase]),
                         qPrintable(QStringLiteral("row %1 meter %2 phase %3: %4")
                                        .arg(row)
                                        .arg(meter)
                                        .arg(phase)
                                        .arg(got)));
                sum += got;
            }
            QVERIFY(near(value.value("sum").toDouble(), sum));
        }
    }
    const QVariantMap footerA = model.footer().at(0).toMap();
    const QVariantMap footerB = model.footer().at(1).toMap();
    QVERIFY(near(footerA.value("p0").toDouble(), 0.3));
    QVERIFY(near(footerA.value("p1").toDouble(), 0.4));
    QVERIFY(near(footerA.value("p2").toDouble(), 0.7));
    QVERIFY(near(footerA.value("sum").toDouble(), 1.4));
    QVERIFY(near(footerB.value("sum").toDouble(), 1.0));
    QCOMPARE(footerA.value("accum").toDouble(), 0.0);
    QVERIFY(footerA.value("time").toDateTime().isNull());
    QCOMPARE(model.totalEnergy(), (QList<double>{10.8, 5}));
    QCOMPARE(model.roleNames().value(MetersHourlyListModel::TimeRole), QByteArray("time"));
    QCOMPARE(model.roleNames().value(MetersHourlyListModel::ValuesRole), QByteArray("values"));
}

void tst_MetersHourlyListModel::emptyReply()
{
    MetersHourlyListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setFrom(at(5, 1, 0));
    model.setTo(at(5, 1, 0));
    Model::Statistics data;
    addSeries(data, meterA, {{at(5, 1, 2, 0), 100, 200, 300, 10}});
    model.onStatisticsReceived(data);
    QCOMPARE(model.rowCount(), 3); // 00:00 and 01:00 empty, 02:00

    QSignalSpy header(&model, &MetersHourlyListModel::headerChanged);
    QSignalSpy footer(&model, &MetersHourlyListModel::footerChanged);
    QSignalSpy total(&model, &MetersHourlyListModel::totalEnergyChanged);
    model.onStatisticsReceived(Model::Statistics());
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(model.header().isEmpty());
    QVERIFY(model.footer().isEmpty());
    QVERIFY(model.totalEnergy().isEmpty());
    QCOMPARE(header.count() + footer.count() + total.count(), 3);
}

void tst_MetersHourlyListModel::failedSeriesLeavesNoTable_data()
{
    QTest::addColumn<bool>("hourFails"); // else the minute series fails
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");
    for (const bool hourFails : {false, true}) {
        StatisticsReadFailures::forEach([hourFails](const char *title, const QString &failure,
                                                    const QString &reason) {
            QTest::addRow("%s %s", hourFails ? "hours" : "minutes", title)
                    << hourFails << failure << reason;
        });
    }
}

// The day's table comes from two series, hours and the latest minutes; with one of them
// missing its sums would be short. The table is left empty and the provider says why.
void tst_MetersHourlyListModel::failedSeriesLeavesNoTable()
{
    QFETCH(bool, hourFails);
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    MetersHourlyListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setFilter({meterA.toString()});
    model.setFrom(at(5, 1, 0));
    model.setTo(at(5, 1, 0));
    m_communicator->requests.clear();
    model.provider()->requestStatistics();
    const FakeCommunicator::Request hours = m_communicator->take(QStringLiteral("statistics"));
    const FakeCommunicator::Request minutes = m_communicator->take(QStringLiteral("statistics"));
    QVERIFY(!hours.id.isEmpty() && !minutes.id.isEmpty());

    Model::Statistics data;
    addSeries(data, meterA, {{at(5, 1, 2, 0), 100, 200, 300, 10},
                             {at(5, 1, 3, 0), 100, 200, 300, 11}});
    JsonAPI::Response answer(JsonAPI::Statistics::toVariant(data));
    answer.serverVersion = JsonBackendCommunicator::clientVersion();
    const FakeCommunicator::Request &failing = hourFails ? hours : minutes;
    m_communicator->reply(hourFails ? minutes : hours, answer);
    StatisticsReadFailures::fail(*m_communicator, failing, failure, reason);
    QTRY_VERIFY_WITH_TIMEOUT(!model.provider()->loading(), TarvikTest::DefaultWaitMs);
    QCOMPARE(model.provider()->failure(), reason);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(model.header().isEmpty());
    QVERIFY(model.footer().isEmpty());
    QVERIFY(model.totalEnergy().isEmpty());

    // Both series answered, the table is there again.
    model.provider()->requestStatistics();
    for (FakeCommunicator::Request request = m_communicator->take(QStringLiteral("statistics"));
         !request.id.isEmpty(); request = m_communicator->take(QStringLiteral("statistics")))
        m_communicator->reply(request, answer);
    QTRY_VERIFY_WITH_TIMEOUT(!model.provider()->loading() && model.rowCount() > 0,
                             TarvikTest::DefaultWaitMs);
    QCOMPARE(model.provider()->failure(), QString());
    QCOMPARE(model.header(), QStringList{meterA.toString(QUuid::WithBraces)});
}

void tst_MetersHourlyListModel::scalePhasesToEnergy_data()
{
    QTest::addColumn<MeterSeries>("series");
    QTest::addColumn<MeterSeries>("expected");

    const QDateTime t0 = at(5, 1, 0);
    QTest::addRow("first sample unscaled")
        << MeterSeries{sample(t0, 100, 200, 300, 1)} << MeterSeries{sample(t0, 100, 200, 300, 1)};
    QTest::addRow("an hour apart: phases add up to the metered energy")
        << MeterSeries{sample(t0, 1, 1, 1, 1), sample(t0.addSecs(3600), 100, 100, 200, 1.8)}
        << MeterSeries{sample(t0, 1, 1, 1, 1), sample(t0.addSecs(3600), 200, 200, 400, 1.8)};
    QTest::addRow("two hours apart: no division by the time")
        << MeterSeries{sample(t0, 1, 1, 1, 1), sample(t0.addSecs(7200), 100, 100, 200, 1.8)}
        << MeterSeries{sample(t0, 1, 1, 1, 1), sample(t0.addSecs(7200), 200, 200, 400, 1.8)};
    QTest::addRow("half an hour apart: energy per hour")
        << MeterSeries{sample(t0, 1, 1, 1, 1), sample(t0.addSecs(1800), 300, 300, 600, 1.1)}
        << MeterSeries{sample(t0, 1, 1, 1, 1), sample(t0.addSecs(1800), 50, 50, 100, 1.1)};
    QTest::addRow("a reading that does not grow keeps its power; the next measures from the "
                  "reference")
        << MeterSeries{sample(t0, 100, 0, 0, 1), sample(t0.addSecs(3600), 50, 0, 0, 1),
                       sample(t0.addSecs(7200), 100, 50, 0, 1.3)}
        << MeterSeries{sample(t0, 100, 0, 0, 1), sample(t0.addSecs(3600), 50, 0, 0, 1),
                       sample(t0.addSecs(7200), 200, 100, 0, 1.3)};
    QTest::addRow("no power: kept, reference stays")
        << MeterSeries{sample(t0, 1, 1, 1, 1), sample(t0.addSecs(3600), 0, 0, 0, 2),
                       sample(t0.addSecs(7200), 1, 1, 0, 3)}
        << MeterSeries{sample(t0, 1, 1, 1, 1), sample(t0.addSecs(3600), 0, 0, 0, 2),
                       sample(t0.addSecs(7200), 1000, 1000, 0, 3)};
}

void tst_MetersHourlyListModel::scalePhasesToEnergy()
{
    QFETCH(MeterSeries, series);
    QFETCH(MeterSeries, expected);

    MetersHourlyListModel::scalePhasesToEnergy(series);
    QCOMPARE(series.size(), expected.size());
    for (std::size_t i = 0; i < series.size(); ++i) {
        QCOMPARE(series[i].msecs, expected[i].msecs);
        QVERIFY2(near(series[i].p0, expected[i].p0) && near(series[i].p1, expected[i].p1)
                     && near(series[i].p2, expected[i].p2),
                 qPrintable(QStringLiteral("sample %1: %2 %3 %4")
                                .arg(i)
                                .arg(series[i].p0)
                                .arg(series[i].p1)
                                .arg(series[i].p2)));
        QCOMPARE(series[i].accum, expected[i].accum);
    }
}

void tst_MetersHourlyListModel::averagePerInterval()
{
    const QDateTime t0 = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    const MeterSeries series{
        sample(t0.addSecs(600), 100, 0, 0, 5),
        sample(t0.addSecs(1200), 300, 0, 0, 0), // no reading: the bucket keeps 5
        sample(t0.addSecs(7300), 10, 20, 30, qQNaN()), // NaN counts as a reading
    };
    // Without bounds the buckets lie on the epoch's hour grid; the empty 11:00 bucket gives
    // nothing.
    const MeterSeries hours = MetersHourlyListModel::averagePerInterval(series, 3600);
    QCOMPARE(hours.size(), std::size_t(2));
    QCOMPARE(hours[0].time(), t0);
    QCOMPARE(hours[0].p0, 200.0);
    QCOMPARE(hours[0].accum, 5.0);
    QCOMPARE(hours[1].time(), t0.addSecs(7200));
    QCOMPARE(hours[1].p2, 30.0);
    QVERIFY(std::isnan(hours[1].accum));
    // With a start, samples before it are left out.
    const MeterSeries later = MetersHourlyListModel::averagePerInterval(
        series, 3600, t0.addSecs(1000).toMSecsSinceEpoch(), t0.addSecs(3 * 3600).toMSecsSinceEpoch());
    QCOMPARE(later.size(), std::size_t(2));
    QCOMPARE(later[0].time(), t0.addSecs(1000));
    QCOMPARE(later[0].p0, 300.0);
    QVERIFY(MetersHourlyListModel::averagePerInterval(series, 0).empty());
    QVERIFY(MetersHourlyListModel::averagePerInterval({}, 3600).empty());
}

void tst_MetersHourlyListModel::monthRows()
{
    MetersHourlyListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRowInterval(MetersHourlyListModel::Month);
    model.setFrom(at(1, 1, 0));
    model.setTo(at(12, 31, 0));
    Model::Statistics data;
    // January and March with data, February without; October's first and last hours (its
    // last day is an hour longer where daylight saving time ends).
    addSeries(data, meterA, {
                                {at(1, 10, 5), 100, 0, 0, 1},
                                {at(1, 20, 5), 100, 0, 0, 2},
                                {at(3, 5, 5), 100, 0, 0, 3},
                                {at(3, 31, 23), 100, 0, 0, 4},
                                {at(10, 1, 0), 100, 0, 0, 5},
                                {at(10, 31, 23, 30), 100, 0, 0, 6},
                            });
    model.onStatisticsReceived(data);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.data(model.index(0), MetersHourlyListModel::TimeRole).toDateTime(), at(1, 1, 0));
    QCOMPARE(model.data(model.index(1), MetersHourlyListModel::TimeRole).toDateTime(), at(3, 1, 0));
    QCOMPARE(model.data(model.index(2), MetersHourlyListModel::TimeRole).toDateTime(),
             at(10, 1, 0));
    // January: 0.1 kWh unscaled in the first hour, then the metered 1 kWh.
    QVERIFY(near(rowValue(model, 0, 0).value("p0").toDouble(), 1.1));
    QVERIFY(near(rowValue(model, 1, 0).value("p0").toDouble(), 2.0));
    QVERIFY(near(rowValue(model, 2, 0).value("p0").toDouble(), 2.0));
    QCOMPARE(rowValue(model, 2, 0).value("accum").toDouble(), 6.0);
    QCOMPARE(model.totalEnergy(), QList<double>{6});
}

void tst_MetersHourlyListModel::endReadings()
{
    MetersHourlyListModel model;
    model.setFrom(at(5, 1, 0));
    model.setTo(at(5, 1, 0));
    Model::Statistics data;
    addSeries(data, meterA, {{at(5, 1, 23, 59, 29), 1, 0, 0, 1},
                             {at(5, 1, 23, 59, 59), 1, 0, 0, 2}, // exactly at the end
                             {at(5, 2, 0, 0, 0), 1, 0, 0, 3}}); // after it, however close
    addSeries(data, meterB, {{at(5, 1, 12, 0), 1, 0, 0, 7},
                             {at(5, 1, 12, 0), 1, 0, 0, 8}}); // same time: the first stays
    QUuid meterC(0x0000000c, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
    addSeries(data, meterC, {{at(4, 30, 23, 0), 1, 0, 0, 9}}); // none inside the period
    model.onStatisticsReceived(data);
    QCOMPARE(model.totalEnergy(), (QList<double>{2, 7, 0}));
    // The meter without samples in the period still gets its column.
    QCOMPARE(model.header().size(), 3);
}

void tst_MetersHourlyListModel::providerMargins_data()
{
    QTest::addColumn<int>("toDay");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<qint64>("margin");
    QTest::addColumn<QDateTime>("providerFrom");

    // From keeps its 5 hours while minutes stay; when the period grows to hours, from gets
    // 5 days before its day too, or the provider would miss the period's first hours.
    QTest::addRow("two days: minutes, 5 hours") << 3 << int(StatisticsProvider::Minute)
                                                << qint64(5 * 3600) << at(5, 1, 5);
    QTest::addRow("three days: hours, 5 days") << 4 << int(StatisticsProvider::Hour)
                                               << qint64(5 * 86400) << at(4, 26, 0);
}

void tst_MetersHourlyListModel::providerMargins()
{
    QFETCH(int, toDay);
    QFETCH(int, resolution);
    QFETCH(qint64, margin);
    QFETCH(QDateTime, providerFrom);

    MetersHourlyListModel model;
    QSignalSpy fromSpy(&model, &MetersHourlyListModel::fromChanged);
    QSignalSpy toSpy(&model, &MetersHourlyListModel::toChanged);
    // From is written first with no end yet: a short period, minutes, 5 hours before it.
    model.setFrom(at(5, 1, 10));
    QCOMPARE(model.provider()->resolution(), int(StatisticsProvider::Minute));
    QCOMPARE(model.provider()->from(), at(5, 1, 5));
    model.setTo(at(5, toDay, 10));
    QCOMPARE(model.provider()->resolution(), resolution);
    // Margins apply to the written value, not to the day's bound.
    QCOMPARE(model.provider()->to(), at(5, toDay, 10).addSecs(margin));
    QCOMPARE(model.provider()->from(), providerFrom);
    // Writing an end again with the resolution unchanged sets only its own margin.
    model.setFrom(at(5, 1, 12));
    QCOMPARE(model.provider()->to(), at(5, toDay, 10).addSecs(margin));
    QCOMPARE(model.provider()->from(), at(5, 1, 12).addSecs(-margin));
    model.setTo(at(5, toDay, 10));
    QCOMPARE(fromSpy.count(), 2);
    QCOMPARE(toSpy.count(), 2); // every write, changed or not

    // Back to two days: minutes; from returns to 5 hours (before its day) only when the
    // resolution changes.
    model.setTo(at(5, 3, 10));
    QCOMPARE(model.provider()->resolution(), int(StatisticsProvider::Minute));
    QCOMPARE(model.provider()->to(), at(5, 3, 15));
    QCOMPARE(model.provider()->from(),
             resolution == StatisticsProvider::Hour ? at(4, 30, 19) : at(5, 1, 7));

    QSignalSpy filterSpy(&model, &MetersHourlyListModel::filterChanged);
    model.setFilter({meterA.toString()});
    QCOMPARE(model.filter(), QStringList{meterA.toString()});
    QCOMPARE(model.provider()->objects(), QStringList{meterA.toString()});
    QCOMPARE(filterSpy.count(), 1);
}

void tst_MetersHourlyListModel::rowIntervalBounds()
{
    MetersHourlyListModel model;
    QCOMPARE(model.rowInterval(), 3600);
    QSignalSpy spy(&model, &MetersHourlyListModel::rowIntervalChanged);
    model.setRowInterval(0);
    model.setRowInterval(-3600);
    model.setRowInterval(3600);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(model.rowInterval(), 3600);
    model.setRowInterval(1);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(model.rowInterval(), 1);
}

void tst_MetersHourlyListModel::exportSlots_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<QList<QDateTime>>("expected");

    const QDateTime dayStart = at(5, 1, 0);
    const QDateTime dayEnd = QDateTime(QDate(2024, 5, 1), QTime(23, 59, 59, 999));
    QTest::addRow("entire day: from and from + 86399 s")
        << dayStart << dayEnd << int(MetersHourlyListModel::ExportEntireInterval)
        << QList<QDateTime>{dayStart, dayStart.addSecs(86399)};
    QTest::addRow("entire interval, from equal to to: one slot")
        << dayStart << dayStart << int(MetersHourlyListModel::ExportEntireInterval)
        << QList<QDateTime>{dayStart};
    QTest::addRow("months from 31 January")
        << at(1, 31, 0) << at(5, 31, 0) << int(MetersHourlyListModel::ExportMonth)
        << QList<QDateTime>{at(1, 31, 0), at(2, 29, 0), at(3, 29, 0), at(4, 29, 0), at(5, 29, 0)};
    QTest::addRow("weeks") << dayStart << at(5, 15, 0) << int(MetersHourlyListModel::ExportWeek)
                           << QList<QDateTime>{dayStart, at(5, 8, 0), at(5, 15, 0)};
    QTest::addRow("hours up to to, not past it")
        << dayStart << at(5, 1, 2, 30) << int(MetersHourlyListModel::ExportHour)
        << QList<QDateTime>{dayStart, at(5, 1, 1), at(5, 1, 2)};
    QTest::addRow("from after to: none") << at(5, 2, 0) << dayStart
                                         << int(MetersHourlyListModel::ExportDay)
                                         << QList<QDateTime>{};
}

void tst_MetersHourlyListModel::exportSlots()
{
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(int, resolution);
    QFETCH(QList<QDateTime>, expected);

    MetersHourlyListModel::ExportRequest request;
    request.from = from;
    request.to = to;
    request.resolution = resolution;
    QCOMPARE(MetersHourlyListModel::exportSlots(request), expected);
}

void tst_MetersHourlyListModel::exportTitleAndFileName()
{
    MetersHourlyListModel::ExportRequest request;
    request.from = at(5, 1, 0);
    request.to = QDateTime(QDate(2024, 5, 31), QTime(23, 59, 59, 999));
    request.resolution = MetersHourlyListModel::ExportDay;
    request.type = MetersHourlyListModel::ExportEnergy;
    QCOMPARE(MetersHourlyListModel::exportTitle(request),
             QStringLiteral("Показания счетчиков от 2024-05-01 до 2024-05-31 с интервалом в день"));
    request.resolution = MetersHourlyListModel::ExportEntireInterval;
    request.type = MetersHourlyListModel::ExportAvgPower;
    QCOMPARE(MetersHourlyListModel::exportTitle(request),
             QStringLiteral("Средняя потребляемая мощность за период от 2024-05-01 до 2024-05-31"));
    QCOMPARE(MetersHourlyListModel::exportFileName(QStringLiteral("Щит: №1/a*b"), at(6, 1, 9, 5, 7)),
             QStringLiteral("Щит_ _1_a_b_2024-06-01_090507.xlsx"));
    QCOMPARE(MetersHourlyListModel::makeExportFileName(QStandardPaths::DownloadLocation,
                                                       QStringLiteral("x"), at(6, 1, 9, 5, 7)),
             QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)
                 + QStringLiteral("/x_2024-06-01_090507.xlsx"));
}

Model::Statistics tst_MetersHourlyListModel::mayOfMeterA() const
{
    Model::Statistics data;
    std::vector<Point> points;
    const QDateTime first = at(4, 26, 0);
    for (int hour = 0; first.addSecs(3600LL * hour) <= at(6, 5, 0); ++hour) {
        const QDateTime time = first.addSecs(3600LL * hour);
        const double reading = time.date() == QDate(2024, 5, 20) ? 0 : 100 + hour;
        points.push_back({time, 1000, 2000, 3000, reading});
    }
    addSeries(data, meterA, points);
    return data;
}

QJsonObject tst_MetersHourlyListModel::runExport(MetersHourlyListModel &model,
                                                 const QDateTime &from, const QDateTime &to,
                                                 int resolution, int type, int phases,
                                                 const Model::Statistics &data, QString *path)
{
    QSignalSpy started(&model, &MetersHourlyListModel::exportStarted);
    QSignalSpy fetched(&model, &MetersHourlyListModel::exportFetched);
    QSignalSpy finished(&model, &MetersHourlyListModel::exportFinished);
    model.exportToFile(from, to, {meterA.toString()},
                       MetersHourlyListModel::ExportResolution(resolution),
                       MetersHourlyListModel::ExportType(type), phases);
    if (started.count() != 1)
        return {};
    // The export provider's query stays unanswered: the test hands the reply to the model.
    // A repeat of a running query sends nothing, so there may be none.
    m_exportAsked = !m_communicator->take(QStringLiteral("statistics")).id.isEmpty();
    m_communicator->requests.clear();
    model.onExportStatisticsReceived(data);
    if (!finished.wait(60000) || finished.count() != 1 || fetched.count() != 1)
        return {};
    const QString saved = finished.at(0).at(0).toString();
    if (path)
        *path = saved;
    return XlsxReadBack::read(saved);
}

void tst_MetersHourlyListModel::queryWindowWithinServerLimit_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<bool>("fullMargins");

    QTest::addRow("300 days: 5 days each side") << QDate(2025, 1, 1) << QDate(2025, 10, 27) << true;
    QTest::addRow("356 days: the full margins just fit")
            << QDate(2025, 1, 1) << QDate(2025, 12, 22) << true;
    QTest::addRow("357 days: past the limit by 1 s")
            << QDate(2025, 1, 1) << QDate(2025, 12, 23) << false;
    QTest::addRow("a year") << QDate(2025, 1, 1) << QDate(2025, 12, 31) << false;
    QTest::addRow("a leap year") << QDate(2024, 1, 1) << QDate(2024, 12, 31) << false;
}

// The server refuses a query longer than 366 days: a year with 5 days either side got no
// table at all.
void tst_MetersHourlyListModel::queryWindowWithinServerLimit()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(bool, fullMargins);
    constexpr qint64 limit = 366LL * 86400 * 1000;
    constexpr qint64 fiveDays = 5LL * 86400 * 1000;
    const QDateTime from(first, QTime(0, 0));
    const QDateTime to(last, QTime(23, 59, 59, 999));

    // The table, its ends written in either order, as the time row does.
    for (const bool fromFirst : {true, false}) {
        MetersHourlyListModel model;
        model.setFrom(from.addYears(-3));
        model.setTo(to.addYears(-3));
        if (fromFirst) {
            model.setFrom(from);
            model.setTo(to);
        } else {
            model.setTo(to);
            model.setFrom(from);
        }
        const QDateTime windowFrom = model.provider()->from();
        const QDateTime windowTo = model.provider()->to();
        QVERIFY2(windowFrom.msecsTo(windowTo) <= limit,
                 qPrintable(QString::number(windowFrom.msecsTo(windowTo) - limit)));
        QVERIFY(windowFrom <= model.from() && windowTo >= model.to());
        if (fullMargins) {
            // 5 days before the day's start and after its end (23:59:59, or as written).
            QCOMPARE(windowFrom, from.addMSecs(-fiveDays));
            QVERIFY(qAbs(model.to().msecsTo(windowTo) - fiveDays) < 1000);
        } else {
            // What room there is, shared alike.
            QVERIFY(qAbs(windowFrom.msecsTo(model.from()) - model.to().msecsTo(windowTo)) <= 1000);
            QVERIFY(windowFrom.msecsTo(windowTo) > limit - 2000);
        }
    }

    // The export's window the same way.
    const auto [exportFrom, exportTo]
            = MetersHourlyListModel::fitQueryWindow(from.addDays(-5), to.addDays(5), from, to);
    QVERIFY(exportFrom.msecsTo(exportTo) <= limit);
    QVERIFY(exportFrom <= from && exportTo >= to);
    QCOMPARE(exportFrom == from.addDays(-5), fullMargins);
}

void tst_MetersHourlyListModel::consumptionExport()
{
    ManualClock clock(at(6, 1, 12, 0, 0));
    MetersHourlyListModel model(clock, nullptr);
    QString path;
    const QJsonObject book =
        runExport(model, at(5, 1, 0), QDateTime(QDate(2024, 5, 31), QTime(23, 59, 59, 999)),
                  MetersHourlyListModel::ExportDay, MetersHourlyListModel::ExportConsumption, 15,
                  mayOfMeterA(), &path);
    QVERIFY(!book.isEmpty());
    QVERIFY(m_exportAsked);
    QCOMPARE(model.exportProvider()->from(), at(4, 26, 0));
    QCOMPARE(model.exportProvider()->resolution(), int(StatisticsProvider::Hour));
    QCOMPARE(model.exportProvider()->objects(), QStringList{meterA.toString()});
    QCOMPARE(path, QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)
                       + QStringLiteral("/Энергопотребление_2024-06-01_120000.xlsx"));
    const QJsonObject cells = book[u"cells"].toObject();
    QCOMPARE(cells[u"A1"][u"value"].toString(),
             QStringLiteral("Потребление энергии за период от 2024-05-01 до 2024-05-31 с "
                            "интервалом в день"));
    QCOMPARE(book[u"merged"].toArray(), QJsonArray{QStringLiteral("A1:J1")});
    QCOMPARE(book[u"sheets"].toArray(), QJsonArray{QStringLiteral("Энергопотребление")});
    QCOMPARE(cells[u"A2"][u"value"].toString(), QStringLiteral("От"));
    QCOMPARE(cells[u"B2"][u"value"].toString(), QStringLiteral("До"));
    QCOMPARE(cells[u"C2"][u"value"].toString(), QStringLiteral("Счётчик 1, потребление, кВт-ч"));
    QCOMPARE(book[u"widths"][u"A"].toDouble(), 20.0);
    QCOMPARE(book[u"widths"][u"C"].toDouble(), 29.0);
    // One row per day of May, from row 3 to row 33.
    for (int day = 1; day <= 31; ++day) {
        const QString row = QString::number(day + 2);
        const QJsonObject from = cells[QStringLiteral("A") + row].toObject();
        QCOMPARE(from[u"value"].toString(), at(5, day, 0).toString(Qt::ISODate));
        QCOMPARE(from[u"format"].toString().toUpper(), QStringLiteral("YYYY-MM-DD HH:MM"));
        QCOMPARE(from[u"align"].toString(), QStringLiteral("left"));
        const QJsonObject value = cells[QStringLiteral("C") + row].toObject();
        if (day == 19 || day == 20) {
            // The 19th ends on a reading of 0, the 20th starts on one.
            QCOMPARE(value[u"value"].toString(), QStringLiteral("Нет данных"));
            QCOMPARE(value[u"align"].toString(), QStringLiteral("right"));
        } else {
            QCOMPARE(value[u"value"].toDouble(), 24.0);
            QCOMPARE(value[u"format"].toString(), QStringLiteral("0.000"));
        }
    }
    QVERIFY(cells[u"B33"][u"value"].toString().startsWith(QStringLiteral("2024-05-31T23:59:59")));
    QVERIFY(!cells.contains(u"A34"));
}

void tst_MetersHourlyListModel::entireDayExports()
{
    const QDateTime from = at(5, 10, 0);
    const QDateTime to = QDateTime(QDate(2024, 5, 10), QTime(23, 59, 59, 999));
    MetersHourlyListModel model;
    const QJsonObject readings =
        runExport(model, from, to, MetersHourlyListModel::ExportEntireInterval,
                  MetersHourlyListModel::ExportEnergy, 15, mayOfMeterA());
    QJsonObject cells = readings[u"cells"].toObject();
    QCOMPARE(cells[u"A1"][u"value"].toString(),
             QStringLiteral("Показания счетчиков от 2024-05-10 до 2024-05-10"));
    QCOMPARE(cells[u"A2"][u"value"].toString(), QStringLiteral("Время"));
    QCOMPARE(cells[u"B2"][u"value"].toString(), QStringLiteral("Счётчик 1, показания, кВт-ч"));
    // Two slots: 00:00 reads the 00:00 sample, 23:59:59 the last one not after the end.
    QCOMPARE(cells[u"A3"][u"value"].toString(), QStringLiteral("2024-05-10T00:00:00"));
    QCOMPARE(cells[u"A4"][u"value"].toString(), QStringLiteral("2024-05-10T23:59:59"));
    const double midnight = 100 + 14 * 24;
    QCOMPARE(cells[u"B3"][u"value"].toDouble(), midnight);
    QCOMPARE(cells[u"B4"][u"value"].toDouble(), midnight + 23);
    QVERIFY(!cells.contains(u"A5"));

    const QJsonObject consumption =
        runExport(model, from, to, MetersHourlyListModel::ExportEntireInterval,
                  MetersHourlyListModel::ExportConsumption, 15, mayOfMeterA());
    cells = consumption[u"cells"].toObject();
    // The second slot is shorter than a minute: one row only.
    QCOMPARE(cells[u"A3"][u"value"].toString(), QStringLiteral("2024-05-10T00:00:00"));
    QCOMPARE(cells[u"B3"][u"value"].toString(), QStringLiteral("2024-05-10T23:59:59"));
    QCOMPARE(cells[u"C3"][u"value"].toDouble(), 24.0);
    QVERIFY(!cells.contains(u"A4"));
}

void tst_MetersHourlyListModel::averagePowerExport()
{
    MetersHourlyListModel model;
    Model::Statistics data;
    // Two days of hourly samples; the third day of the period has none.
    std::vector<Point> points;
    for (int hour = 0; hour < 48; ++hour)
        points.push_back({at(5, 1, 0).addSecs(3600LL * hour), 1000, 2000, 3000, 100.0 + hour * 6});
    addSeries(data, meterA, points);
    const QJsonObject book = runExport(
        model, at(5, 1, 0), QDateTime(QDate(2024, 5, 3), QTime(23, 59, 59, 999)),
        MetersHourlyListModel::ExportDay, MetersHourlyListModel::ExportAvgPower,
        MetersHourlyListModel::ExportPhaseC | MetersHourlyListModel::ExportPhaseSum, data);
    const QJsonObject cells = book[u"cells"].toObject();
    QCOMPARE(cells[u"C2"][u"value"].toString(), QStringLiteral("Счётчик 1, фаза C, кВт"));
    QCOMPARE(cells[u"D2"][u"value"].toString(), QStringLiteral("Счётчик 1, сумма, кВт"));
    QVERIFY(!cells.contains(u"E2"));
    QCOMPARE(cells[u"A3"][u"format"].toString().toUpper(), QStringLiteral("YYYY-MM-DD"));
    // A day's slot ends at its last second, where the next day begins.
    QCOMPARE(cells[u"B3"][u"value"].toString(), QStringLiteral("2024-05-01T23:59:59"));
    QCOMPARE(book[u"widths"][u"A"].toDouble(), 12.0);
    // 6 kWh per hour split 1:2:3 after the first hour: phase C 3 kW, sum 6 kW.
    QCOMPARE(cells[u"C4"][u"value"].toDouble(), 3.0);
    QCOMPARE(cells[u"D4"][u"value"].toDouble(), 6.0);
    QCOMPARE(cells[u"D4"][u"format"].toString(), QStringLiteral("0.000"));
    // A slot without data has no power to tell: "no data", as the readings sheet says.
    QCOMPARE(cells[u"C5"][u"value"].toString(), QStringLiteral("Нет данных"));
    QCOMPARE(cells[u"D5"][u"value"].toString(), QStringLiteral("Нет данных"));
    QCOMPARE(cells[u"B5"][u"value"].toString(), QStringLiteral("2024-05-03T23:59:59"));
    QVERIFY(!cells.contains(u"A6"));
}

// Today as one slot, in the middle of it (19:56), with no sample of today yet: the average
// power sheet says "no data", as the table does, its row ends when the statistics came (not
// at the day's last second, still to come) and has a column for every phase asked for, the
// running note beside it.
void tst_MetersHourlyListModel::averagePowerOfTodayWithoutSamples()
{
    std::vector<Point> points;
    for (int hour = 0; hour < 24; ++hour)
        points.push_back({at(6, 9, hour), 1000, 2000, 3000, 100.0 + hour});
    Model::Statistics data;
    addSeries(data, meterA, points);
    ManualClock clock(at(6, 10, 19, 56));
    MetersHourlyListModel model(clock, nullptr);
    const QJsonObject book =
        runExport(model, at(6, 10, 0), QDateTime(QDate(2024, 6, 10), QTime(23, 59, 59, 999)),
                  MetersHourlyListModel::ExportEntireInterval, MetersHourlyListModel::ExportAvgPower,
                  15, data);
    const QJsonObject cells = book[u"cells"].toObject();
    QVERIFY(!cells.isEmpty());
    QCOMPARE(cells[u"A3"][u"value"].toString(), QStringLiteral("2024-06-10T00:00:00"));
    QCOMPARE(cells[u"B3"][u"value"].toString(), QStringLiteral("2024-06-10T19:56:00"));
    const QStringList headers{u"фаза A, кВт"_s, u"фаза B, кВт"_s, u"фаза C, кВт"_s, u"сумма, кВт"_s};
    for (int phase = 0; phase < 4; ++phase) {
        const QString column(QChar(u'C' + phase));
        QCOMPARE(cells[column + u"2"_s][u"value"].toString(), u"Счётчик 1, "_s + headers[phase]);
        QCOMPARE(cells[column + u"3"_s][u"value"].toString(), QStringLiteral("Нет данных"));
    }
    QCOMPARE(cells[u"G2"][u"value"].toString(), QStringLiteral("Примечание"));
    QVERIFY(cells[u"G3"][u"value"].toString().startsWith(QStringLiteral("Период ещё не закончился")));
    QVERIFY(!cells.contains(u"A4"));
}

// An hour without a sample of its own reads "no data", as the table shows it, and never its
// neighbour's reading again: samples at 00:00, 01:00 and 03:00 of a day gone by.
void tst_MetersHourlyListModel::readingsOfHoursWithoutSamples()
{
    Model::Statistics data;
    addSeries(data, meterA, {{at(5, 10, 0), 0, 0, 0, 10}, {at(5, 10, 1), 0, 0, 0, 11},
                             {at(5, 10, 3), 0, 0, 0, 13}});
    MetersHourlyListModel model;
    const QJsonObject book =
        runExport(model, at(5, 10, 0), QDateTime(QDate(2024, 5, 10), QTime(23, 59, 59, 999)),
                  MetersHourlyListModel::ExportHour, MetersHourlyListModel::ExportEnergy, 15, data);
    const QJsonObject cells = book[u"cells"].toObject();
    QVERIFY(!cells.isEmpty());
    for (int hour = 0; hour < 24; ++hour) {
        const QJsonObject cell = cells[u"B%1"_s.arg(3 + hour)].toObject();
        QCOMPARE(cells[u"A%1"_s.arg(3 + hour)][u"value"].toString(),
                 at(5, 10, hour).toString(Qt::ISODate));
        if (hour == 0 || hour == 1 || hour == 3)
            QCOMPARE(cell[u"value"].toDouble(), 10.0 + hour);
        else
            QVERIFY2(cell[u"value"].toString() == u"Нет данных"_s,
                     qPrintable(u"%1:00 reads %2"_s.arg(hour).arg(cell[u"value"].toVariant().toString())));
    }
}

void tst_MetersHourlyListModel::tableAndReadingsAgreeOnEverySlot_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<int>("type");
    using R = MetersHourlyListModel;
    // A meter added at 19:55 that has metered nothing since: its minute samples, each dated at
    // its minute's end, from 19:56 on, read no energy and no power.
    const QDateTime today = at(6, 10, 0);
    const struct
    {
        const char *name;
        QDateTime now;
    } moments[] = {{"in the meter's first hour", at(6, 10, 19, 58, 30)},
                   {"in the hour after", at(6, 10, 20, 22, 30)}};
    // Today, and periods up to today of two days, of three (the longest the table reads
    // minutes for) and of four.
    const struct
    {
        const char *name;
        QDateTime from;
    } periods[] = {{"today", today},
                   {"two days", today.addDays(-1)},
                   {"three days", today.addDays(-2)},
                   {"four days", today.addDays(-3)}};
    const struct
    {
        const char *name;
        int type;
    } types[] = {{"readings", R::ExportEnergy},
                 {"consumption", R::ExportConsumption},
                 {"average power", R::ExportAvgPower}};
    for (const auto &type : types) {
        for (const auto &period : periods) {
            for (const auto &moment : moments) {
                QTest::addRow("%s of %s, mid-hour %s", type.name, period.name, moment.name)
                        << moment.now << period.from << type.type;
            }
        }
    }
}

// The table of a period up to today and its export by hour, at a moment in the middle of an
// hour: the export asks for the samples the table reads, and both have a row for every hour
// up to the running one, with a value where the meter has samples, zeros included, and none
// elsewhere; the running row ends at the time of its last sample, which has come, and the
// note stands beside it.
void tst_MetersHourlyListModel::tableAndReadingsAgreeOnEverySlot()
{
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, from);
    QFETCH(int, type);
    std::vector<Point> points;
    QDateTime lastSample;
    for (QDateTime time = at(6, 10, 19, 56); time <= now; time = time.addSecs(60)) {
        points.push_back({time, 0, 0, 0, 0});
        lastSample = time;
    }
    Model::Statistics data;
    addSeries(data, meterA, points);

    ManualClock clock(now);
    MetersHourlyListModel model(clock, nullptr);
    const QDateTime endOfToday(QDate(2024, 6, 10), QTime(23, 59, 59, 999));
    model.setFrom(from);
    model.setTo(endOfToday);
    model.onStatisticsReceived(data);
    const QJsonObject book = runExport(model, from, endOfToday, MetersHourlyListModel::ExportHour,
                                       type, 15, data);
    QVERIFY(!book.isEmpty());
    QCOMPARE(model.exportProvider()->resolution(), model.provider()->resolution());
    QVERIFY(model.exportProvider()->from() <= model.provider()->from());
    QVERIFY(model.exportProvider()->to() >= model.provider()->to());

    const QJsonObject cells = book[u"cells"].toObject();
    const int hours = int(from.secsTo(now) / 3600) + 1; // up to the running one
    QCOMPARE(model.rowCount(), hours);
    QVERIFY2(!cells.contains(u"A%1"_s.arg(3 + hours)), qPrintable(now.toString()));
    // The readings sheet has a time column, the others a start and an end.
    const QString valueColumn = type == MetersHourlyListModel::ExportEnergy ? u"B"_s : u"C"_s;
    for (int hour = 0; hour < hours; ++hour) {
        const int row = 3 + hour;
        const QDateTime start = from.addSecs(3600LL * hour);
        QCOMPARE(cells[u"A%1"_s.arg(row)][u"value"].toString(), start.toString(Qt::ISODate));
        QCOMPARE(model.data(model.index(hour), MetersHourlyListModel::TimeRole).toDateTime(), start);
        const bool sampled = start >= at(6, 10, 19);
        const QVariantMap shown = rowValue(model, hour, 0);
        QVERIFY2(shown.value(u"hasData"_s).toBool() == sampled, qPrintable(start.toString()));
        const QJsonValue written = cells[valueColumn + QString::number(row)][u"value"];
        if (sampled) {
            QVERIFY2(written.isDouble(), qPrintable(start.toString() + u": "_s + written.toString()));
            QCOMPARE(written.toDouble(), 0.0);
            QCOMPARE(shown.value(u"sum"_s).toDouble(), 0.0);
        } else {
            QCOMPARE(written.toString(), u"Нет данных"_s);
        }
    }
    const int running = 2 + hours;
    if (type != MetersHourlyListModel::ExportEnergy) {
        // An hour over ends where the next begins; the running one at its last sample.
        const QString endFormat = u"yyyy-MM-ddTHH:mm:ss"_s;
        const QDateTime previousEnd = type == MetersHourlyListModel::ExportAvgPower
                ? from.addSecs(3600LL * (hours - 1) - 1)
                : from.addSecs(3600LL * (hours - 1));
        if (hours > 1)
            QCOMPARE(cells[u"B%1"_s.arg(running - 1)][u"value"].toString(), previousEnd.toString(endFormat));
        QCOMPARE(cells[u"B%1"_s.arg(running)][u"value"].toString(), lastSample.toString(endFormat));
    }
    // The running hour's row alone carries the note.
    QStringList noted;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        if (it.value()[u"value"].toString().startsWith(u"Период ещё не закончился: значение на "_s))
            noted.append(it.key());
    }
    QCOMPARE(noted.size(), 1);
    QVERIFY2(noted.first().mid(1) == QString::number(running), qPrintable(noted.first()));
}

void tst_MetersHourlyListModel::newRowTakenInOnceItBegins_data()
{
    QTest::addColumn<int>("rowInterval");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<QDateTime>("answered"); // when the table's statistics came
    QTest::addColumn<QDateTime>("before"); // a moment of the same row
    QTest::addColumn<QDateTime>("begun"); // the next row's first moment
    using R = MetersHourlyListModel;
    const QDateTime today = at(6, 10, 0);
    const QDateTime endOfToday(QDate(2024, 6, 10), QTime(23, 59, 59, 999));
    QTest::addRow("hours of today") << int(R::Hour) << today << endOfToday << at(6, 10, 15, 53)
                                    << at(6, 10, 15, 59, 59) << at(6, 10, 16);
    QTest::addRow("hours of today, answered at an hour's start")
            << int(R::Hour) << today << endOfToday << at(6, 10, 16) << at(6, 10, 16, 59, 59)
            << at(6, 10, 17);
    QTest::addRow("days of the week")
            << int(R::Day) << at(6, 10, 0) << QDateTime(QDate(2024, 6, 16), QTime(23, 59, 59))
            << at(6, 11, 23, 50) << at(6, 11, 23, 59, 59) << at(6, 12, 0);
    QTest::addRow("months of the year")
            << int(R::Month) << at(1, 1, 0) << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))
            << at(6, 30, 22) << at(6, 30, 23, 59, 59) << at(7, 1, 0);
}

// While its period runs, the table takes in a row just begun as the export reads it: asked
// each few seconds, it fetches its statistics again once the clock has passed a row's start
// since they came, once; not before, not while the query runs, not for a period gone by.
void tst_MetersHourlyListModel::newRowTakenInOnceItBegins()
{
    QFETCH(int, rowInterval);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(QDateTime, answered);
    QFETCH(QDateTime, before);
    QFETCH(QDateTime, begun);
    ManualClock clock(answered);
    MetersHourlyListModel model(clock, nullptr);
    model.setRowInterval(rowInterval);
    model.setFilter({meterA.toString()});
    model.setFrom(from);
    model.setTo(to);
    Model::Statistics data;
    addSeries(data, meterA, {{from, 0, 0, 0, 1}, {answered, 0, 0, 0, 2}});
    // Whether the table asked for its statistics; its queries are answered with `data`.
    JsonAPI::Response answer(JsonAPI::Statistics::toVariant(data));
    answer.serverVersion = JsonBackendCommunicator::clientVersion();
    const auto asked = [&] {
        bool any = false;
        for (FakeCommunicator::Request request = m_communicator->take(u"statistics"_s);
             !request.id.isEmpty(); request = m_communicator->take(u"statistics"_s)) {
            m_communicator->reply(request, answer);
            any = true;
        }
        m_communicator->requests.clear();
        return any && QTest::qWaitFor([&] { return !model.provider()->loading(); },
                                      TarvikTest::DefaultWaitMs);
    };
    // Before the first answer there is no row to follow.
    QVERIFY(!model.takeInNewRow());
    QVERIFY(!asked());
    model.onStatisticsReceived(data);
    QVERIFY(!model.takeInNewRow());
    clock.set(before);
    QVERIFY(!model.takeInNewRow());
    QVERIFY(!asked());
    clock.set(begun);
    QVERIFY(model.takeInNewRow());
    // Asked once: the query runs until its answer, which is the row's.
    QVERIFY(!model.takeInNewRow());
    QVERIFY(asked());
    QVERIFY(!model.takeInNewRow());
    QVERIFY(!asked());

    // A period that is over takes in nothing, one to come neither.
    model.setTo(QDateTime(begun.date().addDays(-1), QTime(23, 59, 59)));
    model.setFrom(QDateTime(begun.date().addDays(-1), QTime(0, 0)));
    clock.set(begun.addDays(40));
    QVERIFY(!model.takeInNewRow());
    QVERIFY(!asked());
    model.setTo(QDateTime(begun.date().addDays(50), QTime(23, 59, 59)));
    model.setFrom(QDateTime(begun.date().addDays(45), QTime(0, 0)));
    QVERIFY(!model.takeInNewRow());
    QVERIFY(!asked());
}

void tst_MetersHourlyListModel::runningPeriodExport_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("rows"); // data rows, from row 3
    QTest::addColumn<QString>("lastTime"); // of the last data row
    QTest::addColumn<int>("runningRow"); // 0: no note
    QTest::addColumn<QString>("noteColumn");
    QTest::addColumn<double>("runningValue"); // of the meter in the running row; NaN: unchecked

    using R = MetersHourlyListModel;
    const QDateTime today = at(6, 10, 0);
    const QDateTime endOfToday(QDate(2024, 6, 10), QTime(23, 59, 59, 999));
    const QDateTime now = at(6, 10, 11, 22);
    // The hourly samples run up to 11:00 with one more at 11:20; the reading grows 3 kWh an
    // hour from 100 on 4 June at 00:00.
    const double at11 = 100 + 3 * (6 * 24 + 11);
    const double unchecked = qQNaN();
    QTest::addRow("readings by hour at 11:22")
            << now << today << endOfToday << int(R::ExportHour) << int(R::ExportEnergy) << 12
            << "2024-06-10T11:00:00" << 14 << "C" << at11;
    QTest::addRow("consumption by hour at 11:22")
            << now << today << endOfToday << int(R::ExportHour) << int(R::ExportConsumption) << 12
            << "2024-06-10T11:00:00" << 14 << "D" << 1.0;
    QTest::addRow("average power by hour at 11:22")
            << now << today << endOfToday << int(R::ExportHour) << int(R::ExportAvgPower) << 12
            << "2024-06-10T11:00:00" << 14 << "G" << unchecked;
    // The hour begins at now itself: it is running, the next one not begun.
    QTest::addRow("readings by hour at 11:00:00")
            << at(6, 10, 11) << today << endOfToday << int(R::ExportHour) << int(R::ExportEnergy)
            << 12 << "2024-06-10T11:00:00" << 14 << "C" << at11;
    // A moment before: 11:00 has not begun, 10:00 is still running.
    QTest::addRow("readings by hour at 10:59:59")
            << at(6, 10, 10, 59, 59) << today << endOfToday << int(R::ExportHour)
            << int(R::ExportEnergy) << 11 << "2024-06-10T10:00:00" << 13 << "C" << at11 - 3;
    QTest::addRow("readings of the whole of today")
            << now << today << endOfToday << int(R::ExportEntireInterval) << int(R::ExportEnergy)
            << 1 << "2024-06-10T00:00:00" << 3 << "C" << at11 - 33;
    QTest::addRow("consumption of the whole of today")
            << now << today << endOfToday << int(R::ExportEntireInterval)
            << int(R::ExportConsumption) << 1 << "2024-06-10T00:00:00" << 3 << "D" << 34.0;
    QTest::addRow("consumption by day in June")
            << now << at(6, 1, 0) << QDateTime(QDate(2024, 6, 30), QTime(23, 59, 59, 999))
            << int(R::ExportDay) << int(R::ExportConsumption) << 10 << "2024-06-10T00:00:00"
            << 12 << "D" << 34.0;
    QTest::addRow("average power by day in June")
            << now << at(6, 1, 0) << QDateTime(QDate(2024, 6, 30), QTime(23, 59, 59, 999))
            << int(R::ExportDay) << int(R::ExportAvgPower) << 10 << "2024-06-10T00:00:00" << 12
            << "G" << unchecked;
    QTest::addRow("readings by month in 2024")
            << now << at(1, 1, 0) << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999))
            << int(R::ExportMonth) << int(R::ExportEnergy) << 6 << "2024-06-01T00:00:00" << 8
            << "C" << 100.0;
    // Yesterday is over: every hour, no note.
    QTest::addRow("readings by hour of yesterday")
            << now << at(6, 9, 0) << QDateTime(QDate(2024, 6, 9), QTime(23, 59, 59, 999))
            << int(R::ExportHour) << int(R::ExportEnergy) << 24 << "2024-06-09T23:00:00" << 0
            << "C" << unchecked;
    // Tomorrow has not begun: no row at all.
    QTest::addRow("readings by hour of tomorrow")
            << now << at(6, 11, 0) << QDateTime(QDate(2024, 6, 11), QTime(23, 59, 59, 999))
            << int(R::ExportHour) << int(R::ExportEnergy) << 0 << QString() << 0 << "C"
            << unchecked;
}

void tst_MetersHourlyListModel::runningPeriodExport()
{
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(int, resolution);
    QFETCH(int, type);
    QFETCH(int, rows);
    QFETCH(QString, lastTime);
    QFETCH(int, runningRow);
    QFETCH(QString, noteColumn);
    QFETCH(double, runningValue);

    // What the server holds when the statistics are asked for: nothing after now.
    std::vector<Point> points;
    const QDateTime first = at(6, 4, 0);
    for (int hour = 0; first.addSecs(3600LL * hour) <= now; ++hour)
        points.push_back({first.addSecs(3600LL * hour), 1000, 1000, 1000, 100.0 + 3 * hour});
    const QDateTime extra = at(6, 10, 11, 20);
    if (extra <= now)
        points.push_back({extra, 1000, 1000, 1000, 100.0 + 3 * (6 * 24 + 11) + 1});
    Model::Statistics data;
    addSeries(data, meterA, points);

    ManualClock clock(now);
    MetersHourlyListModel model(clock, nullptr);
    const QJsonObject book = runExport(model, from, to, resolution, type, 15, data);
    QVERIFY(!book.isEmpty());
    const QJsonObject cells = book[u"cells"].toObject();
    auto cell = [&cells](const QString &column, int row) {
        return cells[column + QString::number(row)].toObject();
    };
    for (int row = 3; row < 3 + rows; ++row)
        QVERIFY2(cells.contains(QStringLiteral("A%1").arg(row)), qPrintable(QString::number(row)));
    // No row for a slot not yet begun, in any column.
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        static const QRegularExpression address(QStringLiteral("^[A-Z]+(\\d+)$"));
        const int row = address.match(it.key()).captured(1).toInt();
        QVERIFY2(row < 3 + rows, qPrintable(it.key()));
    }
    if (rows > 0)
        QCOMPARE(cell(u"A"_s, 2 + rows)[u"value"].toString(), lastTime);

    // The note stands after every meter's columns, in the running row alone.
    QStringList noted;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        if (it.key().startsWith(noteColumn))
            noted.append(it.key());
    }
    if (runningRow == 0) {
        for (auto it = cells.begin(); it != cells.end(); ++it)
            QVERIFY2(it.value()[u"value"].toString() != u"Примечание"_s, qPrintable(it.key()));
        QVERIFY2(noted.isEmpty() || type != MetersHourlyListModel::ExportEnergy,
                 qPrintable(noted.join(u' ')));
        return;
    }
    QStringList expectedNoted{noteColumn + QString::number(runningRow), noteColumn + u"2"_s};
    noted.sort();
    expectedNoted.sort();
    QCOMPARE(noted, expectedNoted);
    QCOMPARE(cell(noteColumn, 2)[u"value"].toString(), u"Примечание"_s);
    QCOMPARE(cell(noteColumn, runningRow)[u"value"].toString(),
             u"Период ещё не закончился: значение на %1"_s.arg(now.toString(u"HH:mm"_s)));
    if (!qIsNaN(runningValue)) {
        const QString meterColumn = type == MetersHourlyListModel::ExportEnergy ? u"B"_s : u"C"_s;
        QCOMPARE(cell(meterColumn, runningRow)[u"value"].toDouble(), runningValue);
    }
}

void tst_MetersHourlyListModel::exportRefusals()
{
    MetersHourlyListModel model;
    QSignalSpy started(&model, &MetersHourlyListModel::exportStarted);
    QSignalSpy finished(&model, &MetersHourlyListModel::exportFinished);
    model.exportToFile(at(5, 1, 0), at(5, 2, 0), {meterA.toString()},
                       MetersHourlyListModel::ExportResolution(5),
                       MetersHourlyListModel::ExportConsumption, 15);
    model.exportToFile(at(5, 1, 0), at(5, 2, 0), {meterA.toString()},
                       MetersHourlyListModel::ExportDay, MetersHourlyListModel::ExportType(3), 15);
    model.exportToFile(at(5, 1, 0), at(5, 2, 0), {meterA.toString()},
                       MetersHourlyListModel::ExportResolution(-1),
                       MetersHourlyListModel::ExportType(-1), 15);
    QCOMPARE(started.count(), 3);
    QCOMPARE(finished.count(), 3);
    for (const QList<QVariant> &arguments : finished)
        QCOMPARE(arguments.at(0).toString(), QString());
    QVERIFY(m_communicator->take(QStringLiteral("statistics")).id.isEmpty());
}

void tst_MetersHourlyListModel::exportWithoutSamples()
{
    MetersHourlyListModel model;
    QSignalSpy fetched(&model, &MetersHourlyListModel::exportFetched);
    QSignalSpy finished(&model, &MetersHourlyListModel::exportFinished);
    model.exportToFile(at(5, 1, 0), at(5, 2, 0), {meterA.toString()},
                       MetersHourlyListModel::ExportDay, MetersHourlyListModel::ExportEnergy, 15);
    model.onExportStatisticsReceived(Model::Statistics());
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.at(0).at(0).toString(), QString());
    QCOMPARE(fetched.count(), 0);
    QCOMPARE(QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
                 .entryList(QDir::Files | QDir::Hidden),
             QStringList());
}

void tst_MetersHourlyListModel::exportSaveFails()
{
    // A file where the Downloads folder should be: no folder can be made there.
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QVERIFY(QDir().mkpath(QFileInfo(downloads).path()));
    {
        QFile blocker(downloads);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    MetersHourlyListModel model;
    QSignalSpy fetched(&model, &MetersHourlyListModel::exportFetched);
    QSignalSpy finished(&model, &MetersHourlyListModel::exportFinished);
    model.exportToFile(at(5, 1, 0), at(5, 2, 0), {meterA.toString()},
                       MetersHourlyListModel::ExportDay, MetersHourlyListModel::ExportEnergy, 15);
    model.onExportStatisticsReceived(mayOfMeterA());
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.at(0).at(0).toString(), QString());
    QCOMPARE(fetched.count(), 1);
    QFile::remove(downloads);
}

TARVIK_TEST_MAIN(tst_MetersHourlyListModel)
#include "tst_metershourlylistmodel.moc"
