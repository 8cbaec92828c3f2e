// The statistics provider against a real server whose statistics database already holds an
// hourly and a minute series of a meter, written before the server started: a query over
// seven days brings back the hourly samples up to the first minute sample, then the minutes.
#include "liveserver.h"

#include "communicator/clientcontext.h"
#include "models/statistics/statisticsprovider.h"
#include "storage/statisticsdatabase.h"

#include "tarviktest.h"

// A single test slot seeds the database, starts the server and checks the merged series, so the
// seeding must come before the start and no state is shared between slots.
class tst_LiveStatistics : public QObject
{
    Q_OBJECT

private slots:
    void sevenDaysMerged();
};

void tst_LiveStatistics::sevenDaysMerged()
{
    const QUuid meter = QUuid::createUuid();
    const QString type = QStringLiteral("ElectricMeter.qml");
    const StatisticsDatabase::BlobSchema schema{
            {QStringLiteral("power_0"), StatisticsDatabase::Data::Double},
            {QStringLiteral("power_accum"), StatisticsDatabase::Data::Double}};
    const QDateTime now = QDateTime::currentDateTime();
    // Cut to the full hour, so that the hourly samples fall on whole hours whatever the minute the
    // test runs at.
    const QDateTime lastHour(now.date(), QTime(now.time().hour(), 0));
    // Six days of hours, and 90 minutes from 11:30 two days ago.
    std::vector<QDateTime> hours;
    // Counting down gives ascending times: 144 samples, from 144 hours before `lastHour` up to one
    // hour before it, all inside the seven days asked for.
    for (int i = 6 * 24; i > 0; --i)
        hours.push_back(lastHour.addSecs(-3600LL * i));
    // Half past the hour, so no hourly sample has the time of the first minute sample; the minutes
    // run to 12:59.
    const QDateTime firstMinute(now.date().addDays(-2), QTime(11, 30));
    constexpr int minuteCount = 90;

    LiveServer server;
    const QString dbFolder = server.dataFolder() + QStringLiteral("/db");
    QVERIFY(QDir().mkpath(dbFolder));
    {
        // The inner block destroys the database object before the server starts on the same
        // folder.
        StatisticsDatabase database(dbFolder);
        QVERIFY(database.logEntity(meter, type, schema, QStringLiteral("Meter")));
        std::vector<StatisticsDatabase::LogItem> rows;
        for (std::size_t i = 0; i < hours.size(); ++i) {
            // The values tell the series apart: hourly `power_0` runs from 1000 to 1143, minute
            // `power_0` from 0 to 89, and `power_accum` is 5 against 6.
            rows.push_back({meter, type, schema, hours[i],
                            {{QStringLiteral("power_0"), 1000.0 + double(i)},
                             {QStringLiteral("power_accum"), 5.0}}});
        }
        QVERIFY(database.log(rows, StatisticsDatabase::Hourly));
        rows.clear();
        for (int i = 0; i < minuteCount; ++i) {
            rows.push_back({meter, type, schema, firstMinute.addSecs(60LL * i),
                            {{QStringLiteral("power_0"), double(i)},
                             {QStringLiteral("power_accum"), 6.0}}});
        }
        QVERIFY(database.log(rows, StatisticsDatabase::Minute));
    }
    QVERIFY(server.start());
    std::unique_ptr<JsonBackendCommunicator> communicator = server.connect();
    QVERIFY(communicator);
    ClientContext::Scope context({communicator.get(), nullptr, nullptr});

    StatisticsProvider provider;
    // The spy is connected before the request, so it counts every delivery; one is expected, with
    // both series already merged in it.
    QSignalSpy delivered(&provider, &StatisticsProvider::rawStatisticsReceived);
    provider.setFrom(now.addDays(-7));
    provider.setTo(now);
    provider.setObjects({meter.toString()});
    provider.setTypes({type});
    provider.requestStatistics();
    QVERIFY(provider.loading());
    QTRY_VERIFY_WITH_TIMEOUT(!provider.loading(), 60000);
    QCOMPARE(delivered.size(), 1);

    const Model::Statistics result = delivered.first().first().value<Model::Statistics>();
    QVERIFY2(result.failure.isEmpty(), qPrintable(result.failure));
    QCOMPARE(result.items.size(), std::size_t(1));
    const Model::Statistics::Item &series = result.items.front();
    QCOMPARE(series.uid, meter);
    QCOMPARE(series.schema, QStringList({QStringLiteral("power_0"), QStringLiteral("power_accum")}));
    std::size_t hourly = 0;
    // Counts the hours before the first minute sample. Run at 14:20, the hours start six days ago
    // at 14:00 and the last one before 11:30 two days ago is 11:00, which makes 94; the 50 later
    // ones must not come back.
    while (hourly < hours.size() && hours[hourly] < firstMinute)
        ++hourly;
    QVERIFY(hourly > 24);
    // In the 14:20 example 94 + 90 = 184 samples.
    QCOMPARE(series.values.size(), hourly + minuteCount);
    for (std::size_t i = 0; i < hourly; ++i) {
        const Model::Statistics::SampleRef sample = series.values[qsizetype(i)];
        QCOMPARE(sample.time(), hours[i]);
        QCOMPARE(sample.value(0).toDouble(), 1000.0 + double(i));
    }
    // The minutes follow directly after the hourly part, so minute `i` is at `hourly + i`.
    for (int i = 0; i < minuteCount; ++i) {
        const Model::Statistics::SampleRef sample = series.values[qsizetype(hourly) + i];
        QCOMPARE(sample.time(), firstMinute.addSecs(60LL * i));
        QCOMPARE(sample.value(0).toDouble(), double(i));
        QCOMPARE(sample.value(1).toDouble(), 6.0);
    }
}

TARVIK_TEST_MAIN(tst_LiveStatistics)
#include "tst_livestatistics.moc"
