/*
 * Compares two buttons field by field; positions and sizes must match exactly, with no tolerance.
 */
#include "model/button.h"

namespace Model {

bool Button::operator==(const Button &other) const
{
    // The blueprint lists come last, so any earlier difference skips walking them.
    return uid == other.uid && partUid == other.partUid && name == other.name && x == other.x
           && y == other.y && width == other.width && height == other.height
           && onColor == other.onColor && offColor == other.offColor && toggle == other.toggle
           && visible == other.visible && sameInstances(blueprints, other.blueprints);
}

} // namespace Model
