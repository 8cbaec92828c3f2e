// "shop_part" entity: one part (sheet) of the building plan. Pure functions, usable
// on any thread.
#pragma once

#include "model/attributerule.h"
#include "model/jsonapientity.h"
#include "model/shoppart.h"

namespace JsonAPI::ShopPart {

QVariant toVariant(const Model::ShopPart &part);
// A missing name reads as the empty text, not as the default part name.
Model::ShopPart fromVariant(const Entity &entity);
// What a client's change of the record may carry under each attribute: the rules the
// reader of changes checks it against (conversion/attributereader.h).
Model::AttributeRules changeRules();

} // namespace JsonAPI::ShopPart
