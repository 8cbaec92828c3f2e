import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import VuraroduRozovedo as EM
import Fluid.Controls as FluidControls
import controls 1.0
import controls.shopSidebar 1.0
import screens 1.0

// A window of the client for the test of two stations editing one record: the editors of
// stored records as the screens hold them, one shown at a time (`page`): the Modbus and BACnet
// pages in scrolling frames with a save button that calls its onSave() as the settings screen does, the
// gateways and users tabs, the zone screen (its device dialog), the zone presentation dialog, the plan screen's dialogs
// of its buttons, indicators and pictures and the plan editor's parts list (its rename dialog); the main window's snack
// bar.
ApplicationWindow {
    id: mainWindow

    property string page: "modbus"
    property string zoneUid: ""
    readonly property alias modbusPage: modbusPage
    readonly property alias bacnetPage: bacnetPage
    readonly property alias zoneScreen: zoneScreen
    readonly property alias gatewaysTab: gatewaysTab
    readonly property alias usersTab: usersTab
    readonly property alias presentationDialog: presentationDialog
    readonly property alias buttonDialog: buttonDialog
    readonly property alias indicatorDialog: indicatorDialog
    readonly property alias imageDialog: imageDialog
    readonly property alias objectsList: objectsList
    readonly property bool mobileAspect: false
    readonly property alias snackbar: snackbar

    // Scrolls the shown page so that the item is in view, as the user's wheel would.
    function reveal(item) {
        const flick = page === "gateways" ? gatewaysFlick : page === "users" ? usersFlick
                    : page === "bacnet" ? bacnetFlick : modbusFlick;
        const top = item.mapToItem(flick.contentItem, 0, 0).y;
        const bottom = top + item.height;
        if (top - 16 < flick.contentY)
            flick.contentY = Math.max(0, top - 16);
        else if (bottom + 16 > flick.contentY + flick.height)
            flick.contentY = Math.min(Math.max(0, flick.contentHeight - flick.height),
                                      bottom + 16 - flick.height);
    }

    // Scrolls the shown page so that the item is at its top, clear of the messages at the
    // bottom.
    function scrollToTop(item) {
        const flick = page === "gateways" ? gatewaysFlick : modbusFlick;
        const top = item.mapToItem(flick.contentItem, 0, 0).y;
        flick.contentY = Math.max(0, Math.min(top - 16, flick.contentHeight - flick.height));
    }

    width: 1280
    height: 800
    visible: true
    title: "two stations"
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
        readonly property var page: mainWindow.page === "bacnet" ? bacnetPage : modbusPage

        visible: mainWindow.page === "modbus" || mainWindow.page === "bacnet"
        icon.source: FluidControls.Utils.iconUrl("content/save")
        text: qsTr("Сохранить")
        enabled: page.saveEnabled !== false
        onClicked: page.onSave()
    }

    Flickable {
        id: gatewaysFlick

        anchors.fill: parent
        anchors.margins: 16
        visible: mainWindow.page === "gateways"
        contentHeight: gatewaysTab.height
        clip: true

        HostDevicesSettings {
            id: gatewaysTab

            objectName: "gatewaysTab"
            width: parent.width
        }
    }

    Flickable {
        id: usersFlick

        anchors.fill: parent
        anchors.margins: 16
        visible: mainWindow.page === "users"
        contentHeight: usersTab.implicitHeight
        clip: true

        UsersSettingsComponent {
            id: usersTab

            width: parent.width
        }
    }

    ZoneScreen {
        id: zoneScreen

        objectName: "zoneScreen"
        anchors.fill: parent
        uid: mainWindow.zoneUid
        visible: mainWindow.page === "zone"
    }

    ZonePresentationEditDialog {
        id: presentationDialog
    }

    // The plan editor's list of plan parts in edit mode, with its rename dialog.
    ObjectsListView {
        id: objectsList

        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: 320
        visible: mainWindow.page === "objects"
        editingEnabled: true
    }

    // The plan screen's dialogs of its items.
    ButtonEditDialog {
        id: buttonDialog

        objectName: "buttonDialog"
    }

    EM.Dialog {
        id: indicatorDialog

        property string uid

        objectName: "indicatorDialog"
        // As the plan screen's: closed by the server's answer, and OK held back while the
        // form has an error or no connection.
        closesOnAnswer: true
        positiveButton.enabled: !item || (!item.hasError && item.connected)
        title: qsTr("Индикатор")
        positiveButtonText: qsTr("Сохранить")
        width: 640

        IndicatorEdit {
            uid: indicatorDialog.uid
        }
    }

    EM.Dialog {
        id: imageDialog

        property string uid

        objectName: "imageDialog"
        // As the plan screen's: closed by the server's answer, and OK held back while the
        // form has an error or no connection.
        closesOnAnswer: true
        positiveButton.enabled: !item || (!item.hasError && item.connected)
        title: qsTr("Изображение")
        positiveButtonText: qsTr("Сохранить")
        width: 640

        ImageItemEdit {
            uid: imageDialog.uid
        }
    }

    ErrorPopup {
        id: errorPopup
    }

    EM.Snackbar {
        id: snackbar

        objectName: "snackbar"
        anchors.fill: parent
    }
}
