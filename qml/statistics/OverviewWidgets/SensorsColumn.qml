import QtQuick
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import SortFilterProxyModel 0.2
import Faults 1.0

// The current illuminance of every light sensor, "--" while the sensor has a fault.
Item {
    id: column

    readonly property alias sensorRepeater: sensorRepeater

    implicitHeight: headline.height + 8
                    + Math.max(sensorList.height,
                               placeholder.visible ? placeholder.implicitHeight + 16 : 0)

    SortFilterProxyModel {
        id: sensors

        sourceModel: devicesListModel
        filters: [
            ValueFilter {
                roleName: "commonType"
                value: "polling_light_sensor"
            },
            ZoneAccessFilter { roleName: "zoneUid" }
        ]
        sorters: RoleSorter { roleName: "sort" }
    }

    FluidControls.HeadlineLabel {
        id: headline

        width: column.width
        elide: Text.ElideRight
        text: qsTr("Датчики освещенности")
    }

    Column {
        id: sensorList

        y: headline.height + 8
        width: column.width
        spacing: 8

        Repeater {
            id: sensorRepeater

            model: sensors
            delegate: Item {
                id: sensorLine

                required property var model

                objectName: "sensorLine"
                width: sensorList.width
                height: Math.max(nameLabel.implicitHeight, valueLabel.implicitHeight)

                FluidControls.DialogLabel {
                    id: nameLabel

                    anchors.left: parent.left
                    anchors.right: valueLabel.left
                    anchors.rightMargin: 16
                    elide: Text.ElideRight
                    text: sensorLine.model.prettyString
                }
                FluidControls.DialogLabel {
                    id: valueLabel

                    objectName: "sensorValue"
                    anchors.right: parent.right
                    text: sensorLine.model.faultCode === Fault.FaultNone
                          ? String(sensorLine.model.state?.brightness ?? 0) + " " + qsTr("лк")
                          : "--"
                }
            }
        }
    }

    FluidControls.Placeholder {
        id: placeholder

        objectName: "sensorsPlaceholder"
        anchors.fill: parent
        anchors.topMargin: headline.height + 24
        visible: sensorRepeater.count === 0
        enabled: false
        icon.source: FluidControls.Utils.iconUrl("image/brightness_6")
        text: qsTr("В системе нет датчиков освещенности")
    }
}
