// A site for the BACnet device's tests: zones, buttons and devices set by the test, the
// operations a client's write runs recorded, and the clock set through a real
// TimedateController whose commands a RecordingCommandRunner keeps. Thread-safe: the BACnet
// server thread reads it and runs its operations.
#pragma once

#include "integration/bacnet/bacnetsite.h"
#include "recordingcommandrunner.h"
#include "system/processes.h"
#include "system/timedatecontroller.h"

#include <QMutex>
#include <QMutexLocker>

namespace BacnetTest {

using Runs = std::vector<std::vector<Model::ActionBlueprintInstance>>;

// Needs no setType call: deviceType answers a url missing from m_types with its built-in lamp.
inline const QUrl lampType{QStringLiteral("Lamp/Lamp.qml")};

inline Model::DeviceTypeInfo::Parameter stateField(const QString &name, const QString &description,
                                                   Model::TypedValue::Type type)
{
    Model::DeviceTypeInfo::Parameter field;
    field.identificator = name;
    field.description = description;
    field.limits = Model::DeviceTypeInfo::Parameter::Limits(Model::ValueLimits(type), {});
    return field;
}

// The installation as the device sees it. Reads come from the BACnet server thread.
class RecordingSite : public BacnetSite
{
public:
    RecordingSite()
        : clock(processes)
    { }

    // Each getter returns a snapshot under its own lock, so two calls in a row can see different
    // states if the test adds something in between.
    QHash<QUuid, Model::Zone> zones() const override { return locked(m_zones); }
    QHash<QUuid, Model::Button> buttons() const override { return locked(m_buttons); }
    QHash<QUuid, Model::DeviceDescriptor> devices() const override { return locked(m_devices); }
    QHash<QUuid, Model::DeviceState> deviceStates() const override { return locked(m_states); }
    QHash<QUuid, Model::DeviceMode> deviceModes() const override { return locked(m_modes); }
    QHash<QUuid, Model::Fault> currentFaults() const override { return {}; }
    // A lamp ("polling_lamp", named "Lamp {{address}}", one Double field "power") unless
    // another type was set for the url.
    Model::DeviceTypeInfo deviceType(const QUrl &url, const QString &) const override
    {
        QMutexLocker locker(&m_mutex);
        // A type set by the test wins, even for lampType; the built-in lamp is only the fallback.
        if (m_types.contains(url))
            return m_types.value(url);
        Model::DeviceTypeInfo type(url);
        type.commonType = QStringLiteral("polling_lamp");
        type.entryString = QStringLiteral("Lamp {{address}}");
        type.state = {stateField(QStringLiteral("power"), QStringLiteral("Power"), Model::TypedValue::Double)};
        return type;
    }
    // Only "en_GB" is translated, and the context argument is ignored: "режим" gives "mode" for
    // en_GB and stays "режим" for any other locale. A text missing from the table comes back
    // unchanged.
    QString translate(const QString &locale, const char *, const char *sourceText) const override
    {
        static const QHash<QString, QString> english = {
                {QStringLiteral("мощность"), QStringLiteral("power")}, {QStringLiteral("режим"), QStringLiteral("mode")}, {QStringLiteral("Авто"), QStringLiteral("Auto")},
                {QStringLiteral("Ручной"), QStringLiteral("Manual")},  {QStringLiteral("вкл"), QStringLiteral("on")},
        };
        const QString text = QString::fromUtf8(sourceText);
        return locale == QStringLiteral("en_GB") ? english.value(text, text) : text;
    }
    Model::TimeInfo timeInfo() const override
    {
        // Reads the computer's clock on each call, not what setTimeDate was given, so a time
        // written by a client shows up in the runner's commands and not here.
        return Model::TimeInfo(QDateTime::currentDateTime(), QStringLiteral("Europe/Tallinn"), true);
    }
    void executeOneshot(const Runs &runs) override
    {
        QMutexLocker locker(&m_mutex);
        // One element per call, so a test can tell one call with two runs from two calls with one
        // run each.
        oneshots.push_back(runs);
    }
    void changeButtonStates(const std::vector<Model::ButtonState> &states) override
    {
        QMutexLocker locker(&m_mutex);
        // Appended flat, in order of arrival; unlike oneshots, the bounds between calls are not
        // kept.
        buttonChanges.insert(buttonChanges.end(), states.begin(), states.end());
    }
    void setTimeDate(const Model::TimeInfo &time) override { clock.setTimeDate(time); }

