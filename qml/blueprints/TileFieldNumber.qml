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
    // The number the owner holds: what it handed in, or what was last reported to it. A typed
    // number past the limits takes the value back to where the edit began, which the owner
    // is told too, though its own value never went there.
    property real reportedValue: 0
    onFieldValueChanged: reportedValue = Number(fieldValue) || 0
    Component.onCompleted: reportedValue = Number(fieldValue) || 0
    onValueChanged: {
        if (value === reportedValue)
            return;
        reportedValue = value;
        propertyValueChanged(value);
    }
}
