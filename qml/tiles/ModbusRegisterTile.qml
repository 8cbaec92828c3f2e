import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls as FluidControls

// The card of a Modbus register: the value read, the register kind, its address or address
// range in the Modbus reference numbering, the data type and the polling interval.
DeviceDelegateTile {
    id: tile
    objectName: "modbusRegisterTile"

    readonly property var stateData: model.state
    readonly property var deviceData: model.data
    readonly property int registerType: has("registerType") ? Number(deviceData.registerType) : -1
    readonly property int dataType: has("dataType") ? Number(deviceData.dataType) : -1

    function has(key) {
        return deviceData !== undefined && deviceData !== null && deviceData.hasOwnProperty(key)
    }

    // The reference text: the kind digit of the register type (none outside 0 to 3), then the
    // address's last five digits, zero-padded.
    function formatRegister(address, type) {
        let text = ""
        if (type >= 0 && type <= 3)
            text += ["1", "0", "3", "4"][type]
        const digits = "00000" + String(address)
        return text + digits.substring(digits.length - 5)
    }

    function registerCount(type) {
        switch (type) {
        case 2: case 3: case 4: return 2
        case 5: return 4
        default: return 1
        }
    }

    // The address and the register in words, as the device's entry names them.
    headerTitle: qsTr("%1, регистр %2").arg(valueText(model.address))
                 .arg(has("startAddress") ? formatRegister(deviceData.startAddress, registerType) : "")
    icon.source: FluidControls.Utils.iconUrl("hardware/memory")
    iconBackground.color: hasError ? Material.color(Material.Red, Material.Shade600) : "white"

    SensorReading {
        id: left
        card: tile
        text: tile.stateData ? tile.valueText(tile.stateData.value) : ""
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

        // Filling the half, so that on a card of the default size the rows share its height
        // and their text shrinks to fit rather than spill over the card's edge.
        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            FluidControls.CaptionLabel {
                objectName: "registerTypeLabel"
                Layout.fillWidth: true
                Layout.fillHeight: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                color: Material.secondaryTextColor
                fontSizeMode: Text.Fit
                minimumPixelSize: 8
                visible: tile.has("registerType")
                text: [qsTr("Дискретный ввод"), qsTr("Регистр флагов"), qsTr("Регистр ввода"),
                       qsTr("Регистр хранения")][tile.registerType] ?? ""
            }
            FluidControls.DialogLabel {
                objectName: "rangeLabel"
                level: 0
                Layout.fillWidth: true
                Layout.fillHeight: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.NoWrap
                fontSizeMode: Text.Fit
                minimumPixelSize: 8
                visible: tile.has("startAddress")
                text: {
                    const start = Number(tile.has("startAddress") ? tile.deviceData.startAddress : 0)
                    const count = tile.registerCount(tile.dataType)
                    const first = tile.formatRegister(start, -1)
                    return count === 1 ? first
                                       : first + " - " + tile.formatRegister(start + count - 1, -1)
                }
            }
            FluidControls.DialogLabel {
                objectName: "dataTypeLabel"
                Layout.fillWidth: true
                Layout.fillHeight: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                fontSizeMode: Text.Fit
                minimumPixelSize: 8
                visible: tile.has("dataType")
                text: ["int16", "uint16", "int32", "uint32", "float32", "float64"][tile.dataType] ?? ""
            }
            Item {
                implicitWidth: 1
                implicitHeight: 4
            }
            PollingIntervalRow {
                card: tile
                fitted: true
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }
    }
}
