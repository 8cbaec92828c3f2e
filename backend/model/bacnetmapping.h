// Settings, object map and structured views of the BACnet/IP server that offers
// zones, buttons and device properties to building-management systems. Plain
// value, usable on any thread.
//
// The texts, keys and checks (sourceToString, objectPath, isValid and the rest)
// are defined in the conversion library: link tarvik_conversion to use them.
#pragma once

#include "model/bacnetengineeringunits.h"
#include "model/mappingserverstate.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtGlobal>

#include <vector>

namespace Model {

struct BacnetMapping
{
    Q_GADGET

public:
    enum EntryType : int {
        EntryInvalid = 0,
        EntryZonePower = 1,
        EntryZoneMode = 2,
        EntryButton = 3,
        EntryDevicePropertyValue = 4,
        EntryDeviceArrayValue = 5,
    };
    Q_ENUM(EntryType)

    enum ObjectType {
        ObjectNone = 0,
        ObjectAnalogInput = 1,
        ObjectAnalogOutput = 2,
        ObjectAnalogValue = 3,
        ObjectIntegerValue = 4,
        ObjectEnumValue = 5,
        ObjectEnumInput = 6,
        ObjectBinaryInput = 7,
        ObjectBinaryOutput = 8,
        ObjectBinaryValue = 9,
        ObjectStringValue = 10,
        ObjectStructuredView = 11,
    };
    Q_ENUM(ObjectType)

    // The largest instance number of a device or an object: the 22-bit field's last value
    // (4194303) stands for "no instance".
    static constexpr quint32 LastInstance = 4194302;

    // The longest text, in bytes of UTF-8, that the device serves as its name, its location
    // or an object's description: the answer to a ReadProperty of it then just fills the
    // largest APDU of BACnet/IP (1476 bytes), the most this device takes and gives, and it
    // segments nothing. A longer text could be answered only by an abort, never as stored.
    static constexpr qsizetype MaxServedTextBytes = 1459;
    static bool isServedText(const QString &text);

    // One mapped BACnet object.
    struct Entry
    {
        EntryType type = EntryInvalid;
        ObjectType objectType = ObjectNone;
        quint32 instanceId = 0;
        BacnetEngineeringUnits::Units units = BacnetEngineeringUnits::UNITS_NO_UNITS;
        QString name;
        QString description;
        // The zone, button or device the object belongs to.
        QUuid uid;
        // For the two device entry types only.
        QString property;
        // For EntryDeviceArrayValue.
        int arrayIndex = 0;
        double multiplier = 1.0;
        // State texts of an enumerated object.
        QStringList enumItems;
    };

    // Four 32-bit numbers in 128 bits: object type and instance number in the low
    // 64 bits, the two numbers the BACnet integration sets per entry type in the
    // high 64 bits, the first of each pair in the lower half.
    struct ObjectReference
    {
        ObjectReference() = default;
        ObjectReference(quint32 objectType, quint32 instanceId, quint32 third, quint32 fourth)
            : low(quint64(instanceId) << 32 | objectType)
            , high(quint64(fourth) << 32 | third)
        { }

        quint64 low = 0;
        quint64 high = 0;
    };

    // A structured view grouping the objects of one zone (groupKind 1) or one
    // device (groupKind 2); a view read back from storage has groupKind 0 and only
    // its uid and instance number.
    struct View
    {
        View() = default;
        View(const QString &name, int groupKind, const QUuid &uid)
            : name(name)
            , groupKind(groupKind)
            , uid(uid)
        { }

        QString name;
        // 0 while none is assigned.
        quint32 instanceId = 0;
        int groupKind = 0;
        QUuid uid;
        std::vector<ObjectReference> members;
    };

    // Texts of the entry source and the object type as stored and sent. Values
    // outside the enumerations give a null text; ObjectNone gives the empty text.
    static QString sourceToString(int type);
    static EntryType sourceFromString(const QString &text);
    static QString objectTypeToString(int type);
    static ObjectType objectTypeFromString(const QString &text);

    // Member identifier of a structured view: object type, instance number, node
    // code and relationship code.
    static ObjectReference objectId(quint32 objectType, quint32 instanceId, quint32 nodeType,
                                    quint32 relationship);
    // Key of the value an entry exposes (uid, source, property, element), which
    // stays the same when the user renames or renumbers the object.
    static QByteArray objectPath(const Entry &entry);

    // No two entries with an object type share object type and instance number.
    bool isValid() const;
    // The texts of the map that the device would serve as they are and cannot
    // (isServedText), by their keys in the map's entity: "device_name", "location",
    // "entries/2/description", in that order. Names and state texts are the generator's,
    // made anew from the site, and take no part.
    QStringList unservedTexts() const;
    // The addresses of the map the device cannot use, by their keys in the map's entity:
    // "interface_name" (an IPv4 address of this computer), "broadcast_ipv4" (an IPv4
    // address) and "nat_global_ipv4" (an IPv4 address or a host name), in that order; an
    // empty one takes the default and is fine.
    QStringList unusableAddresses() const;
    // The entries that break isValid, grouped by object type and instance number;
    // within a group in the order of entries.
    std::vector<Entry> findDuplicateEntries() const;

    bool enabled = false;
    QString deviceName = QStringLiteral("Tarvik Dured BACnet API");
    quint32 deviceId = 12345;
    QString interfaceName;
    quint16 port = 47808;
    QString natGlobalIPv4;
    QString broadcastIPv4;
    quint16 apduTimeout = 2000; // milliseconds
    quint8 apduRetries = 3;
    QString location;
    bool allowTimeChange = false;
    QString locale = QStringLiteral("ru_RU");
    // Filled by the server for the editor.
    QStringList availableInterfaces;
    std::vector<Entry> entries;
    std::vector<View> views;
    // Keys of received numbers that did not fit their fields, such as "port" or
    // "entries/2/instance_id" (the reader of changes names them), then of received texts the
    // device cannot serve (unservedTexts, held as sent), then of addresses it cannot use
    // (unusableAddresses, held as sent). Filled only where a client's map is read: an
    // operation that applies the mapping refuses it while this is not empty, rather than
    // applying a value cut to fit or serving another one.
    QStringList unfitValues;
    // What the server's BACnet/IP device made of the map when it was read.
    using ServerState = MappingServerState;
    ServerState serverState;
};

} // namespace Model
