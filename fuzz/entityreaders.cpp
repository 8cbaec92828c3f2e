/*
 * Holds a table from entity names to readers, each of which turns a parsed JSON:API entity into a
 * model record and writes that record back to a variant. A caller passes a name, an entity and a
 * peer version to fuzzReadEntity, which runs the readers listed under that name in turn;
 * fuzzEntityNames gives the names it accepts. Results are dropped and nothing is compared, so a
 * run shows trouble through a crash, an assertion or a sanitizer report inside the conversions.
 * The table is built on first use and is constant afterwards, so one call leaves nothing in it for
 * the next.
 */
#include "entityreaders.h"

#include "conversion/jsonapiactionblueprintinstance.h"
#include "conversion/jsonapiactiveaction.h"
#include "conversion/jsonapibacnetmapping.h"
#include "conversion/jsonapiblueprint.h"
#include "conversion/jsonapibutton.h"
#include "conversion/jsonapicamerapoint.h"
#include "conversion/jsonapidevice.h"
#include "conversion/jsonapidevicestate.h"
#include "conversion/jsonapidevicetypeinfo.h"
#include "conversion/jsonapifault.h"
#include "conversion/jsonapifunctioncall.h"
#include "conversion/jsonapiimageitem.h"
#include "conversion/jsonapiindicator.h"
#include "conversion/jsonapilogentry.h"
#include "conversion/jsonapimodbusmapping.h"
#include "conversion/jsonapinodedescription.h"
#include "conversion/jsonapipoweron.h"
#include "conversion/jsonapiradiostatus.h"
#include "conversion/jsonapischeduleday.h"
#include "conversion/jsonapisettings.h"
#include "conversion/jsonapishoppart.h"
#include "conversion/jsonapistatistics.h"
#include "conversion/jsonapistatisticsinfo.h"
#include "conversion/jsonapitimeinfo.h"
#include "conversion/jsonapiuserinfo.h"
#include "conversion/jsonapiview3dbundle.h"
#include "conversion/jsonapizone.h"

#include <QHash>

#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using Reader = std::function<void(const JsonAPI::Entity &, const QVersionNumber &)>;

// A reader whose record is written back by a writer of the same namespace.
template<typename Record>
Reader plain(Record (*read)(const JsonAPI::Entity &), QVariant (*write)(const Record &))
{
    // The written variant is parsed as an entity again, so the writer's output also passes through
    // the entity parser. The version is left unnamed because neither function takes one. Both
    // pointers are captured by value, as the reader outlives this call inside the table.
    return [read, write](const JsonAPI::Entity &entity, const QVersionNumber &) {
        (void)JsonAPI::Entity::fromVariant(write(read(entity)));
    };
}

// For records whose written form depends on the peer's version while their reading does not.
// Record is deduced from both pointers, so a reader and a writer of different records do not
// compile together.
template<typename Record>
Reader versioned(Record (*read)(const JsonAPI::Entity &),
                 QVariant (*write)(const Record &, const QVersionNumber &))
{
    return [read, write](const JsonAPI::Entity &entity, const QVersionNumber &version) {
        (void)JsonAPI::Entity::fromVariant(write(read(entity), version));
    };
}

// Written out by hand because here the reader takes the version too, which neither template allows
// for. The same version goes to both sides, so a device is written in the form of the peer it was
// read from.
void readDevice(const JsonAPI::Entity &entity, const QVersionNumber &version)
{
    const Model::DeviceDescriptor device = JsonAPI::DeviceDescriptor::fromVariant(entity, version);
    (void)JsonAPI::DeviceDescriptor::toVariant(device, version);
}

// Reads one entity in two ways, as present faults and as a history, whichever of the two it was
// meant to be. Both readers must therefore cope with the other's layout.
void readFaults(const JsonAPI::Entity &entity, const QVersionNumber &)
{
    // The publication holds each device's present faults, the reply their history.
    QHash<QUuid, std::vector<Model::Fault>> present;
    const QMap<QUuid, Model::Fault> faults = JsonAPI::Fault::faultsFromVariant(entity);
    // Explicit iterators, since a range-based loop over a QMap gives the values without their
    // keys. The map holds one fault per device, so each list made here has one element: three
    // devices give three lists of one fault.
    for (auto fault = faults.cbegin(); fault != faults.cend(); ++fault)
        present[fault.key()].push_back(fault.value());
    (void)JsonAPI::Fault::faultsToVariant(present);
    // The history already has a list per device and needs no regrouping, just a copy from the
    // ordered map into the hash that the writer is given.
    const QMap<QUuid, std::vector<Model::Fault>> history
            = JsonAPI::Fault::faultsHistoryFromVariant(entity);
    (void)JsonAPI::Fault::faultsToVariant(QHash<QUuid, std::vector<Model::Fault>>(
            history.cbegin(), history.cend()));
}

// The codes go straight from reader to writer; unlike in plain(), the result is not parsed as an
// entity again.
void readFaultCodes(const JsonAPI::Entity &entity, const QVersionNumber &)
{
    (void)JsonAPI::Fault::codesToVariant(JsonAPI::Fault::codesFromVariant(entity));
}

