/*
 * Goes through the record's own variant map in both directions instead of touching its zones and
 * properties directly, so the conversion of single elements stays with the record. Writing moves
 * the blueprint from the map to the entity's id, and reading puts it back under its key.
 */
#include "conversion/jsonapiactionblueprintinstance.h"

#include "conversion/attributereader.h"
#include "conversion/jsonapivalues.h"

using namespace Qt::StringLiterals;

namespace JsonAPI::ActionBlueprintInstance {

namespace {

const QString blueprintKey = u"blueprint"_s;
// Names both the entry in the record's map and the entity's attribute, so a new spelling must suit
// both.
const QString zonesKey = u"zones"_s;
const QString propertiesKey = u"properties"_s;

} // namespace

QVariant toVariant(const Model::ActionBlueprintInstance &instance)
{
    // The instance map carries the blueprint too; here the id does.
    const QVariantMap map = instance.toVariant().toMap();
    Entity entity(u"oneshot_blueprint"_s, uidText(instance.blueprint));
    entity.setAttribute(zonesKey, map.value(zonesKey));
    entity.setAttribute(propertiesKey, map.value(propertiesKey));
    return entity.toVariant();
}

Model::ActionBlueprintInstance fromVariant(const Entity &entity)
{
    return Model::ActionBlueprintInstance::fromVariant(
            QVariantMap{{blueprintKey, QVariant::fromValue(uidFromVariant(entity.id))},
                        {zonesKey, listFromVariant(entity.attributes.value(zonesKey))},
                        {propertiesKey, listFromVariant(entity.attributes.value(propertiesKey))}});
}

Model::AttributeRules changeRules()
{
    // The blueprint travels as the id.
    return blueprintInstanceRules({});
}

} // namespace JsonAPI::ActionBlueprintInstance
