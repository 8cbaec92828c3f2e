/*
 * Converts the register map between its record, which holds one list of mixed items, and an
 * entity, which holds one list for each kind of item. toVariant sorts the items into the three
 * lists and fromVariant appends them back list by list, with numbers going through wideInteger so
 * that bad ones survive unwrapped. changeRules describes the same keys for changes sent by
 * clients, so a key added to the conversion needs its rule there too. The server's state is left
 * to the ServerState functions in both directions.
 */
#include "conversion/jsonapimodbusmapping.h"

#include "conversion/jsonapiserverstate.h"
#include "conversion/attributereader.h"
#include "conversion/jsonapivalues.h"

#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace JsonAPI {

namespace {

using Mapping = Model::ModbusMapping;

// A number as read, limited only to what an int holds: a port of 70000 or an address of
// 65537 must stay out of range rather than wrap onto a valid one.
int wideInteger(const QVariant &value)
{
    // Read as 64 bits first and then clamped: 3000000000 becomes 2147483647, where a plain cast to
    // int would turn it negative. A missing or non-numeric value gives 0.
    const qint64 number = value.toLongLong();
    return int(std::clamp<qint64>(number, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

QVariantMap propertyToMap(const Mapping::PropertyItem &property)
{
    return {{u"device"_s, uidText(property.uid)},
            {u"property"_s, property.property},
            {u"cast"_s, Mapping::castToString(property.conversion.cast)},
            {u"multiplier"_s, property.conversion.multiplier},
            {u"array_index"_s, uint(property.arrayIndex)}};
}

Mapping::PropertyItem propertyFromMap(const QVariantMap &map)
{
    Mapping::PropertyItem property;
    property.uid = uidFromVariant(map.value(u"device"_s));
    property.property = map.value(u"property"_s).toString();
    const auto multiplier = map.constFind(u"multiplier"_s);
    property.conversion = {Mapping::castFromString(map.value(u"cast"_s).toString()),
                           multiplier == map.cend() ? 1.0 : multiplier->toDouble()};
    property.arrayIndex = wideInteger(map.value(u"array_index"_s));
    return property;
}

} // namespace

QVariant ModbusMapping::toVariant(const Model::ModbusMapping &mapping)
{
    // The id is the same for every mapping, and fromVariant does not look at it.
    Entity entity(u"modbus_mapping"_s, u"1"_s);
    entity.setAttribute(u"enabled"_s, mapping.enabled);
    entity.setAttribute(u"port"_s, mapping.port);
    entity.setAttribute(u"bind_address"_s, mapping.bindAddress);
    entity.setAttribute(u"device_id"_s, mapping.deviceId);

    QVariantList zones;
    QVariantList properties;
    QVariantList buttons;
    // Order is kept within a kind but not between kinds: a button at 5, a zone at 9 and a zone at
    // 2 are read back as the zones at 9 and 2, then the button. Nothing is sorted by address, and
    // duplicate addresses are passed on. A new kind of item needs its own branch here, or it is
    // left out of the entity.
    for (const Mapping::MapItem &item : mapping.items) {
        QVariantMap map;
        if (const auto *zone = std::get_if<Mapping::ZoneItem>(&item.item)) {
            map.insert(u"zone"_s, uidText(zone->uid));
            map.insert(u"address"_s, item.address);
            zones.append(map);
        } else if (const auto *property = std::get_if<Mapping::PropertyItem>(&item.item)) {
            // Replaces the whole map, so the address can only be inserted after this.
            map = propertyToMap(*property);
            map.insert(u"address"_s, item.address);
            properties.append(map);
        } else if (const auto *button = std::get_if<Mapping::ButtonItem>(&item.item)) {
            map.insert(u"button"_s, uidText(button->uid));
            map.insert(u"address"_s, item.address);
            buttons.append(map);
        }
    }
    entity.setAttribute(u"zones"_s, zones);
    entity.setAttribute(u"device_properties"_s, properties);
    entity.setAttribute(u"buttons"_s, buttons);
    JsonAPI::ServerState::write(entity, mapping.serverState);
    return entity.toVariant();
}

Model::ModbusMapping ModbusMapping::fromVariant(const Entity &entity)
{
    Model::ModbusMapping mapping;
    mapping.enabled = entity.attribute<bool>(u"enabled"_s);
    mapping.port = wideInteger(entity.attributes.value(u"port"_s));
    mapping.bindAddress = entity.attribute<QString>(u"bind_address"_s);
    mapping.deviceId = wideInteger(entity.attributes.value(u"device_id"_s));
    mapping.serverState = JsonAPI::ServerState::read(entity);

    // An element that is not an object gives an empty map, and with it an item at address 0 with
    // whatever uidFromVariant makes of a missing value. No element is skipped, so the number of
    // items matches the number of list elements.
    for (const QVariant &element : listFromVariant(entity.attributes.value(u"zones"_s))) {
        const QVariantMap map = element.toMap();
        mapping.items.emplace_back(wideInteger(map.value(u"address"_s)),
                                   Mapping::ZoneItem(uidFromVariant(map.value(u"zone"_s))));
    }
    for (const QVariant &element :
         listFromVariant(entity.attributes.value(u"device_properties"_s))) {
        const QVariantMap map = element.toMap();
        mapping.items.emplace_back(wideInteger(map.value(u"address"_s)), propertyFromMap(map));
    }
    for (const QVariant &element : listFromVariant(entity.attributes.value(u"buttons"_s))) {
        const QVariantMap map = element.toMap();
        mapping.items.emplace_back(wideInteger(map.value(u"address"_s)),
                                   Mapping::ButtonItem(uidFromVariant(map.value(u"button"_s))));
    }
    return mapping;
}

Model::AttributeRules ModbusMapping::changeRules()
{
    using Rule = Model::AttributeRule;
    // Numbers as wide as the record's: which port, unit and register the server can serve is
    // its own check, and says so in its own words.
    const auto wide = [](const QString &name) {
        return Rule::integer(name, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    };
    // Uses the same two word functions as propertyToMap and propertyFromMap, so the words a change
    // may carry follow those the conversion writes and reads.
    const Rule cast = enumerationRule<Mapping::NumberCast>(
            u"cast"_s, Mapping::CastToFloat64, Mapping::CastToUInt16, Mapping::castToString,
            Mapping::castFromString);
    Model::AttributeRules rules{
            Rule::boolean(u"enabled"_s),
            wide(u"port"_s),
            Rule::text(u"bind_address"_s),
            wide(u"device_id"_s),
            Rule::list(u"zones"_s,
                       Rule::object({}, {wide(u"address"_s), Rule::uid(u"zone"_s, u"zones"_s)})),
            Rule::list(u"device_properties"_s,
                       Rule::object({}, {wide(u"address"_s), Rule::uid(u"device"_s, u"devices"_s),
                                         Rule::text(u"property"_s).naming(u"device_properties"_s),
                                         cast, Rule::number(u"multiplier"_s).defaulted(),
                                         // An element is counted from 0.
                                         Rule::integer(u"array_index"_s, 0,
                                                       std::numeric_limits<int>::max())})),
            Rule::list(u"buttons"_s,
                       Rule::object({}, {wide(u"address"_s), Rule::uid(u"button"_s, u"buttons"_s)}))};
    // The rules for the state attributes come from where those attributes are written and read, so
    // a key added there needs no edit here.
    const Model::AttributeRules state = JsonAPI::ServerState::rules();
    rules.insert(rules.end(), state.begin(), state.end());
    return rules;
}

} // namespace JsonAPI
