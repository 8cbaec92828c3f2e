import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import screens 1.0

// A window of the client for the screens' tests: it declares the main window's ids that the
// screens call and records those calls, and shows the screen under test filling it.
ApplicationWindow {
    id: mainWindow

    property alias loadingScreen: loadingScreen

    width: 1280
    height: 800
    visible: true
    title: "screens"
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

    LoadingScreen {
        id: loadingScreen

        objectName: "loadingScreen"
        anchors.fill: parent
    }
}
