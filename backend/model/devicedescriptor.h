// The stored configuration of one device, end device or gateway alike, as the
// configuration store, the API and the client exchange it. Plain value, any thread.
#pragma once

#include "model/typedvalue.h"

#include <QMetaType>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>

namespace Model {

struct DeviceDescriptor
{
    DeviceDescriptor() = default;
    DeviceDescriptor(const QUrl &url, const QUuid &uid, const QUuid &zoneUid, int version,
                     const TypedValue &address, const QVariantMap &persistentData,
                     const QUuid &radioUid);

    // The variant-map form: the context in which device entry names are rendered.
    // Defined in tarvik_conversion.
    static QVariant toVariant(const DeviceDescriptor &descriptor);

    bool operator==(const DeviceDescriptor &other) const = default;

    QUrl url; // the device component of the type, relative to the components folder
    QUuid uid;
    QUuid zoneUid; // null for none; gateways have none
    int version = 0; // version of the type descriptor the device was configured with
    TypedValue address = TypedValue::fromInteger(0);
    QVariantMap persistentData; // keyed by the parameter names of the device type
    QUuid radioUid; // the gateway the device is attached to; null for gateways
};

} // namespace Model

Q_DECLARE_METATYPE(Model::DeviceDescriptor)
