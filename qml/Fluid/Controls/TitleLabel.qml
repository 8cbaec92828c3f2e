import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A Material typography label; level picks the variant where the style has several.
Label {
    property int level: 1
    font.pixelSize: 20
    font.weight: level >= 2 && 20 <= 14 ? Font.Medium : Font.Medium
    color: level === 0 ? Material.secondaryTextColor : Material.primaryTextColor
    wrapMode: Text.Wrap
}
