// The device type lists, the fault history provider and the radio gateway list with the
// status provider against a real server instance on the demonstration site: the type topics
// of the client's locale fill the lists, a history request comes back under its id into the
// provider's rows, and a status poll reaches both radio models.
#include "liveserver.h"

#include "communicator/clientcontext.h"
#include "models/devicefaultsprovider.h"
#include "models/enddeviceslistmodel.h"
#include "models/enddevicestypeslistmodel.h"
#include "models/hostdeviceslistmodel.h"
#include "models/hostdevicestypeslistmodel.h"
#include "models/radiodeviceslistmodel.h"
#include "models/radiostatusprovider.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>

using Mode = QAbstractItemModelTester::FailureReportingMode;

class tst_LiveTypesFaultsRadio : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void typeListsFill();
    void faultHistory();
    void radioStatus();
    void radioEditsReachOnlyTheConnectedServer();

private:
    std::unique_ptr<LiveServer> m_server;
};

void tst_LiveTypesFaultsRadio::initTestCase()
{
    // The type topics are published per locale: "device_types/ru_RU" and
    // "router_device_types/ru_RU" here.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    m_server = std::make_unique<LiveServer>();
    QVERIFY(m_server->loadArchive(QStringLiteral(":/embedded_presets/Цех Тарвик.tkb2")));
    QVERIFY(m_server->start());
}

void tst_LiveTypesFaultsRadio::cleanupTestCase()
{
    m_server.reset();
}

void tst_LiveTypesFaultsRadio::typeListsFill()
{
    JsonBackendCommunicator communicator;
    EndDevicesTypesListModel types(&communicator);
    HostDevicesTypesListModel hostTypes(&communicator);
    QAbstractItemModelTester tester(&types, Mode::QtTest);
    QAbstractItemModelTester hostTester(&hostTypes, Mode::QtTest);
    QVERIFY(communicator.init(m_server->address(), QStringLiteral("admin"),
                              QStringLiteral("rpjda")));

    QTRY_VERIFY_WITH_TIMEOUT(types.getByUrl(QUrl(QStringLiteral("Lamp.qml"))).isValid(),
                             LiveServer::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(hostTypes.rowCount() > 0, LiveServer::WaitMs);
    const QVariantMap lamp = types.getByUrl(QUrl(QStringLiteral("Lamp.qml"))).toMap();
    QCOMPARE(lamp.size(), 15);
    // Rendered for the locale: the Russian name.
    QCOMPARE(lamp.value("name").toString(), QStringLiteral("Светильник"));
    QVERIFY(!lamp.value("parameters").toList().isEmpty());
    // Gateways are no end devices, and the other way round.
    QVERIFY(!types.getByUrl(hostTypes.types().front().url).isValid());
    QVERIFY(!hostTypes.getByUrl(QUrl(QStringLiteral("Lamp.qml"))).isValid());
    for (const DeviceTypesListModelBase *model :
         {static_cast<DeviceTypesListModelBase *>(&types),
          static_cast<DeviceTypesListModelBase *>(&hostTypes)}) {
        const std::vector<Model::DeviceTypeInfo> &rows = model->types();
        QVERIFY(std::is_sorted(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
            return a.sortOrder < b.sortOrder;
        }));
    }
}

