import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fluid.Controls 1.1 as FluidControls
import VuraroduRozovedo as EM

// What the sidebar's tab lists share: the plan part and edit mode from the sidebar's
// `swipelike`, the host's selection as a set of uids, a thin scroll bar with smooth wheel
// scrolling, the add button below the rows, and a row menu that opens by its row's button.
// Selection here is only marked and requested: rows change their mark when the host's
// `selected` changes.
ListView {
    id: root

    property string title
    property string icon
    property bool hideObjectSelector: false
    property string partUid: typeof swipelike !== "undefined" && swipelike ? swipelike.partUid : ""
    property bool selectionEnabled: true
    property bool editingEnabled: typeof swipelike !== "undefined" && swipelike
                                  ? swipelike.editingEnabled : false
    // Items selected in the host's view; each has a string property `uid`.
    property var selected: []
    property var selectedSet: new Set()
    // The row menu of the list; its `model` holds the entry it was opened for, as the row
    // showed it then.
    property Menu rowMenu: null

    signal addClicked()

    // One rebuild per change of `selected`; assigning the set to itself is the one notice
    // that makes every row look again.
    function rebuildSelectedSet() {
        selectedSet.clear()
        for (let i = 0; i < selected.length; ++i)
            selectedSet.add(selected[i].uid)
        selectedSet = selectedSet
    }

    // Opens the row menu with its top-right corner 16 px left of the button's right edge and
    // 16 px below its top. The menu keeps the entry's values, not the row's own model: another
    // station's change taken in while it is open re-sorts the rows, and the row's model then
    // shows the entry that took the row, which an entry chosen would edit or delete.
    function openRowMenu(button, rowModel) {
        if (!rowMenu)
            return
        rowMenu.model = model.get(rowModel.index)
        const point = button.mapToItem(rowMenu.parent, button.width - 16, 16)
        rowMenu.x = point.x - rowMenu.width
        rowMenu.y = point.y
        rowMenu.open()
    }

    // Asks the main window's confirmation dialog; the callback deletes.
    function confirmRemove(text, callback) {
        openConfirmationDialog(text, qsTr("Удалить"), qsTr("Отмена"), callback)
    }

    onSelectedChanged: rebuildSelectedSet()
    Component.onCompleted: rebuildSelectedSet()

    boundsBehavior: Flickable.StopAtBounds
    clip: true
    Layout.fillWidth: true
    Layout.fillHeight: true

    ScrollBar.vertical: ScrollBar {
        id: scrollBar
        width: 8
    }

    EM.HardMouseScroll {
        anchors.fill: parent
        flickable: root
        scrollbar: scrollBar
    }

    footer: Column {
        width: root.width

        Button {
            objectName: "sidebarAddButton"
            anchors.horizontalCenter: parent.horizontalCenter
            flat: true
            highlighted: true
            icon.source: FluidControls.Utils.iconUrl("content/add")
            text: qsTr("Добавить")
            visible: root.editingEnabled
            onClicked: root.addClicked()
        }
    }
}
