import QtQuick
import QtQuick.Controls.Material

Rectangle {
    implicitHeight: 1
    height: 1
    color: Material.dividerColor
}
