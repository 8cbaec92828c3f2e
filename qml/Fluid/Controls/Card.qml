import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

Pane {
    padding: 0
    Material.elevation: 1
    // The dialog colour of the theme; the attached dialogColor itself follows the background
    // once one is set, which would make a loop.
    Material.background: Material.theme === Material.Dark
                         ? Material.color(Material.Grey, Material.Shade800) : "#ffffff"
}
