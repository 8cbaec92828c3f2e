/*
 * Ties a device object to a gateway and condenses what the gateway reports into one suggested
 * fault. A new radio uid runs the whole path: leave the old gateway, look up the new one through
 * the controller, bind its reports, then attach. A change of type, address or persistent data
 * repeats only the attach step. Gateway reports carry a device uid, and the handlers drop those
 * meant for another device before they call a setter. The fault flags end in
 * updateSuggestedFault(), which signals only when the resulting code differs.
 */
#include "devices/enddevice.h"

#include "devices/devicegateway.h"
#include "devices/devicescontrollerbase.h"
#include "devices/gatewayreports.h"

#include <algorithm>

EndDevice::EndDevice(QObject *parent)
    : Device(parent)
    , m_statistics(this)
{ }

EndDevice::~EndDevice()
{
    if (m_router)
        m_router->detachDevice(uid());
    // These objects were given this device in connectToRouter(), so those that still exist must
    // let go of it before it is gone. The QPointer is null for one that has already ended.
    for (const QPointer<GatewayReports> &reports : m_reports) {
        if (reports)
            reports->remove(this);
    }
}

void EndDevice::init(DevicesControllerBase *controller, FaultsController *faultsController,
                     const QVariantMap &persistentValues, const QVariantMap &stateValues,
                     const QUrl &url, const QUuid &uid, const QUuid &zoneUid, int version,
                     const Model::TypedValue &address, const QUuid &radioUid)
{
    // Set ahead of the base initialisation, so that a value logged during it already finds the
    // collector. Without a controller the collector stays null.
    if (controller)
        m_statistics.setCollector(controller->statisticsCollector());
    Device::init(controller, faultsController, persistentValues, stateValues, url, uid, zoneUid,
                 version, address, radioUid);
    // Called by hand because the signals are connected only below, so changes made inside
    // Device::init() do not reach these slots. It has to follow Device::init(), since it reads the
    // uid, the radio uid and the controller.
    onRadioUidChanged();
    connect(this, &Device::radioUidChanged, this, &EndDevice::onRadioUidChanged);
    connect(this, &EndDevice::deviceTypeChanged, this, &EndDevice::onDeviceTypeChanged);
    connect(this, &Device::persistentDataChanged, this, &EndDevice::onPersistentPropertiesChanged);
    connect(this, &Device::addressChanged, this, &EndDevice::onAddressChanged);
    connect(this, &Device::uidChanged, this, &EndDevice::rekeyReports);
}

// Lets the base class trigger the same rekeying that uidChanged leads to.
void EndDevice::uidReplacedQuietly()
{
    rekeyReports();
}

void EndDevice::rekeyReports()
{
    // Covers more than the current gateway, because the reports object of a removed one can still
    // be in the list.
    for (const QPointer<GatewayReports> &reports : m_reports) {
        if (reports)
            reports->rekey(this);
    }
}

// True means only that a gateway was there to take the command, not that the lamp has reached the
// level.
bool EndDevice::setLampPower(double power)
{
    if (!m_router)
        return false;
    m_router->setLampPower(uid(), power);
    return true;
}

bool EndDevice::setRelvo16(bool on)
{
    if (!m_router)
        return false;
    m_router->setRelvo16(uid(), on);
    return true;
}

void EndDevice::setDeviceType(DeviceType type)
{
    if (m_deviceType == type)
        return;
    m_deviceType = type;
    emit deviceTypeChanged();
}

void EndDevice::setRssi(int rssi)
{
    m_rssi = rssi;
    emit rssiChanged();
}

void EndDevice::setBroken(bool broken)
{
    changeFlag(&EndDevice::m_broken, broken, &EndDevice::brokenChanged);
}

void EndDevice::setDuplicate(bool duplicate)
{
    changeFlag(&EndDevice::m_duplicate, duplicate, &EndDevice::duplicateChanged);
}

void EndDevice::setPowerLoss(bool powerLoss)
{
    changeFlag(&EndDevice::m_powerLoss, powerLoss, &EndDevice::powerLossChanged);
}

void EndDevice::setNoResponse(bool noResponse)
{
    // Components count missed replies on every report, so every write is signalled.
    m_noResponse = noResponse;
    emit noResponseChanged();
    // Repeated writes do not repeat the fault: three reports of true in a row emit
    // noResponseChanged three times but suggestedFaultChanged at most once.
    updateSuggestedFault();
}

void EndDevice::setNoRouter(bool noRouter)
{
    changeFlag(&EndDevice::m_noRouter, noRouter, &EndDevice::noRouterChanged);
}

void EndDevice::setInvalidConfiguration(bool invalid)
{
    changeFlag(&EndDevice::m_invalidConfiguration, invalid,
               &EndDevice::invalidConfigurationChanged);
}

void EndDevice::setCorruptData(bool corrupt)
{
    changeFlag(&EndDevice::m_corruptData, corrupt, &EndDevice::corruptDataChanged);
}

void EndDevice::setRouterDisconnected(bool disconnected)
{
    changeFlag(&EndDevice::m_routerDisconnected, disconnected,
               &EndDevice::routerDisconnectedChanged);
}

void EndDevice::changeFlag(Flag flag, bool value, void (EndDevice::*changed)())
{
    if (this->*flag == value)
        return;
    this->*flag = value;
    // A directly connected slot sees the new flag here but still the old suggestedFault, which is
    // worked out on the next line.
    emit(this->*changed)();
    updateSuggestedFault();
}

