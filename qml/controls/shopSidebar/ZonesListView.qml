import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FluidControls
import SortFilterProxyModel 0.2
import controls 1.0

// The "Zones" tab of the sidebar: the zones of the plan part shown, marked while selected in
// the host's view; a click asks the host to select or deselect the zone. In edit mode: add,
// and per zone a menu to edit it, change its presentation on the plan, or delete it.
SidebarListView {
    id: root
    objectName: "zonesListView"

    signal zoneSelected(string uid, bool selected)
    signal addZoneClicked()
    signal editZoneClicked(string uid)

    // The server removes a zone's devices with it, so the question names them.
    function removalQuestion(zone) {
        const devices = typeof devicesListModel !== "undefined" && devicesListModel
                        ? devicesListModel.zonesToDevices([zone.uid]) : []
        if (devices.length === 0)
            return qsTr("Удалить зону '%1'?").arg(zone.name)
        return RemovalQuestion.naming(
                    qsTr("Удалить зону '%1'? Вместе с ней будут удалены её устройства:").arg(zone.name),
                    devicesListModel, devices)
    }

    title: qsTr("Зоны")
    icon: FluidControls.Utils.iconUrl("action/view_quilt")
    hideObjectSelector: false
    rowMenu: zoneEditMenu
    onAddClicked: addZoneClicked()

    model: SortFilterProxyModel {
        id: sortModel
        sourceModel: zonesListModel
        filters: ValueFilter { roleName: "partUid"; value: root.partUid }
        sorters: RoleSorter { roleName: "sort" }
    }

    delegate: SidebarListRow {
        id: row

        required property var model

        objectName: "zoneRow"
        width: root.width
        text: model.name
        marked: root.selectedSet.has(model.uid)
        // As the plan paints it: a zone with nothing to switch in a neutral grey, where the
        // colour of its power would read as switched on.
        fill: model.hasPower === false && !model.hasCustomColor ? Qt.rgba(0.74, 0.74, 0.74, 1)
                                                                : model.color
        backgroundVisible: root.selectionEnabled
        showMenuButton: root.editingEnabled
        onClicked: root.zoneSelected(model.uid, !marked)
        onMenuClicked: button => root.openRowMenu(button, model)
    }

    ZonePresentationDialogHolder {
        id: presentationEdit
    }

    Menu {
        id: zoneEditMenu
        objectName: "zoneEditMenu"

        property var model: null

        width: 280

        MenuItem {
            objectName: "editZoneEntry"
            text: qsTr("Редактировать зону...")
            onTriggered: {
                root.editZoneClicked(zoneEditMenu.model.uid)
                zoneEditMenu.close()
            }
        }
        MenuItem {
            objectName: "zonePresentationEntry"
            text: qsTr("Изменить отображение...")
            onTriggered: {
                presentationEdit.uid = zoneEditMenu.model.uid
                zoneEditMenu.close()
                presentationEdit.open()
            }
        }
        MenuSeparator {}
        MenuItem {
            objectName: "removeZoneEntry"
            text: qsTr("Удалить")
            onTriggered: {
                const uid = zoneEditMenu.model.uid
                root.confirmRemove(root.removalQuestion(zoneEditMenu.model),
                                   () => zonesListModel.removeZones([uid]))
            }
        }
    }
}
