import QtQuick
import ClientTimeController 1.0
import controls 1.0
import screens 1.0

// The time and date page over this computer's clock: the shared time and date form, fed by
// the client's time controller, which sets the clock through timedatectl. `saved()` follows
// once the controller has run the commands and each succeeded, `failed()` when one did not
// or when the form sent nothing. Save waits until timedatectl has told the clock's settings
// since the page opened: the form shows an earlier reading until then, and the page's own
// reading replaces what was chosen on it.
Item {
    id: root

    readonly property alias form: form
    // The controller has told the clock's settings since the page asked on opening.
    property bool clockRead: false

    signal saved()
    // What the operator is told of a clock that was not set.
    signal failed(string message)

    readonly property bool hasUnsavedEdits: form.hasUnsavedEdits

    // False when the form sent nothing.
    function onSave() {
        if (form && typeof form.onSave === "function")
            return form.onSave()
        return false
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

    implicitHeight: form.implicitHeight

    Connections {
        target: ClientTimeController

        function onSetTimeFailed(steps) {
            form.sendFailed()
            root.failed(qsTr("Не удалось установить время компьютера: %1").arg(steps))
        }
        function onTimeInfoChanged() {
            if (ClientTimeController.timeInfoReceived)
                root.clockRead = true
        }
    }

    TimeDateSettingsComponent {
        id: form

        objectName: "clientTimeDateForm"
        width: root.width
        time: ClientTimeController.time
        timeInfo: ClientTimeController.timeInfo
        timeInfoReceived: ClientTimeController.timeInfoReceived && root.clockRead
        onRefused: message => root.failed(message)
        onTimeSet: (date, timezone, ntp, callback) => root.setTime(date, timezone, ntp, callback)
        // Also the form's own request as it completes.
        onRefresh: root.refresh()
    }
}
