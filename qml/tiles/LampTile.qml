import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import colors 1.0

// The card of a dimmable lamp: its power as a percentage and a colour swatch, the radio
// signal (fading over three missed answers) and the fault with its age.
DeviceDelegateTile {
    id: tile
    objectName: "lampTile"

    property bool broken: false
    readonly property var stateData: model.state
    readonly property var deviceData: model.data
    readonly property var power: stateData ? stateData.power : undefined
    readonly property var errors: stateData ? stateData.errors : undefined

    // The theme is an argument so that a change of theme repaints the swatch.
    function swatchColor(power, theme) {
        return Colors.brightnessToColor(power)
    }

    icon.source: "qrc:/icons/tarvik/lightbulb.svg"
    iconBackground.color: hasError ? Material.color(Material.Red, Material.Shade500) : "white"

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

        FluidControls.DisplayLabel {
            id: percentLabel
            objectName: "percentLabel"

            level: 2
            anchors.top: parent.top
            anchors.topMargin: 4
            anchors.left: parent.left
            anchors.right: parent.right
            height: left.height - 8 - (signalIndicator.visible ? signalIndicator.height : 0)
                    - (errorIndicator.visible ? errorIndicator.height : 0)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            fontSizeMode: Text.Fit
            minimumPixelSize: 14
            lineHeight: 1
            lineHeightMode: Text.ProportionalHeight
            text: typeof tile.power === "number" ? Math.round(tile.power) + "%" : ""
        }

        Column {
            anchors.top: percentLabel.bottom
            anchors.topMargin: 4
            anchors.left: parent.left
            anchors.right: parent.right

            TileSignalIndicator {
                id: signalIndicator
                objectName: "signalIndicator"

                model: tile.model
                visible: tile.stateData !== undefined && tile.stateData !== null
                         && tile.stateData.hasOwnProperty("rssidBm")
                         && tile.stateData.rssidBm !== 0 && !tile.hasError
                opacity: 1 - Math.min((Number(tile.errors) || 0) / 3, 1)
            }

            FluidControls.CaptionLabel {
                id: errorIndicator
                objectName: "errorIndicator"

                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                lineHeight: 1
                lineHeightMode: Text.ProportionalHeight
                color: Material.color(Material.Red, Material.Shade500)
                visible: tile.hasError
                text: tile.faultLine
            }
        }
    }

    Rectangle {
        id: indicatorRect
        objectName: "indicatorRect"

        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.horizontalCenter
        anchors.leftMargin: 8
        anchors.topMargin: 16
        anchors.bottomMargin: 16
        anchors.rightMargin: 16
        antialiasing: true
        border.width: 1
        border.color: Material.dividerColor
        radius: 8
        color: tile.swatchColor(Number(tile.power) || 0, Colors.theme)
    }
}