void tst_LiveTypesFaultsRadio::faultHistory()
{
    QQmlEngine engine;
    ClientContext::Scope context({nullptr, &engine, nullptr});
    JsonBackendCommunicator communicator;
    HostDevicesListModel gateways(&communicator);
    EndDevicesListModel devices(&communicator, &gateways);
    DeviceFaultsProvider provider(&communicator, &devices);
    QAbstractItemModelTester tester(&provider, Mode::QtTest);
    QVERIFY(communicator.init(m_server->address(), QStringLiteral("admin"),
                              QStringLiteral("rpjda")));
    // The timelines are laid out per known fault code: the codes' topic may be decoded after
    // the devices', and a history answered before it would have no code to draw.
    QTRY_VERIFY_WITH_TIMEOUT(devices.rowCount() > 0 && !provider.faultCodes().isEmpty(),
                             LiveServer::WaitMs);

    provider.setZoneUid(devices.devices().front().descriptor.zoneUid.toString());
    QVERIFY(provider.rowCount() > 0);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    provider.setFrom(now.addDays(-1));
    provider.setTo(now.addSecs(60));
    QSignalSpy answered(&communicator, &AbstractBackendCommunicator::faultsHistoryReceived);
    provider.request();
    QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, LiveServer::WaitMs);
    QVERIFY(!answered.front().at(1).value<QUuid>().isNull());
    // The reply under the request's id fills every row it asked about, a device the reply
    // leaves out with an empty history.
    const auto loadedRows = [&provider] {
        int loaded = 0;
        for (int row = 0; row < provider.rowCount(); ++row)
            loaded += provider.data(provider.index(row, 0), DeviceFaultsProvider::LoadedRole)
                              .toBool();
        return loaded;
    };
    const DeviceFaultsProvider::History history
            = answered.front().at(0).value<DeviceFaultsProvider::History>();
    QTRY_COMPARE_WITH_TIMEOUT(loadedRows(), provider.rowCount(), LiveServer::WaitMs);
    QVERIFY(int(history.size()) <= provider.rowCount());
    // Every listed device gets a timeline per fault code: one slot per 10 minutes of the day
    // and a minute when it had faults in the window, a single empty slot when it had none
    // (which devices the simulated site has faults for depends on when the test runs).
    for (auto it = history.cbegin(); it != history.cend(); ++it) {
        const int row = provider.getIndexByUid(it.key().toString());
        QVERIFY(row >= 0);
        const QVariantList timeline
                = provider.data(provider.index(row, 0), DeviceFaultsProvider::FaultsModelRole)
                          .toList();
        QCOMPARE(timeline.size(), provider.faultCodes().size());
        QCOMPARE(timeline.front().toList().size(), it.value().empty() ? 1 : 145);
    }
}

void tst_LiveTypesFaultsRadio::radioStatus()
{
    JsonBackendCommunicator communicator;
    RadioDevicesListModel list(&communicator);
    RadioStatusProvider provider(&communicator);
    QAbstractItemModelTester tester(&list, Mode::QtTest);
    QSignalSpy settings(&communicator, &AbstractBackendCommunicator::settingsReceived);
    QVERIFY(communicator.init(m_server->address(), QStringLiteral("admin"),
                              QStringLiteral("rpjda")));
    QTRY_VERIFY_WITH_TIMEOUT(settings.size() > 0, LiveServer::WaitMs);

    // A bus without a port: configured, never opened.
    const int before = list.count();
    list.addDevice(RadioDevicesListModel::RS485);
    QTRY_COMPARE_WITH_TIMEOUT(list.count(), before + 1, LiveServer::WaitMs);
    const int row = list.indexForDevice(
            RadioDevicesListModel::RS485,
            int(settings.last().at(0).value<Model::Settings>().rs485.size()) - 1);
    QVERIFY(row >= 0);

    QSignalSpy statusChanged(&provider, &RadioStatusProvider::radioStatusChanged);
    QSignalSpy rowsChanged(&list, &QAbstractItemModel::dataChanged);
    list.updateRadioStatus();
    QTRY_COMPARE_WITH_TIMEOUT(statusChanged.size(), 1, LiveServer::WaitMs);
    for (const Model::RadioStatus &status : provider.status()) {
        const int at = list.indexForDevice(RadioDevicesListModel::DeviceType(status.deviceType),
                                           status.deviceIndex);
        if (at < 0)
            continue;
        QCOMPARE(list.data(list.index(at, 0), RadioDevicesListModel::WorkingRole).toBool(),
                 status.deviceOpen);
        QCOMPARE(list.data(list.index(at, 0), RadioDevicesListModel::MediumQueueLatencyRole)
                         .toUInt(),
                 status.normalQueueLatency);
    }
    const QVariantMap added = provider.statusFor(QStringLiteral("rs485"),
                                                 list.data(list.index(row, 0),
                                                           RadioDevicesListModel::DeviceIndexRole)
                                                         .toInt())
                                      .toMap();
    QCOMPARE(added.value("deviceType").toString(), QStringLiteral("rs485"));
    QCOMPARE(added.value("working").toBool(), false);

    list.removeDevice(
            RadioDevicesListModel::RS485,
            list.data(list.index(row, 0), RadioDevicesListModel::DeviceIndexRole).toInt());
    QTRY_COMPARE_WITH_TIMEOUT(list.count(), before, LiveServer::WaitMs);
}

