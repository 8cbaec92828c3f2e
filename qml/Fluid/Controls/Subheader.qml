import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

Label {
    topPadding: 16
    bottomPadding: 16
    leftPadding: 16
    rightPadding: 16
    verticalAlignment: Text.AlignVCenter
    font.pixelSize: 14
    font.weight: Font.Medium
    color: Material.secondaryTextColor
    elide: Text.ElideRight
}
