import QtQuick
import VuraroduRozovedo as EM

// Number editor within the limits' `min` and `max` (the safe integer range without them),
// whole numbers for "integer". Every edit that changes the number is reported at once; a typed
// number past the limits stays as typed and marked, and counts in `errorTally` (the page's
// tally, which refuses the save) or in the owner's own check of `hasError`.
EM.Spinbox {
    id: field

    property var fieldValue: 0
    property var definition: ({})
    property string description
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
