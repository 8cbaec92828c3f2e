import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import VuraroduRozovedo as EM
import controls 1.0
import screens 1.0

// A window of the client for the device screens' tests: the zone screen of `zoneUid`, or the
// gateways tab of the server settings in a scrolling page as the settings screen shows it; with
// the main window's central report of a refused change.
ApplicationWindow {
    id: window

    property string zoneUid: ""
    property string page: "zone"
    // The zone screen's size; 0 fills the window.
    property int screenWidth: 0
    property int screenHeight: 0
    readonly property alias zoneScreen: zoneScreen
    readonly property alias gatewaysTab: gatewaysTab
    // The notices the editors give, as the main window shows them.
    readonly property alias snackbar: snackbar

    width: 1280
    height: 800
    visible: true
    title: "device screens"
    Material.accent: Material.Blue

    ZoneScreen {
        id: zoneScreen

        objectName: "zoneScreen"
        width: window.screenWidth > 0 ? window.screenWidth : parent.width
        height: window.screenHeight > 0 ? window.screenHeight : parent.height
        uid: window.zoneUid
        visible: window.page === "zone"
    }

    // Scrolls the gateways page so that the item is in view, as the user's wheel would.
    function reveal(item) {
        const top = item.mapToItem(page.contentItem, 0, 0).y;
        const bottom = top + item.height;
        if (top - 16 < page.contentY)
            page.contentY = Math.max(0, top - 16);
        else if (bottom + 16 > page.contentY + page.height)
            page.contentY = bottom + 16 - page.height;
    }

    Flickable {
        id: page

        anchors.fill: parent
        anchors.margins: 16
        visible: window.page === "gateways"
        contentHeight: gatewaysTab.height
        clip: true

        HostDevicesSettings {
            id: gatewaysTab

            objectName: "gatewaysTab"
            width: parent.width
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
