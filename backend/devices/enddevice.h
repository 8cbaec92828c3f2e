// The device object of a field device reached through a gateway, and the root type of
// end-device components ("EndDevice"): binds itself to the gateway its radio uid names,
// turns the gateway's reports into fault flags, a suggested fault, signal strength and
// incoming data, and sends lamp power and relay commands. Lives in its devices
// controller's thread; gateway reports from other threads arrive queued.
#pragma once

#include "devices/device.h"
#include "devices/devicestatistics.h"
#include "model/fault.h"

#include <QPointer>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <vector>

class DeviceGateway;
class GatewayReports;

class EndDevice : public Device
{
    Q_OBJECT
    Q_PROPERTY(Device::DeviceType deviceType READ deviceType WRITE setDeviceType NOTIFY
                       deviceTypeChanged FINAL)
    Q_PROPERTY(int rssi READ rssi WRITE setRssi NOTIFY rssiChanged FINAL)
    Q_PROPERTY(bool broken READ broken WRITE setBroken NOTIFY brokenChanged FINAL)
    Q_PROPERTY(bool duplicate READ duplicate WRITE setDuplicate NOTIFY duplicateChanged FINAL)
    Q_PROPERTY(bool powerLoss READ powerLoss WRITE setPowerLoss NOTIFY powerLossChanged FINAL)
    Q_PROPERTY(bool noResponse READ noResponse WRITE setNoResponse NOTIFY noResponseChanged FINAL)
    Q_PROPERTY(bool noRouter READ noRouter WRITE setNoRouter NOTIFY noRouterChanged FINAL)
    Q_PROPERTY(bool invalidConfiguration READ invalidConfiguration WRITE setInvalidConfiguration
                       NOTIFY invalidConfigurationChanged FINAL)
    Q_PROPERTY(bool corruptData READ corruptData WRITE setCorruptData NOTIFY corruptDataChanged
                       FINAL)
    Q_PROPERTY(bool routerDisconnected READ routerDisconnected WRITE setRouterDisconnected NOTIFY
                       routerDisconnectedChanged FINAL)
    Q_PROPERTY(Model::Fault::GeneralFault suggestedFault READ suggestedFault NOTIFY
                       suggestedFaultChanged FINAL)
    Q_PROPERTY(DeviceStatistics *statistics READ statistics CONSTANT FINAL)

public:
    explicit EndDevice(QObject *parent = nullptr);
    // Detaches the device from its gateway.
    ~EndDevice() override;

    void init(DevicesControllerBase *controller, FaultsController *faultsController,
              const QVariantMap &persistentValues, const QVariantMap &stateValues,
              const QUrl &url, const QUuid &uid, const QUuid &zoneUid, int version,
              const Model::TypedValue &address, const QUuid &radioUid) override;

    // The gateway takes the level as given (per cent); false without a gateway.
    Q_INVOKABLE bool setLampPower(double power);
    Q_INVOKABLE bool setRelvo16(bool on);

    DeviceType deviceType() const { return m_deviceType; }
    int rssi() const { return m_rssi; }
    bool broken() const { return m_broken; }
    bool duplicate() const { return m_duplicate; }
    bool powerLoss() const { return m_powerLoss; }
    bool noResponse() const { return m_noResponse; }
    bool noRouter() const { return m_noRouter; }
    bool invalidConfiguration() const { return m_invalidConfiguration; }
    bool corruptData() const { return m_corruptData; }
    bool routerDisconnected() const { return m_routerDisconnected; }
    Model::Fault::GeneralFault suggestedFault() const { return m_suggestedFault; }
    DeviceStatistics *statistics() { return &m_statistics; }
    // The gateway the device is attached to; null without one.
    std::shared_ptr<DeviceGateway> router() const { return m_router; }

    void setDeviceType(DeviceType type);
    // rssi and noResponse signal every write, the other flags only changes.
    void setRssi(int rssi);
    void setBroken(bool broken);
    void setDuplicate(bool duplicate);
    void setPowerLoss(bool powerLoss);
    void setNoResponse(bool noResponse);
    void setNoRouter(bool noRouter);
    void setInvalidConfiguration(bool invalid);
    void setCorruptData(bool corrupt);
    void setRouterDisconnected(bool disconnected);

    // Binds the gateway's reports to this device; subclasses that follow more of the
    // gateway extend both and call these first. Disconnecting also cuts every direct
    // connection from the gateway object to this device.
    virtual void connectToRouter();
    virtual void disconnectFromRouter();

signals:
    void deviceTypeChanged();
    // Attached to the gateway afresh, or lost it.
    void routerChanged();
    void rssiChanged();
    void brokenChanged();
    void duplicateChanged();
    void powerLossChanged();
    void noResponseChanged();
    void incomingDataChanged(const QString &tag, const QVariant &data);
    void noRouterChanged();
    void invalidConfigurationChanged();
    void suggestedFaultChanged();
    void corruptDataChanged();
    void routerDisconnectedChanged();

protected slots:
    void onDeviceTypeChanged();
    void onPersistentPropertiesChanged(const QVariantMap &data);
    void onRadioUidChanged();
    void onAddressChanged();
    void onRouterRemoved();
    void onRssiChanged(const QUuid &uid, int rssi);
    void onNoResponse(const QUuid &device, bool noResponse);
    void onBrokenChanged(const QUuid &device, bool broken);
    void onPowerLoss(const QUuid &device, bool loss);
    void onDuplicate(const QUuid &device, bool duplicate);
    void onInvalidConfiguration(const QUuid &device, bool invalid);
    void onCorruptData(const QUuid &device, bool corrupt);
    void onRouterDisconnected(const QUuid &device, bool disconnected);
    void onIncomingDataChanged(const QUuid &device, const QString &tag, const QVariant &data);

protected:
    QObject *routerObject() const;
    void uidReplacedQuietly() override;

private:
    friend class GatewayReports;
    using Flag = bool EndDevice::*;
    void rekeyReports();
    // Stores a different value, emits its signal, then the suggested fault.
    void changeFlag(Flag flag, bool value, void (EndDevice::*changed)());
    void updateSuggestedFault();
    void attach();

    std::shared_ptr<DeviceGateway> m_router;
    // Where the device gets gateway reports: usually one; a removed gateway's stays
    // until that gateway object ends, as its connections would.
    std::vector<QPointer<GatewayReports>> m_reports;
    DeviceType m_deviceType = DeviceType::None;
    int m_rssi = 0;
    bool m_broken = false;
    bool m_duplicate = false;
    bool m_powerLoss = false;
    bool m_noResponse = false;
    bool m_noRouter = false;
    bool m_invalidConfiguration = false;
    bool m_corruptData = false;
    bool m_routerDisconnected = false;
    Model::Fault::GeneralFault m_suggestedFault = Model::Fault::FaultNone;
    DeviceStatistics m_statistics;
};
