import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls as FluidControls

// The card of a temperature, pressure and humidity sensor: the temperature, and for the
// modifications with a pressure chip the pressure in kilopascals and the humidity; the fault
// line and the signal row at the bottom, each only while shown; the polling interval.
DeviceDelegateTile {
    id: tile
    objectName: "temperatureSensorBSE280Tile"

    readonly property var stateData: model.state
    readonly property var deviceData: model.data

    function known(value) {
        return value !== undefined && value !== null
    }

    icon.source: "qrc:/icons/tarvik/thermometer.svg"
    iconBackground.color: hasError ? Material.color(Material.Red, Material.Shade600) : "white"

    Item {
        id: left

        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.horizontalCenter
        anchors.leftMargin: 16
        anchors.topMargin: 16
        anchors.bottomMargin: 16
        anchors.rightMargin: 8

        ColumnLayout {
            readonly property bool fullSensor: !tile.deviceData || tile.deviceData.model !== 0

            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: errorIndicator.visible ? errorIndicator.top
                          : signalIndicator.visible ? signalIndicator.top : parent.bottom
            anchors.bottomMargin: errorIndicator.visible || signalIndicator.visible ? 4 : 0
            spacing: 2

            FluidControls.DisplayLabel {
                objectName: "valueLabel"
                level: 1
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 16
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                fontSizeMode: Text.Fit
                minimumPixelSize: 16
                lineHeight: 1
                lineHeightMode: Text.ProportionalHeight
                text: tile.stateData && tile.known(tile.stateData.temperature)
                      ? String(tile.stateData.temperature) + " " + qsTr("°C") : ""
            }
            FluidControls.DialogLabel {
                objectName: "pressureLabel"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.maximumHeight: 16
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                fontSizeMode: Text.Fit
                lineHeight: 1
                lineHeightMode: Text.ProportionalHeight
                visible: parent.fullSensor
                text: tile.stateData && tile.known(tile.stateData.pressure)
                      ? String(Math.round(tile.stateData.pressure) / 1000) + " " + qsTr("кПа") : ""
            }
            FluidControls.DialogLabel {
                objectName: "humidityLabel"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.maximumHeight: 16
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                fontSizeMode: Text.Fit
                lineHeight: 1
                lineHeightMode: Text.ProportionalHeight
                visible: parent.fullSensor
                text: "φ: " + (tile.stateData ? tile.valueText(tile.stateData.humidity) : "") + "%"
            }
        }

        FluidControls.CaptionLabel {
            id: errorIndicator
            objectName: "errorIndicator"

            width: parent.width
            anchors.bottom: signalIndicator.visible ? signalIndicator.top : parent.bottom
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            color: tile.hasError ? Material.color(Material.Red, Material.Shade500)
                                 : Material.secondaryTextColor
            visible: text !== ""
            text: tile.faultLine
        }

        SignalRow {
            id: signalIndicator
            card: tile
            anchors.bottom: parent.bottom
        }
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