void tst_LiveTypesFaultsRadio::radioEditsReachOnlyTheConnectedServer()
{
    LiveServer other;
    QVERIFY(other.start());
    const Model::Settings otherBefore = other.connect()->cache().settings();
    const Model::Settings siteBefore = m_server->connect()->cache().settings();

    JsonBackendCommunicator communicator;
    RadioDevicesListModel list(&communicator);
    QSignalSpy settings(&communicator, &AbstractBackendCommunicator::settingsReceived);
    QVERIFY(communicator.init(m_server->address(), QStringLiteral("admin"),
                              QStringLiteral("rpjda")));
    QTRY_VERIFY_WITH_TIMEOUT(settings.size() > 0, LiveServer::WaitMs);
    // A site with a radio host of its own.
    const int siteRows = list.count();
    list.addDevice(RadioDevicesListModel::MRF);
    QTRY_COMPARE_WITH_TIMEOUT(list.count(), siteRows + 1, LiveServer::WaitMs);
    const Model::Settings siteWithHost = settings.last().at(0).value<Model::Settings>();

    // The operator switches to the other server and edits before its record arrived.
    settings.clear();
    QVERIFY(communicator.init(other.address(), QStringLiteral("admin"), QStringLiteral("rpjda")));
    QCOMPARE(list.count(), 0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused")));
    list.addDevice(RadioDevicesListModel::RS485);
    QTRY_VERIFY_WITH_TIMEOUT(settings.size() > 0, LiveServer::WaitMs);
    QCOMPARE(list.count(), int(otherBefore.mrf.size() + otherBefore.lora.size()
                               + otherBefore.rs485.size()));

    // Once it has, the edit is one of its own record.
    list.addDevice(RadioDevicesListModel::RS485);
    QTRY_COMPARE_WITH_TIMEOUT(list.count(), int(otherBefore.mrf.size() + otherBefore.lora.size()
                                                + otherBefore.rs485.size() + 1),
                              LiveServer::WaitMs);
    const Model::Settings otherAfter = other.connect()->cache().settings();
    QCOMPARE(otherAfter.mrf, otherBefore.mrf);
    QCOMPARE(otherAfter.lora, otherBefore.lora);
    QCOMPARE(otherAfter.rs485.size(), otherBefore.rs485.size() + 1);

    // The site keeps its own, and gets back what it had.
    std::unique_ptr<JsonBackendCommunicator> site = m_server->connect();
    QVERIFY(site);
    QCOMPARE(site->cache().settings(), siteWithHost);
    QSignalSpy restored(site.get(), &AbstractBackendCommunicator::settingsReceived);
    site->setSettings(siteBefore);
    QTRY_VERIFY_WITH_TIMEOUT(!restored.isEmpty(), LiveServer::WaitMs);
    QCOMPARE(site->cache().settings(), siteBefore);
}

TARVIK_TEST_MAIN(tst_LiveTypesFaultsRadio)
#include "tst_livetypesfaultsradio.moc"
