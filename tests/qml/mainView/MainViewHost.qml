import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import controls 1.0
import mainView 1.0
import FrontendSettings 1.0

// Stands in for the main window: the ids and window functions that the PIN lock, the
// connections drawer and the version dialog reach by name, its central report of a refusal,
// and a 200-pixel connection button to open the drawer from.
ApplicationWindow {
    id: window

    property int unlockCallbacks: 0
    readonly property color secondaryTextColor: Material.secondaryTextColor

    function openPincodeLock(text, canBeDismissed, callback) {
        pincodeLock.text = text
        pincodeLock.canBeDismissed = canBeDismissed
        pincodeLock.unlockFunction = callback
        pincodeLock.open()
    }
    // The start-up lock, and a guarded action that counts its runs.
    function openCountingLock(canBeDismissed) {
        openPincodeLock(pincodeLock.defaultText, canBeDismissed, function() { ++unlockCallbacks })
    }

    // No page here holds edits: a change of connection goes on at once.
    function confirmLeavePage(step, stay) {
        step()
    }

    function setLockConnections(locked) {
        FrontendSettings.lockConnections = locked
    }

    objectName: "mainViewHost"
    width: 1280
    height: 800
    visible: true
    title: "Main view host"

    FontLoader {
        id: magistralFont

        source: "qrc:/fonts/MagistralC-Bold.otf"
    }

    ErrorPopup {
        id: errorPopup
    }

    PincodeLock {
        id: pincodeLock

        property string defaultText
        property var unlockFunction: null

        Component.onCompleted: defaultText = text

        onUnlocked: {
            if (typeof unlockFunction === "function")
                unlockFunction()
        }
    }

    VersionInfoDialog {
        id: versionInfoDialog
    }

    ConnectionsDrawer {
        id: connectionsDrawer
    }

    // The window's connection-adding dialog; here it only counts its openings.
    QtObject {
        id: tabAddDialog

        property int openings: 0

        objectName: "tabAddDialog"
        function open() { ++openings }
    }

    Button {
        id: connectionButton

        objectName: "connectionButton"
        x: 700
        y: 24
        width: 200
        height: 56
        text: connectionsListModel.currentConnectionName
        onClicked: connectionsDrawer.openAndStretch(connectionButton)
    }
}
