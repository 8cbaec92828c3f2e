import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import controls 1.0

// A window of the client for the controls' screen tests: it declares the main window's ids
// that the controls call and records those calls, and holds the controls under test.
ApplicationWindow {
    id: mainWindow

    property var connectionStorage: ConnectionStorage

    width: 1280
    height: 800
    visible: true
    title: "controls"
    Material.accent: Material.Blue

    FontLoader {
        id: magistralFont
        source: "qrc:/fonts/MagistralC-Bold.otf"
    }

    QtObject {
        id: tabAddDialog
        objectName: "tabAddDialog"

        property int opened: 0

        function open() { ++opened; }
    }

    QtObject {
        id: connectionsDrawer
        objectName: "connectionsDrawer"

        property var openedFrom: null

        function openAndStretch(item) { openedFrom = item; }
    }

    QtObject {
        id: snackbar
        objectName: "snackbar"

        property string lastText

        function open(text) { lastText = text; }
    }
}
