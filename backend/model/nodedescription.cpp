/*
 * Builds the declarations that make up a node type's catalogue entry and looks them up by name.
 * The six lookups share one search template: the const overloads forward to the mutable ones,
 * which pass it the matching vector. Inputs and outputs use the same record but are searched
 * separately, so a name may occur in both.
 */
#include "nodedescription.h"

#include <QMetaType>

namespace Model {

namespace {

// Linear and case-sensitive; with duplicate names the earliest entry wins. The pointer goes into
// the vector itself, so it dangles once that vector reallocates or the entry is erased.
template<typename Declaration>
Declaration *findByName(std::vector<Declaration> &list, const QString &name)
{
    for (Declaration &declaration : list) {
        if (declaration.name == name)
            return &declaration;
    }
    return nullptr;
}

} // namespace

InputDeclaration::InputDeclaration(const QString &name, const QString &description,
                                   const std::vector<TypedValue::Type> &acceptedTypes,
                                   const QString &linkedProperty, const TypedValue &defaultValue,
                                   const QString &helpText)
    : name(name)
    , description(description)
    , helpText(helpText)
    , acceptedTypes(acceptedTypes)
    , linkedProperty(linkedProperty)
    , defaultValue(defaultValue)
{ }

InputDeclaration &InputDeclaration::setHelpText(const QString &text)
{
    helpText = text;
    return *this;
}

PropertyDeclaration::PropertyDeclaration(const QString &name, const QString &description,
                                         const TypedValue &defaultValue,
                                         const ValueLimits &valueLimits, const QString &helpText)
    : name(name)
    , description(description)
    , helpText(helpText)
    , defaultValue(defaultValue)
    , valueLimits(valueLimits)
{
    // The parameter shadows the member, so this-> is needed to change the stored limits. The type
    // comes from the default value, which therefore has to carry the intended type even when its
    // content doesn't matter.
    if (this->valueLimits.isVoid())
        this->valueLimits = ValueLimits(defaultValue.type);
}

PropertyDeclaration &PropertyDeclaration::setHelpText(const QString &text)
{
    helpText = text;
    return *this;
}

NodeDescription::NodeDescription(const QString &type, const QString &name)
    : type(type)
    , name(name)
{ }

const InputDeclaration *NodeDescription::findInput(const QString &name) const
{
    // Casting const away selects the mutable overload; without it this function would call itself
    // forever. The search only reads, and the result becomes const again on return.
    return const_cast<NodeDescription *>(this)->findInput(name);
}

const InputDeclaration *NodeDescription::findOutput(const QString &name) const
{
    return const_cast<NodeDescription *>(this)->findOutput(name);
}

const PropertyDeclaration *NodeDescription::findProperty(const QString &name) const
{
    return const_cast<NodeDescription *>(this)->findProperty(name);
}

InputDeclaration *NodeDescription::findInput(const QString &name)
{
    return findByName(inputs, name);
}

InputDeclaration *NodeDescription::findOutput(const QString &name)
{
    return findByName(outputs, name);
}

PropertyDeclaration *NodeDescription::findProperty(const QString &name)
{
    return findByName(properties, name);
}

} // namespace Model
