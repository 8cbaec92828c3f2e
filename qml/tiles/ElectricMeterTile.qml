import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls as FluidControls
import Faults 1.0

// The card of an electricity meter: the total active power, the energy consumed, what the
// meter's poll is doing (or its fault), the signal row, and voltage, current, power and power
// factor of the three phases.
DeviceDelegateTile {
    id: tile
    objectName: "electricMeterTile"

    readonly property var stateData: model.state
    readonly property var deviceData: model.data
    property var arrays: ["voltages", "amperages", "powers", "cosines"]
    property var labels: [qsTr("V, В"), qsTr("I, А"), qsTr("P, кВт"), "cosϕ"]

    signal editRequested(string uid)

    // Element `phase` of the state list `key` as the table shows it; empty while the list or
    // the element is missing.
    function phaseValue(row, phase) {
        const list = stateData ? stateData[arrays[row]] : undefined
        const value = list ? list[phase] : undefined
        if (typeof value !== "number")
            return ""
        switch (row) {
        case 2:
            return String(Math.round(value / 100) / 10)
        case 3:
            return String(Math.round(value * 10) / 10)
        default:
            return String(Math.round(value))
        }
    }

    function stageText(stage) {
        switch (stage) {
        case "init": return qsTr("Соединение")
        case "u": return qsTr("Получение U")
        case "i": return qsTr("Получение I")
        case "p": return qsTr("Получение P")
        case "c": return qsTr("Получение cos")
        case "e": return qsTr("Получение E")
        case "": return qsTr("Ожидание")
        default: return valueText(stage)
        }
    }

    // The address and the bus address in words, as the device's entry names them: "4, адрес
    // на шине 1" where "4 [1]" said nothing to an operator.
    headerTitle: {
        const bus = deviceData ? valueText(deviceData.rsAddress) : ""
        return model.typeInfo && model.typeInfo.addressDefinition
                && model.typeInfo.addressDefinition.type === "void"
                ? qsTr("адрес на шине %1").arg(bus)
                : qsTr("%1, адрес на шине %2").arg(valueText(model.address)).arg(bus)
    }
    icon.source: "qrc:/icons/tarvik/counter.svg"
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

        Column {
            anchors.centerIn: parent
            width: parent.width

            FluidControls.DisplayLabel {
                objectName: "powerLabel"
                level: 1
                width: parent.width
                height: left.height - 8 - energyLabel.height
                        - (signalIndicator.visible ? signalIndicator.height : 0)
                        - (errorIndicator.visible ? errorIndicator.height : 0)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                fontSizeMode: Text.Fit
                minimumPixelSize: 14
                lineHeight: 1
                lineHeightMode: Text.ProportionalHeight
                text: {
                    const powers = tile.stateData ? tile.stateData.powers : undefined
                    if (powers === undefined || powers === null)
                        return "N/A"
                    const total = (Number(powers[0]) || 0) + (Number(powers[1]) || 0)
                            + (Number(powers[2]) || 0)
                    return qsTr("%1 Вт").arg(String(Math.round(total * 100) / 100))
                }
            }

            FluidControls.DialogLabel {
                id: energyLabel
                objectName: "energyLabel"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.NoWrap
                text: tile.stateData && typeof tile.stateData.energy === "number"
                      ? qsTr("%1 кВт-ч").arg(String(Math.floor(tile.stateData.energy)))
                      : qsTr("%1 кВт-ч").arg("")
            }

            FluidControls.CaptionLabel {
                id: errorIndicator
                objectName: "errorIndicator"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: tile.hasError ? Material.color(Material.Red, Material.Shade500)
                                     : Material.secondaryTextColor
                text: tile.hasError ? tile.faultLine
                                    : tile.stageText(tile.stateData ? tile.stateData.state
                                                                    : undefined)
            }

            TileSignalIndicator {
                id: signalIndicator
                objectName: "signalIndicator"
                model: tile.model
                readonly property real errors: tile.stateData
                                               ? Number(tile.stateData.errors) || 0 : 0
                visible: tile.stateData !== undefined && tile.stateData !== null
                         && tile.stateData.hasOwnProperty("rssidBm")
                         && tile.stateData.rssidBm !== 0 && !tile.hasError
                opacity: 1 - Math.min(errors / 10, 1)
            }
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

        GridLayout {
            objectName: "phaseTable"
            anchors.fill: parent
            columns: 4
            rows: 4

            Repeater {
                id: repeater
                model: 16

                FluidControls.CaptionLabel {
                    required property int index
                    readonly property bool isLabel: index % 4 === 0

                    objectName: "phaseCell" + index
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    horizontalAlignment: isLabel ? Text.AlignLeft : Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: isLabel ? Material.secondaryTextColor : Material.primaryTextColor
                    wrapMode: Text.NoWrap
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 8
                    text: isLabel ? tile.labels[Math.floor(index / 4)]
                                  : tile.phaseValue(Math.floor(index / 4), index % 4 - 1)
                }
            }
        }
    }
}
