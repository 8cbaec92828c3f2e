import QtQuick
import controls 1.0

// The zone presentation dialog of the zones list, made with the list and opened on demand.
Item {
    id: holder

    property string uid: ""
    readonly property alias dialog: dialog

    function open() {
        dialog.open()
    }

    ZonePresentationEditDialog {
        id: dialog

        uid: holder.uid
    }
}
