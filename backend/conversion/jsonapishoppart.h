// "shop_part" entity: one part (sheet) of the building plan. Pure functions, usable
// on any thread.
#pragma once

#include "model/jsonapientity.h"
#include "model/shoppart.h"

namespace JsonAPI::ShopPart {

QVariant toVariant(const Model::ShopPart &part);
// A missing name reads as the empty text, not as the default part name.
Model::ShopPart fromVariant(const Entity &entity);

} // namespace JsonAPI::ShopPart
