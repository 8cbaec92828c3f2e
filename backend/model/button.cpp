#include "model/button.h"

#include <algorithm>

namespace Model {

namespace {

bool sameValue(const ExposedPropertyValue &a, const ExposedPropertyValue &b)
{
    return a.node == b.node && a.property == b.property && a.value == b.value
           && a.control == b.control;
}

bool sameInstance(const ActionBlueprintInstance &a, const ActionBlueprintInstance &b)
{
    return a.blueprint == b.blueprint && a.zones == b.zones
           && std::equal(a.properties.begin(), a.properties.end(), b.properties.begin(),
                         b.properties.end(), sameValue);
}

} // namespace

bool Button::operator==(const Button &other) const
{
    return uid == other.uid && partUid == other.partUid && name == other.name && x == other.x
           && y == other.y && width == other.width && height == other.height
           && onColor == other.onColor && offColor == other.offColor && toggle == other.toggle
           && visible == other.visible
           && std::equal(blueprints.begin(), blueprints.end(), other.blueprints.begin(),
                         other.blueprints.end(), sameInstance);
}

} // namespace Model
