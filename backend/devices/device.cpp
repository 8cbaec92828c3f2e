#include "devices/device.h"

#include "conversion/mustachetemplate.h"
#include "devices/devicescontrollerbase.h"
#include "devices/deviceslogging.h"
#include "devices/faultscontroller.h"
#include "model/enumfromint.h"
#include "storage/clock.h"

#include <QDebug>
#include <QMetaMethod>
#include <QTimer>

#include <algorithm>

ScriptTimer::ScriptTimer(const QJSValue &callback, int interval)
    : timer(new QTimer)
    , callback(callback)
{
    timer->setTimerType(Qt::CoarseTimer);
    timer->setInterval(interval);
    timer->setSingleShot(false);
    // Script errors are the script's business: the result is dropped and the timer
    // keeps running.
    connection = QObject::connect(
            timer, &QTimer::timeout, timer, [this]() { QJSValue(this->callback).call(); },
            Qt::DirectConnection);
    timer->start();
}

int ScriptTimer::interval() const
{
    return timer->interval();
}

ScriptTimer::~ScriptTimer()
{
    QObject::disconnect(connection);
    timer->stop();
    timer->deleteLater();
}

Device::Device(QObject *parent)
    : QObject(parent)
    , m_persistentData(new QObject)
    , m_stateData(new DeviceProperties)
    , m_functions(new QObject)
{
    setObjectName(QStringLiteral("QML Device object"));
}

Device::~Device()
{
    m_timers.clear();
    delete m_functions;
    m_functions = nullptr;
    delete m_stateData;
    m_stateData = nullptr;
    delete m_persistentData;
    m_persistentData = nullptr;
}

void Device::init(DevicesControllerBase *controller, FaultsController *faultsController,
                  const QVariantMap &persistentValues, const QVariantMap &stateValues,
                  const QUrl &url, const QUuid &uid, const QUuid &zoneUid, int version,
                  const Model::TypedValue &address, const QUuid &radioUid)
{
    if (m_controller) {
        qWarning() << "Unexpected extra initialization of device" << url;
        return;
    }
    m_controller = controller;
    m_faultsController = faultsController;
    if (controller) {
        m_globalVariables = controller->sessionVariables();
        connect(controller, &DevicesControllerBase::devicesUpdated, this,
                &Device::allDevicesInitialized, Qt::QueuedConnection);
    }
    setUrl(url);
    setUid(uid);
    setZoneUid(zoneUid);
    setAddress(address);
    setVersion(version);
    setRadioUid(radioUid);
    applyPersistentData(persistentValues);
    emitPersistentDataChanged();
    applyStateData(stateValues);
}

void Device::notifyAboutToBeRemoved()
{
    emit aboutToBeRemoved();
}

QString Device::prettyName(const QString &locale)
{
    if (!m_controller)
        return uidText();
    return entryName(m_controller->getDeviceTypeInfo(m_url, locale), descriptor());
}

QString Device::entryName(const Model::DeviceTypeInfo &type,
                          const Model::DeviceDescriptor &descriptor)
{
    const QVariantMap context = Model::DeviceDescriptor::toVariant(descriptor).toMap();
    return Model::renderMustache(type.entryString, context);
}

QString Device::prettyName()
{
    return prettyName(DevicesControllerBase::defaultLocale());
}

void Device::logFault(Model::Fault::GeneralFault fault, int detailCode)
{
    // Scripts pass plain numbers: a code that names no fault kind is refused here, so
    // that the register, the store and the clients only ever see kinds that exist.
    const auto code = Model::enumFromInt<Model::Fault::GeneralFault>(fault);
    if (!code) {
        qCWarning(lcTarvikDevices) << "Device" << m_uid << "reported the unknown fault code"
                                   << int(fault) << "which is ignored";
        return;
    }
    m_currentFault = Model::Fault(m_uid, instanceClock().now(), *code, detailCode);
    // Before init there is nobody to report to; the fault is still the current one.
    if (m_faultsController)
        m_faultsController->addFault(m_currentFault);
}

Model::Fault::GeneralFault Device::getCurrentFaultCode() const
{
    return m_currentFault.errorCode;
}

int Device::getCurrentFaultDetail() const
{
    return m_currentFault.detailCode;
}

void Device::repeat(const QString &id, const QJSValue &callback, int interval)
{
    // Replacing the map entry destroys the older record of the same id. Without a floor, 0
    // would run the script on every pass of the event loop.
    m_timers[id] = std::make_unique<ScriptTimer>(callback, std::max(interval, minimumRepeatMs));
}

const Clock &Device::instanceClock() const
{
    // Before init there is no register and so no instance clock yet.
    return m_faultsController ? m_faultsController->clock() : Clock::system();
}

double Device::monotonicMs() const
{
    return double(instanceClock().monotonicMs());
}

int Device::repeatInterval(const QString &id) const
{
    const auto found = m_timers.find(id);
    return found == m_timers.end() ? -1 : found->second->interval();
}

void Device::stop(const QString &id)
{
    m_timers.erase(id);
}

void Device::delayed(const QJSValue &callback, int delay)
{
    if (delay <= 0) {
        QJSValue(callback).call();
        return;
    }
    QTimer::singleShot(delay, delay < 2000 ? Qt::PreciseTimer : Qt::CoarseTimer, this,
                       [callback]() { QJSValue(callback).call(); });
}

