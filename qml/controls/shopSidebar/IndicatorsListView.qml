import QtQuick
import QtQuick.Controls
import Fluid.Controls 1.1 as FluidControls
import SortFilterProxyModel 0.2

// The "Indicators" tab of the plan page's sidebar: the indicators of the plan part shown, in
// label order, with their icon, marked while selected on the plan; a click asks the plan to
// select or deselect one. In edit mode: add, and per indicator a menu to edit or delete it.
SidebarListView {
    id: root
    objectName: "indicatorsListView"

    signal indicatorSelected(string uid, bool selected)
    signal addIndicatorClicked()
    signal editIndicatorClicked(string uid)

    // The delete question names what the user recognises the indicator by: its label, or its
    // shown text while it has no label.
    function displayName(row) {
        return row.label !== "" && row.label !== undefined ? row.label : row.text
    }

    title: qsTr("Индикаторы")
    icon: FluidControls.Utils.iconUrl("action/info_outline")
    rowMenu: indicatorMenu
    onAddClicked: addIndicatorClicked()

    model: SortFilterProxyModel {
        id: sortModel
        sourceModel: indicatorsListModel
        filters: ValueFilter { roleName: "partUid"; value: root.partUid }
        sorters: RoleSorter { roleName: "sort" }
    }

    delegate: SidebarListRow {
        id: row

        required property var model

        objectName: "indicatorRow"
        width: root.width
        text: model.text
        subText: model.label !== model.text && model.label ? model.label : ""
        marked: root.selectedSet.has(model.uid)
        backgroundVisible: root.selectionEnabled
        showMenuButton: root.editingEnabled
        onClicked: root.indicatorSelected(model.uid, !marked)
        onMenuClicked: button => root.openRowMenu(button, model)

        FluidControls.Icon {
            objectName: "indicatorIcon"
            anchors.centerIn: parent
            source: row.model.icon ? FluidControls.Utils.iconUrl(row.model.icon) : ""
            color: row.model.iconColor
            visible: !row.marked && !!row.model.icon
        }
    }

    Menu {
        id: indicatorMenu
        objectName: "indicatorMenu"

        property var model: null

        MenuItem {
            objectName: "editEntry"
            text: qsTr("Редактировать...")
            onTriggered: root.editIndicatorClicked(indicatorMenu.model.uid)
        }
        MenuSeparator {}
        MenuItem {
            objectName: "removeEntry"
            text: qsTr("Удалить")
            onTriggered: {
                const uid = indicatorMenu.model.uid
                root.confirmRemove(qsTr("Удалить индикатор '%1'?")
                                   .arg(root.displayName(indicatorMenu.model)),
                                   () => indicatorsListModel.removeIndicators([uid]))
            }
        }
    }
}
