import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Fluid.Controls 1.1 as FluidControls
import SortFilterProxyModel 0.2

// The "Images" tab of the plan page's sidebar: the pictures of the plan part shown, each with
// a disc-shaped thumbnail, marked while selected on the plan; a click asks the plan to select
// or deselect it. In edit mode: add, and per picture a menu to edit or delete it.
SidebarListView {
    id: root
    objectName: "imagesListView"

    signal imageSelected(string uid, bool selected)
    signal addImageClicked()
    signal editImageClicked(string uid)

    title: qsTr("Изображения")
    icon: FluidControls.Utils.iconUrl("image/image")
    rowMenu: imageMenu
    onAddClicked: addImageClicked()

    model: SortFilterProxyModel {
        id: sortModel
        sourceModel: imageItemsListModel
        filters: ValueFilter { roleName: "partUid"; value: root.partUid }
        sorters: RoleSorter { roleName: "name" }
    }

    delegate: SidebarListRow {
        id: row

        required property var model

        objectName: "imageRow"
        width: root.width
        text: model.name
        marked: root.selectedSet.has(model.uid)
        fill: "#EDF0F3"
        backgroundVisible: root.selectionEnabled
        showMenuButton: root.editingEnabled
        onClicked: root.imageSelected(model.uid, !marked)
        onMenuClicked: button => root.openRowMenu(button, model)

        Image {
            objectName: "imageThumbnail"
            width: row.circle.width
            height: width
            source: row.model.url
            cache: true
            mipmap: true
            fillMode: Image.PreserveAspectCrop
            sourceSize: Qt.size(80, 80)
            visible: !row.marked
            layer.enabled: true
            layer.effect: OpacityMask {
                maskSource: Rectangle {
                    width: row.circle.width
                    height: width
                    radius: width / 2
                    visible: false
                }
            }
        }
    }

    Menu {
        id: imageMenu
        objectName: "imageMenu"

        property var model: null

        MenuItem {
            objectName: "editEntry"
            text: qsTr("Редактировать...")
            onTriggered: root.editImageClicked(imageMenu.model.uid)
        }
        MenuSeparator {}
        MenuItem {
            objectName: "removeEntry"
            text: qsTr("Удалить")
            onTriggered: {
                const uid = imageMenu.model.uid
                root.confirmRemove(qsTr("Удалить изображение '%1'?").arg(imageMenu.model.name),
                                   () => imageItemsListModel.remove([uid], function () {}))
            }
        }
    }
}
