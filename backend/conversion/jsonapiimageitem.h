// JSON:API entity "image_item": placement and flags of a picture on a plan part. The
// picture itself travels in key/value messages, never in the entity. Stateless free
// functions, usable on any thread.
#pragma once

#include "model/attributerule.h"
#include "model/imageitem.h"
#include "model/jsonapientity.h"

#include <QVariant>

namespace JsonAPI::ImageItem {

// Leaves the picture out.
QVariant toVariant(const Model::ImageItem &item);
// Never fails: a missing attribute reads as 0, false or empty (opacity too); no picture.
Model::ImageItem fromVariant(const Entity &entity);
// What a client's change of the record may carry under each attribute: the rules the
// reader of changes checks it against (conversion/attributereader.h).
Model::AttributeRules changeRules();

} // namespace JsonAPI::ImageItem
