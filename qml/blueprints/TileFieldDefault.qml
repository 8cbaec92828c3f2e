import QtQuick
import VuraroduRozovedo as EM

// Read-only view of a value that has no editor of its own: its compact JSON text.
EM.TextField {
    id: field

    property var fieldValue
    property var definition
    property string description
    readonly property string displayValue: fieldValue === undefined ? "" : JSON.stringify(fieldValue)

    signal propertyValueChanged(var value)

    label: description
    readOnly: true
    text: displayValue
}
