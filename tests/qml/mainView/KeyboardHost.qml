import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.VirtualKeyboard.Settings
import LanguageController 1.0
import mainView 1.0

// Stands in for the main window of a touch panel: a text field to type into and the
// on-screen keyboard placed at the bottom, as the main window places it.
ApplicationWindow {
    id: window

    // The operator's choice of layouts, as the client settings store it.
    function setLayouts(layouts) {
        LanguageController.set(LanguageController.locale, layouts)
    }
    function keyboardLocales() {
        return VirtualKeyboardSettings.activeLocales
    }

    objectName: "keyboardHost"
    width: 1600
    height: 900
    visible: true
    title: "Keyboard host"

    TextField {
        objectName: "typingField"
        x: 40
        y: 40
        width: 320
    }

    Button {
        objectName: "plainButton"
        x: 400
        y: 40
        text: "Button"
    }

    OnscreenKeyboard {
        id: keyboard

        y: parent ? parent.height - height : 0
    }
}
