import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Errors 1.0
import controls 1.0

// A window of the client for the controls' screen tests: it declares the main window's ids
// that the controls call and records those calls, and holds the controls under test as the
// main window places them: the connection button in the header, the console in the footer,
// the error popup over everything.
ApplicationWindow {
    id: mainWindow

    property var connectionStorage: ConnectionStorage
    property var errors: Errors
    property alias errorPopup: errorPopup
    property alias languageSelector: languageSelector
    property alias applicationConsole: applicationConsole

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

    header: ToolBar {
        height: 64

        Row {
            anchors.fill: parent

            ConnectionDisplayButton {
                objectName: "connectionDisplayButton"
                text: connectionsListModel.currentConnectionName !== ""
                      ? connectionsListModel.currentConnectionName : qsTr("Подключения")
            }
        }
    }

    Pane {
        anchors.centerIn: parent
        width: 480
        Material.elevation: 2

        LanguageSelector {
            id: languageSelector

            objectName: "languageSelector"
            width: parent.width
        }
    }

    footer: ApplicationConsole {
        id: applicationConsole

        objectName: "applicationConsole"
        height: mainWindow.height / 4
    }

    ErrorPopup {
        id: errorPopup
    }
}
