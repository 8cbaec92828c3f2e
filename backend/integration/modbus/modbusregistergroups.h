// The Modbus TCP server's three register groups, one per kind of map item: zones as holding
// registers (average power and manual flag), device properties as input registers, panel
// buttons as coils. Each keeps its items, rewrites its registers from the provider's caches
// and (zones, buttons) turns what a client wrote into a change of the installation. They
// belong to the provider's thread and run with the provider's mutex held; `setItems` runs in
// the thread that applies a mapping, under the same mutex.
#pragma once

#include "integration/bacnet/zonestatecache.h"
#include "integration/modbus/modbusregistercodecs.h"
#include "model/modbusmapping.h"
#include "model/typedvalue.h"

#include <QModbusDataUnit>

#include <optional>
#include <utility>
#include <vector>

class ModbusAPIProvider;

class ModbusZoneRegisters
{
public:
    explicit ModbusZoneRegisters(ModbusAPIProvider *provider);

    void setItems(const std::vector<Model::ModbusMapping::MapItem> &items);
    void refresh();
    void onDataWritten(QModbusDataUnit::RegisterType table, int address, int count);
    // The zones that holding words `words` written from `address` on would change, with the
    // state each asks for.
    std::vector<std::pair<QUuid, ModbusRegisters::ZoneRegisterState>> changesOf(
            int address, const std::vector<quint16> &words) const;

private:
    struct Item
    {
        QUuid zone;
        int address;
    };

    // What `word` in the item's register asks of its zone; none when the zone is so already.
    std::optional<ModbusRegisters::ZoneRegisterState> changeOf(const Item &item,
                                                               quint16 word) const;

    ModbusAPIProvider *m_provider;
    std::vector<Item> m_items;
    ZoneStateCache m_cache;
};

class ModbusPropertyRegisters
{
public:
    struct Item
    {
        Model::ModbusMapping::PropertyItem property;
        int address = 0;
        // Until the device type says otherwise, a property is shown as a double.
        Model::TypedValue::Type stateType = Model::TypedValue::Double;
        Model::TypedValue::Type elementType = Model::TypedValue::Void;
    };

    explicit ModbusPropertyRegisters(ModbusAPIProvider *provider);

    void setItems(const std::vector<Model::ModbusMapping::MapItem> &items);
    void resolveTypes();
    void refresh();

private:
    ModbusAPIProvider *m_provider;
    std::vector<Item> m_items;
};

class ModbusButtonRegisters
{
public:
    explicit ModbusButtonRegisters(ModbusAPIProvider *provider);

    void setItems(const std::vector<Model::ModbusMapping::MapItem> &items);
    void refresh();
    void onDataWritten(QModbusDataUnit::RegisterType table, int address, int count);

private:
    struct Item
    {
        QUuid button;
        int address;
    };

    ModbusAPIProvider *m_provider;
    std::vector<Item> m_items;
};
