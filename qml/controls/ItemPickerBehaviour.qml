import QtQuick
import VuraroduRozovedo as EM

// What ItemPicker and ItemPickerWithSearch share: the row observer that follows the row whose
// `selectorRole` value is the picker's `selector` across re-sorting, filtering and refreshes,
// the picking of a row, and the settling of a picker that may not be empty on its first row.
QtObject {
    id: behaviour

    // The menu field with the picker's properties (selectorRole, selector, canSelectNothing,
    // monitoredRoles).
    required property Item picker

    readonly property EM.ModelItemObserver observer: EM.ModelItemObserver {
        sourceModel: behaviour.picker.model
        followRoleName: behaviour.picker.selectorRole
        followValue: behaviour.picker.selector
        followItemAfterSort: true
        roles: behaviour.picker.monitoredRoles
    }

    // The field assigns its selected index itself on a click or an arrow key: the index then
    // follows the observer again.
    function followObserver() {
        picker.selectedIndex = Qt.binding(function() { return behaviour.observer.currentIndex; });
    }

    // Rows of the whole model: the search picker's `count` is that of the rows found.
    function rowCount() {
        return picker.delegateModel.items.count;
    }

    function valueAt(index) {
        const row = picker.get(index);
        const value = row ? row[picker.selectorRole] : undefined;
        return value === undefined || value === null ? "" : String(value);
    }

    function pick(index) {
        if (index !== observer.currentIndex && index >= 0 && index < rowCount())
            picker.selector = valueAt(index);
        followObserver();
    }

    function settle() {
        if (picker.canSelectNothing || rowCount() <= 0)
            return;
        const current = observer.currentIndex;
        if (current >= 0 && valueAt(current) === picker.selector)
            return;
        if (observer.indexByField(picker.selectorRole, picker.selector) < 0)
            picker.selector = valueAt(0);
    }

    property Connections fieldConnections: Connections {
        target: behaviour.picker

        function onItemSelected(index) { behaviour.pick(index); }
        // Later: the observer and the field's delegate model both take in the change first.
        function onCountChanged() { Qt.callLater(behaviour.settle); }
        function onCanSelectNothingChanged() { Qt.callLater(behaviour.settle); }
        function onSelectedIndexChanged() {
            if (behaviour.picker.selectedIndex < 0) {
                behaviour.picker.selectedText = "";
                behaviour.picker.selectedIcon = "";
            }
        }
    }

    Component.onCompleted: Qt.callLater(settle)
}
