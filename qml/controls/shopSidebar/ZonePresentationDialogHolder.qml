import QtQuick
import VuraroduRozovedo as EM
import controls 1.0

// The zone presentation dialog of module controls.dialogs, taken by its address so that the
// zones list works before that dialog exists; until then a placeholder dialog names it.
Item {
    id: holder

    property string uid: ""

    readonly property var dialog: {
        const real = Qt.createComponent("qrc:/qt/qml/controls/dialogs/ZonePresentationEditDialog.qml",
                                        Component.PreferSynchronous)
        if (real.status === Component.Ready)
            return real.createObject(holder, { "uid": Qt.binding(() => holder.uid) })
        // A dialog that exists but does not load is a fault to see.
        if (real.errorString().indexOf("No such file") === -1)
            console.warn(real.errorString())
        return placeholder
    }

    function open() {
        dialog.open()
    }

    EM.Dialog {
        id: placeholder
        objectName: "zonePresentationPlaceholder"

        title: "ZonePresentationEditDialog"
        negativeButton.visible: false
        implicitWidth: 420
        implicitHeight: 320

        PlaceholderControl {
            title: "ZonePresentationEditDialog"
            text: qsTr("Этот диалог появится в следующей версии программы")
            button.visible: false
        }
    }
}
