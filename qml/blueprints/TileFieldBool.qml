import QtQuick
import VuraroduRozovedo as EM

// Yes/no editor of a boolean value. It writes nothing: a choice that differs from the value is
// reported, and the host passes the stored value back.
EM.MenuField {
    id: field

    property var fieldValue: false
    property string description

    signal propertyValueChanged(var value)

    label: description
    model: [qsTr("Нет"), qsTr("Да")]
    selectedIndex: fieldValue ? 1 : 0
    onItemSelected: index => {
        const chosen = index === 1;
        // The entry shows the value again until the host stores the new one.
        selectedIndex = Qt.binding(function() { return field.fieldValue ? 1 : 0; });
        if (index >= 0 && chosen !== fieldValue)
            propertyValueChanged(chosen);
    }
}
