import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A Material typography label; level picks the variant where the style has several.
Label {
    property int level: 1
    font.pixelSize: 34
    font.weight: level >= 2 && 34 <= 14 ? Font.Medium : Font.Normal
    color: level === 0 ? Material.secondaryTextColor : Material.primaryTextColor
    wrapMode: Text.Wrap
}
