import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import FrontendSettings 1.0
import LanguageController 1.0

// The on-screen keyboard of touch panels: shown only while a text input has the focus and
// the operator chose at least one layout, centred on a black band as wide as the window.
// The pages behind stay usable; the main window reserves the keyboard's height for it.
Controls.Popup {
    id: onscreenKeyboard

    readonly property bool showKeyboard: LanguageController.activeLayouts.length > 0
                                         && wrapper !== null && wrapper.active
    // The input panel; null while the client runs without the virtual keyboard's input
    // method, which the panel cannot work without.
    readonly property Item wrapper: wrapperLoader.item

    objectName: "onscreenKeyboard"
    parent: Controls.Overlay.overlay
    visible: showKeyboard
    width: parent ? parent.width : 0
    height: wrapper ? wrapper.height : 0
    padding: 0
    modal: false
    dim: false
    closePolicy: Controls.Popup.NoAutoClose
    Material.background: "black"

    contentItem: Item {
        Loader {
            id: wrapperLoader

            anchors.horizontalCenter: parent.horizontalCenter
            active: FrontendSettings.virtualKeyboardEnabled
            // By its file: the virtual keyboard's modules load only in a client that shows
            // the keyboard, not in every client's start.
            source: "VirtualKeyboardWrapper.qml"

            onStatusChanged: {
                if (status === Loader.Error)
                    console.error("The on-screen keyboard could not be made")
            }
        }
        Binding {
            target: wrapperLoader.item
            when: wrapperLoader.item !== null
            property: "availableWidth"
            value: onscreenKeyboard.width
        }
    }
}
