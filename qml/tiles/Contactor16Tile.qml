import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls

// The card of a relay block: its sixteen relays, those this device drives at full opacity,
// green while the block is switched on; the signal row or the fault line at the bottom.
DeviceDelegateTile {
    id: tile
    objectName: "contactorSwitchTile"

    readonly property var stateData: model.state
    readonly property var deviceData: model.data
    // The block closes its relays only while its power is above its minimum power, as the
    // device itself switches them.
    property bool state: stateData !== undefined && stateData !== null
                         && Number(stateData.power) > (deviceData && deviceData.minimumPower !== undefined
                                                       ? Number(deviceData.minimumPower) || 0 : 0)

    // The address and the bus address in words, as the device's entry names them: "4, адрес
    // на шине 1" where "4 [1]" said nothing to an operator.
    headerTitle: {
        const bus = deviceData ? valueText(deviceData.contactorAddress) : ""
        return model.typeInfo && model.typeInfo.addressDefinition
                && model.typeInfo.addressDefinition.type === "void"
                ? qsTr("адрес на шине %1").arg(bus)
                : qsTr("%1, адрес на шине %2").arg(valueText(model.address)).arg(bus)
    }
    icon.source: "qrc:/icons/tarvik/switch.svg"
    iconBackground.color: hasError ? Material.color(Material.Red, Material.Shade600) : "white"

    Grid {
        id: grid
        objectName: "channelGrid"

        readonly property real cellWidth: (width - 8 * 7) / 8

        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 16
        anchors.bottomMargin: 16 + (errorIndicator.visible ? errorIndicator.height + 8 : 0)
                              + (signalIndicator.visible ? signalIndicator.height + 8 : 0)
        columns: 8
        rows: 2
        columnSpacing: 8
        rowSpacing: Math.max(height - cellWidth * 2, 8)
        flow: Grid.TopToBottom

        Repeater {
            model: 16

            Rectangle {
                required property int index
                readonly property bool inUse: tile.deviceData
                                              ? tile.deviceData["switch" + (index + 1)] === true
                                              : false

                objectName: "channel" + (index + 1)
                width: grid.cellWidth
                height: Math.min(grid.cellWidth, grid.height / 2 - 4)
                opacity: inUse ? 1 : 0.3
                color: inUse && tile.state ? Material.color(Material.Green, Material.Shade500)
                                           : Material.color(Material.Grey, Material.Shade500)
                // Both fills are mid-tone 500 shades, on which white digits fall below a
                // readable contrast (under 3:1) and dark ones stay well above it.
                Material.theme: Material.Light

                FluidControls.CaptionLabel {
                    anchors.centerIn: parent
                    text: index + 1
                }
            }
        }
    }

    TileSignalIndicator {
        id: signalIndicator
        objectName: "signalIndicator"
        model: tile.model
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        visible: tile.stateData !== undefined && tile.stateData !== null
                 && tile.stateData.hasOwnProperty("rssidBm") && tile.stateData.rssidBm !== 0
                 && !tile.hasError
    }

    FluidControls.CaptionLabel {
        id: errorIndicator
        objectName: "errorIndicator"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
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
