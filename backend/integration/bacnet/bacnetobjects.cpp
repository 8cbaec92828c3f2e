/*
 * Keeps BACnet objects in a map ordered by type and then instance, and answers property reads and
 * writes on them. The device object has no entry in that map: its values come from m_device, so
 * lookups and reads branch on its type before they touch stored objects. A read checks that the
 * object is visible, then that the property is known for its type, and then encodes the value into
 * the Writer. A write passes the same two gates and further ones, offers the new present value to
 * a callback that can refuse it, and stores it last. The type list decides visibility, the object
 * list and the announced types, and the property lists decide what reads and writes accept.
 */
#include "integration/bacnet/bacnetobjects.h"

#include <algorithm>
#include <cmath>

namespace Bacnet {

namespace {

bool isAnalogType(quint16 type)
{
    return type == ObjectAnalogInput || type == ObjectAnalogOutput || type == ObjectAnalogValue;
}

bool isBinaryType(quint16 type)
{
    return type == ObjectBinaryInput || type == ObjectBinaryOutput || type == ObjectBinaryValue;
}

bool isMultiStateType(quint16 type)
{
    return type == ObjectMultiStateInput || type == ObjectMultiStateValue;
}

// The types create accepts. The device type is left out because its values come from m_device and
// not from a stored object.
bool isHeldType(quint16 type)
{
    return isAnalogType(type) || isBinaryType(type) || isMultiStateType(type)
            || type == ObjectIntegerValue || type == ObjectCharacterStringValue
            || type == ObjectStructuredView;
}

// The object class goes with an object that cannot be found; refusals about a property, its index
// or its value use the property class below.
Error objectError(ErrorCode code) { return Error{ErrorClassObject, code}; }
Error propertyError(ErrorCode code) { return Error{ErrorClassProperty, code}; }

// Reads one element of an array property: index 0 is the length, the special index all
// of them.
template<typename Encode>
std::optional<Error> readArray(quint32 arrayIndex, std::size_t count, Writer &out, Encode encode)
{
    // The marker for the whole array is tested first, so it is never taken for an element number.
    // An empty array then encodes nothing and still succeeds.
    if (arrayIndex == PropArrayIndexAll) {
        for (std::size_t i = 0; i < count; ++i)
            encode(i);
        return std::nullopt;
    }
    if (arrayIndex == 0) {
        out.unsignedInt(quint32(count));
        return std::nullopt;
    }
    // Elements count from 1 on the wire and from 0 in the vectors. With a count of 3, index 3
    // encodes element 2, and index 4 is refused.
    if (arrayIndex > count)
        return propertyError(ErrorInvalidArrayIndex);
    encode(std::size_t(arrayIndex - 1));
    return std::nullopt;
}

std::vector<bool> statusFlags(const Object &object)
{
    // The order is fixed by the standard: in alarm, fault, overridden, out of service. Alarm and
    // override are constantly false here, and any nonzero reliability counts as a fault, so an
    // object in service with reliability 7 gives false, true, false, false.
    return {false, object.reliability != 0, false, object.outOfService};
}

} // namespace

// The order here is also the order of types in the object list. An object stored under a type
// missing from this list stays out of the object list, and reads and writes answer that it is
// unknown.
const std::vector<quint16> &ObjectDatabase::listedTypes()
{
    static const std::vector<quint16> types = {
            ObjectDevice,          ObjectAnalogValue,          ObjectAnalogInput,
            ObjectBinaryValue,     ObjectBinaryInput,          ObjectIntegerValue,
            ObjectMultiStateInput, ObjectMultiStateValue,      ObjectCharacterStringValue,
            ObjectStructuredView,
    };
    return types;
}

// Returns true when the object exists afterwards, whether new or already there; false means the
// type is not held or the instance is out of range. MaxInstance itself is refused.
bool ObjectDatabase::create(quint16 type, quint32 instance)
{
    if (!isHeldType(type) || instance >= MaxInstance)
        return false;
    const auto key = std::make_pair(type, instance);
    // An object already under this key keeps its name, value and flags, so a repeated create does
    // not reset it.
    if (m_objects.find(key) == m_objects.end()) {
        Object object;
        object.id = ObjectId{type, instance};
        m_objects.emplace(key, std::move(object));
    }
    return true;
}

// Gives a pointer to the object inside the map, which the database goes on owning, or null when
// there is none.
Object *ObjectDatabase::object(quint16 type, quint32 instance)
{
    const auto found = m_objects.find(std::make_pair(type, instance));
    return found == m_objects.end() ? nullptr : &found->second;
}

const Object *ObjectDatabase::object(const ObjectId &id) const
{
    const auto found = m_objects.find(std::make_pair(id.type, id.instance));
    return found == m_objects.end() ? nullptr : &found->second;
}

// Both readProperty and writeProperty pass through this check first, and they dereference the
// stored object later without testing for null. Loosening it would break that assumption.
bool ObjectDatabase::isVisible(const ObjectId &id) const
{
    // The device is matched by its instance number alone, since it has no map entry to look up.
    if (id.type == ObjectDevice)
        return id.instance == m_device.instance;
    const auto &types = listedTypes();
    return std::find(types.begin(), types.end(), id.type) != types.end() && object(id) != nullptr;
}

std::vector<ObjectId> ObjectDatabase::objectList() const
{
    // The device comes first, so it is element 1 of the object list even when nothing else is
    // stored.
    std::vector<ObjectId> list{deviceId()};
    for (const quint16 type : listedTypes()) {
        if (type == ObjectDevice)
            continue;
        // Relies on the map being sorted by type and then instance: the search lands on the lowest
        // instance of the type, and the walk ends at the first key of another type. Stored
        // instances 5 and 1 of one type are therefore listed as 1, 5.
        for (auto it = m_objects.lower_bound(std::make_pair(type, quint32(0)));
             it != m_objects.end() && it->first.first == type; ++it)
            list.push_back(it->second.id);
    }
    return list;
}

// Compares names byte for byte, so case matters. If several objects share a name, the device wins,
// then the first one in object list order.
std::optional<ObjectId> ObjectDatabase::findByName(const QByteArray &name) const
{
    if (name == m_device.name)
        return deviceId();
    for (const ObjectId &id : objectList()) {
        // The list starts with the device, for which this lookup finds nothing; the null test
        // below skips it.
        const Object *candidate = object(id);
        if (candidate && candidate->name == name)
            return id;
    }
    return std::nullopt;
}

// Depends on the type alone and does not check that the object exists. A type without a case gets
// just the three common properties.
std::vector<quint32> ObjectDatabase::requiredProperties(const ObjectId &id) const
{
    std::vector<quint32> common{PropObjectIdentifier, PropObjectName, PropObjectType};
    std::vector<quint32> rest;
    switch (id.type) {
    case ObjectDevice:
        rest = {PropSystemStatus,
                PropVendorName,
                PropVendorIdentifier,
                PropModelName,
                PropFirmwareRevision,
                PropApplicationSoftwareVersion,
                PropProtocolVersion,
                PropProtocolRevision,
                PropProtocolServicesSupported,
                PropProtocolObjectTypesSupported,
                PropObjectList,
                PropMaxApduLengthAccepted,
                PropSegmentationSupported,
                PropApduTimeout,
                PropNumberOfApduRetries,
                PropDeviceAddressBinding,
                PropDatabaseRevision,
                PropPropertyList};
        break;
    case ObjectAnalogInput:
    case ObjectAnalogOutput:
    case ObjectAnalogValue:
        rest = {PropPresentValue, PropStatusFlags, PropEventState, PropOutOfService, PropUnits,
                PropPropertyList};
        break;
    case ObjectBinaryInput:
    case ObjectBinaryOutput:
        rest = {PropPresentValue, PropStatusFlags, PropEventState, PropOutOfService, PropPolarity,
                PropPropertyList};
        break;
    case ObjectBinaryValue:
        rest = {PropPresentValue, PropStatusFlags, PropEventState, PropOutOfService,
                PropPropertyList};
        break;
    case ObjectMultiStateInput:
    case ObjectMultiStateValue:
        rest = {PropPresentValue, PropStatusFlags, PropEventState, PropOutOfService,
                PropNumberOfStates, PropPropertyList};
        break;
    case ObjectIntegerValue:
        rest = {PropPresentValue, PropStatusFlags, PropUnits, PropPropertyList};
        break;
    case ObjectCharacterStringValue:
        rest = {PropPresentValue, PropStatusFlags, PropPropertyList};
        break;
    case ObjectStructuredView:
        rest = {PropNodeType, PropSubordinateList, PropPropertyList};
        break;
    default:
        break;
    }
    common.insert(common.end(), rest.begin(), rest.end());
    return common;
}

// The required properties followed by the optional ones, in the order the property list reports
// them. Reads and writes refuse whatever is absent here. A property added here also needs a case
// in the read code, or reading it still answers unknown property.
std::vector<quint32> ObjectDatabase::properties(const ObjectId &id) const
{
    std::vector<quint32> list = requiredProperties(id);
    switch (id.type) {
    case ObjectDevice:
        list.insert(list.end(), {PropLocation, PropDescription});
        break;
    case ObjectAnalogInput:
    case ObjectAnalogOutput:
    case ObjectAnalogValue:
    case ObjectBinaryInput:
    case ObjectBinaryOutput:
    case ObjectBinaryValue:
        list.insert(list.end(), {PropDescription, PropReliability});
        break;
    case ObjectMultiStateInput:
    case ObjectMultiStateValue:
        list.insert(list.end(), {PropDescription, PropReliability, PropStateText});
        break;
    case ObjectIntegerValue:
    case ObjectCharacterStringValue:
        list.insert(list.end(), {PropDescription, PropOutOfService});
        break;
    case ObjectStructuredView:
        list.insert(list.end(), {PropSubordinateNodeTypes, PropSubordinateRelationships});
        break;
    default:
        break;
    }
    return list;
}

// Reached from readProperty after the checks there, with the name, identifier, type and property
// list already handled. The array index matters for the object list alone, as the other properties
// here are single values or the empty binding list.
std::optional<Error> ObjectDatabase::readDeviceProperty(quint32 property, quint32 arrayIndex,
                                                        Writer &out) const
{
    switch (property) {
    case PropSystemStatus:
        out.enumerated(0); // operational
        return std::nullopt;
    case PropVendorName:
        out.characterString(VendorName);
        return std::nullopt;
    case PropVendorIdentifier:
        out.unsignedInt(VendorIdentifier);
        return std::nullopt;
    case PropModelName:
        out.characterString(m_device.modelName);
        return std::nullopt;
    case PropFirmwareRevision:
        out.characterString(m_device.firmwareRevision);
        return std::nullopt;
    case PropApplicationSoftwareVersion:
        out.characterString(m_device.applicationSoftwareVersion);
        return std::nullopt;
    case PropLocation:
        out.characterString(m_device.location);
        return std::nullopt;
    case PropDescription:
        out.characterString(QByteArray());
        return std::nullopt;
    case PropProtocolVersion:
        out.unsignedInt(ProtocolVersion);
        return std::nullopt;
    case PropProtocolRevision:
        out.unsignedInt(ProtocolRevision);
        return std::nullopt;
    case PropProtocolServicesSupported: {
        // Each position is a service number, so the length of 41 covers numbers 0 to 40.
        std::vector<bool> services(41, false);
        for (const int service : {12, 14, 15, 16, 26, 27, 33, 34})
            services[std::size_t(service)] = true;
        // Time synchronization is announced according to the device setting, unlike the fixed
        // services above.
        services[32] = m_device.timeSynchronization;
        out.bitString(services);
        return std::nullopt;
    }
    case PropProtocolObjectTypesSupported: {
        std::vector<bool> types(60, false);
        // The type number is used directly as the bit position, so a type added to the list must
        // have a number below 60.
        for (const quint16 type : listedTypes())
            types[type] = true;
        out.bitString(types);
        return std::nullopt;
    }
    case PropObjectList: {
        // The list is built afresh for each read. A client that walks it by index can see
        // positions shift if an object is created in between.
        const std::vector<ObjectId> list = objectList();
        return readArray(arrayIndex, list.size(), out,
                         [&](std::size_t i) { out.objectId(list[i]); });
    }
    case PropMaxApduLengthAccepted:
        out.unsignedInt(MaxApdu);
        return std::nullopt;
    case PropSegmentationSupported:
        out.enumerated(SegmentationNone);
        return std::nullopt;
    case PropApduTimeout:
        out.unsignedInt(m_device.apduTimeout);
        return std::nullopt;
    case PropNumberOfApduRetries:
        out.unsignedInt(m_device.apduRetries);
        return std::nullopt;
    case PropDeviceAddressBinding:
        return std::nullopt; // an empty list: this device binds to no other
    case PropDatabaseRevision:
        out.unsignedInt(0);
        return std::nullopt;
    default:
        return propertyError(ErrorUnknownProperty);
    }
}

std::optional<Error> ObjectDatabase::readProperty(const ObjectId &id, quint32 property,
                                                  quint32 arrayIndex, Writer &out) const
{
    if (!isVisible(id))
        return objectError(ErrorUnknownObject);
    const std::vector<quint32> known = properties(id);
    // Tested before the array index, so an unsupported property with an index is reported as
    // unknown and not as a non-array.
    if (std::find(known.begin(), known.end(), property) == known.end())
        return propertyError(ErrorUnknownProperty);
    const bool isArray = property == PropObjectList || property == PropStateText
            || property == PropSubordinateList || property == PropSubordinateNodeTypes
            || property == PropSubordinateRelationships || property == PropPropertyList;
    // Even index 0 is refused on a single value, because there is no length to report.
    if (!isArray && arrayIndex != PropArrayIndexAll)
        return propertyError(ErrorPropertyIsNotAnArray);

    // These properties are answered the same way for the device and stored objects, so they come
    // before the two part ways.
    switch (property) {
    case PropObjectIdentifier:
        out.objectId(id);
        return std::nullopt;
    case PropObjectType:
        out.enumerated(id.type);
        return std::nullopt;
    case PropPropertyList: {
        std::vector<quint32> listed;
        for (const quint32 candidate : known) {
            // The standard keeps these four out of the property list. An analog value has 11 known
            // properties, so index 0 answers 7 and index 1 gives the present value.
            if (candidate != PropObjectIdentifier && candidate != PropObjectName
                && candidate != PropObjectType && candidate != PropPropertyList)
                listed.push_back(candidate);
        }
        return readArray(arrayIndex, listed.size(), out,
                         [&](std::size_t i) { out.enumerated(listed[i]); });
    }
    default:
        break;
    }

    if (id.type == ObjectDevice) {
        if (property == PropObjectName) {
            out.characterString(m_device.name);
            return std::nullopt;
        }
        return readDeviceProperty(property, arrayIndex, out);
    }

    // Cannot be null here: the device has returned above, and isVisible has found the entry for
    // the other types.
    const Object &object = *this->object(id);
    switch (property) {
    case PropObjectName:
        out.characterString(object.name);
        return std::nullopt;
    case PropDescription:
        out.characterString(object.description);
        return std::nullopt;
    case PropStatusFlags:
        out.bitString(statusFlags(object));
        return std::nullopt;
    case PropEventState:
        out.enumerated(0); // normal
        return std::nullopt;
    case PropOutOfService:
        out.boolean(object.outOfService);
        return std::nullopt;
    case PropReliability:
        out.enumerated(object.reliability);
        return std::nullopt;
    case PropUnits:
        out.enumerated(object.units);
        return std::nullopt;
    case PropPolarity:
        out.enumerated(0); // normal
        return std::nullopt;
    case PropNumberOfStates:
        // Derived from the texts, so the count, the state text array and the range accepted on a
        // write stay in step.
        out.unsignedInt(quint32(object.stateTexts.size()));
        return std::nullopt;
    case PropStateText:
        return readArray(arrayIndex, std::size_t(object.stateTexts.size()), out,
                         [&](std::size_t i) { out.characterString(object.stateTexts[qsizetype(i)]); });
    case PropNodeType:
        out.enumerated(object.nodeType);
        return std::nullopt;
    case PropSubordinateList:
        // One element is two encoded identifiers, the device under context tag 0 and the object
        // under tag 1. The two arrays below use the same index, so element 2 of all three
        // describes the same subordinate.
        return readArray(arrayIndex, object.subordinates.size(), out, [&](std::size_t i) {
            out.contextObjectId(0, object.subordinates[i].device);
            out.contextObjectId(1, object.subordinates[i].object);
        });
    case PropSubordinateNodeTypes:
        return readArray(arrayIndex, object.subordinates.size(), out,
                         [&](std::size_t i) { out.enumerated(object.subordinates[i].nodeType); });
    case PropSubordinateRelationships:
        return readArray(arrayIndex, object.subordinates.size(), out, [&](std::size_t i) {
            out.enumerated(object.subordinates[i].relationship);
        });
    // The encoding depends on the object type, so it is chosen after the switch.
    case PropPresentValue:
        break;
    default:
        return propertyError(ErrorUnknownProperty);
    }

    if (isAnalogType(id.type))
        out.real(object.real);
    else if (isBinaryType(id.type))
        out.enumerated(object.active ? 1 : 0);
    else if (isMultiStateType(id.type))
        out.unsignedInt(object.state);
    else if (id.type == ObjectIntegerValue)
        out.signedInt(object.integer);
    else if (id.type == ObjectCharacterStringValue)
        out.characterString(object.text);
    else
        return propertyError(ErrorUnknownProperty);
    return std::nullopt;
}

// Nothing is changed until all checks have passed and the callback, if one is called, has agreed.
// The priority is checked but not stored: an object holds one value, and a later accepted write
// replaces it whatever its priority.
std::optional<Error> ObjectDatabase::writeProperty(const ObjectId &id, quint32 property,
                                                   quint32 arrayIndex, const Value &value,
                                                   quint32 priority)
{
    if (!isVisible(id))
        return objectError(ErrorUnknownObject);
    const std::vector<quint32> known = properties(id);
    if (std::find(known.begin(), known.end(), property) == known.end())
        return propertyError(ErrorUnknownProperty);
    if (priority < 1 || priority > 16)
        return propertyError(ErrorValueOutOfRange);

    const bool writableKind = id.type == ObjectAnalogValue || id.type == ObjectBinaryValue
            || id.type == ObjectMultiStateValue;
    // The property is already known for this type, so the answer is that access is denied, not
    // that the property is unknown. Out of service on an analog input can be read but not written.
    if (!writableKind || (property != PropPresentValue && property != PropOutOfService))
        return propertyError(ErrorWriteAccessDenied);
    if (arrayIndex != PropArrayIndexAll)
        return propertyError(ErrorPropertyIsNotAnArray);

    Object &object = *this->object(id.type, id.instance);
    // Switches the flag without a callback. While it is set, present value writes change the
    // stored value and skip the callbacks; clearing it changes the flag and sends nothing on.
    if (property == PropOutOfService) {
        if (value.tag != TagBoolean)
            return propertyError(ErrorInvalidDataType);
        object.outOfService = value.boolean;
        return std::nullopt;
    }

    switch (id.type) {
    case ObjectAnalogValue: {
        if (value.tag != TagReal)
            return propertyError(ErrorInvalidDataType);
        // A REAL may carry NaN or an infinity; no zone power or stored value can be one.
        if (!std::isfinite(value.real))
            return propertyError(ErrorValueOutOfRange);
        // Priority 6 is reserved for minimum on and off times.
        if (priority == 6)
            return propertyError(ErrorWriteAccessDenied);
        // The callback gets the old and the new value before the new one is stored. If the value
        // is 20 and a write of 55 is refused, the error goes back to the writer and 20 stays.
        // Without a callback, the value is stored directly.
        if (!object.outOfService && analogValueWritten) {
            if (auto refused = analogValueWritten(id.instance, object.real, value.real))
                return refused;
        }
        object.real = value.real;
        return std::nullopt;
    }
    case ObjectMultiStateValue: {
        if (value.tag != TagUnsigned)
            return propertyError(ErrorInvalidDataType);
        // States count from 1. Three texts accept 1 to 3, and an object without texts refuses any
        // state.
        if (value.unsignedValue < 1 || value.unsignedValue > quint32(object.stateTexts.size()))
            return propertyError(ErrorValueOutOfRange);
        // Checked after type and range, so a bad value on a locked object is reported as a bad
        // value.
        if (!object.writeEnabled)
            return propertyError(ErrorWriteAccessDenied);
        if (!object.outOfService && multiStateValueWritten) {
            if (auto refused =
                        multiStateValueWritten(id.instance, object.state, value.unsignedValue))
                return refused;
        }
        object.state = value.unsignedValue;
        return std::nullopt;
    }
    case ObjectBinaryValue: {
        if (value.tag != TagEnumerated)
            return propertyError(ErrorInvalidDataType);
        // An enumerated value can be any number, but a binary object knows just 0 for inactive and
        // 1 for active.
        if (value.unsignedValue > 1)
            return propertyError(ErrorValueOutOfRange);
        if (!object.writeEnabled)
            return propertyError(ErrorWriteAccessDenied);
        const bool active = value.unsignedValue == 1;
        if (!object.outOfService && binaryValueWritten) {
            if (auto refused = binaryValueWritten(id.instance, object.active, active))
                return refused;
        }
        object.active = active;
        return std::nullopt;
    }
    // The writable kinds admitted above all have a case, so a kind added there is denied here
    // until it gets its own.
    default:
        return propertyError(ErrorWriteAccessDenied);
    }
}

} // namespace Bacnet
