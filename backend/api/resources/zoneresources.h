// The "zones" resource (the areas of the plan, record pattern of recordresource.h, guarded
// by the zone whitelist) and the "zone_image" resource (the picture of a zone drawn as an
// image: uploaded with its zone as a key/value message, read back by its SHA-256 digest).
// Handlers run on the endpoints' request pool.
#pragma once

#include "api/resources/recordresource.h"
#include "model/zone.h"

namespace ZoneResources {

RecordResource::RecordKind<Model::Zone> zones(const JsonAPIDispatcher &dispatcher);

// Get-one of "zone_image": the link id is the digest's hexadecimal text.
JsonAPIDispatcher::Reply getImage(const JsonAPIDispatcher &dispatcher,
                                  const JsonAPI::Request &request);
// Post of "zone_image": replaces the uploaded zone as a whole and stores its picture.
JsonAPIDispatcher::Reply postImage(const JsonAPIDispatcher &dispatcher,
                                   const JsonAPI::Request &request);

} // namespace ZoneResources
