import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FluidControls
import Fluid.Core as FluidCore
import SortFilterProxyModel 0.2
import VuraroduRozovedo as EM
import controls

// The "Objects" tab of the sidebar: every plan part, the one shown marked; a click asks the
// sidebar to show that part. In edit mode: add a part, and per part a menu to rename or
// delete it. The list is the plan-part picker itself, so the sidebar hides its own.
SidebarListView {
    id: root
    objectName: "objectsListView"

    signal shopPartClicked(string uid)

    function createItem() {
        shopPartsListModel.addShopPart(function (uids) {})
    }

    title: qsTr("Объекты")
    icon: FluidControls.Utils.iconUrl("social/domain")
    hideObjectSelector: true
    rowMenu: objectMenu
    clip: false
    onAddClicked: createItem()
    onShopPartClicked: uid => {
        if (typeof swipelike !== "undefined" && swipelike)
            swipelike.changeShopPart(uid)
    }

    model: SortFilterProxyModel {
        id: sortModel
        sourceModel: shopPartsListModel
        sorters: RoleSorter { roleName: "name" }
    }

    delegate: FluidControls.ListItem {
        id: row

        required property var model

        objectName: "objectRow"
        width: root.width
        text: model.name
        highlighted: model.uid === root.partUid
        onClicked: root.shopPartClicked(model.uid)

        rightItem: ToolButton {
            id: menuButton
            objectName: "rowMenuButton"
            icon.source: FluidControls.Utils.iconUrl("navigation/more_vert")
            visible: root.editingEnabled
            enabled: root.editingEnabled
            onClicked: root.openRowMenu(menuButton, row.model)
        }
    }

    Menu {
        id: objectMenu
        objectName: "objectMenu"

        property var model: null

        MenuItem {
            objectName: "renameObjectEntry"
            text: qsTr("Переименовать...")
            onTriggered: {
                objectDialog.uid = objectMenu.model.uid
                objectDialog.open()
            }
        }
        MenuSeparator {}
        MenuItem {
            objectName: "removeObjectEntry"
            text: qsTr("Удалить")
            onTriggered: {
                const uid = objectMenu.model.uid
                root.confirmRemove(qsTr("Удалить объект '%1'?").arg(objectMenu.model.name),
                                   () => shopPartsListModel.removeShopParts([uid]))
            }
        }
    }

    // Renames one plan part, by its uid. Another station's rename reaches the field while it
    // is not edited here, never over an edit; OK waits for the server's answer, and while the
    // connection is down it waits for the connection, the name kept.
    EM.Dialog {
        id: objectDialog
        objectName: "objectDialog"

        property string uid: ""

        title: qsTr("Свойства объекта")
        closesOnAnswer: true
        positiveButton.enabled: !item || item.connected
        implicitWidth: 360
        // The dialog's own width follows its content; the form takes the width it is given.
        width: parent ? Math.min(implicitWidth, parent.width - FluidCore.Device.gridUnit) : implicitWidth

        Column {
            id: objectForm

            // The connection is up: OK waits for it, the name kept.
            readonly property bool connected: merge.connected

            function accept(answer) {
                return shopPartsListModel.changeShopPartName(objectDialog.uid, nameField.text,
                                                             merge.answering(answer))
            }

            width: parent ? parent.width : implicitWidth
            spacing: 16

            EM.ModelItemObserver {
                id: partObserver

                sourceModel: shopPartsListModel
                followRoleName: "uid"
                followValue: objectDialog.uid
                roles: ["uid", "name"]
            }

            EM.TextField {
                id: nameField
                objectName: "objectNameField"
                width: parent.width
                focus: true
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                label: qsTr("Название объекта")
                helperText: merge.gone ? qsTr("Объекта нет на сервере: он удалён на другой станции. Изменения не будут сохранены.")
                                       : ""
                onAccepted: objectDialog.confirm()
                Component.onCompleted: {
                    const part = partObserver.item;
                    text = part && part.name !== undefined ? String(part.name) : "";
                    merge.start();
                }
            }

            NotConnectedNote {
                merge: merge
                width: parent.width
            }

            FieldMerge {
                id: merge
                editor: "plan part name"

                // Null once another station removed the part: no rename, its name held as the
                // server last held it.
                server: {
                    const part = partObserver.item;
                    if (part && part.uid !== undefined)
                        return { "name": part.name !== undefined ? String(part.name) : "" };
                    return null;
                }
                fields: () => ({ "name": nameField.text })
                subjectOf: record => qsTr("Объект «%1»").arg(record.name !== undefined ? record.name : "")
                labels: ({ "name": qsTr("Название объекта") })
                onTakeIn: values => nameField.text = values.name
            }
        }
    }
}
