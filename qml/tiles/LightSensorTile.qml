import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls as FluidControls
import colors 1.0

// The card of a light sensor: the illuminance, whose brightness also tints the icon circle,
// the normalisation multiplier and the polling interval.
DeviceDelegateTile {
    id: tile
    objectName: "lightSensorTile"

    readonly property var stateData: model.state
    readonly property var deviceData: model.data
    readonly property double brightness: stateData ? Number(stateData.brightness) || 0 : 0
    readonly property int minBr: 0
    readonly property int maxBr: 200
    readonly property real brValue: Math.max(Math.min((brightness - minBr) / (maxBr - minBr), 1), 0)

    icon.source: FluidControls.Utils.iconUrl("image/brightness_6")
    iconBackground.color: hasError ? Material.color(Material.Red, Material.Shade600)
                                   : Colors.blend(Material.color(Material.Grey, Material.ShadeA100),
                                                  Material.color(Material.Grey, Material.Shade100),
                                                  brValue)

    SensorReading {
        id: left
        card: tile
        text: tile.stateData && tile.stateData.brightness !== undefined
              && tile.stateData.brightness !== null
              ? qsTr("%1 лк").arg(String(tile.stateData.brightness)) : ""
    }

    Item {
        id: right

        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.horizontalCenter
        anchors.leftMargin: 8
        anchors.topMargin: 16
        anchors.bottomMargin: 16
        anchors.rightMargin: 16

        ColumnLayout {
            readonly property bool hasMultiplier: tile.deviceData !== undefined
                                                  && tile.deviceData !== null
                                                  && tile.deviceData.hasOwnProperty("multiplier")

            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            spacing: 0

            FluidControls.CaptionLabel {
                objectName: "multiplierCaption"
                Layout.fillWidth: true
                Layout.fillHeight: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                color: Material.secondaryTextColor
                visible: parent.hasMultiplier
                text: qsTr("Множитель нормализации")
            }
            FluidControls.DialogLabel {
                objectName: "multiplierLabel"
                Layout.fillWidth: true
                Layout.fillHeight: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                visible: parent.hasMultiplier
                text: tile.deviceData ? tile.valueText(tile.deviceData.multiplier) : ""
            }
            Item {
                implicitWidth: 1
                implicitHeight: 4
            }
            PollingIntervalRow {
                card: tile
                Layout.fillWidth: true
            }
        }
    }
}
