import QtQuick
import ClientTimeController 1.0
import controls 1.0
import screens 1.0

// The time and date page over this computer's clock: the shared time and date form, fed by
// the client's time controller, which sets the clock through timedatectl. `saved()` follows
// once the controller has run the commands.
Item {
    id: root

    readonly property alias form: form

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

    implicitHeight: form.implicitHeight

    TimeDateSettingsComponent {
        id: form

        objectName: "clientTimeDateForm"
        width: root.width
        time: ClientTimeController.time
        timeInfo: ClientTimeController.timeInfo
        onTimeSet: (date, timezone, ntp, callback) => root.setTime(date, timezone, ntp, callback)
        // Also the form's own request as it completes.
        onRefresh: root.refresh()
    }
}
