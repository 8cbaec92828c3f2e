// The objects of our BACnet device: the device object and the value, input and structured
// view objects created from the object map, with the property reads and writes the
// services answer. Not thread-safe: one run of the BACnet server thread builds, serves and
// drops it.
#pragma once

#include "integration/bacnet/bacnetcodec.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace Bacnet {

// Identification this device reports, fixed for the program.
inline constexpr quint16 VendorIdentifier = 0;
inline constexpr char VendorName[] = "Tarvik";
inline constexpr quint32 ProtocolVersion = 1;
inline constexpr quint32 ProtocolRevision = 14;
inline constexpr quint32 MaxApdu = 1476;
inline constexpr quint32 SegmentationNone = 3;

struct Error
{
    ErrorClass errorClass = ErrorClassObject;
    ErrorCode code = ErrorOther;
};

struct Subordinate
{
    ObjectId device;
    ObjectId object;
    quint32 nodeType = 0;
    quint32 relationship = 0;
};

struct Object
{
    ObjectId id;
    QByteArray name;
    QByteArray description;
    quint16 units = 95;
    float real = 0;
    qint32 integer = 0;
    quint32 state = 1;
    bool active = false;
    QByteArray text;
    quint32 reliability = 0;
    bool outOfService = false;
    bool writeEnabled = false;
    QList<QByteArray> stateTexts;
    quint32 nodeType = 0;
    std::vector<Subordinate> subordinates;
};

struct DeviceSettings
{
    quint32 instance = 0;
    QByteArray name;
    QByteArray location;
    QByteArray applicationSoftwareVersion;
    QByteArray firmwareRevision;
    QByteArray modelName;
    quint32 apduTimeout = 2000;
    quint32 apduRetries = 3;
    // Whether TimeSynchronization is among the services offered.
    bool timeSynchronization = false;
};

class ObjectDatabase
{
public:
    // Called on a client's write of a present value while the object is in service, with
    // the instance, the old and the new value, before the new one is stored: an error
    // refuses the write (the value stays and the client is answered with it), none lets
    // the value be stored.
    std::function<std::optional<Error>(quint32, float, float)> analogValueWritten;
    std::function<std::optional<Error>(quint32, quint32, quint32)> multiStateValueWritten;
    std::function<std::optional<Error>(quint32, bool, bool)> binaryValueWritten;

    DeviceSettings &device() { return m_device; }
    const DeviceSettings &device() const { return m_device; }
    ObjectId deviceId() const { return ObjectId{ObjectDevice, m_device.instance}; }

    // False for a type this device does not hold or an instance above the largest
    // usable one; an object that exists already is kept.
    bool create(quint16 type, quint32 instance);
    void clear() { m_objects.clear(); }
    Object *object(quint16 type, quint32 instance);
    const Object *object(const ObjectId &id) const;

    // Objects that clients see, the device first, kind by kind.
    std::vector<ObjectId> objectList() const;
    bool isVisible(const ObjectId &id) const;
    // The object with this name, the device included.
    std::optional<ObjectId> findByName(const QByteArray &name) const;

    // Every property of a visible object, required ones first.
    std::vector<quint32> properties(const ObjectId &id) const;
    std::vector<quint32> requiredProperties(const ObjectId &id) const;

    // Appends the property's value (without the enclosing tags) or says why not.
    std::optional<Error> readProperty(const ObjectId &id, quint32 property, quint32 arrayIndex,
                                      Writer &out) const;
    std::optional<Error> writeProperty(const ObjectId &id, quint32 property, quint32 arrayIndex,
                                       const Value &value, quint32 priority);

    // Types of the device's object list, in the order it lists them.
    static const std::vector<quint16> &listedTypes();

private:
    std::optional<Error> readDeviceProperty(quint32 property, quint32 arrayIndex,
                                            Writer &out) const;

    DeviceSettings m_device;
    std::map<std::pair<quint16, quint32>, Object> m_objects;
};

} // namespace Bacnet
