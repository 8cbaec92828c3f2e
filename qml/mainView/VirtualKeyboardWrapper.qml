import QtQuick
import QtQuick.VirtualKeyboard
import QtQuick.VirtualKeyboard.Settings
import LanguageController 1.0

// The virtual keyboard's input panel, at most 1024 pixels wide, with the languages the
// operator chose for it; without a chosen layout it stays disabled and takes no room.
InputPanel {
    id: wrapper

    // The width of the band the panel is centred on.
    property real availableWidth: parent ? parent.width : 0

    objectName: "virtualKeyboardWrapper"
    enabled: active && LanguageController.activeLayouts.length > 0
    // Always the band's width, also while hidden: the keyboard lays its rows out once, and a
    // panel that was 0 wide when a field took the focus kept its shift, symbol and enter keys
    // squeezed outside its edges. The height alone makes a hidden panel take no room.
    width: Math.min(availableWidth, 1024)
    height: active ? implicitHeight : 0

    Component.onCompleted: {
        VirtualKeyboardSettings.activeLocales = LanguageController.activeLayouts
        VirtualKeyboardSettings.locale = "ru_RU"
    }

    // A change of the chosen layouts reaches an open keyboard at once.
    Binding {
        target: VirtualKeyboardSettings
        property: "activeLocales"
        value: LanguageController.activeLayouts
    }
}
