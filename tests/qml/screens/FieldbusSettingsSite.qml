import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import VuraroduRozovedo as EM
import screens 1.0
import controls 1.0
import Fluid.Controls as FluidControls
import Errors 1.0
import Frontend 1.0
import ModbusMappingListModel 1.0

// A window of the client for the Modbus TCP and BACnet IP pages' tests, each page in a
// scrolling frame as the settings screen shows it and visible only while it is the chosen one
// (as the screen hides pages of tabs left). It stands in for the screen's save action: "Save"
// calls the shown page's onSave(), and the page's saved() puts "Сохранено" into the snack
// bar, which records what it is asked to show; "Обновить" calls its refresh(), as the screen's
// refresh action does. Save is offered only while the shown page's saveEnabled is not false,
// as on the screen. The main window's confirmation dialog and error popup are here too.
ApplicationWindow {
    id: mainWindow

    property string page: "modbus"
    readonly property alias modbusPage: modbusPage
    readonly property alias bacnetPage: bacnetPage
    readonly property alias modbusFlick: modbusFlick
    readonly property alias bacnetFlick: bacnetFlick
    readonly property bool mobileAspect: false
    property alias confirmationDialog: confirmationDialog
    // What the last onSave() returned.
    property var lastSaveResult: undefined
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
        const flick = page === "modbus" ? modbusFlick : bacnetFlick;
        const top = item.mapToItem(flick.contentItem, 0, 0).y;
        const bottom = top + item.height;
        if (top - 16 < flick.contentY)
            flick.contentY = Math.max(0, top - 16);
        else if (bottom + 16 > flick.contentY + flick.height)
            flick.contentY = Math.min(Math.max(0, flick.contentHeight - flick.height),
                                      bottom + 16 - flick.height);
    }

    // Scrolls the shown page so that the item is at its top.
    function scrollToTop(item) {
        const flick = page === "modbus" ? modbusFlick : bacnetFlick;
        const top = item.mapToItem(flick.contentItem, 0, 0).y;
        flick.contentY = Math.max(0, Math.min(top - 16, flick.contentHeight - flick.height));
    }

    width: 1024
    height: 1000
    visible: true
    title: "fieldbus settings"
    Material.accent: Material.Blue

    Flickable {
        id: modbusFlick

        anchors.fill: parent
        anchors.margins: 16
        anchors.bottomMargin: 72
        visible: mainWindow.page === "modbus"
        contentHeight: modbusPage.implicitHeight
        clip: true

        ModbusSettings {
            id: modbusPage

            width: parent.width
            visible: mainWindow.page === "modbus"
            onSaved: mainWindow.snackbar.open(qsTr("Сохранено"))
        }
    }

    Flickable {
        id: bacnetFlick

        anchors.fill: parent
        anchors.margins: 16
        anchors.bottomMargin: 72
        visible: mainWindow.page === "bacnet"
        contentHeight: bacnetPage.implicitHeight
        clip: true

        BacnetSettings {
            id: bacnetPage

            width: parent.width
            visible: mainWindow.page === "bacnet"
            onSaved: mainWindow.snackbar.open(qsTr("Сохранено"))
        }
    }

    EM.ExtendedFAB {
        objectName: "saveButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        highlighted: true
        extended: true
        icon.source: FluidControls.Utils.iconUrl("content/save")
        text: qsTr("Сохранить")
        // As the settings screen's action: a page may hold saving back.
        enabled: (mainWindow.page === "modbus" ? modbusPage : bacnetPage).saveEnabled !== false
        onClicked: mainWindow.lastSaveResult = (mainWindow.page === "modbus" ? modbusPage : bacnetPage).onSave()
    }

    // The host's refresh action.
    Button {
        objectName: "refreshButton"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 16
        text: qsTr("Обновить")
        onClicked: (mainWindow.page === "modbus" ? modbusPage : bacnetPage).refresh()
    }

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
