import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls as FluidControls

// The card of a temperature sensor: the temperature and the polling interval.
DeviceDelegateTile {
    id: tile
    objectName: "temperatureSensorTile"

    readonly property var stateData: model.state
    readonly property var deviceData: model.data
    property double temperature: stateData ? Number(stateData.temperature) || 0 : 0

    icon.source: "qrc:/icons/tarvik/thermometer.svg"
    iconBackground.color: hasError ? Material.color(Material.Red, Material.Shade600) : "white"

    SensorReading {
        id: left
        card: tile
        text: tile.stateData && tile.stateData.temperature !== undefined
              && tile.stateData.temperature !== null
              ? String(tile.stateData.temperature) + " " + qsTr("°C") : ""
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

        PollingIntervalRow {
            card: tile
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
        }
    }
}
