/*
 * Converts an action blueprint between its model form and the JSON:API entity, and supplies the
 * rules a client's change of one is checked by. Writing goes down from entity to nodes to inputs,
 * outputs and properties, and reading mirrors it key by key, so a key must be the same in the
 * writer, the reader and the rules. The extended form reuses all of this for the blueprint itself
 * and for each dependency, which travels as a whole entity in the relationship's meta. No state is
 * kept between calls. For a change, the rules come first, and unfitLimits then looks at integer
 * bounds the rules take as plain numbers.
 */
#include "conversion/jsonapiblueprint.h"

#include "conversion/attributereader.h"
#include "conversion/jsonapivalues.h"
#include "model/entityref.h"
#include "model/typedvalue.h"
#include "model/valuelimits.h"

#include <QVariantList>
#include <QStringList>
#include <QVariantMap>

#include <limits>

using namespace Qt::StringLiterals;

namespace JsonAPI {

namespace {

// Written as the type of every blueprint entity here, nested ones included; the readers below do
// not compare an entity's type with it.
const QString entityType = u"action_blueprint"_s;

// The keys here are read back by nodeFromMap and named again in the input rule of
// ActionBlueprint::changeRules. One renamed here alone would be read as an empty text or a null
// uid, without an error.
QVariantMap inputToMap(const Model::NodeInputInstance &input)
{
    return {{u"name"_s, input.name},
            // The one uid of the entity that travels without braces.
            {u"connection_node"_s, input.connectionNode.toString(QUuid::WithoutBraces)},
            {u"connection_property"_s, input.connectionProperty}};
}

// Of all the members only the value limits depend on peerVersion; it is handed down from toVariant
// through nodeToMap for their sake.
QVariantMap propertyToMap(const Model::NodePropertyInstance &property,
                          const QVersionNumber &peerVersion)
{
    return {{u"name"_s, property.name},
            {u"user_description"_s, property.userDescription},
            {u"value"_s, property.value.toVariant()},
            {u"value_limits"_s, property.valueLimits.toVariant(peerVersion)},
            {u"exposed"_s, property.exposed},
            {u"global_name"_s, property.globalName},
            {u"control"_s, Model::PropertyManualControl::controlTypeToString(property.control)}};
}

// The three lists keep the order of the model, and reading appends in the same order, so positions
// survive a round trip. An empty list is still written, as an empty list.
QVariantMap nodeToMap(const Model::NodeInstance &node, const QVersionNumber &peerVersion)
{
    QVariantList inputs;
    for (const Model::NodeInputInstance &input : node.inputs)
        inputs.append(inputToMap(input));
    QVariantList outputs;
    for (const Model::NodeOutputInstance &output : node.outputs)
        outputs.append(QVariantMap{{u"name"_s, output.name}});
    QVariantList properties;
    for (const Model::NodePropertyInstance &property : node.properties)
        properties.append(propertyToMap(property, peerVersion));
    return {{u"uid"_s, uidText(node.uid)},
            {u"type"_s, node.type},
            {u"x"_s, node.x},
            {u"y"_s, node.y},
            {u"inputs"_s, inputs},
            {u"outputs"_s, outputs},
            {u"properties"_s, properties}};
}

// Counterpart of propertyToMap, but without a peer version: the limits are read from whatever form
// they arrive in. Missing keys give empty texts and false, since an invalid QVariant converts to
// those.
Model::NodePropertyInstance propertyFromMap(const QVariantMap &map)
{
    Model::NodePropertyInstance property(map.value(u"name"_s).toString());
    property.userDescription = map.value(u"user_description"_s).toString();
    property.value = Model::TypedValue::fromVariant(map.value(u"value"_s));
    property.valueLimits = Model::ValueLimits::fromVariant(map.value(u"value_limits"_s));
    property.exposed = map.value(u"exposed"_s).toBool();
    property.globalName = map.value(u"global_name"_s).toString();
    property.control = Model::PropertyManualControl::controlTypeFromString(
            map.value(u"control"_s).toString());
    return property;
}

// Reads what nodeToMap wrote. An element that is no map becomes an empty map and still adds an
// input, output or property with an empty name, so the positions of the later ones do not shift.
Model::NodeInstance nodeFromMap(const QVariantMap &map)
{
    Model::NodeInstance node(uidFromVariant(map.value(u"uid"_s)), map.value(u"type"_s).toString());
    node.x = map.value(u"x"_s).toDouble();
    node.y = map.value(u"y"_s).toDouble();
    for (const QVariant &element : listFromVariant(map.value(u"inputs"_s))) {
        const QVariantMap inputMap = element.toMap();
        // The reference points into node.inputs and holds only until the next emplace_back, so it
        // is filled within this pass of the loop and not kept.
        Model::NodeInputInstance &input
                = node.inputs.emplace_back(inputMap.value(u"name"_s).toString());
        input.connectionProperty = inputMap.value(u"connection_property"_s).toString();
        input.connectionNode = uidFromVariant(inputMap.value(u"connection_node"_s));
    }
    for (const QVariant &element : listFromVariant(map.value(u"outputs"_s)))
        node.outputs.emplace_back(element.toMap().value(u"name"_s).toString());
    for (const QVariant &element : listFromVariant(map.value(u"properties"_s)))
        node.properties.push_back(propertyFromMap(element.toMap()));
    return node;
}

// The limits of a property as the blueprint files hold them: which keys there are depends on
// the type, each taking its default when left out; the elements' limits of a list the same
// again.
Model::AttributeRule valueLimitsRule(const QString &name, int depth = 1)
{
    using Rule = Model::AttributeRule;
    Rule hint = enumerationRule<Model::InputHint>(
            u"inputHint"_s, int(Model::InputHint::None), int(Model::InputHint::Password),
            Model::ValueLimits::inputHintToString, Model::ValueLimits::inputHintFromString);
    // No hint is written as the empty text.
    hint.values.prepend(QString());
    QStringList entities;
    // Walks the kinds by their numbers, both ends included. This relies on Device being the
    // lowest, Unknown the highest and no gaps between; a kind numbered outside that range would be
    // missing from the texts a change may carry.
    for (int kind = int(Model::EntityKind::Device); kind <= int(Model::EntityKind::Unknown); ++kind)
        entities.append(Model::EntityRef::kindToString(Model::EntityKind(kind)));
    Model::AttributeRules members{
            Rule::enumeration(u"type"_s, typedValueTypes()).defaulted(),
            hint.defaulted(),
            Rule::number(u"min"_s).orNull().defaulted(),
            Rule::number(u"max"_s).orNull().defaulted(),
            Rule::integer(u"minLength"_s, std::numeric_limits<qint32>::min(),
                          std::numeric_limits<qint32>::max())
                    .defaulted(),
            Rule::integer(u"maxLength"_s, std::numeric_limits<qint32>::min(),
                          std::numeric_limits<qint32>::max())
                    .defaulted(),
            Rule::text(u"regex"_s).defaulted(),
            Rule::enumeration(u"listType"_s, typedValueTypes()).defaulted(),
            Rule::enumeration(u"entityType"_s, entities).defaulted(),
            // One text for peers before 4.10.0, a list of them since.
            Rule::any(u"filter"_s).defaulted(),
            Rule::boolean(u"required"_s).defaulted(),
            Rule::boolean(u"editable"_s).defaulted(),
            Rule::list(u"items"_s, Rule::text({})).defaulted()};
    // The depth ends the recursion. Called with 1, the rule gets an "elementLimits" member built
    // with 0, and that one gets none, so limits are described for a list and for its elements, but
    // not for lists within lists.
    if (depth > 0)
        members.push_back(valueLimitsRule(u"elementLimits"_s, depth - 1).defaulted());
    return Rule::object(name, members);
}

// Unlike the members of the value limits, none of a property's members is marked as defaulted, and
// only "value" may be null. The keys are those of propertyToMap.
Model::AttributeRule propertyRule()
{
    using Rule = Model::AttributeRule;
    return Rule::object(
            {}, {Rule::text(u"name"_s), Rule::text(u"user_description"_s),
                 Rule::typedValue(u"value"_s).orNull(),
                 valueLimitsRule(u"value_limits"_s),
                 Rule::boolean(u"exposed"_s), Rule::text(u"global_name"_s),
                 enumerationRule<Model::PropertyManualControl::ControlType>(
                         u"control"_s, Model::PropertyManualControl::ControlNone,
                         Model::PropertyManualControl::ControlMenu,
                         [](Model::PropertyManualControl::ControlType control) {
                             return Model::PropertyManualControl::controlTypeToString(control);
                         },
                         Model::PropertyManualControl::controlTypeFromString)});
}

} // namespace

// peerVersion reaches the limits of each property; everything else is written alike for all peers.
QVariant ActionBlueprint::toVariant(const Model::ActionBlueprint &blueprint,
                                    const QVersionNumber &peerVersion)
{
    Entity entity(entityType, uidText(blueprint.uid));
    entity.setAttribute(u"name"_s, blueprint.name);
    entity.setAttribute(u"system"_s, blueprint.system);
    QVariantList nodes;
    for (const Model::NodeInstance &node : blueprint.nodes)
        nodes.append(nodeToMap(node, peerVersion));
    entity.setAttribute(u"nodes"_s, nodes);
    return entity.toVariant();
}

// Takes the entity as it is and checks nothing; a change is held against changeRules and
// unfitLimits beforehand. Both forms of the entity can be read here, as relationships are not
// looked at.
Model::ActionBlueprint ActionBlueprint::fromVariant(const Entity &entity)
{
    // An id that is no uid gives a null uid here, not an error.
    Model::ActionBlueprint blueprint(entity.attribute<QString>(u"name"_s),
                                     QUuid::fromString(entity.id));
    blueprint.system = entity.attribute<bool>(u"system"_s);
    for (const QVariant &element : listFromVariant(entity.attributes.value(u"nodes"_s)))
        blueprint.nodes.push_back(nodeFromMap(element.toMap()));
    return blueprint;
}

// Mirrors the nesting of toVariant: nodes, and in each its inputs, outputs and properties. A key
// added to the writer and the reader needs its rule here as well. Rules with an empty name
// describe list elements, which have no key of their own.
Model::AttributeRules ActionBlueprint::changeRules()
{
    using Rule = Model::AttributeRule;
    const Rule input = Rule::object({}, {Rule::text(u"name"_s), Rule::uid(u"connection_node"_s),
                                         Rule::text(u"connection_property"_s)});
    return {Rule::text(u"name"_s), Rule::boolean(u"system"_s),
            Rule::list(u"nodes"_s,
                       Rule::object({}, {Rule::uid(u"uid"_s), Rule::text(u"type"_s),
                                         Rule::number(u"x"_s), Rule::number(u"y"_s),
                                         Rule::list(u"inputs"_s, input),
                                         Rule::list(u"outputs"_s,
                                                    Rule::object({}, {Rule::text(u"name"_s)})),
                                         Rule::list(u"properties"_s, propertyRule())}))};
}

namespace {

// Checks one limits object and then, by calling itself, the limits of its elements. Refusals are
// appended to what is already in refused, each under the path of the bound it concerns, such as
// "nodes/0/properties/2/value_limits/elementLimits/min".
void unfitLimitsInto(const QVariant &limits, const QString &path, AttributeRefusals &refused)
{
    const QVariantMap map = limits.toMap();
    // Bounds are held to whole numbers for the integer type alone: a "min" of 0.5 is fine for a
    // double and is not looked at there.
    if (map.value(u"type"_s) == Model::TypedValue::typeToString(Model::TypedValue::Integer)) {
        const Model::AttributeRule bound = Model::AttributeRule::integer(
                {}, double(Model::IntegerLimits::DefaultMin), double(Model::IntegerLimits::DefaultMax));
        for (const QString &key : {u"min"_s, u"max"_s}) {
            const QVariant value = map.value(key);
            // A bound that is missing or null is left out of the check, as the rules let both
            // through to mean that none is given.
            if (value.isValid() && !value.isNull()) {
                const AttributeRefusals found
                        = checkValue(bound, value, path + u'/' + key, ReadMode::Change);
                refused.insert(refused.end(), found.begin(), found.end());
            }
        }
    }
    // Outside the check of the type, because a list is not an integer itself while its elements
    // may be.
    if (map.contains(u"elementLimits"_s))
        unfitLimitsInto(map.value(u"elementLimits"_s), path + u"/elementLimits"_s, refused);
}

} // namespace

// Works on the raw attributes, before fromVariant turns the bounds into integers, since afterwards
// a wrapped bound looks like any other. It goes through the nodes of the given entity only. An
// empty result means that no bound was refused.
AttributeRefusals ActionBlueprint::unfitLimits(const Entity &entity)
{
    AttributeRefusals refused;
    const QVariantList nodes = listFromVariant(entity.attributes.value(u"nodes"_s));
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const QVariantList properties = listFromVariant(nodes[i].toMap().value(u"properties"_s));
        for (qsizetype j = 0; j < properties.size(); ++j) {
            // The indexes count from 0, so the third property of the first node is reported below
            // "nodes/0/properties/2/value_limits".
            unfitLimitsInto(properties[j].toMap().value(u"value_limits"_s),
                            u"nodes/%1/properties/%2/value_limits"_s.arg(i).arg(j), refused);
        }
    }
    return refused;
}

