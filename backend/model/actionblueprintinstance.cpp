/*
 * Finds and compares the property values that a blueprint instance or a running action carries.
 * Values sit in plain vectors and are looked up by a key computed on demand, so both structures
 * share the same linear search. Comparison takes the fields themselves and is built up from value
 * to instance to list.
 */
#include "actionblueprintinstance.h"

#include <algorithm>

namespace Model {

namespace {

// Nothing keeps keys unique; with duplicates the earliest value wins and later ones stay hidden.
// The pointer refers into the given vector and lasts only until that vector changes its storage.
const ExposedPropertyValue *firstWithKey(const std::vector<ExposedPropertyValue> &values,
                                         const QString &key)
{
    for (const ExposedPropertyValue &value : values) {
        if (value.key() == key)
            return &value;
    }
    return nullptr;
}

std::optional<ExposedPropertyValue> copyWithKey(const std::vector<ExposedPropertyValue> &values,
                                                const QString &key)
{
    if (const ExposedPropertyValue *value = firstWithKey(values, key))
        return *value;
    return std::nullopt;
}

bool sameValue(const ExposedPropertyValue &a, const ExposedPropertyValue &b)
{
    return a.node == b.node && a.property == b.property && a.value == b.value
           && a.control == b.control;
}

// Zones are sets, so their order is irrelevant, but properties compare by position: the same two
// values swapped make the instances differ.
bool sameInstance(const ActionBlueprintInstance &a, const ActionBlueprintInstance &b)
{
    return a.blueprint == b.blueprint && a.zones == b.zones
           && std::equal(a.properties.begin(), a.properties.end(), b.properties.begin(),
                         b.properties.end(), sameValue);
}

} // namespace

bool sameInstances(const std::vector<ActionBlueprintInstance> &a,
                   const std::vector<ActionBlueprintInstance> &b)
{
    // With both end iterators given, lists of different length compare unequal instead of reading
    // past the shorter one.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameInstance);
}

ExposedPropertyValue::ExposedPropertyValue(const QUuid &node, const QString &property,
                                           const TypedValue &value,
                                           std::optional<ControlType> control)
    : node(node)
    , property(property)
    , value(value)
    , control(control)
{ }

// The null node marks the property text as a global name, which key() relies on.
ExposedPropertyValue::ExposedPropertyValue(const QString &property, const TypedValue &value,
                                           std::optional<ControlType> control)
    : ExposedPropertyValue(QUuid(), property, value, control)
{ }

// A value "level" without a node has the key "level"; with a node it is "{uid}|level", braces
// included. Lookups compare this text exactly, so a key built elsewhere needs the same braces and
// separator.
QString ExposedPropertyValue::key() const
{
    if (node.isNull())
        return property;
    return node.toString(QUuid::WithBraces) + u'|' + property;
}

ActionBlueprintInstance::ActionBlueprintInstance(
        const QUuid &blueprint, const std::vector<ExposedPropertyValue> &properties,
        const QSet<QUuid> &zones)
    : blueprint(blueprint)
    , properties(properties)
    , zones(zones)
{ }

ExposedPropertyValue *ActionBlueprintInstance::findProperty(const QString &key)
{
    // Casting const away is sound because the vector is a member of this non-const object.
    // Changing node or property through the pointer also changes the key the value is found by.
    return const_cast<ExposedPropertyValue *>(firstWithKey(properties, key));
}

std::optional<ExposedPropertyValue> ActionBlueprintInstance::propertyValue(const QString &key) const
{
    return copyWithKey(properties, key);
}

ActiveAction::ActiveAction(const QUuid &uid, const QUuid &blueprintUid, bool manual,
                           const QSet<QUuid> &zones,
                           const std::vector<ExposedPropertyValue> &properties)
    : uid(uid)
    , blueprintUid(blueprintUid)
    , manual(manual)
    , zones(zones)
    , properties(properties)
{ }

// Returns a copy, so changing it leaves the report as it was.
std::optional<ExposedPropertyValue> ActiveAction::propertyValue(const QString &key) const
{
    return copyWithKey(properties, key);
}

} // namespace Model
