import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import VuraroduRozovedo as EM
import schedule

// A window of the client for the schedules screen's test: the main window's confirmation
// dialog, a snack bar that records what it is asked to show, the main window's narrow rule
// and its page stack, on which a narrow window's editor page is pushed, and the screen
// filling the rest as the settings page shows it.
ApplicationWindow {
    id: mainWindow

    // Not before the window has its size: a screen made narrow keeps no schedule shown.
    readonly property bool mobileAspect: contentItem.width > 0 && contentItem.width < 960
    property alias screen: screen
    property alias pageStack: pageStack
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
    title: "schedules"
    Material.accent: Material.Blue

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
            objectName: "confirmationText"
            text: confirmationDialog.text
            wrapMode: Text.Wrap
        }
    }

    StackView {
        id: pageStack

        anchors.fill: parent
        initialItem: screen
    }

    SchedulesScreen {
        id: screen
    }
}
