#include "hardware/router_devices/routerdevicebase.h"

#include "devices/deviceproperties.h"
#include "devices/faultscontroller.h"
#include "devices/hostdevicescontroller.h"
#include "storage/clock.h"

#include <QTimer>

RouterDeviceBase::RouterDeviceBase(QObject *parent)
    : Device(parent)
    , m_configureTimer(new QTimer(this))
{
    m_configureTimer->setSingleShot(true);
    m_configureTimer->setInterval(configureDelayMs);
    // The map is read again when the timer fires, so a burst ends in one call with the
    // values as they are then.
    connect(this, &Device::persistentDataChanged, m_configureTimer,
            qOverload<>(&QTimer::start));
    connect(m_configureTimer, &QTimer::timeout, this, &RouterDeviceBase::runConfigure);
}

RouterDeviceBase::~RouterDeviceBase()
{
    // A derived gateway is already gone: a pending configure must not reach it.
    m_configureTimer->stop();
    disconnect(m_configureTimer, nullptr, this, nullptr);
}

void RouterDeviceBase::init(DevicesControllerBase *controller, FaultsController *faultsController,
                            const QVariantMap &persistentValues, const QVariantMap &stateValues,
                            const QUrl &url, const QUuid &uid, const QUuid &zoneUid, int version,
                            const Model::TypedValue &address, const QUuid &radioUid)
{
    // Device::init ignores a second call; so does this.
    if (!Device::controller()) {
        m_hostDevicesController = qobject_cast<HostDevicesController *>(controller);
        if (faultsController && !m_clock)
            m_clock = &faultsController->clock();
    }
    Device::init(controller, faultsController, persistentValues, stateValues, url, uid, zoneUid,
                 version, address, radioUid);
}

const Clock &RouterDeviceBase::clock() const
{
    return m_clock ? *m_clock : Clock::system();
}

qint64 RouterDeviceBase::monotonicNowMs() const
{
    return clock().monotonicMs();
}

void RouterDeviceBase::resetDeviceFaults(const QUuid &uid)
{
    emit rssiChanged(uid, 0);
    emit deviceNoResponse(uid, false);
    emit deviceBroken(uid, false);
    emit devicePowerLoss(uid, false);
    emit deviceDuplicate(uid, false);
    emit deviceInvalidConfiguration(uid, false);
    emit deviceCorruptData(uid, false);
}

void RouterDeviceBase::runConfigure()
{
    configure(propertiesToVariantMap(persistentData()));
}
