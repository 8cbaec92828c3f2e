import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import SortFilterProxyModel 0.2

// Per zone the schedules it follows, or in red that it is in manual mode or follows none.
Item {
    id: column

    readonly property alias zonesRepeater: zonesRepeater
    readonly property color warningColor: Material.color(Material.Red, Material.Shade500)

    // The placeholder counts while hidden too: a short zone list keeps the column as tall.
    implicitHeight: headline.height + 8 + Math.max(zoneList.height, placeholder.implicitHeight)

    SortFilterProxyModel {
        id: zones

        sourceModel: zonesListModel
        sorters: RoleSorter { roleName: "sort" }
    }

    FluidControls.HeadlineLabel {
        id: headline

        width: column.width
        elide: Text.ElideRight
        text: qsTr("Расписания зон")
    }

    Column {
        id: zoneList

        y: headline.height + 8
        width: column.width

        Repeater {
            id: zonesRepeater

            model: zones
            delegate: Item {
                id: zoneDelegate

                required property var model
                readonly property bool hasSchedule: (model.scheduleName ?? []).length > 0
                readonly property string schedules: (model.scheduleName ?? []).join(", ")
                readonly property bool manual: model.manual === true

                objectName: "zoneDelegate"
                width: zoneList.width
                height: 48

                RowLayout {
                    anchors.fill: parent
                    spacing: 16

                    FluidControls.DialogLabel {
                        objectName: "zoneTitle"
                        Layout.alignment: Qt.AlignVCenter
                        text: zoneDelegate.model.title
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        spacing: 0

                        FluidControls.BodyLabel {
                            objectName: "firstLine"
                            Layout.fillWidth: true
                            level: 0
                            horizontalAlignment: Text.AlignRight
                            elide: Text.ElideRight
                            text: zoneDelegate.manual ? qsTr("Ручной режим")
                                                      : zoneDelegate.hasSchedule ? zoneDelegate.schedules
                                                                                 : qsTr("Нет расписания")
                            color: zoneDelegate.manual || !zoneDelegate.hasSchedule
                                   ? column.warningColor : Material.secondaryTextColor
                        }
                        FluidControls.BodyLabel {
                            objectName: "secondLine"
                            Layout.fillWidth: true
                            visible: zoneDelegate.manual
                            level: 0
                            horizontalAlignment: Text.AlignRight
                            elide: Text.ElideRight
                            text: zoneDelegate.hasSchedule ? zoneDelegate.schedules
                                                           : qsTr("Нет расписания")
                            color: zoneDelegate.hasSchedule ? Material.secondaryTextColor
                                                            : column.warningColor
                        }
                    }
                }

                FluidControls.ThinDivider {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                }
            }
        }
    }

    FluidControls.Placeholder {
        id: placeholder

        objectName: "schedulesPlaceholder"
        anchors.fill: parent
        visible: zonesRepeater.count === 0
        enabled: false
        icon.source: FluidControls.Utils.iconUrl("action/view_quilt")
        text: qsTr("В системе нет зон")
    }
}
