// The "image_items" resource: pictures placed on the sheets of the plan. Records follow the
// pattern of recordresource.h, except that get-all lists them without pictures, get-one
// answers only the picture as a key/value message, and new items arrive only as key/value
// uploads. An item is guarded in the zone whitelist by its own uid, a new one by its sheet.
// Handlers run on the endpoints' request pool.
#pragma once

#include "api/resources/recordresource.h"
#include "model/imageitem.h"

namespace ImageItemResources {

RecordResource::RecordKind<Model::ImageItem> imageItems(const JsonAPIDispatcher &dispatcher);

JsonAPIDispatcher::Reply getOne(const JsonAPIDispatcher &dispatcher,
                                const JsonAPI::Request &request);
JsonAPIDispatcher::Reply getAll(const JsonAPIDispatcher &dispatcher,
                                const JsonAPI::Request &request);
// An upload adds one item; JSON entities change existing items only.
JsonAPIDispatcher::Reply post(const JsonAPIDispatcher &dispatcher, const JsonAPI::Request &request);

// The item an upload message describes (attributes of its "binary_wrapper" entity).
Model::ImageItem fromUpload(const JsonAPI::Entity &upload);

} // namespace ImageItemResources
