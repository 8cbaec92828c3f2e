import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import VuraroduRozovedo as EM
import controls 1.0
import screens 1.0

// A window of the client for the plan item forms' tests: each form in a dialog with a save
// and a cancel button, created when the dialog opens, as the plan screen shows them (OK off
// while a field is in error or the connection is down); the zone
// presentation dialog as the plan editor's zone list holds it; a zone check list over the
// site's zones; the main window's central report of a refused change.
ApplicationWindow {
    id: mainWindow

    property alias buttonDialog: buttonDialog
    property alias indicatorDialog: indicatorDialog
    property alias imageDialog: imageDialog
    property alias presentationDialog: presentationDialog
    property alias zonesTable: zonesTable

    width: 1280
    height: 800
    visible: true
    title: "plan item forms"
    Material.accent: Material.Blue

    // The plan screen's own dialog, with what it holds OK off for.
    ButtonEditDialog {
        id: buttonDialog

        objectName: "buttonDialog"
    }

    EM.Dialog {
        id: indicatorDialog

        property string uid

        objectName: "indicatorDialog"
        positiveButton.enabled: !item || (!item.hasError && item.connected)
        title: qsTr("Индикатор")
        closesOnAnswer: true
        positiveButtonText: qsTr("Сохранить")
        width: 640

        IndicatorEdit {
            objectName: "indicatorForm"
            uid: indicatorDialog.uid
        }
    }

    EM.Dialog {
        id: imageDialog

        property string uid

        objectName: "imageDialog"
        positiveButton.enabled: !item || (!item.hasError && item.connected)
        title: qsTr("Изображение")
        closesOnAnswer: true
        positiveButtonText: qsTr("Сохранить")
        width: 640

        ImageItemEdit {
            objectName: "imageForm"
            uid: imageDialog.uid
        }
    }

    ZonePresentationEditDialog {
        id: presentationDialog
    }

    ErrorPopup {
        id: errorPopup
    }

    ZonesTableView {
        id: zonesTable

        objectName: "zonesTable"
        anchors.fill: parent
        visible: false
    }
}
