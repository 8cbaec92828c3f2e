import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material

// A tool button that shows its tool tip while hovered.
Controls.ToolButton {
    id: button

    property string toolTip

    icon.width: 24
    icon.height: 24
    icon.color: Material.iconColor

    Controls.ToolTip.visible: toolTip !== "" && (hovered || pressed)
    Controls.ToolTip.text: toolTip
    Controls.ToolTip.delay: 500
}
