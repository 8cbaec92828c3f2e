pragma Singleton
import QtQuick
import QtQuick.Controls as Controls
import Fluid.Controls as FluidControls

// The client's shared picker dialogs (one loaded at a time) and its one context menu, so that
// controls need not each carry their own.
QtObject {
    id: globalDialogs

    property int contextMenuOpenings: 0

    property Loader dialogLoader: Loader {
        active: true
    }

    property Controls.Menu globalContextMenu: Controls.Menu {
        id: menu

        property var menuItems: []
        property var callback: function() {}

        Instantiator {
            model: menu.menuItems
            delegate: FluidControls.ListItem {
                readonly property var entry: modelData
                readonly property bool isText: typeof entry === "string"

                width: menu.availableWidth
                text: isText ? entry : entry.text !== undefined ? entry.text : "<Text error>"
                showDivider: !isText && entry.divider === true
                enabled: isText || entry.enabled !== false
                onClicked: globalDialogs.chooseContextMenuEntry(index)
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            // The Instantiator destroys its objects itself.
            onObjectRemoved: (index, object) => {
                for (let i = 0; i < menu.count; ++i) {
                    if (menu.itemAt(i) === object) {
                        menu.takeItem(i);
                        break;
                    }
                }
            }
        }
    }

    function chooseContextMenuEntry(index) {
        const callback = globalContextMenu.callback;
        if (typeof callback === "function")
            callback(index);
        globalContextMenu.dismiss();
        // Later, so that the clicked entry is not destroyed inside its own click handler; a
        // menu opened by the callback keeps its own entries.
        const opening = contextMenuOpenings;
        Qt.callLater(function() {
            if (opening !== contextMenuOpenings)
                return;
            globalContextMenu.callback = null;
            globalContextMenu.menuItems = [];
        });
    }

    function openContextMenu(parentItem, items, callback) {
        ++contextMenuOpenings;
        globalContextMenu.menuItems = items;
        globalContextMenu.callback = callback;
        globalContextMenu.popup(parentItem);
    }

    // The dialog is destroyed as soon as it has closed, accepted or not.
    function loadDialog(file, properties) {
        dialogLoader.sourceComponent = undefined;
        dialogLoader.setSource(Qt.resolvedUrl(file), properties);
        const dialog = dialogLoader.item;
        if (dialog)
            dialog.closed.connect(function() { dialogLoader.source = ""; });
        return dialog;
    }

    function getTimeDialog(parentItem, selectedTime, callback) {
        const dialog = loadDialog("TimePickerDialog.qml", { parent: parentItem });
        if (dialog)
            dialog.getTime(selectedTime, callback);
    }

    function getHourDialog(parentItem, selectedTime, callback) {
        const dialog = loadDialog("TimePickerDialog.qml", { parent: parentItem });
        if (dialog)
            dialog.getHour(selectedTime, callback);
    }

    function getDateDialog(parentItem, selectedDate, callback, locale) {
        const dialog = loadDialog("DatePickerCalendarDialog.qml",
                                  { parent: parentItem, locale: locale ? locale : Qt.locale() });
        if (dialog)
            dialog.getDate(selectedDate, callback);
    }
}
