// The base of every device object, end device or gateway, and the root type of device
// QML components ("Device"): takes the stored configuration once, turns changes of its
// property objects into signals, renders its entry name, records faults and runs script
// timers. Created, changed and destroyed only in its devices controller's thread.
#pragma once

#include "devices/deviceproperties.h"
#include "devices/devicesessionvariablestorage.h"
#include "model/devicedescriptor.h"
#include "model/devicestate.h"
#include "model/devicetypeinfo.h"
#include "model/fault.h"
#include "model/typedvalue.h"

#include <QJSValue>
#include <QMetaObject>
#include <QObject>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <QVariantMap>

#include <map>
#include <memory>

class Clock;
class DevicesControllerBase;
class FaultsController;
class QTimer;

// One named repeating timer of a device script. Destroying the record stops the calls,
// frees the timer later and releases the callback.
class ScriptTimer
{
public:
    ScriptTimer(const QJSValue &callback, int interval);
    ~ScriptTimer();
    ScriptTimer(const ScriptTimer &) = delete;
    ScriptTimer &operator=(const ScriptTimer &) = delete;

    int interval() const;

private:
    QTimer *timer = nullptr;
    QJSValue callback;
    QMetaObject::Connection connection;
};

class Device : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString uid READ uidText NOTIFY uidChanged)
    Q_PROPERTY(QString zoneUid READ zoneUidText NOTIFY zoneUidChanged)
    Q_PROPERTY(QVariant address READ addressVariant WRITE setAddressVariant NOTIFY addressChanged)
    Q_PROPERTY(QObject *persistentData READ persistentData WRITE setPersistentData NOTIFY
                       persistentDataObjectChanged)
    Q_PROPERTY(DeviceProperties *stateData READ stateData WRITE setStateData NOTIFY
                       stateDataObjectChanged)
    Q_PROPERTY(QObject *functions READ functions WRITE setFunctions NOTIFY functionsObjectChanged)
    Q_PROPERTY(QUrl url READ url CONSTANT)
    Q_PROPERTY(int version READ version WRITE setVersion NOTIFY versionChanged)
    Q_PROPERTY(bool manualMode READ manualMode WRITE setManualMode NOTIFY manualModeChanged)
    Q_PROPERTY(
            QString radioUid READ radioUidText WRITE setRadioUidText NOTIFY radioUidChanged FINAL)
    Q_PROPERTY(DeviceSessionVariableStorage *globalVariables READ globalVariables CONSTANT)

