/*
 * Converts a running action field by field, with uids crossing as text and each property value
 * converting itself. Zones are a list in the entity but are read back into a set, so their order
 * is not kept. A change is held to its own rules, where the properties alone are not optional.
 */
#include "conversion/jsonapiactiveaction.h"

#include "conversion/attributereader.h"
#include "conversion/jsonapivalues.h"

#include <QStringList>
#include <QVariantList>

using namespace Qt::StringLiterals;

namespace JsonAPI {

QVariant ActiveAction::toVariant(const Model::ActiveAction &action)
{
    Entity entity(u"active_action"_s, uidText(action.uid));
    entity.setAttribute(u"blueprint_uid"_s, uidText(action.blueprintUid));
    entity.setAttribute(u"manual"_s, action.manual);
    QStringList zones;
    for (const QUuid &zone : action.zones)
        zones.append(uidText(zone));
    entity.setAttribute(u"zones"_s, zones);
    QVariantList properties;
    for (const Model::ExposedPropertyValue &value : action.properties)
        properties.append(value.toVariant());
    entity.setAttribute(u"properties"_s, properties);
    return entity.toVariant();
}

Model::ActiveAction ActiveAction::fromVariant(const Entity &entity)
{
    // Repeated zones fold into one, and a text that is no uid becomes the null uid: one good uid
    // and two malformed texts give two elements.
    QSet<QUuid> zones;
    for (const QString &zone : textsFromVariant(entity.attributes.value(u"zones"_s)))
        zones.insert(QUuid::fromString(zone));
    // Unlike the zones, the values keep their order and any repeats.
    std::vector<Model::ExposedPropertyValue> properties;
    for (const QVariant &element : listFromVariant(entity.attributes.value(u"properties"_s)))
        properties.push_back(Model::ExposedPropertyValue::fromVariant(element));
    return Model::ActiveAction(QUuid::fromString(entity.id),
                               uidFromVariant(entity.attributes.value(u"blueprint_uid"_s)),
                               entity.attribute<bool>(u"manual"_s), zones, properties);
}

Model::AttributeRules ActiveAction::changeRules()
{
    using Rule = Model::AttributeRule;
    // A change sets the values of the running instance; what it runs and where is its own,
    // and what the entity says of it names nothing the change takes.
    return {Rule::uid(u"blueprint_uid"_s).optional(), Rule::boolean(u"manual"_s).optional(),
            Rule::list(u"zones"_s, Rule::uid({})).optional(),
            Rule::list(u"properties"_s, exposedValueRule({}))};
}

} // namespace JsonAPI
