import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls as FluidControls

// "Интервал опроса" over the card's polling interval in seconds.
ColumnLayout {
    id: row

    required property Item card
    // Whether the texts shrink to the height the row is given.
    property bool fitted: false
    readonly property var milliseconds: card.model.data ? card.model.data.pollingInterval
                                                        : undefined

    spacing: 0

    FluidControls.CaptionLabel {
        Layout.fillWidth: true
        Layout.fillHeight: true
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        color: Material.secondaryTextColor
        fontSizeMode: row.fitted ? Text.Fit : Text.FixedSize
        minimumPixelSize: 8
        text: qsTr("Интервал опроса")
    }
    FluidControls.DialogLabel {
        objectName: "intervalLabel"
        Layout.fillWidth: true
        Layout.fillHeight: true
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.NoWrap
        fontSizeMode: row.fitted ? Text.Fit : Text.FixedSize
        minimumPixelSize: 8
        text: row.card.secondsText(row.milliseconds) + " " + qsTr("c")
    }
}
