import QtQuick
import QtQuick.Controls
import Fluid.Controls 1.1 as FluidControls
import SortFilterProxyModel 0.2

// The "Cameras" tab of the 3D page's sidebar: the saved camera points of the plan part shown,
// marked while selected in the scene; a click asks the scene to select or deselect one. In
// edit mode: add, and per point a menu to edit or delete it.
SidebarListView {
    id: root
    objectName: "camerasListView"

    signal cameraSelected(string uid, bool selected)
    signal addCameraClicked()
    signal editCameraClicked(string uid)

    title: qsTr("Камеры")
    icon: FluidControls.Utils.iconUrl("image/camera_alt")
    rowMenu: cameraMenu
    onAddClicked: addCameraClicked()

    model: SortFilterProxyModel {
        id: sortModel
        sourceModel: view3DCameraPointsListModel
        filters: ValueFilter { roleName: "partUid"; value: root.partUid }
        sorters: RoleSorter { roleName: "name" }
    }

    delegate: SidebarListRow {
        required property var model

        objectName: "cameraRow"
        width: root.width
        text: model.name
        marked: root.selectedSet.has(model.uid)
        backgroundVisible: root.selectionEnabled
        showMenuButton: root.editingEnabled
        onClicked: root.cameraSelected(model.uid, !marked)
        onMenuClicked: button => root.openRowMenu(button, model)
    }

    Menu {
        id: cameraMenu
        objectName: "cameraMenu"

        property var model: null

        MenuItem {
            objectName: "editEntry"
            text: qsTr("Редактировать...")
            onTriggered: root.editCameraClicked(cameraMenu.model.uid)
        }
        MenuSeparator {}
        MenuItem {
            objectName: "removeEntry"
            text: qsTr("Удалить")
            onTriggered: {
                const uid = cameraMenu.model.uid
                root.confirmRemove(qsTr("Удалить камеру '%1'?").arg(cameraMenu.model.name),
                                   () => view3DCameraPointsListModel.remove([uid], function () {}))
            }
        }
    }
}