void Device::setAddress(const Model::TypedValue &address)
{
    if (m_address == address)
        return;
    m_address = address;
    emit addressChanged();
}

void Device::setRadioUid(const QUuid &radioUid)
{
    if (m_radioUid == radioUid)
        return;
    m_radioUid = radioUid;
    emit radioUidChanged();
}

void Device::setVersion(int version)
{
    if (m_version == version)
        return;
    m_version = version;
    emit versionChanged();
}

void Device::setManualMode(bool manualMode)
{
    if (m_manualMode == manualMode)
        return;
    m_manualMode = manualMode;
    emit manualModeChanged();
}

void Device::setUid(const QUuid &uid)
{
    if (m_uid == uid)
        return;
    m_uid = uid;
    emit uidChanged();
}

void Device::setUid(const QString &uid)
{
    setUid(QUuid::fromString(uid));
}

void Device::setZoneUid(const QUuid &zoneUid)
{
    if (m_zoneUid == zoneUid)
        return;
    m_zoneUid = zoneUid;
    emit zoneUidChanged();
}

void Device::setZoneUid(const QString &zoneUid)
{
    setZoneUid(QUuid::fromString(zoneUid));
}

void Device::setUrl(const QUrl &url)
{
    m_url = url;
}

void Device::setDescriptor(const Model::DeviceDescriptor &descriptor)
{
    const bool uidReplaced = m_uid != descriptor.uid;
    m_url = descriptor.url;
    m_uid = descriptor.uid;
    m_version = descriptor.version;
    m_address = descriptor.address;
    if (uidReplaced)
        uidReplacedQuietly();
    applyPersistentData(descriptor.persistentData);
}

void Device::setPersistentData(QObject *object)
{
    if (object == m_persistentData)
        return;
    QObject *previous = m_persistentData;
    m_persistentData = object;
    delete previous;
    if (object)
        watchDeclaredProperties(this, object, "onPersistentPropertyChanged()");
    emit persistentDataObjectChanged();
}

void Device::setStateData(DeviceProperties *object)
{
    if (object == m_stateData)
        return;
    DeviceProperties *previous = m_stateData;
    m_stateData = object;
    delete previous;
    if (object) {
        watchDeclaredProperties(this, object, "onStatePropertyChanged()");
        connect(object, &DeviceProperties::propertyWritten, this, &Device::onStatePropertyWritten,
                Qt::UniqueConnection);
    }
    emit stateDataObjectChanged();
}

void Device::setFunctions(QObject *object)
{
    if (object == m_functions)
        return;
    QObject *previous = m_functions;
    m_functions = object;
    delete previous;
    emit functionsObjectChanged();
}

Model::DeviceDescriptor Device::descriptor() const
{
    return Model::DeviceDescriptor(m_url, m_uid, m_zoneUid, m_version, m_address,
                                   propertiesToVariantMap(m_persistentData), m_radioUid);
}

Model::DeviceState Device::deviceState() const
{
    return Model::DeviceState(m_uid, propertiesToVariantMap(m_stateData));
}

void Device::applyPersistentData(const QVariantMap &values)
{
    applyStoredValues(values, m_persistentData);
}

void Device::applyStateData(const QVariantMap &values)
{
    applyStateValues(values, m_stateData);
}

bool Device::invokeFunction(const QByteArray &name, const QVariantMap &arguments)
{
    // Looked up first so that an undeclared name fails quietly instead of through
    // the meta-object system's warning.
    if (!m_functions
        || m_functions->metaObject()->indexOfMethod(name + QByteArrayLiteral("(QVariant)")) < 0)
        return false;
    return QMetaObject::invokeMethod(m_functions, name.constData(), Qt::QueuedConnection,
                                     Q_ARG(QVariant, QVariant(arguments)));
}

void Device::onPersistentPropertyChanged()
{
    emitPersistentDataChanged();
}

void Device::emitPersistentDataChanged()
{
    // Reading every property back costs more than the rest of a device's start; until
    // something listens (an end device connects after its init), nobody would get the map.
    static const QMetaMethod signal = QMetaMethod::fromSignal(&Device::persistentDataChanged);
    if (isSignalConnected(signal))
        emit persistentDataChanged(propertiesToVariantMap(m_persistentData));
}

void Device::onStatePropertyWritten(const QString &name, const QVariant &value)
{
    if (name.isEmpty())
        return;
    emit statePropertyWritten(this, name, value);
}

void Device::onStatePropertyChanged()
{
    emit stateDataChanged(propertiesToVariantMap(m_stateData));
}

QString Device::uidText() const
{
    return m_uid.toString(QUuid::WithBraces);
}

QString Device::zoneUidText() const
{
    return m_zoneUid.toString(QUuid::WithBraces);
}

QVariant Device::addressVariant() const
{
    return m_address.toPlainVariant();
}

void Device::setAddressVariant(const QVariant &address)
{
    setAddress(Model::TypedValue::fromPlainVariant(address));
}

QString Device::radioUidText() const
{
    return m_radioUid.toString(QUuid::WithBraces);
}

void Device::setRadioUidText(const QString &radioUid)
{
    setRadioUid(QUuid::fromString(radioUid));
}
