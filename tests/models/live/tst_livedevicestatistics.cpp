// The device statistics rows against a real server whose statistics database holds a day of
// minute rows of a zone's lamps, written while the server was stopped: the zone's two lamps
// give one pair of zone rows, and one request brings back the day as minute points of power
// and savings.
#include "liveserver.h"
#include "statisticsfiller.h"

#include "communicator/clientcontext.h"
#include "models/enddeviceslistmodel.h"
#include "models/hostdeviceslistmodel.h"
#include "models/statistics/devicestatisticsprovidermodel.h"
#include "storage/statisticsdatabase.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QQmlEngine>

// One slot walks through three stages on one data folder: a first client adds the lamps and learns
// the zone's uid, the filler writes that zone's rows, and a second client reads them back. The
// order is fixed, as the filler can't run without the uid and the second client has nothing to
// read before the restart.
class tst_LiveDeviceStatistics : public QObject
{
    Q_OBJECT

private slots:
    void zoneDayOfTwoLamps();
};

void tst_LiveDeviceStatistics::zoneDayOfTwoLamps()
{
    // The type topics are published per locale, as the program runs in one.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    LiveServer server;
    QVERIFY(server.loadArchive(QStringLiteral(":/embedded_presets/Цех Тарвик.tkb2")));
    QVERIFY(server.start());

    // Two lamps in the zone of the preset's first device, on its demonstration gateway.
    QUuid zone;
    {
        // This first client lives only in this block, so it is gone before the server stops. Each
        // object is declared after those it takes pointers to, and so is destroyed before them.
        QQmlEngine engine;
        ClientContext::Scope context({nullptr, &engine, nullptr});
        JsonBackendCommunicator communicator;
        HostDevicesListModel gateways(&communicator);
        EndDevicesListModel devices(&communicator, &gateways);
        QVERIFY(server.connectAs(communicator, QStringLiteral("admin"), QStringLiteral("rpjda")));
        // A successful login doesn't mean the lists have arrived. The device, the gateway and the
        // lamp's type are all used below, so the wait covers all three.
        QTRY_VERIFY_WITH_TIMEOUT(devices.rowCount() > 0 && gateways.rowCount() > 0
                                         && devices.deviceTypes().contains(
                                                 QUrl(QStringLiteral("Lamp.qml"))),
                                 LiveServer::WaitMs);
        // The iterator is used below without returning to the event loop, so no message from the
        // server can change the list under it.
        const auto demonstration = std::find_if(
                gateways.devices().cbegin(), gateways.devices().cend(),
                [](const DevicesListModelBase::Item &item) {
                    return item.prettyString == QStringLiteral("Демо-шлюз цеха");
                });
        QVERIFY(demonstration != gateways.devices().cend());
        zone = devices.devices().front().descriptor.zoneUid;
        QVERIFY(!zone.isNull());
        // Declared before the callback that assigns it, so that polling its length gives 0 until
        // the uids arrive.
        engine.evaluate(QStringLiteral("var added = [];"));
        // Both lamps share the zone and the gateway and differ only in address. The two-argument
        // arg() fills both places of %1 and %2 in one pass.
        const QString lamps = QStringLiteral("[{url: 'Lamp.qml', address: 51, zoneUid: '%1',"
                                             " radioUid: '%2'},"
                                             " {url: 'Lamp.qml', address: 52, zoneUid: '%1',"
                                             " radioUid: '%2'}]")
                                      .arg(zone.toString(), demonstration->descriptor.uid.toString());
        devices.addDevice(engine.evaluate(lamps),
                          engine.evaluate(QStringLiteral("(function(uids) { added = uids; })")));
        QTRY_COMPARE_WITH_TIMEOUT(engine.evaluate(QStringLiteral("added.length")).toInt(), 2,
                                  LiveServer::WaitMs);
    }
    server.stop();

    // Yesterday, every minute: the server keeps a lamp type's statistics per zone.
    const QDateTime dayStart(QDate::currentDate().addDays(-1), QTime(0, 0));
    // The last millisecond of the day, so that the row of 23:59 falls inside the requested period.
    const QDateTime dayEnd(dayStart.date(), QTime(23, 59, 59, 999));
    const QString type = QStringLiteral("Lamp.qml");
    // Expected values come from the filler's own function, so the test keeps no second copy of the
    // curve.
    const auto powerAt = [](int minute) { return StatisticsFiller::lampPowerAt(minute); };
    QVERIFY(StatisticsFiller::fill(server.dataFolder(), {StatisticsFiller::lampZone(zone, type)},
                                   dayStart, 24 * 60));
    QVERIFY(server.start());

    QQmlEngine engine;
    ClientContext::Scope context({nullptr, &engine, nullptr});
    JsonBackendCommunicator communicator;
    HostDevicesListModel gateways(&communicator);
    EndDevicesListModel devices(&communicator, &gateways);
    DeviceStatisticsProviderModel model(&communicator, &devices);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Set before connecting, so the zone is already chosen when the server's data starts to
    // arrive.
    model.setZoneUid(zone.toString());
    QVERIFY(server.connectAs(communicator, QStringLiteral("admin"), QStringLiteral("rpjda")));
    QTRY_VERIFY_WITH_TIMEOUT(model.rowCount() >= 2, LiveServer::WaitMs);
    using Roles = DeviceStatisticsProviderModel::Roles;
    const QString lampName = devices.deviceTypes().value(QUrl(type)).name;
    // Zone statistics first; the lamps' pair once, with the zone's uid.
    int lampRow = -1;
    int lampRows = 0;
    bool deviceRowSeen = false;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        const bool zoneRow = index.data(Roles::DeviceUidRole).toString() == zone.toString();
        // Fails on a zone row that follows any other row; the flag below stays true once set.
        QVERIFY(!(zoneRow && deviceRowSeen));
        deviceRowSeen = deviceRowSeen || !zoneRow;
        if (zoneRow && index.data(Roles::DeviceTypeRole).toString() == type) {
            // Keeps the first match only, as the savings row is looked for right after it.
            lampRow = lampRow < 0 ? row : lampRow;
            ++lampRows;
        }
    }
    // A pair for each lamp would give 4. This check also proves lampRow is no longer -1, so the
    // indexes below are valid.
    QCOMPARE(lampRows, 2);
    const QModelIndex powerRow = model.index(lampRow);
    const QModelIndex savingsRow = model.index(lampRow + 1);
    QCOMPARE(powerRow.data(Roles::DeviceNameRole).toString(),
             QStringLiteral("Статистика зоны, ") + lampName);
    QCOMPARE(powerRow.data(Roles::FieldNameRole).toString(), QStringLiteral("Мощность, %"));
    QCOMPARE(powerRow.data(Roles::FieldIndexRole).toInt(), 0);
    QCOMPARE(savingsRow.data(Roles::FieldNameRole).toString(),
             QStringLiteral("Степень экономии, %"));
    QCOMPARE(savingsRow.data(Roles::FieldIndexRole).toInt(), 1);

    model.requestOne(dayStart, dayEnd, type, zone.toString(), QDateTime());
    model.requestOne(dayStart, dayEnd, type, zone.toString(), QDateTime());
    // Two equal requests count as one. The count is read before the event loop runs, so an answer
    // can't have lowered it yet.
    QCOMPARE(model.pendingRequestCount(), 1);
    // The request names no field, so one answer has to fill both rows; waiting on the second shows
    // that it did.
    QTRY_VERIFY_WITH_TIMEOUT(model.index(lampRow + 1).data(Roles::LoadedRole).toBool(), 60000);
    // Indexes are made afresh, since a plain QModelIndex must not be kept while the event loop can
    // change the model.
    const QVariantList power = model.index(lampRow).data(Roles::PointsRole).toList();
    const QVariantList savings = model.index(lampRow + 1).data(Roles::PointsRole).toList();
    QCOMPARE(power.size(), 24 * 60);
    QCOMPARE(savings.size(), 24 * 60);
    for (int minute = 0; minute < 24 * 60; ++minute) {
        const int p = powerAt(minute);
        QCOMPARE(power[minute].toDouble(), double(p));
        // Savings are what is left up to 100, but 0 for a lamp that is off or at full power and
        // above: 70 gives 30, while 0, 100 and 110 each give 0.
        QCOMPARE(savings[minute].toDouble(), p <= 0 || p >= 100 ? 0.0 : 100.0 - p);
    }
    QCOMPARE(model.index(lampRow).data(Roles::MaxValueRole).toDouble(), 110.0);
    QCOMPARE(model.index(lampRow).data(Roles::MinValueRole).toDouble(), 0.0);
    // Not the highest point: power is a whole number here, so savings reach 99 at most, at a power
    // of 1.
    QCOMPARE(model.index(lampRow + 1).data(Roles::MaxValueRole).toDouble(), 100.0);
    // The bounds are those of the points, not of the request: the last is 1439 minutes after
    // midnight, 23:59, and not dayEnd.
    QCOMPARE(model.index(lampRow).data(Roles::FromRole).toDateTime(), dayStart);
    QCOMPARE(model.index(lampRow).data(Roles::ToRole).toDateTime(),
             dayStart.addSecs(60 * (24 * 60 - 1)));
}

TARVIK_TEST_MAIN(tst_LiveDeviceStatistics)
#include "tst_livedevicestatistics.moc"
