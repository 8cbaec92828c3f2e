// What the Modbus TCP server reads of the installation and asks of it: snapshots of devices,
// device types, device states and modes and button states, the signals that carry their full
// updates, and the checked operations that client writes become (one-shot blueprint runs,
// button press states). `BackendStateModbusSite` implements it over the server state; tests
// give a site of their own. Lives in the server instance's thread; the snapshots and the
// operations may be called from any thread (the provider calls them from its own).
#pragma once

#include "model/actionblueprintinstance.h"
#include "model/button.h"
#include "model/devicedescriptor.h"
#include "model/devicestate.h"
#include "model/devicetypeinfo.h"
#include "state/heldzones.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <vector>

class ModbusSite : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~ModbusSite() override;

    virtual std::vector<Model::DeviceTypeInfo> deviceTypes(const QString &locale) const = 0;
    virtual QHash<QUuid, Model::DeviceDescriptor> devices() const = 0;
    virtual QHash<QUuid, Model::DeviceState> deviceStates() const = 0;
    virtual QHash<QUuid, Model::DeviceMode> deviceModes() const = 0;
    virtual QHash<QUuid, Model::ButtonState> buttonStates() const = 0;

    // Runs every instance of every sequence once, in order; results are not reported.
    virtual void executeOneshot(
            const std::vector<std::vector<Model::ActionBlueprintInstance>> &sequences) = 0;
    // The zones of `sequences` that a switched-on toggle button holds against
    // them, so that running them would change nothing, with the button. A site without
    // such buttons holds none.
    virtual HeldZones heldZones(
            const std::vector<std::vector<Model::ActionBlueprintInstance>> &sequences) const;
    // Presses or releases the buttons of the states that exist.
    virtual void changeButtonStates(const std::vector<Model::ButtonState> &states) = 0;

signals:
    void devicesChanged(const QHash<QUuid, Model::DeviceDescriptor> &devices);
    void deviceTypesChanged(const std::vector<Model::DeviceTypeInfo> &types, const QString &locale);
    void deviceStatesFullUpdate(const QHash<QUuid, Model::DeviceState> &states);
    void deviceModesFullUpdate(const QHash<QUuid, Model::DeviceMode> &modes);
    void buttonStatesChanged(const QHash<QUuid, Model::ButtonState> &states);
};
