import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fluid.Core as FluidCore
import Errors 1.0

// The dialog of the last error the client collected (a refused request, an error a screen
// logged). It opens by itself on each new unread error, shows the newest one, and closing it
// in any way marks every collected error read.
Dialog {
    id: popup

    readonly property var error: Errors.lastError
    readonly property string errorTitle: error && error.title ? error.title : ""
    readonly property string errorDetail: error && error.detail ? error.detail : ""

    objectName: "errorPopup"
    parent: Overlay.overlay
    modal: true
    dim: false
    implicitWidth: 480
    width: parent ? Math.min(Math.max(implicitWidth, 440),
                             parent.width - 2 * FluidCore.Device.gridUnit)
                  : implicitWidth
    x: parent ? Math.floor((parent.width - width) / 2) : 0
    y: parent ? Math.floor((parent.height - height) / 2) : 0
    title: errorDetail !== "" ? errorTitle : ""

    Label {
        objectName: "errorPopupText"
        width: parent ? parent.width : implicitWidth
        text: popup.errorDetail !== "" ? popup.errorDetail : popup.errorTitle
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 30
        elide: Text.ElideRight
    }

    footer: DialogButtonBox {
        Button {
            objectName: "errorPopupOk"
            text: qsTr("Ок")
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }

    onClosed: Errors.readAll()

    Connections {
        target: Errors

        function onLastErrorChanged() {
            if (Errors.haveUnread)
                popup.open();
        }
    }
}
