import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import SortFilterProxyModel 0.2
import tiles 1.0

// A window of the client for the device cards' screen test: the devices of one zone (every
// device while `zoneUid` is empty) as cards in a grid, in the zone screen's order, with the
// cards' clicks and removal requests recorded as the host screen would receive them.
ApplicationWindow {
    id: window

    property string zoneUid: ""
    property var clickedUids: []
    property var removeRequests: []

    width: 1280
    height: 800
    visible: true
    title: "device cards"
    Material.accent: Material.Blue

    SortFilterProxyModel {
        id: zoneDevices
        objectName: "zoneDevices"

        sourceModel: devicesListModel
        filters: ValueFilter {
            roleName: "zoneUid"
            value: window.zoneUid
            enabled: window.zoneUid !== ""
        }
        sorters: RoleSorter {
            roleName: "sort"
        }
    }

    GridView {
        id: grid
        objectName: "deviceCardsGrid"

        anchors.fill: parent
        anchors.margins: 16
        cellWidth: 288
        cellHeight: 208
        model: zoneDevices
        interactive: false

        delegate: DeviceTile {
            id: deviceTile

            readonly property string deviceUid: model.uid

            objectName: "device " + deviceUid
            onClicked: window.clickedUids = window.clickedUids.concat([deviceUid])
            onRemoveClicked: window.removeRequests = window.removeRequests.concat([deviceUid])
        }
    }
}
