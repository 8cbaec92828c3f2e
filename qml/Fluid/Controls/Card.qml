import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

Pane {
    padding: 0
    Material.elevation: 1
    Material.background: Material.dialogColor
}
