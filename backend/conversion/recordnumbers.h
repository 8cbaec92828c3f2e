// The numbers of the plan and 3D records as a request gave them, checked before a record
// reaches its controller: text such as "inf" or "nan" converts to a number that no store
// keeps and no answer can carry (JSON has neither), and a few fields have a range of
// their own. Pure functions, any thread.
#pragma once

#include "model/actionblueprint.h"
#include "model/actionblueprintinstance.h"
#include "model/bacnetmapping.h"
#include "model/button.h"
#include "model/devicedescriptor.h"
#include "model/devicetypeinfo.h"
#include "model/imageitem.h"
#include "model/indicator.h"
#include "model/modbusmapping.h"
#include "model/scheduleday.h"
#include "model/view3dcamerapoint.h"
#include "model/view3ditem.h"
#include "model/zone.h"

#include <QStringList>

namespace RecordNumbers {

// The attribute names (as the record's codec calls them) of the numbers that are not
// finite or lie outside their range, in the codec's order; empty when all are sound.
QStringList invalid(const Model::Zone &zone);
// A button names its geometry and the values of its blueprint instances (by key).
QStringList invalid(const Model::Button &button);
QStringList invalid(const Model::Indicator &indicator);
QStringList invalid(const Model::ImageItem &item);
QStringList invalid(const Model::View3DItem &item);
QStringList invalid(const Model::View3DCameraPoint &point);
// The keys of the property values that hold a number that is not finite (also inside a
// list), in the values' order.
QStringList invalid(const std::vector<Model::ExposedPropertyValue> &values);
// The values of the blueprint instances of the day's points, by key, each named once.
QStringList invalid(const Model::ScheduleDay &day);
// "address", and the numeric parameters of the device's type (by identificator, in the
// type's order) whose value reads as a number that is not finite; a parameter's text is
// taken as its device would take it, so "nan" or "1e999" counts.
QStringList invalid(const Model::DeviceDescriptor &device, const Model::DeviceTypeInfo &type);
// The properties of the blueprint's nodes that hold such a number, by their global name
// ("{node uid}|name" where they have none), in node order.
QStringList invalid(const Model::ActionBlueprint &blueprint);

// The multipliers of the map's objects that are not finite, by their path in the map's
// entity ("entries/2/multiplier"): a BMS would be served NaN or an infinity.
QStringList invalid(const Model::BacnetMapping &mapping);
// The same for the device properties of a Modbus map ("device_properties/0/multiplier",
// counted among the device properties in the map's order), and their element indexes
// below 0 ("device_properties/0/array_index").
QStringList invalid(const Model::ModbusMapping &mapping);

} // namespace RecordNumbers
