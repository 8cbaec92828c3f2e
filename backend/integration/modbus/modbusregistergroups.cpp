/*
 * Ties the mapped items to the server's register tables: each group keeps the items of its own
 * kind, writes their registers on refresh and, for zones and buttons, turns client writes into
 * change requests to the provider. setItems comes first, as the other methods walk only the items
 * it kept. For properties, resolveTypes belongs between setItems and refresh, which encodes values
 * by the types found there. The write handlers read the written word back from the server's data
 * and pass on only what differs from the known state, so writing a value that already holds
 * requests nothing.
 */
#include "integration/modbus/modbusregistergroups.h"

#include "integration/modbus/modbusapiprovider.h"
#include "integration/modbus/modbusregistercodecs.h"

using Model::ModbusMapping;

namespace {

// Whether the one register at `address` lies in [start, start + count).
bool writtenRange(int address, int start, int count)
{
    // Widened to 64 bits so that start + count cannot overflow. The end is exclusive: start 10
    // with count 3 covers 10 to 12.
    return qint64(address) >= start && qint64(address) < qint64(start) + count;
}

} // namespace

ModbusZoneRegisters::ModbusZoneRegisters(ModbusAPIProvider *provider)
    : m_provider(provider)
{ }

void ModbusZoneRegisters::setItems(const std::vector<ModbusMapping::MapItem> &items)
{
    // Replaces the earlier items. An item's type and the alternative held in its variant must
    // agree, since std::get throws on a mismatch.
    m_items.clear();
    for (const ModbusMapping::MapItem &item : items) {
        if (item.type == ModbusMapping::MapItem::TypeZone)
            m_items.push_back({std::get<ModbusMapping::ZoneItem>(item.item).uid, item.address});
    }
}

void ModbusZoneRegisters::refresh()
{
    // changeOf compares client writes with this cache, so they are measured against the zones as
    // of the last refresh.
    m_cache.rebuild(m_provider->devices(), m_provider->deviceStates(), m_provider->deviceModes());
    const auto zones = m_cache.items();
    for (const Item &item : m_items) {
        const auto zone = zones.constFind(item.zone);
        // A zone missing from the cache is written as level 0, automatic, so no stale word stays
        // behind. Properties and buttons without a state keep their registers instead.
        const quint16 word = zone == zones.constEnd()
                ? ModbusRegisters::zoneStateToRegister(0, false)
                : ModbusRegisters::zoneStateToRegister(zone->averagePower(), zone->isManual());
        // A braced single word would pick the constructor that takes a register count.
        m_provider->setServerData(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, item.address,
                                                  QList<quint16>{word}));
    }
}

void ModbusZoneRegisters::onDataWritten(QModbusDataUnit::RegisterType table, int address,
                                        int count)
{
    // Each table counts its addresses separately, so a coil written at address 5 must not reach
    // the zone at holding register 5.
    if (table != QModbusDataUnit::HoldingRegisters)
        return;
    for (const Item &item : m_items) {
        if (!writtenRange(item.address, address, count))
            continue;
        const auto unit = m_provider->readServerData(QModbusDataUnit::HoldingRegisters,
                                                     item.address, 1);
        if (!unit || unit->valueCount() != 1)
            continue;
        if (const auto wanted = changeOf(item, unit->value(0)))
            m_provider->applyZoneWrite(item.zone, wanted->level, wanted->manual);
    }
}

// Answers from the words themselves what onDataWritten works out from the server's data, without
// requesting any change. The range check keeps the index valid: for three words written at 100,
// the item at 102 takes words[2].
std::vector<std::pair<QUuid, ModbusRegisters::ZoneRegisterState>> ModbusZoneRegisters::changesOf(
        int address, const std::vector<quint16> &words) const
{
    std::vector<std::pair<QUuid, ModbusRegisters::ZoneRegisterState>> changes;
    for (const Item &item : m_items) {
        if (!writtenRange(item.address, address, int(words.size())))
            continue;
        if (const auto wanted = changeOf(item, words[std::size_t(item.address - address)]))
            changes.emplace_back(item.zone, *wanted);
    }
    return changes;
}

// Compares decoded states rather than raw words, so 0x0132 is no change for a zone already manual
// at 50, although its register shows 0xFF32. A zone missing from the cache has nothing to compare
// with, and any word counts as a change.
std::optional<ModbusRegisters::ZoneRegisterState> ModbusZoneRegisters::changeOf(const Item &item,
                                                                               quint16 word) const
{
    const auto wanted = ModbusRegisters::zoneStateFromRegister(word);
    const auto zones = m_cache.items();
    const auto zone = zones.constFind(item.zone);
    if (zone != zones.constEnd() && zone->isManual() == wanted.manual
        && zone->averagePower() == wanted.level) {
        return std::nullopt;
    }
    return wanted;
}

