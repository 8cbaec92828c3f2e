import QtQuick
import QtQuick.Controls
import SortFilterProxyModel 0.2

// The "3D Models" tab of the 3D page's sidebar: the 3D models of the plan part shown, marked
// while selected in the scene; a click asks the scene to select or deselect one. In edit mode:
// add, and per model a menu to edit it, select every model of the part, or delete it.
SidebarListView {
    id: root
    objectName: "modelsListView"

    signal modelSelected(string uid, bool selected)
    signal addModelClicked()
    signal editModelClicked(string uid)

    // Asks for every listed model, from the first row; with nothing listed nothing is asked.
    function selectAll() {
        for (let i = 0; i < sortModel.count; ++i)
            modelSelected(sortModel.get(i, "uid"), true)
    }

    title: qsTr("3D Модели")
    icon: "qrc:/icons/tarvik/3dview.svg"
    rowMenu: modelMenu
    onAddClicked: addModelClicked()

    model: SortFilterProxyModel {
        id: sortModel
        sourceModel: view3DItemsListModel
        filters: ValueFilter { roleName: "partUid"; value: root.partUid }
        sorters: RoleSorter { roleName: "name" }
    }

    delegate: SidebarListRow {
        required property var model

        objectName: "modelRow"
        width: root.width
        text: model.name
        marked: root.selectedSet.has(model.uid)
        backgroundVisible: root.selectionEnabled
        showMenuButton: root.editingEnabled
        onClicked: root.modelSelected(model.uid, !marked)
        onMenuClicked: button => root.openRowMenu(button, model)
    }

    Menu {
        id: modelMenu
        objectName: "modelMenu"

        property var model: null

        MenuItem {
            objectName: "editEntry"
            text: qsTr("Редактировать...")
            onTriggered: root.editModelClicked(modelMenu.model.uid)
        }
        MenuItem {
            objectName: "selectAllEntry"
            text: qsTr("Выделить все")
            onTriggered: root.selectAll()
        }
        MenuSeparator {}
        MenuItem {
            objectName: "removeEntry"
            text: qsTr("Удалить")
            onTriggered: {
                const uid = modelMenu.model.uid
                root.confirmRemove(qsTr("Удалить модель '%1'?").arg(modelMenu.model.name),
                                   () => view3DItemsListModel.remove([uid], function () {}))
            }
        }
    }
}
