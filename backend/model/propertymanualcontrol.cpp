/*
 * Converts control kinds to and from their enumerator names through the Qt meta-object, so a new
 * enumerator needs no change here, but renaming one changes the stored text.
 */
#include "propertymanualcontrol.h"

#include <QMetaEnum>

namespace Model {

PropertyManualControl::PropertyManualControl(ControlType control)
    : control(control)
{ }

QString PropertyManualControl::controlTypeToString(PropertyManualControl control)
{
    return controlTypeToString(control.control);
}

QString PropertyManualControl::controlTypeToString(ControlType control)
{
    // valueToKey returns null for a value without an enumerator, which the next line replaces.
    const char *key = QMetaEnum::fromType<ControlType>().valueToKey(control);
    return QLatin1StringView(key ? key : "ControlNone");
}

PropertyManualControl::ControlType PropertyManualControl::controlTypeFromString(const QString &text)
{
    // Exact names only: QMetaEnum::keyToValue would also take scoped spellings.
    const QMetaEnum meta = QMetaEnum::fromType<ControlType>();
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (text == QLatin1StringView(meta.key(i)))
            return ControlType(meta.value(i));
    }
    return ControlNone;
}

PropertyManualControl PropertyManualControl::controlFromString(const QString &text)
{
    // The constructor taking a ControlType wraps the result implicitly.
    return controlTypeFromString(text);
}

} // namespace Model
