// The gateway base: configure() after init and after a burst of parameter changes, the
// all-clear of one end device's flags, and what init keeps.
#include "hardware/router_devices/routerdevicebase.h"
#include "manualclock.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

namespace {

// Stands in for the persistent-data object a gateway component declares.
class GatewayParameters : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString host MEMBER host NOTIFY hostChanged)
    Q_PROPERTY(int port MEMBER port NOTIFY portChanged)
    Q_PROPERTY(bool enabled MEMBER enabled NOTIFY enabledChanged)

public:
    QString host = QStringLiteral("localhost");
    int port = 8887;
    bool enabled = false;

signals:
    void hostChanged();
    void portChanged();
    void enabledChanged();
};

class ConfigureRecorder : public RouterDeviceBase
{
public:
    QList<QVariantMap> configurations;
    QElapsedTimer sinceLastChange;
    QList<qint64> delays;

    void attachDevice(int, const Model::DeviceDescriptor &) override { }
    void detachDevice(const QUuid &) override { }
    void setLampPower(const QUuid &, double) override { }
    void setRelvo16(const QUuid &, bool) override { }
    void configure(const QVariantMap &params) override
    {
        configurations.append(params);
        delays.append(sinceLastChange.elapsed());
    }

    void initialise(const QVariantMap &persistent)
    {
        sinceLastChange.start();
        init(nullptr, nullptr, persistent, {}, QUrl("MRFUSBRouter.qml"), QUuid::createUuid(),
             QUuid(), 1, Model::TypedValue::fromInteger(0), QUuid());
    }
};

} // namespace

class tst_RouterDeviceBase : public QObject
{
    Q_OBJECT

private slots:
    void configureFollowsInit();
    void burstGivesOneConfigure_data();
    void burstGivesOneConfigure();
    void resetDeviceFaultsClearsFlags();
    void initKeepsNoForeignController();
    void clockIsInjectable();
    void gatewayInterface();
};

void tst_RouterDeviceBase::configureFollowsInit()
{
    ConfigureRecorder gateway;
    gateway.setPersistentData(new GatewayParameters);
    gateway.initialise({{"host", "10.0.0.5"}, {"port", 9000}});
    // Never inside init.
    QVERIFY(gateway.configurations.isEmpty());
    QTRY_COMPARE(gateway.configurations.size(), 1);
    const QVariantMap expected{{"host", "10.0.0.5"}, {"port", 9000}, {"enabled", false}};
    QCOMPARE(gateway.configurations.front(), expected);
    QVERIFY2(gateway.delays.front() >= RouterDeviceBase::configureDelayMs - 1,
             qPrintable(QString::number(gateway.delays.front())));
    // Nothing more without a change.
    QTest::qWait(3 * RouterDeviceBase::configureDelayMs);
    QCOMPARE(gateway.configurations.size(), 1);
}

void tst_RouterDeviceBase::burstGivesOneConfigure_data()
{
    QTest::addColumn<int>("pauseMs");
    QTest::newRow("same turn") << 0;
    QTest::newRow("3 ms apart") << 3;
}

void tst_RouterDeviceBase::burstGivesOneConfigure()
{
    QFETCH(int, pauseMs);
    ConfigureRecorder gateway;
    auto *parameters = new GatewayParameters;
    gateway.setPersistentData(parameters);
    gateway.initialise({});
    QTRY_COMPARE(gateway.configurations.size(), 1);

    QElapsedTimer burst;
    burst.start();
    parameters->setProperty("host", "gateway.local");
    QTest::qWait(pauseMs);
    parameters->setProperty("port", 502);
    QTest::qWait(pauseMs);
    gateway.sinceLastChange.start();
    parameters->setProperty("enabled", true);
    // The burst must have stayed inside the delay for the case to mean anything.
    if (burst.elapsed() >= RouterDeviceBase::configureDelayMs)
        QSKIP("The machine was too slow to change three values within the delay");
    QTRY_COMPARE(gateway.configurations.size(), 2);
    const QVariantMap expected{{"host", "gateway.local"}, {"port", 502}, {"enabled", true}};
    QCOMPARE(gateway.configurations.back(), expected);
    QVERIFY(gateway.delays.back() >= RouterDeviceBase::configureDelayMs - 1);
    QTest::qWait(3 * RouterDeviceBase::configureDelayMs);
    QCOMPARE(gateway.configurations.size(), 2);
}

void tst_RouterDeviceBase::resetDeviceFaultsClearsFlags()
{
    ConfigureRecorder gateway;
    const QUuid device = QUuid::createUuid();
    QStringList emitted;
    const auto record = [&emitted, device](const char *name) {
        return [&emitted, device, name](const QUuid &uid, auto value) {
            QCOMPARE(uid, device);
            QCOMPARE(value, decltype(value){});
            emitted.append(QString::fromLatin1(name));
        };
    };
    connect(&gateway, &RouterDeviceBase::rssiChanged, this, record("rssi"));
    connect(&gateway, &RouterDeviceBase::deviceNoResponse, this, record("noResponse"));
    connect(&gateway, &RouterDeviceBase::deviceBroken, this, record("broken"));
    connect(&gateway, &RouterDeviceBase::devicePowerLoss, this, record("powerLoss"));
    connect(&gateway, &RouterDeviceBase::deviceDuplicate, this, record("duplicate"));
    connect(&gateway, &RouterDeviceBase::deviceInvalidConfiguration, this,
            record("invalidConfiguration"));
    connect(&gateway, &RouterDeviceBase::deviceCorruptData, this, record("corruptData"));
    QSignalSpy routerDisconnected(&gateway, &RouterDeviceBase::deviceRouterDisconnected);
    QSignalSpy notSupported(&gateway, &RouterDeviceBase::deviceNotSupported);
    QSignalSpy incoming(&gateway, &RouterDeviceBase::incomingDataChanged);

    gateway.resetDeviceFaults(device);
    QCOMPARE(emitted, (QStringList{"rssi", "noResponse", "broken", "powerLoss", "duplicate",
                                   "invalidConfiguration", "corruptData"}));
    QCOMPARE(routerDisconnected.size(), 0);
    QCOMPARE(notSupported.size(), 0);
    QCOMPARE(incoming.size(), 0);
}

void tst_RouterDeviceBase::initKeepsNoForeignController()
{
    ConfigureRecorder gateway;
    QVERIFY(!gateway.hostDevicesController());
    gateway.initialise({});
    QVERIFY(!gateway.hostDevicesController());
}

void tst_RouterDeviceBase::clockIsInjectable()
{
    ConfigureRecorder gateway;
    QCOMPARE(&gateway.clock(), &Clock::system());
    const QDateTime start(QDate(2024, 1, 2), QTime(3, 4, 5));
    ManualClock clock(start);
    gateway.setClock(clock);
    gateway.initialise({});
    QCOMPARE(gateway.clock().now(), start);
}

void tst_RouterDeviceBase::gatewayInterface()
{
    ConfigureRecorder gateway;
    DeviceGateway *asGateway = &gateway;
    QCOMPARE(asGateway->gatewayObject(), static_cast<QObject *>(&gateway));
    QVERIFY(!asGateway->isModbusGateway());
    QVERIFY(gateway.inherits("RouterDeviceBase"));
    QVERIFY(gateway.inherits("Device"));
}

QTEST_GUILESS_MAIN(tst_RouterDeviceBase)
#include "tst_routerdevicebase.moc"
