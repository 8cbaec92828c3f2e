import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM

// Enumeration editor: a menu of the limits' `items`, the value being the chosen index. While
// `editable`, the item list is edited in the host's `listEditDialog` and reported as new
// limits; an enumeration always keeps at least one item.
EM.MenuField {
    id: field

    property var fieldValue: 0
    property var definition: ({})
    property bool editable: false
    property string description
    readonly property var items: definition && definition.items ? Array.from(definition.items) : []

    signal propertyValueChanged(var value)
    signal enumListChanged(var limits)

    function editItems() {
        popup.close();
        listEditDialog.showEditor("string", false, items.slice(), 1, -1, function(list, type) {
            field.enumListChanged({"type": "enum", "items": list});
        });
    }

    label: description
    model: items
    selectedIndex: Number(fieldValue)
    popup.modal: true
    popup.dim: false
    popupFooter: editable ? editButton : null
    onItemSelected: index => {
        selectedIndex = Qt.binding(function() { return Number(field.fieldValue); });
        if (index >= 0 && index !== fieldValue)
            propertyValueChanged(index);
    }
    onClicked: {
        if (items.length === 0 && editable)
            editItems();
    }

    Component {
        id: editButton

        Controls.Button {
            flat: true
            highlighted: true
            text: qsTr("Редактировать")
            icon.source: FluidControls.Utils.iconUrl("editor/mode_edit")
            anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
            onClicked: field.editItems()
        }
    }
}
