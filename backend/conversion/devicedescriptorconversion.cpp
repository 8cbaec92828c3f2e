// The variant-map form of a configured device: the context in which device entry
// names are rendered, and the settings map other server parts read.
#include "model/devicedescriptor.h"

namespace Model {

QVariant DeviceDescriptor::toVariant(const DeviceDescriptor &descriptor)
{
    return QVariantMap{
            {QStringLiteral("url"), descriptor.url},
            {QStringLiteral("uid"), descriptor.uid.toString(QUuid::WithBraces)},
            {QStringLiteral("zoneUid"), descriptor.zoneUid.toString(QUuid::WithBraces)},
            {QStringLiteral("version"), descriptor.version},
            {QStringLiteral("address"), descriptor.address.toPlainVariant()},
            {QStringLiteral("data"), descriptor.persistentData},
            {QStringLiteral("radioUid"), descriptor.radioUid},
    };
}

} // namespace Model
