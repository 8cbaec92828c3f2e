import QtQuick
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import radio 1.0

// The radio signal of a device card: zero to four bars and the strength in dBm. A device
// behind a LoRa gateway is measured on the LoRa scale, every other one on the standard scale;
// the card decides when the row shows and how opaque it is.
Row {
    id: root

    required property var model
    readonly property bool lora: model.deviceType === RadioDevicesListModel.LoRa
    readonly property int min: visible ? (lora ? -120 : -90) : 0
    readonly property int max: visible ? (lora ? -30 : -35) : 0
    readonly property var rssi: model.state ? model.state.rssidBm : undefined
    readonly property int iconIndex: {
        if (!visible || typeof rssi !== "number" || isNaN(rssi))
            return 0
        if (rssi > max)
            return 4
        if (rssi < min)
            return 0
        return Math.round(4 * (rssi - min) / (max - min))
    }

    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    spacing: 2

    FluidControls.Icon {
        objectName: "signalIcon"
        anchors.verticalCenter: parent.verticalCenter
        size: 12
        name: "device/signal_wifi_" + root.iconIndex + "_bar"
    }

    FluidControls.CaptionLabel {
        objectName: "signalLabel"
        text: (root.rssi === undefined || root.rssi === null ? "" : String(root.rssi)) + " dBm"
        fontSizeMode: Text.Fit
        minimumPixelSize: 8
        wrapMode: Text.NoWrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: Material.secondaryTextColor
    }
}
