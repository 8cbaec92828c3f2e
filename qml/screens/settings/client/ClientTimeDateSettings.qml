import QtQuick
import ClientTimeController 1.0
import controls 1.0

// The time and date page over this computer's clock: the shared time and date form, fed by
// the client's time controller, which sets the clock through timedatectl. `saved()` follows
// once the controller has run the commands.
Item {
    id: root

    // The shared form, when this program has it; null until then, and a placeholder shows.
    readonly property Component formComponent: {
        try {
            return Qt.createQmlObject("import QtQml; import screens 1.0; Component { TimeDateSettingsComponent {} }",
                                      root, "TimeDateSettingsComponent")
        } catch (error) {
            return null
        }
    }
    readonly property var form: formLoader.item

    signal saved()

    function onSave() {
        if (form && typeof form.onSave === "function")
            form.onSave()
    }

    function refresh() {
        ClientTimeController.refreshTimeInfo()
    }

    // The form's request to set the clock; `callback` is the form's own, called first.
    function setTime(date, timezone, ntp, callback) {
        const page = root
        ClientTimeController.setTime(date, timezone, ntp, function () {
            if (typeof callback === "function")
                callback()
            if (page)
                page.saved()
        })
    }

    implicitHeight: form ? form.implicitHeight : placeholder.implicitHeight

    Loader {
        id: formLoader

        objectName: "clientTimeDateForm"
        width: root.width
        active: root.formComponent !== null
        sourceComponent: root.formComponent
        onLoaded: {
            item.time = Qt.binding(() => ClientTimeController.time)
            item.timeInfo = Qt.binding(() => ClientTimeController.timeInfo)
            item.timeSet.connect(root.setTime)
            if (item.refresh && typeof item.refresh.connect === "function")
                item.refresh.connect(root.refresh)
        }
    }

    // The form asks as it completes, before it is connected here.
    Component.onCompleted: refresh()

    PlaceholderControl {
        id: placeholder

        objectName: "clientTimeDatePlaceholder"
        width: root.width
        height: 320
        visible: root.formComponent === null
        title: qsTr("Время и дата")
        text: qsTr("Этот экран появится в следующей версии программы")
        button.visible: false
    }
}
