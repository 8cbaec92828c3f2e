import QtQuick
import VuraroduRozovedo as EM

// Number editor within the limits' `min` and `max` (the safe integer range without them),
// whole numbers for "integer". Every edit that changes the number is reported at once. Given
// the tally of the page that saves it, a typed number past the limits stays as typed and
// marked and counts there (the page refuses to save), where it is never put at the limit in
// its place; without one the field clamps, for the owners that check nothing.
EM.Spinbox {
    id: field

    property var fieldValue: 0
    property var definition: ({})
    property string description
    property var errorTally: null

    clampsTyped: errorTally === null

    EM.FieldErrorTally {
        tally: field.errorTally
        inError: field.hasError
    }

    signal propertyValueChanged(var value)

    function bound(key, fallback) {
        const limits = definition || {};
        const value = limits[key];
        return value === undefined || value === null || isNaN(Number(value)) ? fallback : Number(value);
    }

    label: description
    decimals: definition && definition.type === "integer" ? 0 : 9
    minimumValue: bound("min", -9007199254740991)
    maximumValue: bound("max", 9007199254740991)
    value: Number(fieldValue) || 0
    onValueChanged: {
        if (value !== fieldValue)
            propertyValueChanged(value);
    }
}
