import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import SortFilterProxyModel 0.2
import controls

// A list of given devices, as tall as its rows, with an edit menu per row and an add button
// while editing is on. It holds its own add and edit dialogs; its host declares the
// `listEditDialog` that their forms open.
ListView {
    id: list

    property var devices: []
    property string zoneUid: ""
    readonly property alias deviceAddDialog: addDialog
    readonly property alias deviceEditDialog: editDialog
    readonly property alias deviceEditMenu: deviceEditMenu

    function iconFor(typeInfo) {
        const kind = typeInfo && typeInfo.commonType ? String(typeInfo.commonType) : "";
        if (kind.indexOf("contactor") >= 0)
            return "qrc:/icons/tarvik/switch.svg";
        if (kind.indexOf("sensor") >= 0)
            return FluidControls.Utils.iconUrl("image/blur_circular");
        if (kind.indexOf("lamp") >= 0)
            return "qrc:/icons/tarvik/lightbulb.svg";
        if (kind.indexOf("meter") >= 0)
            return "qrc:/icons/tarvik/counter.svg";
        if (kind.indexOf("beacon") >= 0)
            return FluidControls.Utils.iconUrl("device/wifi_tethering");
        return "";
    }

    height: contentHeight
    implicitHeight: contentHeight
    interactive: false
    model: SortFilterProxyModel {
        sourceModel: devicesListModel
        filters: ExpressionFilter {
            expression: {
                const shown = list.devices ? Array.from(list.devices) : [];
                return shown.indexOf(model.uid) >= 0;
            }
        }
        sorters: RoleSorter { roleName: "sort" }
    }

    delegate: FluidControls.ListItem {
        id: row

        required property var model

        width: list.width
        text: model.prettyString
        leftPadding: 52
        icon.source: list.iconFor(model.typeInfo)
        rightItem: FluidControls.ToolButton {
            id: editButton

            anchors.centerIn: parent
            icon.source: FluidControls.Utils.iconUrl("content/create")
            visible: shopController.isEditingEnabled
            enabled: visible
            width: visible ? implicitWidth : 0
            onClicked: {
                deviceEditMenu.deviceUid = String(row.model.uid);
                const corner = editButton.mapToItem(list, editButton.width, 0);
                deviceEditMenu.x = corner.x - deviceEditMenu.width;
                deviceEditMenu.y = corner.y;
                deviceEditMenu.open();
            }
        }
    }

    footer: Item {
        width: list.width
        height: addButton.visible ? addButton.implicitHeight : 0

        Button {
            id: addButton

            anchors.horizontalCenter: parent.horizontalCenter
            flat: true
            highlighted: true
            text: qsTr("Добавить устройство")
            icon.source: FluidControls.Utils.iconUrl("content/add")
            visible: shopController.isEditingEnabled
            onClicked: addDialog.openDialog(list.zoneUid)
        }
    }

    Menu {
        id: deviceEditMenu

        property string deviceUid: ""

        MenuItem {
            text: qsTr("Редактировать...")
            onTriggered: {
                deviceEditMenu.close();
                editDialog.openDialog(deviceEditMenu.deviceUid);
            }
        }
        MenuItem {
            text: qsTr("Удалить")
            onTriggered: {
                deviceEditMenu.close();
                devicesListModel.removeDevices([deviceEditMenu.deviceUid]);
            }
        }
    }

    DeviceAddDialog {
        id: addDialog
    }

    DeviceEditDialog {
        id: editDialog
    }
}
