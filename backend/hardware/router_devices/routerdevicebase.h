// The common type of every gateway: a Device created from its QML component by the host
// devices controller, the DeviceGateway that end devices bind to, and the per-device
// signals every bound end device filters by its own uid. Hands the gateway's persistent
// parameters to configure() once a burst of changes has settled. Lives in the server
// instance's thread with its timers; holds no lock.
#pragma once

#include "devices/device.h"
#include "devices/devicegateway.h"

#include <QUuid>
#include <QVariant>
#include <QVariantMap>

class Clock;
class HostDevicesController;
class QTimer;

class RouterDeviceBase : public Device, public DeviceGateway
{
    Q_OBJECT

public:
    // Parameter changes less than this far apart reach configure() as one call.
    static constexpr int configureDelayMs = 10;

    explicit RouterDeviceBase(QObject *parent = nullptr);
    ~RouterDeviceBase() override;

    // Keeps the controller when it is the host devices controller, then initialises the
    // Device; the first configure() follows one delay later, never inside init.
    void init(DevicesControllerBase *controller, FaultsController *faultsController,
              const QVariantMap &persistentValues, const QVariantMap &stateValues,
              const QUrl &url, const QUuid &uid, const QUuid &zoneUid, int version,
              const Model::TypedValue &address, const QUuid &radioUid) override;

    QObject *gatewayObject() override { return this; }
    void attachDevice(int deviceType, const Model::DeviceDescriptor &device) override = 0;
    void detachDevice(const QUuid &uid) override = 0;
    void setLampPower(const QUuid &uid, double power) override = 0;
    void setRelvo16(const QUuid &uid, bool on) override = 0;
    // The complete current parameter map, never a difference.
    virtual void configure(const QVariantMap &params) = 0;

    // The all-clear of one end device's flags, except router-disconnected. A gateway
    // that reports flags only when they change hears of it here, so that a flag still
    // set is reported again.
    virtual void resetDeviceFaults(const QUuid &uid);

    // The controller that initialised the gateway when it is the host devices controller
    // (the one that hands out shared host ports); null otherwise and before init.
    HostDevicesController *hostDevicesController() const { return m_hostDevicesController; }
    // The instance's clock (the faults register's), the wall clock before init.
    const Clock &clock() const;
    // That clock's monotonic milliseconds: every interval, age, retry and time-out of a
    // gateway is measured on them, so that setting the station's clock neither stops nor
    // floods the field's traffic. The wall clock only dates what an operator reads.
    qint64 monotonicNowMs() const;
    // Tests move time by hand; the clock must outlive the gateway.
    void setClock(const Clock &clock) { m_clock = &clock; }

signals:
    void incomingDataChanged(const QUuid &device, const QString &tag, const QVariant &data);
    void rssiChanged(const QUuid &device, int rssi);
    void deviceNoResponse(const QUuid &device, bool noResponse);
    void deviceBroken(const QUuid &device, bool broken);
    void devicePowerLoss(const QUuid &device, bool powerLoss);
    void deviceDuplicate(const QUuid &device, bool duplicate);
    void deviceNotSupported(const QUuid &device);
    void deviceInvalidConfiguration(const QUuid &device, bool invalid);
    void deviceCorruptData(const QUuid &device, bool corrupt);
    void deviceRouterDisconnected(const QUuid &device, bool disconnected);
    void disconnected();
    void connected();

private:
    void runConfigure();

    QTimer *m_configureTimer = nullptr;
    HostDevicesController *m_hostDevicesController = nullptr;
    const Clock *m_clock = nullptr;
};
