// The meters' table against a real server whose statistics database holds a meter's hourly
// series, written before the server started: a week's table by days comes back with one
// row per day, the metered energy in the footer and the reading at the week's end.
#include "liveserver.h"

#include "communicator/clientcontext.h"
#include "models/statistics/metershourlylistmodel.h"
#include "storage/statisticsdatabase.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

class tst_LiveMeters : public QObject
{
    Q_OBJECT

private slots:
    void weekByDays();
};

void tst_LiveMeters::weekByDays()
{
    const QUuid meter = QUuid::createUuid();
    const QDate today = QDate::currentDate();
    const QDateTime first(today.addDays(-9), QTime(0, 0));
    const QDateTime last(today, QTime(0, 0));
    LiveServer server;
    const QString dbFolder = server.dataFolder() + QStringLiteral("/db");
    QVERIFY(QDir().mkpath(dbFolder));
    {
        using Data = StatisticsDatabase::Data;
        const StatisticsDatabase::BlobSchema schema{{QStringLiteral("power_0"), Data::Double},
                                                    {QStringLiteral("power_1"), Data::Double},
                                                    {QStringLiteral("power_2"), Data::Double},
                                                    {QStringLiteral("power_accum"), Data::Double}};
        StatisticsDatabase db(dbFolder);
        QVERIFY(db.logEntity(meter, QStringLiteral("ElectricMeter.qml"), schema,
                             QStringLiteral("Main meter")));
        // 1 kW on each phase: 3 kWh an hour.
        std::vector<StatisticsDatabase::LogItem> rows;
        double reading = 1000;
        for (QDateTime at = first; at <= last; at = at.addSecs(3600)) {
            rows.push_back({meter, QStringLiteral("ElectricMeter.qml"), schema, at,
                            {{QStringLiteral("power_0"), 1000.0},
                             {QStringLiteral("power_1"), 1000.0},
                             {QStringLiteral("power_2"), 1000.0},
                             {QStringLiteral("power_accum"), reading}}});
            reading += 3;
        }
        QVERIFY(db.log(rows, StatisticsDatabase::Hourly));
    }
    QVERIFY(server.start());
    std::unique_ptr<JsonBackendCommunicator> communicator = server.connect();
    QVERIFY(communicator);
    ClientContext::Scope context({communicator.get(), nullptr, nullptr});

    MetersHourlyListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRowInterval(MetersHourlyListModel::Day);
    // From first, as QML's bindings may: the provider's window still covers the whole week.
    model.setFrom(QDateTime(today.addDays(-7), QTime(12, 0)));
    model.setTo(QDateTime(today.addDays(-1), QTime(12, 0)));
    model.setFilter({meter.toString()});
    QSignalSpy footer(&model, &MetersHourlyListModel::footerChanged);
    model.provider()->requestStatistics();
    QVERIFY(footer.wait(60000));
    QVERIFY(!model.provider()->loading());

    QCOMPARE(model.header(), QStringList{meter.toString()});
    QCOMPARE(model.rowCount(), 7);
    for (int day = 0; day < 7; ++day) {
        const QModelIndex index = model.index(day);
        QCOMPARE(model.data(index, MetersHourlyListModel::TimeRole).toDateTime(),
                 QDateTime(today.addDays(-7 + day), QTime(0, 0)));
        const QVariantMap value =
            model.data(index, MetersHourlyListModel::ValuesRole).toList().value(0).toMap();
        QCOMPARE(qRound(value.value(QStringLiteral("sum")).toDouble() * 1000), 72000);
        QCOMPARE(qRound(value.value(QStringLiteral("p1")).toDouble() * 1000), 24000);
    }
    QCOMPARE(qRound(model.footer().value(0).toMap().value(QStringLiteral("sum")).toDouble()),
             7 * 72);
    // The last hour of the period: 23:00 of yesterday, 8 days and 23 hours after the first.
    const int hours = int(first.secsTo(QDateTime(today.addDays(-1), QTime(23, 0))) / 3600);
    QCOMPARE(model.totalEnergy(), QList<double>{1000.0 + 3 * hours});
}

TARVIK_TEST_MAIN(tst_LiveMeters)
#include "tst_livemeters.moc"
