import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import VuraroduRozovedo as EM
import blueprints
import controls 1.0

// A window of the client for the blueprint editor's screen test: the main window's
// confirmation dialog and central report of a refused change, a snack bar that records what
// it is asked to show, the desktop layout, and the editor filling the rest as the settings page
// shows it.
ApplicationWindow {
    id: mainWindow

    readonly property bool mobileAspect: false
    property alias editor: editor
    property alias confirmationDialog: confirmationDialog
    property QtObject snackbar: QtObject {
        property var texts: []

        objectName: "snackbar"
        function open(text) { texts = texts.concat([text]); }
    }

    function openConfirmationDialog(text, okButton, cancelButton, callback) {
        confirmationDialog.text = text;
        confirmationDialog.positiveButtonText = okButton;
        confirmationDialog.negativeButtonText = cancelButton;
        confirmationDialog.callback = callback;
        confirmationDialog.open();
    }

    width: 1280
    height: 800
    visible: true
    title: "blueprints"
    Material.accent: Material.Blue
    // The main window's light background, which dialogs take as their own.
    Material.background: Qt.rgba(0.976, 0.98, 0.98, 1)

    FontLoader {
        id: magistralFont
        source: "qrc:/fonts/MagistralC-Bold.otf"
    }

    EM.Dialog {
        id: confirmationDialog

        property string text
        property var callback: null

        objectName: "confirmationDialog"
        implicitWidth: 400
        contentWidth: implicitWidth - leftPadding - rightPadding
        acceptCallback: function() {
            if (typeof callback === "function")
                callback();
        }

        Label {
            text: confirmationDialog.text
            wrapMode: Text.Wrap
        }
    }

    ErrorPopup {
        id: errorPopup
    }

    BlueprintEditor {
        id: editor

        anchors.fill: parent
    }
}