const QHash<QString, std::vector<Reader>> &readers()
{
    namespace J = JsonAPI;
    // Several readers under one name all get the same entity: "blueprints" is read both as a bare
    // blueprint and as one with its dependencies, "view_3d_bundle" as a bundle, a material and a
    // texture. Names may share a reader, as "devices" and "router_devices" do, but a name needs a
    // single row, because a later row with the same key replaces the earlier one.
    static const QHash<QString, std::vector<Reader>> table{
            {u"zones"_s, {plain(J::Zone::fromVariant, J::Zone::toVariant)}},
            {u"zone_states"_s, {plain(J::ZoneState::fromVariant, J::ZoneState::toVariant)}},
            {u"schedule_days"_s,
             {plain(J::ScheduleDay::fromVariant, J::ScheduleDay::toVariant)}},
            {u"schedules"_s, {plain(J::ScheduleDay::fromVariant, J::ScheduleDay::toVariant)}},
            {u"buttons"_s, {plain(J::Button::fromVariant, J::Button::toVariant)}},
            {u"button_states"_s,
             {plain(J::ButtonState::fromVariant, J::ButtonState::toVariant)}},
            {u"shop_parts"_s, {plain(J::ShopPart::fromVariant, J::ShopPart::toVariant)}},
            {u"devices"_s, {readDevice}},
            {u"router_devices"_s, {readDevice}},
            {u"device_function_call"_s,
             {plain(J::DeviceFunctionCall::fromVariant, J::DeviceFunctionCall::toVariant)}},
            {u"router_device_function_call"_s,
             {plain(J::DeviceFunctionCall::fromVariant, J::DeviceFunctionCall::toVariant)}},
            {u"device_types"_s,
             {plain(J::DeviceTypeInfo::fromVariant, J::DeviceTypeInfo::toVariant)}},
            {u"router_device_types"_s,
             {plain(J::DeviceTypeInfo::fromVariant, J::DeviceTypeInfo::toVariant)}},
            {u"device_states"_s,
             {plain(J::DeviceState::fromVariant, J::DeviceState::toVariant)}},
            {u"router_device_states"_s,
             {plain(J::DeviceState::fromVariant, J::DeviceState::toVariant)}},
            {u"device_modes"_s, {plain(J::DeviceMode::fromVariant, J::DeviceMode::toVariant)}},
            {u"oneshot_blueprint"_s,
             {plain(J::ActionBlueprintInstance::fromVariant,
                    J::ActionBlueprintInstance::toVariant)}},
            {u"blueprints"_s,
             {versioned(J::ActionBlueprint::fromVariant, J::ActionBlueprint::toVariant),
              versioned(J::BlueprintWithDependencies::fromVariant,
                        J::BlueprintWithDependencies::toVariant)}},
            {u"action_nodes"_s,
             {plain(J::NodeDescription::fromVariant, J::NodeDescription::toVariant)}},
            {u"active_actions"_s,
             {plain(J::ActiveAction::fromVariant, J::ActiveAction::toVariant)}},
            {u"active_action_properties"_s,
             {plain(J::ActiveAction::fromVariant, J::ActiveAction::toVariant)}},
            {u"users"_s, {plain(J::UserInfo::fromVariant, J::UserInfo::toVariant)}},
            {u"settings"_s, {plain(J::Settings::fromVariant, J::Settings::toVariant)}},
            {u"system_time"_s, {plain(J::TimeInfo::fromVariant, J::TimeInfo::toVariant)}},
            {u"statistics"_s, {plain(J::Statistics::fromVariant, J::Statistics::toVariant)}},
            {u"statistics_info"_s,
             {plain(J::StatisticsInfo::fromVariant, J::StatisticsInfo::toVariant)}},
            {u"system_log"_s, {plain(J::LogEntry::fromVariant, J::LogEntry::toVariant)}},
            {u"faults"_s, {readFaults}},
            {u"fault_codes"_s, {readFaultCodes}},
            {u"image_items"_s, {plain(J::ImageItem::fromVariant, J::ImageItem::toVariant)}},
            {u"indicators"_s, {plain(J::Indicator::fromVariant, J::Indicator::toVariant)}},
            {u"indicator_states"_s,
             {plain(J::IndicatorState::fromVariant, J::IndicatorState::toVariant)}},
            {u"radio_status"_s,
             {plain(J::RadioStatus::fromVariant, J::RadioStatus::toVariant)}},
            {u"view_3d_items"_s, {plain(J::View3DItem::fromVariant, J::View3DItem::toVariant)}},
            {u"view_3d_bundle"_s,
             {plain(J::View3DBundle::fromVariant, J::View3DBundle::toVariant),
              plain(J::View3DMaterial::fromVariant, J::View3DMaterial::toVariant),
              plain(J::View3DTexture::fromVariant, J::View3DTexture::toVariant)}},
            {u"power_on_statistics"_s,
             {plain(J::DevicePowerOnInfo::fromVariant, J::DevicePowerOnInfo::toVariant)}},
            {u"view_3d_camera_points"_s,
             {plain(J::View3DCameraPoint::fromVariant, J::View3DCameraPoint::toVariant)}},
            {u"modbus_mapping"_s,
             {plain(J::ModbusMapping::fromVariant, J::ModbusMapping::toVariant)}},
            {u"bacnet_mapping"_s,
             {plain(J::BacnetMapping::fromVariant, J::BacnetMapping::toVariant)}},
    };
    return table;
}

} // namespace

// Returns false for a name the table does not hold, leaving the entity unread. True means that the
// readers ran, not that the entity was well formed.
bool fuzzReadEntity(QStringView name, const JsonAPI::Entity &entity,
                    const QVersionNumber &peerVersion)
{
    // The match is exact, including case. The iterator can be compared with the cend() of a second
    // readers() call because both calls return the same static table.
    const auto found = readers().constFind(name.toString());
    if (found == readers().cend())
        return false;
    for (const Reader &reader : *found)
        reader(entity, peerVersion);
    return true;
}

// The order is that of a hash, which Qt seeds per process by default, so a position in this list
// does not name the same entity from one run to the next.
QStringList fuzzEntityNames()
{
    return readers().keys();
}