ModbusPropertyRegisters::ModbusPropertyRegisters(ModbusAPIProvider *provider)
    : m_provider(provider)
{ }

void ModbusPropertyRegisters::setItems(const std::vector<ModbusMapping::MapItem> &items)
{
    m_items.clear();
    for (const ModbusMapping::MapItem &item : items) {
        if (item.type != ModbusMapping::MapItem::TypeProperty)
            continue;
        Item property;
        property.property = std::get<ModbusMapping::PropertyItem>(item.item);
        property.address = item.address;
        m_items.push_back(property);
    }
}

// Follows each item from its device to the device type by URL, then to the declaration of its
// property. An item for which one of these is missing keeps the types it had, so this has to run
// again once devices or device types change.
void ModbusPropertyRegisters::resolveTypes()
{
    const auto &devices = m_provider->devices();
    const auto &types = m_provider->deviceTypes();
    for (Item &item : m_items) {
        const auto device = devices.constFind(item.property.uid);
        if (device == devices.constEnd())
            continue;
        const auto type = types.constFind(device->url);
        if (type == types.constEnd())
            continue;
        for (const auto &declaration : type->state) {
            if (declaration.identificator != item.property.property)
                continue;
            const auto &definition = declaration.limits.definition;
            item.stateType = definition.type;
            if (definition.type == Model::TypedValue::List)
                item.elementType = definition.listLimits().listType;
            // The first declaration with the identifier wins.
            break;
        }
    }
}

void ModbusPropertyRegisters::refresh()
{
    const auto &states = m_provider->deviceStates();
    for (const Item &item : m_items) {
        const auto state = states.constFind(item.property.uid);
        if (state == states.constEnd())
            continue;
        // A property absent from a known device's state counts as 0. If it is declared as a list,
        // that 0 converts to an empty list and nothing is written.
        const QVariant value = state->state.value(item.property.property, QVariant(0));
        const ModbusRegisters::Words words = ModbusRegisters::propertyValueToRegisters(
                value, item.stateType, item.elementType, item.property);
        // The words fill consecutive registers from the item's address, four for a 64-bit cast.
        // With no words the registers keep their last contents.
        if (!words.isEmpty()) {
            m_provider->setServerData(
                    QModbusDataUnit(QModbusDataUnit::InputRegisters, item.address, words));
        }
    }
}

ModbusButtonRegisters::ModbusButtonRegisters(ModbusAPIProvider *provider)
    : m_provider(provider)
{ }

void ModbusButtonRegisters::setItems(const std::vector<ModbusMapping::MapItem> &items)
{
    m_items.clear();
    for (const ModbusMapping::MapItem &item : items) {
        if (item.type == ModbusMapping::MapItem::TypeButton)
            m_items.push_back({std::get<ModbusMapping::ButtonItem>(item.item).uid, item.address});
    }
}

void ModbusButtonRegisters::refresh()
{
    const auto &states = m_provider->buttonStates();
    for (const Item &item : m_items) {
        // Until a button's state is known its coil is left as it is.
        const auto state = states.constFind(item.button);
        if (state == states.constEnd())
            continue;
        m_provider->setServerData(
                QModbusDataUnit(QModbusDataUnit::Coils, item.address,
                                QList<quint16>{ModbusRegisters::buttonStateToCoil(*state)}));
    }
}

void ModbusButtonRegisters::onDataWritten(QModbusDataUnit::RegisterType table, int address,
                                          int count)
{
    if (table != QModbusDataUnit::Coils)
        return;
    const auto &states = m_provider->buttonStates();
    for (const Item &item : m_items) {
        if (!writtenRange(item.address, address, count))
            continue;
        // Reads the coil back one item at a time, so a write that spans several buttons is judged
        // for each of them separately.
        const auto unit = m_provider->readServerData(QModbusDataUnit::Coils, item.address, 1);
        if (!unit || unit->valueCount() != 1)
            continue;
        const Model::ButtonState wanted = ModbusRegisters::buttonStateFromCoil(item.button,
                                                                             unit->value(0));
        const auto current = states.constFind(item.button);
        // Skipped only when the press state is known and equal. While it is unknown the coil shows
        // 0, yet a client writing 0 still gets its request passed on.
        if (current != states.constEnd() && current->state && current->state == wanted.state)
            continue;
        m_provider->applyButtonState(wanted);
    }
}
