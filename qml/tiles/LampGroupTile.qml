import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import colors 1.0

// The card of a group of lamps: the group's number in the title, its power as a percentage
// and a colour swatch, and the addresses of its lamps.
DeviceDelegateTile {
    id: tile
    objectName: "lampTile"

    property bool broken: false
    readonly property var stateData: model.state
    readonly property var power: stateData ? stateData.power : undefined
    readonly property var groupData: model.data

    headerTitle: qsTr("Группа %1").arg(valueText(groupData ? groupData.groupNumber : undefined))
    // The theme is an argument so that a change of theme repaints the swatch.
    function swatchColor(power, theme) {
        return Colors.brightnessToColor(power)
    }

    icon.source: "qrc:/icons/tarvik/lightbulb.svg"
    iconBackground.color: "white"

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
            objectName: "percentLabel"

            level: 2
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.verticalCenter
            anchors.bottomMargin: 2
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            fontSizeMode: Text.Fit
            minimumPixelSize: 14
            lineHeight: 1
            lineHeightMode: Text.ProportionalHeight
            text: typeof tile.power === "number" ? String(tile.power) + "%" : ""
        }

        FluidControls.CaptionLabel {
            objectName: "addressesLabel"

            anchors.top: parent.verticalCenter
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
            maximumLineCount: 10
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            elide: Text.ElideRight
            color: Material.secondaryTextColor
            text: {
                const addresses = tile.groupData ? tile.groupData.addresses : undefined
                return qsTr("Адреса: %1").arg(Array.isArray(addresses) ? addresses.join(", ")
                                                                       : tile.valueText(addresses))
            }
        }
    }

    Rectangle {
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
