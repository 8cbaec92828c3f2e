import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material

// A tab bar without a background of its own, for app bars and dialog headers; with fixed
// set its TabButtons share its width equally. It only announces close requests.
Controls.TabBar {
    property bool fixed: false

    signal removePressed(int index)

    Material.background: "transparent"
}
