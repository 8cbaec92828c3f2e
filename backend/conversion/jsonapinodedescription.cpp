/*
 * Converts one node type's description to an entity and back, with the type as the entity's id and
 * not as an attribute. The three declaration lists go through a pair of templates that leave each
 * element's form to the declaration's own toVariant and fromVariant, so a new field of a
 * declaration needs no change here.
 */
#include "conversion/jsonapinodedescription.h"

#include "conversion/jsonapivalues.h"

#include <QVariantList>

using namespace Qt::StringLiterals;

namespace JsonAPI {

namespace {

template<typename Declaration>
QVariantList declarationsToList(const std::vector<Declaration> &declarations)
{
    QVariantList list;
    for (const Declaration &declaration : declarations)
        list.append(declaration.toVariant());
    return list;
}

// The element type cannot be deduced from a QVariant, so callers have to name it. Each list
// element yields one declaration, even a mistyped one, which keeps positions in the list
// unchanged.
template<typename Declaration>
std::vector<Declaration> declarationsFromList(const QVariant &value)
{
    std::vector<Declaration> declarations;
    for (const QVariant &element : listFromVariant(value))
        declarations.push_back(Declaration::fromVariant(element));
    return declarations;
}

} // namespace

QVariant NodeDescription::toVariant(const Model::NodeDescription &description)
{
    Entity entity(u"node_description"_s, description.type);
    entity.setAttribute(u"name"_s, description.name);
    entity.setAttribute(u"help_text"_s, description.helpText);
    entity.setAttribute(u"category"_s, description.category);
    entity.setAttribute(u"inputs"_s, declarationsToList(description.inputs));
    entity.setAttribute(u"outputs"_s, declarationsToList(description.outputs));
    entity.setAttribute(u"properties"_s, declarationsToList(description.properties));
    return entity.toVariant();
}

Model::NodeDescription NodeDescription::fromVariant(const Entity &entity)
{
    // The type is taken from the id, so an entity without an id gives a description with an empty
    // type.
    Model::NodeDescription description(entity.id, entity.attribute<QString>(u"name"_s));
    description.helpText = entity.attribute<QString>(u"help_text"_s);
    description.category = entity.attribute<QString>(u"category"_s);
    description.inputs
            = declarationsFromList<Model::InputDeclaration>(entity.attributes.value(u"inputs"_s));
    // Outputs use the same declaration type as inputs.
    description.outputs
            = declarationsFromList<Model::InputDeclaration>(entity.attributes.value(u"outputs"_s));
    description.properties = declarationsFromList<Model::PropertyDeclaration>(
            entity.attributes.value(u"properties"_s));
    return description;
}

} // namespace JsonAPI
