#include "conversion/jsonapibacnetmapping.h"

#include "conversion/jsonapinumbers.h"
#include "conversion/jsonapiserverstate.h"
#include "conversion/jsonapivalues.h"

using namespace Qt::StringLiterals;
using JsonAPI::NumberFit;
using Entry = Model::BacnetMapping::Entry;

namespace {

QVariantMap entryToVariant(const Entry &entry)
{
    QVariantMap object{
            {u"type"_s, Model::BacnetMapping::sourceToString(entry.type)},
            {u"object_type"_s, Model::BacnetMapping::objectTypeToString(entry.objectType)},
            {u"instance_id"_s, uint(entry.instanceId)},
            {u"units"_s, int(entry.units)},
            {u"name"_s, entry.name},
            {u"uid"_s, JsonAPI::uidText(entry.uid)}};
    if (!entry.description.isEmpty())
        object.insert(u"description"_s, entry.description);
    if (!entry.property.isEmpty())
        object.insert(u"property"_s, entry.property);
    if (entry.arrayIndex != 0)
        object.insert(u"array_index"_s, entry.arrayIndex);
    if (!(entry.multiplier == 1.0))
        object.insert(u"multiplier"_s, entry.multiplier);
    if (!entry.enumItems.isEmpty())
        object.insert(u"enum_items"_s, entry.enumItems);
    return object;
}

Entry entryFromVariant(const QVariantMap &object, NumberFit fit)
{
    Entry entry;
    entry.type = Model::BacnetMapping::sourceFromString(object.value(u"type"_s).toString());
    entry.objectType
            = Model::BacnetMapping::objectTypeFromString(object.value(u"object_type"_s).toString());
    entry.instanceId = fit.readWithin<quint32>(object, u"instance_id"_s, 0, 0,
                                               Model::BacnetMapping::LastInstance);
    entry.units = fit.read<Model::BacnetEngineeringUnits::Units>(
            object, u"units"_s, Model::BacnetEngineeringUnits::Units(0));
    entry.name = object.value(u"name"_s).toString();
    entry.description = object.value(u"description"_s).toString();
    entry.uid = JsonAPI::uidFromVariant(object.value(u"uid"_s));
    entry.property = object.value(u"property"_s).toString();
    // Unsigned on the wire, a plain int in the record.
    entry.arrayIndex
            = fit.readWithin<int>(object, u"array_index"_s, 0, 0, std::numeric_limits<int>::max());
    const auto multiplier = object.constFind(u"multiplier"_s);
    entry.multiplier = multiplier == object.cend() ? 1.0 : multiplier->toDouble();
    entry.enumItems = JsonAPI::textsFromVariant(object.value(u"enum_items"_s));
    return entry;
}

} // namespace

namespace JsonAPI::BacnetMapping {

QVariant toVariant(const Model::BacnetMapping &mapping)
{
    Entity entity(u"bacnet_mapping"_s, u"1"_s);
    entity.setAttribute(u"enabled"_s, mapping.enabled);
    entity.setAttribute(u"device_name"_s, mapping.deviceName);
    entity.setAttribute(u"device_id"_s, uint(mapping.deviceId));
    entity.setAttribute(u"interface_name"_s, mapping.interfaceName);
    entity.setAttribute(u"port"_s, int(mapping.port));
    entity.setAttribute(u"nat_global_ipv4"_s, mapping.natGlobalIPv4);
    entity.setAttribute(u"broadcast_ipv4"_s, mapping.broadcastIPv4);
    entity.setAttribute(u"apdu_timeout"_s, int(mapping.apduTimeout));
    entity.setAttribute(u"apdu_retries"_s, int(mapping.apduRetries));
    entity.setAttribute(u"locale"_s, mapping.locale);
    entity.setAttribute(u"location"_s, mapping.location);
    entity.setAttribute(u"allow_time_change"_s, mapping.allowTimeChange);
    entity.setAttribute(u"available_interfaces"_s, mapping.availableInterfaces);
    QVariantList entries;
    entries.reserve(qsizetype(mapping.entries.size()));
    for (const Entry &entry : mapping.entries)
        entries.append(entryToVariant(entry));
    entity.setAttribute(u"entries"_s, entries);
    JsonAPI::ServerState::write(entity, mapping.serverState);
    return entity.toVariant();
}

Model::BacnetMapping fromVariant(const Entity &entity)
{
    const QVariantMap &attributes = entity.attributes;
    Model::BacnetMapping mapping;
    NumberFit fit(mapping.unfitValues);
    mapping.enabled = attributes.value(u"enabled"_s).toBool();
    mapping.allowTimeChange = attributes.value(u"allow_time_change"_s).toBool();
    // A device number past the last one would be served as no device of ours.
    mapping.deviceId = fit.readWithin<quint32>(attributes, u"device_id"_s, 0, 0,
                                               Model::BacnetMapping::LastInstance);
    // Port 0 would have the system choose one no BACnet client knows.
    mapping.port = fit.readWithin<quint16>(attributes, u"port"_s, 47808, 1, 65535);
    mapping.apduTimeout = fit.read<quint16>(attributes, u"apdu_timeout"_s, 2000);
    mapping.apduRetries = fit.read<quint8>(attributes, u"apdu_retries"_s, 3);
    mapping.deviceName = attributes.value(u"device_name"_s).toString();
    mapping.interfaceName = attributes.value(u"interface_name"_s).toString();
    mapping.natGlobalIPv4 = attributes.value(u"nat_global_ipv4"_s).toString();
    mapping.broadcastIPv4 = attributes.value(u"broadcast_ipv4"_s).toString();
    mapping.location = attributes.value(u"location"_s).toString();
    mapping.locale = attributes.value(u"locale"_s, u"ru"_s).toString();
    mapping.availableInterfaces = textsFromVariant(attributes.value(u"available_interfaces"_s));
    mapping.serverState = JsonAPI::ServerState::read(entity);

    const QVariantList entries = listFromVariant(attributes.value(u"entries"_s));
    mapping.entries.reserve(entries.size());
    const NumberFit entriesFit = fit.nested(u"entries"_s);
    for (qsizetype i = 0; i < entries.size(); ++i)
        mapping.entries.push_back(
                entryFromVariant(entries[i].toMap(), entriesFit.nested(QString::number(i))));
    // Held as sent: stored, the device would answer a reader of it with an abort.
    mapping.unfitValues << mapping.unservedTexts();
    // Held as sent: stored, the device would answer as listening and never take a
    // broadcast, or never say where it is behind a NAT.
    mapping.unfitValues << mapping.unusableAddresses();
    return mapping;
}

} // namespace JsonAPI::BacnetMapping
