import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import screens 1.0

// A window of the client for the server settings pages' tests: the radio gateways page or the
// PWM table, each in a scrolling page as the settings screen shows it.
ApplicationWindow {
    id: window

    property string page: "radio"
    readonly property alias radioPage: radioPage
    readonly property alias pwmPage: pwmPage

    // Scrolls the shown page so that the item is in view, as the user's wheel would.
    function reveal(item) {
        const flick = page === "radio" ? radioFlick : pwmFlick;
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
        visible: window.page === "radio"
        contentHeight: radioPage.implicitHeight
        clip: true

        LegacyRadioSettings {
            id: radioPage

            objectName: "radioPage"
            width: parent.width
            visible: window.page === "radio"
        }
    }

    Flickable {
        id: pwmFlick

        anchors.fill: parent
        anchors.margins: 16
        visible: window.page === "pwm"
        contentHeight: pwmPage.implicitHeight
        clip: true

        PWMSettings {
            id: pwmPage

            objectName: "pwmPage"
            width: parent.width
            backendSettings: settingsController.backendSettings
        }
    }
}