    void addZone(const QUuid &uid, const QString &name)
    {
        Model::Zone zone;
        zone.uid = uid;
        zone.name = name;
        QMutexLocker locker(&m_mutex);
        m_zones.insert(uid, zone);
    }
    void addButton(const QUuid &uid, const QString &name)
    {
        Model::Button button;
        button.uid = uid;
        button.name = name;
        QMutexLocker locker(&m_mutex);
        m_buttons.insert(uid, button);
    }
    void addLamp(const QUuid &uid, const QUuid &zone, int address, int power)
    {
        // The key has to match the field name "power" of the built-in lamp type in deviceType.
        addDevice(lampType, uid, zone, address, {{QStringLiteral("power"), power}});
    }
    void addDevice(const QUrl &type, const QUuid &uid, const QUuid &zone, int address,
                   const QVariantMap &state)
    {
        // One lock spans the three inserts, so a reader that sees the device in devices() also
        // finds its state and mode in later calls. A uid added again replaces all three entries,
        // and the mode is Auto once more.
        QMutexLocker locker(&m_mutex);
        m_devices.insert(uid, Model::DeviceDescriptor(type, uid, zone, 1,
                                                      Model::TypedValue::fromInteger(address),
                                                      {}, {}));
        m_states.insert(uid, Model::DeviceState(uid, state));
        m_modes.insert(uid, Model::DeviceMode(uid, Model::DeviceMode::Auto));
    }
    void setType(const Model::DeviceTypeInfo &type)
    {
        QMutexLocker locker(&m_mutex);
        m_types.insert(type.url, type);
    }
    // Devices of the zone stay and keep its uid, so afterwards they point to a zone that zones()
    // no longer lists.
    void removeZone(const QUuid &uid)
    {
        QMutexLocker locker(&m_mutex);
        m_zones.remove(uid);
    }
    // Joins the calls in order and drops their bounds: a call with two runs followed by a call
    // with one gives three runs. The copy is made under the lock, so it can be taken while the
    // server thread is still adding.
    Runs allOneshots() const
    {
        QMutexLocker locker(&m_mutex);
        Runs all;
        for (const Runs &runs : oneshots)
            all.insert(all.end(), runs.begin(), runs.end());
        return all;
    }

    // Declaration order matters: processes is built from runner and clock from processes, and
    // members are initialised in the order they are declared, whatever the constructor's list
    // says.
    RecordingCommandRunner runner;
    Processes processes{Processes::borrowed(runner)};
    TimedateController clock;
    std::vector<Runs> oneshots;
    std::vector<Model::ButtonState> buttonChanges;

private:
    // Takes the map by reference so that nothing is read before the lock is held; the returned
    // copy is made before the locker is destroyed. Qt's containers share data until one side
    // changes, so the copy is cheap and a later insert leaves the reader's copy as it was.
    template<typename T>
    T locked(const T &value) const
    {
        QMutexLocker locker(&m_mutex);
        return value;
    }

    // Mutable so that the const readers can lock it. It is not recursive: a method that holds it
    // must not call another that locks, which is why addLamp leaves the locking to addDevice.
    mutable QMutex m_mutex;
    QHash<QUuid, Model::Zone> m_zones;
    QHash<QUuid, Model::Button> m_buttons;
    QHash<QUuid, Model::DeviceDescriptor> m_devices;
    QHash<QUuid, Model::DeviceState> m_states;
    QHash<QUuid, Model::DeviceMode> m_modes;
    QHash<QUrl, Model::DeviceTypeInfo> m_types;
};

} // namespace BacnetTest
