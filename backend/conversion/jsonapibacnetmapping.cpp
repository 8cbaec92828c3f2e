#include "conversion/jsonapibacnetmapping.h"

#include "conversion/attributereader.h"
#include "conversion/jsonapiserverstate.h"
#include "conversion/jsonapivalues.h"

using namespace Qt::StringLiterals;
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

Entry entryFromVariant(const QVariantMap &object)
{
    Entry entry;
    entry.type = Model::BacnetMapping::sourceFromString(object.value(u"type"_s).toString());
    entry.objectType
            = Model::BacnetMapping::objectTypeFromString(object.value(u"object_type"_s).toString());
    entry.instanceId = object.value(u"instance_id"_s).toUInt();
    entry.units = Model::BacnetEngineeringUnits::Units(object.value(u"units"_s).toUInt());
    entry.name = object.value(u"name"_s).toString();
    entry.description = object.value(u"description"_s).toString();
    entry.uid = JsonAPI::uidFromVariant(object.value(u"uid"_s));
    entry.property = object.value(u"property"_s).toString();
    // Unsigned on the wire, a plain int in the record.
    entry.arrayIndex = object.value(u"array_index"_s).toInt();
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
    mapping.enabled = attributes.value(u"enabled"_s).toBool();
    mapping.allowTimeChange = attributes.value(u"allow_time_change"_s).toBool();
    mapping.deviceId = attributes.value(u"device_id"_s).toUInt();
    mapping.port = quint16(attributes.value(u"port"_s, 47808).toUInt());
    mapping.apduTimeout = quint16(attributes.value(u"apdu_timeout"_s, 2000).toUInt());
    mapping.apduRetries = quint8(attributes.value(u"apdu_retries"_s, 3).toUInt());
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
    for (const QVariant &entry : entries)
        mapping.entries.push_back(entryFromVariant(entry.toMap()));
    // Held as sent: stored, the device would answer a reader of it with an abort.
    mapping.unfitValues << mapping.unservedTexts();
    // Held as sent: stored, the device would answer as listening and never take a
    // broadcast, or never say where it is behind a NAT.
    mapping.unfitValues << mapping.unusableAddresses();
    return mapping;
}

Model::AttributeRules changeRules()
{
    using Rule = Model::AttributeRule;
    using Mapping = Model::BacnetMapping;
    const auto unsignedOf = [](const QString &name, double last) { return Rule::integer(name, 0, last); };
    // The generator lists an object for every zone, button and device property of the site
    // and names it: which object an entry is (its source, its record, its property and its
    // element), its name, its state texts and a zone's or button's units are its own, read
    // to match the entry to its object and not kept as sent.
    const Rule entry = Rule::object(
            {},
            {enumerationRule<Mapping::EntryType>(u"type"_s, Mapping::EntryInvalid,
                                                 Mapping::EntryDeviceArrayValue,
                                                 Mapping::sourceToString, Mapping::sourceFromString)
                     .asServedOnly(),
             enumerationRule<Mapping::ObjectType>(u"object_type"_s, Mapping::ObjectNone,
                                                  Mapping::ObjectStructuredView,
                                                  Mapping::objectTypeToString,
                                                  Mapping::objectTypeFromString),
             unsignedOf(u"instance_id"_s, Mapping::LastInstance),
             unsignedOf(u"units"_s, std::numeric_limits<quint16>::max()).asServedOnly(),
             Rule::text(u"name"_s).asServedOnly(),
             // Written only where it differs from what its absence reads as.
             Rule::text(u"description"_s).defaulted(),
             // A zone, a button or a device, as the entry's type says.
             Rule::uid(u"uid"_s, u"zones|buttons|devices"_s).asServedOnly(),
             Rule::text(u"property"_s).naming(u"device_properties"_s).defaulted().asServedOnly(),
             unsignedOf(u"array_index"_s, std::numeric_limits<int>::max()).defaulted().asServedOnly(),
             Rule::number(u"multiplier"_s).defaulted(),
             Rule::list(u"enum_items"_s, Rule::text({})).defaulted().asServedOnly()});
    Model::AttributeRules rules{
            Rule::boolean(u"enabled"_s),
            Rule::text(u"device_name"_s),
            // A device number past the last one would be served as no device of ours.
            unsignedOf(u"device_id"_s, Mapping::LastInstance),
            Rule::text(u"interface_name"_s),
            // Port 0 would have the system choose one no BACnet client knows.
            Rule::integer(u"port"_s, 1, std::numeric_limits<quint16>::max()).defaulted(),
            Rule::text(u"nat_global_ipv4"_s),
            Rule::text(u"broadcast_ipv4"_s),
            unsignedOf(u"apdu_timeout"_s, std::numeric_limits<quint16>::max()).defaulted(),
            unsignedOf(u"apdu_retries"_s, std::numeric_limits<quint8>::max()).defaulted(),
            // The two languages the device names its objects in.
            Rule::enumeration(u"locale"_s, {u"ru_RU"_s, u"en_GB"_s}).defaulted(),
            Rule::text(u"location"_s),
            Rule::boolean(u"allow_time_change"_s),
            // The server's own list for the editor, not read from a change.
            Rule::list(u"available_interfaces"_s, Rule::text({})).optional().asServedOnly(),
            Rule::list(u"entries"_s, entry)};
    const Model::AttributeRules state = JsonAPI::ServerState::rules();
    rules.insert(rules.end(), state.begin(), state.end());
    return rules;
}

} // namespace JsonAPI::BacnetMapping
