import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import SortFilterProxyModel 0.2
import DateTools 1.0
import ModelToArrayAdapter 1.0

// The devices that have a fault now, grouped by plan part and zone, each with its fault, the
// start of the fault and how long it has lasted by the server's clock. Devices outside any
// placed zone, then the gateways (whose link faults the server keeps as theirs), come last
// under their own headings, so no fault goes unlisted.
Item {
    id: view

    // The red duration from `faultTime` to `now`: days, hours and minutes, at most three.
    function durationText(faultTime, now) {
        const duration = DateTools.formatInterval(DateTools.msecTo(faultTime, now), 3, " ",
                                                  qsTr(" д."), qsTr(" ч."), qsTr(" м."), null, null)
        return "<font color='#f44336'>" + duration + "</font>"
    }

    // The zones that lie in a plan part of the site; a device in any other zone, or in none,
    // belongs to the last group.
    ModelToArrayAdapter {
        id: partUids

        model: shopPartsListModel
        roles: "uid"
    }
    SortFilterProxyModel {
        id: placedZones

        sourceModel: zonesListModel
        filters: ValueSetFilter {
            roleName: "partUid"
            values: partUids.array
        }
    }
    ModelToArrayAdapter {
        id: placedZoneUids

        model: placedZones
        roles: "uid"
    }

    component DeviceRow: FluidControls.ListItem {
        id: deviceRow

        required property string prettyString
        required property string faultCodeString
        required property var faultTime

        width: parent ? parent.width : implicitWidth
        leftPadding: 32
        text: prettyString
        // One text with the fault and its start: the word between them is the language's own.
        subText: qsTr("%1 с %2").arg(faultCodeString)
                                .arg(Qt.formatDateTime(faultTime, "yyyy-MM-dd HH:mm:ss"))
        valueText: view.durationText(faultTime, serverTimeController.time)
        background: Item {
            FluidControls.ThinDivider {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
            }
        }
    }

    Flickable {
        id: flickable

        objectName: "faultsFlickable"
        anchors.fill: parent
        contentWidth: width
        contentHeight: list.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height

        Column {
            id: list

            width: flickable.width

            Repeater {
                id: partsRepeater

                model: SortFilterProxyModel {
                    sourceModel: shopPartsListModel
                    sortRoleName: "sort"
                }

                delegate: Column {
                    id: partColumn

                    required property string uid
                    required property string name
                    readonly property string partUid: uid

                    width: list.width

                    FluidControls.Subheader {
                        objectName: "partHeader"
                        width: parent.width
                        text: partColumn.name
                        visible: zonesColumn.height > 0
                    }

                    Column {
                        id: zonesColumn

                        width: parent.width

                        Repeater {
                            id: zonesRepeater

                            model: SortFilterProxyModel {
                                sourceModel: zonesListModel
                                sortRoleName: "sort"
                                filters: ValueFilter {
                                    roleName: "partUid"
                                    value: partColumn.partUid
                                }
                            }

                            delegate: Column {
                                id: zoneColumn

                                required property string uid
                                required property string name
                                readonly property string zoneUid: uid

                                width: zonesColumn.width

                                FluidControls.Subheader {
                                    objectName: "zoneHeader"
                                    width: parent.width
                                    text: zoneColumn.name
                                    visible: devicesRepeater.count > 0
                                }

                                Repeater {
                                    id: devicesRepeater

                                    model: SortFilterProxyModel {
                                        sourceModel: devicesListModel
                                        sortRoleName: "sort"
                                        filters: [
                                            ValueFilter {
                                                roleName: "zoneUid"
                                                value: zoneColumn.zoneUid
                                            },
                                            ValueFilter {
                                                roleName: "faultCode"
                                                value: 0
                                                inverted: true
                                            },
                                            ZoneAccessFilter { roleName: "zoneUid" }
                                        ]
                                    }
                                    delegate: DeviceRow {
                                        objectName: "faultyDevice"
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Column {
                id: unplacedColumn

                width: list.width

                FluidControls.Subheader {
                    objectName: "noZoneHeader"
                    width: parent.width
                    text: qsTr("Без зоны")
                    visible: unplacedRepeater.count > 0
                }

                Repeater {
                    id: unplacedRepeater

                    model: SortFilterProxyModel {
                        sourceModel: devicesListModel
                        sortRoleName: "sort"
                        filters: [
                            ValueFilter {
                                roleName: "faultCode"
                                value: 0
                                inverted: true
                            },
                            ValueSetFilter {
                                roleName: "zoneUid"
                                values: placedZoneUids.array
                                inverted: true
                            },
                            ZoneAccessFilter { roleName: "zoneUid" }
                        ]
                    }
                    delegate: DeviceRow {
                        objectName: "faultyDevice"
                    }
                }
            }

            Column {
                id: gatewaysColumn

                width: list.width

                FluidControls.Subheader {
                    objectName: "gatewaysHeader"
                    width: parent.width
                    text: qsTr("Шлюзы")
                    visible: gatewaysRepeater.count > 0
                }

                Repeater {
                    id: gatewaysRepeater

                    // A gateway lies in no zone: shown, as everywhere, to those no zone list limits.
                    model: SortFilterProxyModel {
                        sourceModel: typeof hostDevicesListModel !== "undefined" ? hostDevicesListModel : null
                        sortRoleName: "sort"
                        filters: [
                            ValueFilter {
                                roleName: "faultCode"
                                value: 0
                                inverted: true
                            },
                            ZoneAccessFilter { roleName: "zoneUid" }
                        ]
                    }
                    delegate: DeviceRow {
                        objectName: "faultyGateway"
                    }
                }
            }
        }
    }

    ScrollBar {
        parent: view
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: 8
        orientation: Qt.Vertical
        policy: flickable.contentHeight > flickable.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
        size: flickable.visibleArea.heightRatio
        position: flickable.visibleArea.yPosition
        onPositionChanged: {
            if (pressed)
                flickable.contentY = position * flickable.contentHeight
        }
    }

    EM.HardMouseScroll {
        anchors.fill: flickable
        flickable: flickable
    }

    FluidControls.Placeholder {
        id: placeholder

        objectName: "faultsPlaceholder"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: implicitHeight
        visible: flickable.contentHeight === 0
        text: qsTr("В системе нет активных оповещений от устройств")
        icon.source: FluidControls.Utils.iconUrl("action/done_all")
    }
}
