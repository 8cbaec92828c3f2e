/*
 * Builds a descriptor by copying each argument into the field of the same name; null identifiers
 * and any version number are stored as given.
 */
#include "model/devicedescriptor.h"

namespace Model {

DeviceDescriptor::DeviceDescriptor(const QUrl &url, const QUuid &uid, const QUuid &zoneUid,
                                   int version, const TypedValue &address,
                                   const QVariantMap &persistentData, const QUuid &radioUid)
    : url(url)
    , uid(uid)
    , zoneUid(zoneUid)
    , version(version)
    , address(address)
    , persistentData(persistentData)
    , radioUid(radioUid)
{ }

} // namespace Model
