import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import VuraroduRozovedo as EM
import screens 1.0
import controls 1.0

// A window of the client for the server settings pages' tests: the radio gateways page, the
// PWM table, the users tab or the backup tab, each in a scrolling page as the settings screen
// shows it, or ("screen") the settings screen itself with the PWM table and the radio gateways
// as its tabs, which no tab of the main window's shows; with the main window's confirmation
// dialog and central report of refusals, and a snack bar that records what it is asked to
// show (text, and the button's text and action when there is one).
ApplicationWindow {
    id: mainWindow

    property string page: "radio"
    readonly property alias radioPage: radioPage
    readonly property alias pwmPage: pwmPage
    readonly property alias usersPage: usersPage
    readonly property alias backupPage: backupPage
    readonly property var settingsScreen: screenLoader.item
    readonly property bool mobileAspect: false
    property alias confirmationDialog: confirmationDialog
    property QtObject snackbar: QtObject {
        property var texts: []
        property var buttons: []
        property var callbacks: []

        objectName: "snackbar"
        function open(text, timeout, buttonText, callback) {
            texts = texts.concat([text]);
            buttons = buttons.concat([buttonText === undefined ? "" : buttonText]);
            callbacks = callbacks.concat([callback === undefined ? null : callback]);
        }
        function runLastButton() {
            const callback = callbacks[callbacks.length - 1];
            if (typeof callback === "function")
                callback();
        }
    }

    function openConfirmationDialog(text, okButton, cancelButton, callback) {
        confirmationDialog.text = text;
        confirmationDialog.positiveButtonText = okButton;
        confirmationDialog.negativeButtonText = cancelButton;
        confirmationDialog.callback = callback;
        confirmationDialog.open();
    }

    // Scrolls the shown page so that the item is in view, as the user's wheel would.
    function reveal(item) {
        const flick = ({ "radio": radioFlick, "pwm": pwmFlick, "users": usersFlick,
                         "backup": backupFlick })[page];
        const top = item.mapToItem(flick.contentItem, 0, 0).y;
        const bottom = top + item.height;
        if (top - 16 < flick.contentY)
            flick.contentY = Math.max(0, top - 16);
        else if (bottom + 16 > flick.contentY + flick.height)
            flick.contentY = Math.min(Math.max(0, flick.contentHeight - flick.height),
                                      bottom + 16 - flick.height);
    }

    width: 1024
    height: 1000
    visible: true
    title: "server settings"
    Material.accent: Material.Blue

    Flickable {
        id: radioFlick

        anchors.fill: parent
        anchors.margins: 16
        visible: mainWindow.page === "radio"
        contentHeight: radioPage.implicitHeight
        clip: true

        LegacyRadioSettings {
            id: radioPage

            objectName: "radioPage"
            width: parent.width
            visible: mainWindow.page === "radio"
        }
    }

    Flickable {
        id: pwmFlick

        anchors.fill: parent
        anchors.margins: 16
        visible: mainWindow.page === "pwm"
        contentHeight: pwmPage.implicitHeight
        clip: true

        PWMSettings {
            id: pwmPage

            objectName: "pwmPage"
            width: parent.width
            backendSettings: settingsController.backendSettings
        }
    }

    Flickable {
        id: usersFlick

        anchors.fill: parent
        anchors.margins: 16
        visible: mainWindow.page === "users"
        contentHeight: usersPage.implicitHeight
        clip: true

        UsersSettingsComponent {
            id: usersPage

            width: parent.width
            height: implicitHeight
        }
    }

    Flickable {
        id: backupFlick

        anchors.fill: parent
        anchors.margins: 16
        visible: mainWindow.page === "backup"
        contentHeight: backupPage.implicitHeight
        clip: true

        BackupRestoreSettings {
            id: backupPage

            width: parent.width
            visible: mainWindow.page === "backup"
        }
    }

    Loader {
        id: screenLoader

        anchors.fill: parent
        active: mainWindow.page === "screen"

        sourceComponent: SettingsScreen {
            id: screen

            model: [
                { "text": "Таблица ШИМ", "component": screen.pwmComponent },
                { "text": "Радиошлюзы", "component": screen.legacyRadioComponent }
            ]
        }
    }

    // The main window's central report of a refused change, over the window the person works in.
    ErrorPopup {
        id: errorPopup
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
            objectName: "confirmationText"
            text: confirmationDialog.text
            wrapMode: Text.Wrap
        }
    }
}
