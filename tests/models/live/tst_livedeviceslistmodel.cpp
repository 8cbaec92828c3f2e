// The device lists against a real server instance on the demonstration site: the
// published gateway and devices become rows with their types' titles; devices added to the
// demonstration gateway through `addDevice` report their uids and appear as rows with their
// titles and their gateway's; a change and a removal come back as publications.
#include "liveserver.h"

#include "communicator/clientcontext.h"
#include "models/enddeviceslistmodel.h"
#include "models/hostdeviceslistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QQmlEngine>

using Roles = DevicesListModelBase::Roles;

class tst_LiveDevicesListModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void addedDevicesAppearWithTitles();

private:
    std::unique_ptr<LiveServer> m_server;
};

void tst_LiveDevicesListModel::initTestCase()
{
    // The type topics are published per locale, as the program runs in one (the test
    // environment's own is "C").
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    m_server = std::make_unique<LiveServer>();
    QVERIFY(m_server->loadArchive(QStringLiteral(":/embedded_presets/Цех Тарвик.tkb2")));
    QVERIFY(m_server->start());
}

void tst_LiveDevicesListModel::cleanupTestCase()
{
    m_server.reset();
}

void tst_LiveDevicesListModel::addedDevicesAppearWithTitles()
{
    QQmlEngine engine;
    ClientContext::Scope context({nullptr, &engine, nullptr});
    // The models exist before the connection, as in the program: they take the first
    // publications.
    JsonBackendCommunicator communicator;
    HostDevicesListModel gateways(&communicator);
    EndDevicesListModel devices(&communicator, &gateways);
    using Mode = QAbstractItemModelTester::FailureReportingMode;
    QAbstractItemModelTester gatewayTester(&gateways, Mode::QtTest);
    QAbstractItemModelTester deviceTester(&devices, Mode::QtTest);
    QVERIFY(communicator.init(m_server->address(), QStringLiteral("admin"),
                              QStringLiteral("rpjda")));

    // The preset's demonstration gateway and its nine devices, titled by their types once
    // the types have come.
    QTRY_COMPARE_WITH_TIMEOUT(devices.rowCount(), 9, LiveServer::WaitMs);
    // The server has its own gateways beside the preset's demonstration one.
    const auto demonstration = [&gateways]() -> const DevicesListModelBase::Item * {
        for (const DevicesListModelBase::Item &item : gateways.devices()) {
            if (item.prettyString == QStringLiteral("Демо-шлюз цеха"))
                return &item;
        }
        return nullptr;
    };
    const auto titles = [&gateways] {
        QStringList result;
        for (const DevicesListModelBase::Item &item : gateways.devices())
            result << item.descriptor.url.toString() + u'=' + item.prettyString;
        return result.join(u", ");
    };
    QTRY_VERIFY2_WITH_TIMEOUT(demonstration(), qPrintable(titles()), LiveServer::WaitMs);
    const DevicesListModelBase::Item gateway = *demonstration();
    QTRY_VERIFY_WITH_TIMEOUT(devices.deviceTypes().contains(QUrl(QStringLiteral("Lamp.qml"))),
                             LiveServer::WaitMs);
    for (const DevicesListModelBase::Item &item : devices.devices()) {
        QVERIFY(item.isRadioValid);
        QCOMPARE(item.radioString, gateway.prettyString);
        // The type's own template, not the default one that shows the url.
        QVERIFY2(!item.prettyString.isEmpty()
                         && !item.prettyString.startsWith(item.descriptor.url.toString()),
                 qPrintable(item.prettyString));
    }
    const QString zone = devices.devices().front().descriptor.zoneUid.toString();

    // Two lamps on the demonstration gateway.
    engine.evaluate(QStringLiteral("var added = [];"));
    const QJSValue callback = engine.evaluate(QStringLiteral("(function(uids) { added = uids; })"));
    const QString lamps
            = QStringLiteral("[{url: 'Lamp.qml', address: 41, zoneUid: '%1', radioUid: '%2',"
                             "  data: {repeatInterval: 7000}},"
                             " {url: 'Lamp.qml', address: 42, zoneUid: '%1', radioUid: '%2'}]")
                      .arg(zone, gateway.descriptor.uid.toString());
    devices.addDevice(engine.evaluate(lamps), callback);
    QTRY_COMPARE_WITH_TIMEOUT(engine.evaluate(QStringLiteral("added.length")).toInt(), 2,
                              LiveServer::WaitMs);
    const QStringList uids = engine.evaluate(QStringLiteral("added")).toVariant().toStringList();
    QTRY_VERIFY_WITH_TIMEOUT(devices.getIndexByUid(uids[0]) >= 0
                                     && devices.getIndexByUid(uids[1]) >= 0,
                             LiveServer::WaitMs);
    QCOMPARE(devices.rowCount(), 11);
    const QVariantMap first = devices.getByUid(uids[0]);
    QCOMPARE(first.value("prettyString").toString(), QStringLiteral("Светильник: 41"));
    QVERIFY(first.value("sort").toString().contains(u":00041:Светильник: 41:"));
    QCOMPARE(first.value("radioString").toString(), gateway.prettyString);
    QCOMPARE(first.value("isRadioValid").toBool(), true);
    QCOMPARE(first.value("zoneUid").toString(), zone);
    QCOMPARE(first.value("commonType").toString(),
             devices.deviceTypes().value(QUrl(QStringLiteral("Lamp.qml"))).commonType);
    QCOMPARE(devices.getByUid(uids[1]).value("prettyString").toString(),
             QStringLiteral("Светильник: 42"));

    // A change names only what changes; the rest of the device stays.
    devices.changeDevice(engine.evaluate(
            QStringLiteral("[{uid: '%1', address: 43}, {uid: '%2', data: {useSwitch: true}}]")
                    .arg(uids[1], uids[0])));
    QTRY_COMPARE_WITH_TIMEOUT(devices.getByUid(uids[1]).value("prettyString").toString(),
                              QStringLiteral("Светильник: 43"), LiveServer::WaitMs);
    QCOMPARE(devices.getByUid(uids[1]).value("radioUid").toString(),
             gateway.descriptor.uid.toString());
    QTRY_COMPARE_WITH_TIMEOUT(
            devices.getByUid(uids[0]).value("data").toMap().value("useSwitch").toBool(), true,
            LiveServer::WaitMs);
    QCOMPARE(devices.getByUid(uids[0]).value("data").toMap().value("repeatInterval").toInt(), 7000);
    QCOMPARE(devices.getByUid(uids[0]).value("prettyString").toString(),
             QStringLiteral("Светильник: 41"));

    devices.removeDevices(uids);
    QTRY_COMPARE_WITH_TIMEOUT(devices.rowCount(), 9, LiveServer::WaitMs);
    QCOMPARE(devices.getIndexByUid(uids[0]), -1);
}

TARVIK_TEST_MAIN(tst_LiveDevicesListModel)
#include "tst_livedeviceslistmodel.moc"
