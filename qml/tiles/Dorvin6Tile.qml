import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls

// The card of a dry-contact sensor: its six inputs, those this device uses at full opacity,
// green while active; the signal row or the fault line at the bottom.
DeviceDelegateTile {
    id: tile
    objectName: "dorvin6Tile"

    readonly property var stateData: model.state
    readonly property var deviceData: model.data

    // The address and the bus address in words, as the device's entry names them: "4, адрес
    // на шине 1" where "4 [1]" said nothing to an operator.
    headerTitle: {
        const bus = deviceData ? valueText(deviceData.contactAddress) : ""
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

        readonly property real rectHeight: (height - 16) / 2

        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 16
        anchors.bottomMargin: 16 + (errorIndicator.visible ? errorIndicator.height + 8 : 0)
                              + (signalIndicator.visible ? signalIndicator.height + 8 : 0)
        columns: 3
        rows: 2
        columnSpacing: 8
        rowSpacing: 16
        flow: Grid.TopToBottom

        Repeater {
            model: 6

            Rectangle {
                required property int index
                readonly property string key: "input" + (index + 1)
                readonly property bool active: tile.stateData ? tile.stateData[key] === true : false

                objectName: "channel" + (index + 1)
                width: (grid.width - 8 * 2) / 3
                height: grid.rectHeight
                enabled: tile.deviceData ? tile.deviceData[key] === true : false
                opacity: enabled ? 1 : 0.3
                color: active ? Material.color(Material.Green, Material.Shade500)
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
