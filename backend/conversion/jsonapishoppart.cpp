/*
 * Maps a shop part to its "shop_part" entity and back: the uid travels as the entity's id and the
 * name as the sole attribute, the only one changeRules lists.
 */
#include "conversion/jsonapishoppart.h"

#include "conversion/jsonapivalues.h"

using namespace Qt::StringLiterals;

namespace JsonAPI::ShopPart {

QVariant toVariant(const Model::ShopPart &part)
{
    Entity entity(u"shop_part"_s, uidText(part.uid));
    entity.setAttribute(u"name"_s, part.name);
    return entity.toVariant();
}

Model::ShopPart fromVariant(const Entity &entity)
{
    return Model::ShopPart(uidFromVariant(entity.id),
                           entity.attributes.value(u"name"_s).toString());
}

Model::AttributeRules changeRules()
{
    return {Model::AttributeRule::text(u"name"_s)};
}

} // namespace JsonAPI::ShopPart
