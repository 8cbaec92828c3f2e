// JSON:API entities of the 3D scene: "view_3d_material", "view_3d_texture",
// "view_3d_item" and the whole "view_3d_bundle"; and the key/value messages that carry
// a mesh or an image, which never travel inside an entity. Stateless free functions,
// usable on any thread.
#pragma once

#include "model/attributerule.h"
#include "model/jsonapientity.h"
#include "model/keyvaluemessage.h"
#include "model/view3dbundle.h"

#include <QVariant>

namespace JsonAPI::View3DMaterial {
QVariant toVariant(const Model::View3DMaterial &material);
// Every field is read: a missing attribute gives 0, an empty text, BackFaceCulling or
// Default, not the record's defaults.
Model::View3DMaterial fromVariant(const Entity &entity);
} // namespace JsonAPI::View3DMaterial

namespace JsonAPI::View3DTexture {
QVariant toVariant(const Model::View3DTexture &texture);
Model::View3DTexture fromVariant(const Entity &entity);
} // namespace JsonAPI::View3DTexture

namespace JsonAPI::View3DItem {
QVariant toVariant(const Model::View3DItem &item);
// The proxy kind follows which proxy key is present ("zone_proxy" wins).
Model::View3DItem fromVariant(const Entity &entity);
// What a client's change of the record may carry under each attribute: the rules the
// reader of changes checks it against (conversion/attributereader.h).
Model::AttributeRules changeRules();
} // namespace JsonAPI::View3DItem

namespace JsonAPI::View3DBundle {
// Leaves the model and image tables out; the reader leaves them empty.
QVariant toVariant(const Model::View3DBundle &bundle);
Model::View3DBundle fromVariant(const Entity &entity);
} // namespace JsonAPI::View3DBundle

namespace JsonAPI::View3DModel {
// Appends "data"; the "topic" pair is the message builder's.
void toMessage(KeyValueMessage &message, const Model::View3DModel &model);
Model::View3DModel fromMessage(const KeyValueMessage &message);
} // namespace JsonAPI::View3DModel

namespace JsonAPI::View3DImage {
// Appends "data", then "type" as UTF-8.
void toMessage(KeyValueMessage &message, const Model::View3DImage &image);
Model::View3DImage fromMessage(const KeyValueMessage &message);
} // namespace JsonAPI::View3DImage
