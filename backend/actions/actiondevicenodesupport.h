// What the device nodes of blueprint graphs share: the device type named by a node's
// type id, the zone filters of the input and output nodes and the raw device lists the
// property queue takes. Plain functions, used in the actions controller's thread.
#pragma once

#include "model/devicetypeinfo.h"
#include "model/nodedescription.h"
#include "model/typedvalue.h"

#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

class Device;
class DevicesControllerBase;

namespace ActionDeviceNodes {

// The device type URL of a type id such as "device_input/Lamp.qml": its second
// "/"-separated field; empty when there is none.
QUrl deviceTypeUrl(const QString &typeId);

// The type's information in the descriptor locale, for a type id with a second field;
// nothing without one or without a controller.
std::optional<Model::DeviceTypeInfo> deviceTypeInfo(const DevicesControllerBase *controller,
                                                    const QString &typeId);

// The generic description of a device node extended with the ports of the device type
// its type id names, in the descriptor locale, so a node's ports never depend on a
// client's locale.
Model::NodeDescription describeForType(
        Model::NodeDescription generic,
        void (*addDeviceTypePorts)(Model::NodeDescription &, const Model::DeviceTypeInfo &),
        const DevicesControllerBase *controller, const QString &typeId);

// Input nodes read zone references and references of unknown kind; any other kind of
// entity in the list is ignored.
QSet<QUuid> inputZoneFilter(const Model::TypedValue &value);
// Output nodes take the uid of every element, whatever its kind, so a list that names
// anything but the instance's zones lets no device pass.
QSet<QUuid> outputZoneFilter(const Model::TypedValue &value);
// An empty filter lets every device pass.
bool passesZoneFilter(const QSet<QUuid> &filter, const Device &device);

// The named state property of every device that passes the filter, as a List; devices
// without such a property add nothing.
Model::TypedValue stateValues(const std::vector<std::shared_ptr<Device>> &devices,
                              const QSet<QUuid> &filter, const QString &name);
// The manual-mode flag of every device that passes the filter, as a List of Bool.
Model::TypedValue manualFlags(const std::vector<std::shared_ptr<Device>> &devices,
                              const QSet<QUuid> &filter);

std::vector<Device *> rawPointers(const std::vector<std::shared_ptr<Device>> &devices);

// The limits of a "zone_filter" property: any number of zone references.
Model::ValueLimits zoneListLimits();
// The "zone_filter" property of a node with its own help text.
Model::PropertyDeclaration zoneFilterProperty(const QString &name, const QString &helpText);

// The ports the reading nodes share: "signal" (property and bound input), the bound
// "zone_filter" input, the run activation and the manual-mode flags.
Model::PropertyDeclaration signalProperty(bool defaultValue, const QString &helpText);
Model::InputDeclaration signalInput();
Model::InputDeclaration zoneFilterPort(const QString &name, const QString &linkedProperty);
Model::InputDeclaration activationOutput(const QString &name, const QString &helpText);
Model::InputDeclaration manualOutput(const QString &name);
// Appends to a node that reads the devices of its zones the properties "signal" and
// "zone_filter", their inputs and the activation output of the given name.
void appendZoneReadingPorts(Model::NodeDescription &description, bool signalDefault,
                            const QString &activationName);

} // namespace ActionDeviceNodes
