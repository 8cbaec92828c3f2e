import QtQuick
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls

// The left half of a reading card: the value as large as the room allows, the fault line
// under it (always in place, empty without a fault) and the signal row, which fades with
// missed answers and hides from the tenth on.
Item {
    id: reading

    // The card, for its row, fault and helpers.
    required property Item card
    property string text: ""
    property int level: 2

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
            objectName: "valueLabel"
            level: reading.level
            width: parent.width
            height: reading.height - 8 - (signalIndicator.visible ? signalIndicator.height : 0)
                    - (errorIndicator.visible ? errorIndicator.height : 0)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            fontSizeMode: Text.Fit
            minimumPixelSize: 14
            lineHeight: 1
            lineHeightMode: Text.ProportionalHeight
            text: reading.text
        }

        FluidControls.CaptionLabel {
            id: errorIndicator
            objectName: "errorIndicator"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            color: reading.card.hasError ? Material.color(Material.Red, Material.Shade500)
                                         : Material.secondaryTextColor
            text: reading.card.faultLine
        }

        SignalRow {
            id: signalIndicator
            card: reading.card
        }
    }
}
