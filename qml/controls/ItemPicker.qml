import QtQuick
import VuraroduRozovedo as EM

// The drop-down that picks one row of a list model by the value of one of its roles (as a
// rule "uid"): `selector` is both the stored reference it starts from and the value it
// reports, and the picker keeps to that row while the model is re-sorted, filtered or
// refreshed. A picker that may not be empty settles on the first row whenever its value is
// missing from the model.
EM.MenuField {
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