public:
    // The kinds of end device, as stored in the configuration and sent in the API.
    enum class DeviceType {
        None = 0,
        Lamp = 1,
        LuxSensor = 2,
        TempSensor = 3,
        MeterMercury = 4,
        MeterEKT301 = 5,
        Beacon = 6,
        Relvo16 = 7,
        Dorvin6 = 8,
        ModbusUnit = 9,
        TempSensorBME280G1 = 10,
        TempSensorBME280G2 = 11,
        NorvelSwitch = 12,
        MeterEKT307R33 = 13,
    };
    Q_ENUM(DeviceType)

    explicit Device(QObject *parent = nullptr);
    ~Device() override;

    // Called once by the devices controller between building the component's object
    // tree and completing it, so completion handlers already see the stored
    // configuration. A further call only logs a warning.
    virtual void init(DevicesControllerBase *controller, FaultsController *faultsController,
                      const QVariantMap &persistentValues, const QVariantMap &stateValues,
                      const QUrl &url, const QUuid &uid, const QUuid &zoneUid, int version,
                      const Model::TypedValue &address, const QUuid &radioUid);
    // Emits aboutToBeRemoved(); the controller calls it before it lets the device go.
    virtual void notifyAboutToBeRemoved();

    // The entry name for a locale, rendered from the type's entry template.
    Q_INVOKABLE QString prettyName(const QString &locale);
    Q_INVOKABLE QString prettyName();
    // The entry name of a configured device, rendered from its type's template.
    static QString entryName(const Model::DeviceTypeInfo &type,
                             const Model::DeviceDescriptor &descriptor);
    // Records the fault, stamped by the instance's clock, as the current one and reports
    // it, every call. A code outside the enumeration is refused with a warning.
    Q_INVOKABLE void logFault(Model::Fault::GeneralFault fault, int detailCode);
    Q_INVOKABLE Model::Fault::GeneralFault getCurrentFaultCode() const;
    Q_INVOKABLE int getCurrentFaultDetail() const;
    // Starts the named repeating timer, replacing one of the same id. A shorter interval
    // than `minimumRepeatMs` is raised to it, as the action engine's timers are.
    static constexpr int minimumRepeatMs = 10;
    Q_INVOKABLE void repeat(const QString &id, const QJSValue &callback, int interval);
    // The period of the named timer, -1 when none runs under that id.
    int repeatInterval(const QString &id) const;
    // The instance clock's monotonic milliseconds, for scripts that time the gap between
    // events: setting the station's clock does not move it.
    Q_INVOKABLE double monotonicMs() const;
    Q_INVOKABLE void stop(const QString &id);
    // Calls callback once after delay ms (at once for 0 or less); cannot be stopped and
    // dies with the device.
    Q_INVOKABLE void delayed(const QJSValue &callback, int delay);

    QUuid uid() const { return m_uid; }
    QUuid zoneUid() const { return m_zoneUid; }
    QUuid radioUid() const { return m_radioUid; }
    Model::TypedValue address() const { return m_address; }
    QUrl url() const { return m_url; }
    int version() const { return m_version; }
    bool manualMode() const { return m_manualMode; }
    QObject *persistentData() const { return m_persistentData; }
    DeviceProperties *stateData() const { return m_stateData; }
    QObject *functions() const { return m_functions; }
    DeviceSessionVariableStorage *globalVariables() const { return m_globalVariables; }
    DevicesControllerBase *controller() const { return m_controller; }

    // Each stores and signals only a different value; setUrl never signals.
    void setAddress(const Model::TypedValue &address);
    void setRadioUid(const QUuid &radioUid);
    void setVersion(int version);
    void setManualMode(bool manualMode);
    void setUid(const QUuid &uid);
    void setUid(const QString &uid);
    void setZoneUid(const QUuid &zoneUid);
    void setZoneUid(const QString &zoneUid);
    void setUrl(const QUrl &url);
    // Url, uid, version and address without signals, and the persistent values; zone
    // and radio uid stay.
    void setDescriptor(const Model::DeviceDescriptor &descriptor);

    // Each replaces the held object, deleting the previous one at once.
    void setPersistentData(QObject *object);
    void setStateData(DeviceProperties *object);
    void setFunctions(QObject *object);

    Model::DeviceDescriptor descriptor() const;
    Model::DeviceState deviceState() const;
    Model::Fault currentFault() const { return m_currentFault; }
    void applyPersistentData(const QVariantMap &values);
    void applyStateData(const QVariantMap &values);
    // Queues a call of the functions object's script function name with the argument
    // map; false when there is no such function.
    bool invokeFunction(const QByteArray &name, const QVariantMap &arguments);

protected:
    // The uid was replaced without a signal (setDescriptor).
    virtual void uidReplacedQuietly() { }

signals:
    void uidChanged();
    void zoneUidChanged();
    void addressChanged();
    void persistentDataObjectChanged();
    void stateDataObjectChanged();
    void functionsObjectChanged();
    void persistentDataChanged(const QVariantMap &properties);
    void stateDataChanged(const QVariantMap &properties);
    void statePropertyWritten(Device *device, const QString &name, const QVariant &value);
    void versionChanged();
    void manualModeChanged();
    void radioUidChanged();
    void deviceRadioPathChanged();
    void allDevicesInitialized();
    void aboutToBeRemoved();

private slots:
    void onPersistentPropertyChanged();
    void onStatePropertyWritten(const QString &name = QString(),
                                const QVariant &value = QVariant());
    void onStatePropertyChanged();

private:
    const Clock &instanceClock() const;
    void emitPersistentDataChanged();
    QString uidText() const;
    QString zoneUidText() const;
    QVariant addressVariant() const;
    void setAddressVariant(const QVariant &address);
    QString radioUidText() const;
    void setRadioUidText(const QString &radioUid);

    DevicesControllerBase *m_controller = nullptr;
    FaultsController *m_faultsController = nullptr;
    QUrl m_url;
    QUuid m_uid;
    QUuid m_zoneUid;
    int m_version = 0;
    Model::TypedValue m_address = Model::TypedValue::fromInteger(0);
    bool m_manualMode = false;
    QUuid m_radioUid;
    QObject *m_persistentData = nullptr;
    DeviceProperties *m_stateData = nullptr;
    QObject *m_functions = nullptr;
    std::map<QString, std::unique_ptr<ScriptTimer>> m_timers;
    DeviceSessionVariableStorage *m_globalVariables = nullptr;
    Model::Fault m_currentFault;
};