void EndDevice::updateSuggestedFault()
{
    // The first set flag in this order decides; a power loss alone suggests nothing.
    Model::Fault::GeneralFault code = Model::Fault::FaultNone;
    // A weaker flag shows again once the stronger one clears: with m_noRouter and m_noResponse set
    // the code is FaultNoRouter, and after m_noRouter is cleared it becomes FaultCommunication.
    if (m_noRouter)
        code = Model::Fault::FaultNoRouter;
    else if (m_duplicate)
        code = Model::Fault::FaultDuplicateAddress;
    else if (m_invalidConfiguration)
        code = Model::Fault::FaultConfiguration;
    else if (m_routerDisconnected)
        code = Model::Fault::FaultDisconnectedRouter;
    else if (m_noResponse)
        code = Model::Fault::FaultCommunication;
    else if (m_broken)
        code = Model::Fault::FaultDevice;
    else if (m_corruptData)
        code = Model::Fault::FaultCorruptData;
    // A flag hidden behind a stronger one stays silent: while m_duplicate decides, a change of
    // m_broken leaves the code as it is.
    if (code == m_suggestedFault)
        return;
    m_suggestedFault = code;
    emit suggestedFaultChanged();
}

QObject *EndDevice::routerObject() const
{
    return m_router ? m_router->gatewayObject() : nullptr;
}

void EndDevice::connectToRouter()
{
    GatewayReports *reports = GatewayReports::of(routerObject());
    if (!reports)
        return;
    reports->add(this);
    // Entries of ended gateways are dropped first; the search then keeps a single entry per
    // reports object when the same gateway is bound again.
    std::erase_if(m_reports, [](const QPointer<GatewayReports> &r) { return r.isNull(); });
    if (std::find(m_reports.cbegin(), m_reports.cend(), reports) == m_reports.cend())
        m_reports.emplace_back(reports);
}

void EndDevice::disconnectFromRouter()
{
    // Depends on m_router, so this must run before that pointer is reset; afterwards
    // routerObject() is null and nothing would be unbound.
    QObject *gateway = routerObject();
    if (!gateway)
        return;
    if (GatewayReports *reports = GatewayReports::find(gateway)) {
        reports->remove(this);
        std::erase(m_reports, reports);
    }
    disconnect(gateway, nullptr, this, nullptr);
}

void EndDevice::onRadioUidChanged()
{
    if (m_router) {
        disconnectFromRouter();
        m_router->detachDevice(uid());
        m_router.reset();
    }
    // Without a controller, or when the radio uid names no gateway, m_router stays null and
    // attach() raises the no-router flag for a device that has a type.
    if (DevicesControllerBase *devicesController = controller())
        m_router = devicesController->getRouter(radioUid());
    // Bound before attach(), so that a report sent as soon as the gateway has the device is not
    // missed.
    if (m_router)
        connectToRouter();
    attach();
}

void EndDevice::onDeviceTypeChanged()
{
    attach();
}

void EndDevice::onPersistentPropertiesChanged(const QVariantMap &)
{
    attach();
}

void EndDevice::onAddressChanged()
{
    attach();
}

void EndDevice::attach()
{
    // A device without a type is not offered to the gateway, and its no-router flag is left alone.
    // Setting the type later leads back here through deviceTypeChanged.
    if (m_deviceType == DeviceType::None)
        return;
    if (!m_router) {
        setNoRouter(true);
        return;
    }
    setNoRouter(false);
    // The descriptor is built afresh, so the gateway always gets the current address and
    // persistent values.
    m_router->detachDevice(uid());
    m_router->attachDevice(int(m_deviceType), descriptor());
    emit routerChanged();
}

void EndDevice::onRouterRemoved()
{
    if (!m_router)
        return;
    // The connections end with the gateway object; it is not told to detach.
    m_router.reset();
    // Set directly, as attach() is not run here, so even a device of type None gets the flag.
    setNoRouter(true);
    emit routerChanged();
}

void EndDevice::onRssiChanged(const QUuid &device, int rssi)
{
    if (device != uid())
        return;
    // A report of signal strength proves that the device answers.
    setRssi(rssi);
    // Runs for every strength report of this device, so noResponseChanged is emitted each time,
    // even when the flag was already false.
    setNoResponse(false);
}

void EndDevice::onNoResponse(const QUuid &device, bool noResponse)
{
    if (device == uid())
        setNoResponse(noResponse);
}

void EndDevice::onBrokenChanged(const QUuid &device, bool broken)
{
    if (device == uid())
        setBroken(broken);
}

void EndDevice::onPowerLoss(const QUuid &device, bool loss)
{
    if (device == uid())
        setPowerLoss(loss);
}

void EndDevice::onDuplicate(const QUuid &device, bool duplicate)
{
    if (device == uid())
        setDuplicate(duplicate);
}

void EndDevice::onInvalidConfiguration(const QUuid &device, bool invalid)
{
    if (device == uid())
        setInvalidConfiguration(invalid);
}

void EndDevice::onCorruptData(const QUuid &device, bool corrupt)
{
    if (device == uid())
        setCorruptData(corrupt);
}

void EndDevice::onRouterDisconnected(const QUuid &device, bool disconnected)
{
    if (device == uid())
        setRouterDisconnected(disconnected);
}

void EndDevice::onIncomingDataChanged(const QUuid &device, const QString &tag,
                                      const QVariant &data)
{
    // The data is passed on by signal only and is not kept, so a component that connects later
    // does not see earlier values.
    if (device == uid())
        emit incomingDataChanged(tag, data);
}
