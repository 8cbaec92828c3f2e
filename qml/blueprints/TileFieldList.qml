import QtQuick
import VuraroduRozovedo as EM

// A list value as one read-only text; a click edits it in the host's `listEditDialog`, which
// follows this field's value while it is open. The field stores nothing itself: an accepted
// list is reported, a cancelled edit reports nothing. A list accepted over another station's
// change of it, which the dialog named, is reported and then `takenOverAnotherStation`: the
// host's merge counts it as a clash, said again when the host saves.
EM.TextField {
    id: field

    property var fieldValue: []
    property string displayValue: ""
    property var definition
    property string description
    property bool canEditType: false
    readonly property int minLength: definition && definition.minLength !== undefined
                                     ? Number(definition.minLength) : 0
    readonly property int maxLength: definition && definition.maxLength !== undefined
                                     ? Number(definition.maxLength) : -1
    readonly property int length: fieldValue && fieldValue.length !== undefined ? fieldValue.length : 0

    signal propertyValueChanged(var value)
    signal listTypeChanged(string type)
    signal takenOverAnotherStation()

    function openEditor() {
        const limits = definition && definition.elementLimits !== undefined
                ? definition.elementLimits : (definition ? definition.listType : undefined);
        const current = fieldValue && fieldValue.length !== undefined ? Array.from(fieldValue) : [];
        listEditDialog.showEditor(limits, canEditType, current, minLength, maxLength,
                                  function(list, type, overAnotherStation) {
                                      if (field.canEditType)
                                          field.listTypeChanged(type);
                                      field.propertyValueChanged(list);
                                      if (overAnotherStation === true)
                                          field.takenOverAnotherStation();
                                  },
                                  { "owner": field, "name": description });
    }

    label: description
    readOnly: true
    text: displayValue !== "" ? displayValue : JSON.stringify(fieldValue === undefined ? [] : fieldValue)
    textInput.enabled: false
    textInput.selectByMouse: false
    background.enabled: true
    background.z: 10
    hasError: length < minLength || (maxLength >= 0 && length > maxLength)
    onClicked: openEditor()
}
