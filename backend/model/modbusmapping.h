// Settings and register map of the Modbus TCP server that offers zones, device
// properties and panel buttons to building-management systems. Plain value,
// usable on any thread.
//
// The register arithmetic (registerCount, overlaps, the conflict search and the
// cast texts) is defined in the conversion library: link tarvik_conversion to use it.
#pragma once

#include "model/mappingserverstate.h"

#include <QString>
#include <QUuid>
#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace Model {

struct ModbusMapping
{
    // Register encoding of a property value; stored and sent as its text
    // (castToString). Values outside the list can arrive from outside and are
    // handled by every operation; a number from outside is read with castFromInt.
    enum NumberCast : int32_t {
        CastToFloat64 = 0,
        CastToFloat32 = 1,
        CastToInt64 = 2,
        CastToInt32 = 3,
        CastToUInt32 = 4,
        CastToInt16 = 5,
        CastToUInt16 = 6,
    };

    struct Conversion
    {
        Conversion(NumberCast cast, double multiplier)
            : cast(cast)
            , multiplier(multiplier)
        { }

        NumberCast cast;
        // Applied by the server between the property value and the register value.
        double multiplier;
    };

    // A zone's state, served from the holding registers.
    struct ZoneItem
    {
        explicit ZoneItem(const QUuid &uid)
            : uid(uid)
        { }
        static int registerCount();

        QUuid uid;
    };

    // A device property served as a number from the input registers.
    struct PropertyItem
    {
        // Registers the cast occupies; 0 for a cast outside the known list.
        int registerCount() const;

        QUuid uid;
        QString property;
        Conversion conversion{CastToInt16, 1.0};
        // Element of the property when it holds a list.
        int arrayIndex = 0;
    };

    // A panel button, served from the coils.
    struct ButtonItem
    {
        explicit ButtonItem(const QUuid &uid)
            : uid(uid)
        { }
        static int registerCount();

        QUuid uid;
    };

    struct MapItem
    {
        // Equals the index of the active alternative of item.
        enum Type : int32_t {
            TypeZone = 0,
            TypeProperty = 1,
            TypeButton = 2,
        };

        MapItem(int address, const ZoneItem &zone)
            : type(TypeZone)
            , item(zone)
            , address(address)
        { }
        MapItem(int address, const PropertyItem &property)
            : type(TypeProperty)
            , item(property)
            , address(address)
        { }
        MapItem(int address, const ButtonItem &button)
            : type(TypeButton)
            , item(button)
            , address(address)
        { }

        // 0 for a type outside the known list.
        int registerCount() const;
        // Whether [address, address + registerCount) meets [start, start + count);
        // computed in 64 bits, so a range may end past 65535.
        bool overlaps(quint16 start, quint16 count) const;

        Type type;
        std::variant<ZoneItem, PropertyItem, ButtonItem> item;
        // First register, 0-based, in the table of the item's kind. Wider than a register
        // address so that a value from outside stays as given and is refused as out of
        // range (an item past the end of its table) instead of wrapping onto another one.
        int address;
    };

    // Two conflicting items of items, as pointers into it (valid while the
    // mapping is unchanged); a pair of one item with itself means that the item
    // starts before or runs past the end of its table.
    using Conflict = std::pair<const MapItem *, const MapItem *>;

    static QString castToString(NumberCast cast);
    static NumberCast castFromString(const QString &text);
    // The cast of that number; none for a number outside the list.
    static std::optional<NumberCast> castFromInt(qint64 value);

    // Conflicts of zones first, then properties, then buttons; within a kind in
    // the order of items.
    std::vector<Conflict> findOverlapingMapItems() const;
    bool isValid() const;

    // Port and unit id keep what a peer sent, in or out of range, so that the one who
    // applies the mapping can refuse it rather than serve on a wrapped-around value.
    bool enabled = false;
    int port = 502;
    QString bindAddress = QStringLiteral("0.0.0.0");
    int deviceId = 1;
    // In the order the user defined it.
    std::vector<MapItem> items;

    // What the server's Modbus TCP server made of the map when it was read.
    using ServerState = MappingServerState;
    ServerState serverState;
};

} // namespace Model