// Each dependency is written by the plain ActionBlueprint::toVariant, so the nesting is one level
// deep: what a dependency itself nests has to be in the same flat list.
QVariant BlueprintWithDependencies::toVariant(const Model::BlueprintWithDependencies &blueprint,
                                              const QVersionNumber &peerVersion)
{
    const QVariant plain = ActionBlueprint::toVariant(blueprint.blueprint, peerVersion);
    if (blueprint.dependencies.empty())
        return plain;
    // The finished variant is turned back into an entity so that the relationship can be added
    // without a second copy of the code that sets the attributes.
    Entity entity = Entity::fromVariant(plain);
    for (const Model::ActionBlueprint &dependency : blueprint.dependencies) {
        entity.setToManyRelationship(u"nested_node"_s, uidText(dependency.uid),
                                     ActionBlueprint::toVariant(dependency, peerVersion).toMap());
    }
    return entity.toVariant();
}

// Dependencies keep the order of the relationship's members, and nothing is dropped or merged: two
// members with the same uid give two dependencies.
Model::BlueprintWithDependencies BlueprintWithDependencies::fromVariant(const Entity &entity)
{
    Model::BlueprintWithDependencies result;
    result.blueprint = ActionBlueprint::fromVariant(entity);
    // The blueprint is taken from the member's meta, which holds the whole entity; the member's
    // own id and type are not used.
    for (const ResourceIdentifier &member : entity.relationship(u"nested_nodes"_s))
        result.dependencies.push_back(
                ActionBlueprint::fromVariant(Entity::fromVariant(member.meta)));
    return result;
}

// The attribute rules of the plain form are taken over unchanged and applied once more to the
// attributes within each member's meta, so a nested blueprint is held to the same rules as the
// outer one. The relationship is optional because the plain form has none.
Model::AttributeRules BlueprintWithDependencies::changeRules()
{
    using Rule = Model::AttributeRule;
    Model::AttributeRules rules = ActionBlueprint::changeRules();
    // Each nested blueprint as a whole entity, read as a blueprint is.
    rules.push_back(
            Rule::list(relationshipsPrefix() + u"nested_nodes"_s,
                       Rule::object({}, {Rule::any(u"type"_s).optional().asServedOnly(),
                                         Rule::any(u"id"_s).optional().asServedOnly(),
                                         Rule::object(u"meta"_s,
                                                      {Rule::any(u"type"_s).optional().asServedOnly(),
                                                       Rule::any(u"id"_s).optional().asServedOnly(),
                                                       Rule::object(u"attributes"_s,
                                                                    ActionBlueprint::changeRules())})}))
                    .optional());
    return rules;
}

} // namespace JsonAPI
