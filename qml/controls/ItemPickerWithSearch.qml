import QtQuick
import VuraroduRozovedo as EM

// ItemPicker for long lists: the rows open in a centred window with a search field.
EM.MenuFieldWithSearch {
    id: picker

    property string selectorRole: "display"
    property string selector: ""
    readonly property var selectedItem: behaviour.observer.item ?? null
    property bool canSelectNothing: true
    property var monitoredRoles: []

    selectedIndex: behaviour.observer.currentIndex

    ItemPickerBehaviour {
        id: behaviour

        picker: picker
    }
}
