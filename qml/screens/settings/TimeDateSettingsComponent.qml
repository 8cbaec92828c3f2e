import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import controls 1.0

// A machine's clock, time zone and internet time: its state, and new values to set. Whose
// clock it is the host decides: it supplies `time` and `timeInfo`, applies `timeSet` and
// answers `refresh` by reading the time information again. Each reading takes the machine's
// zone and internet time into the fields not edited here, never over an edit (another
// station may have set them), and the save says when it writes an edit over such a change.
// Nothing is saved before the machine's time information has come (`saveEnabled`), nor while
// the date or the time field shows an error; a save refused says why through `refused`.
ColumnLayout {
    id: root

    property var locale: Qt.locale()
    property int contentWidth: Math.floor(width)
    // "timezone", "ntp" and "timezonesList" of the machine; null until the host has them.
    property var timeInfo: null
    // The machine's current date and time, as the host follows it.
    property var time: new Date()
    // Whether timeInfo is what the machine told, not a host's stand-in: before it came, a save
    // would send the empty fields as the machine's settings.
    property bool timeInfoReceived: !!root.timeInfo
    readonly property bool saveEnabled: root.timeInfoReceived
    // The zone the machine holds; empty until it has said.
    readonly property string machineZone: root.timeInfo && root.timeInfo.timezone
                                          ? String(root.timeInfo.timezone) : ""
    // The machine's zones, with the zone it holds first where its own list lacks it: the box
    // shows what the machine holds, never an empty field or another zone.
    readonly property var zoneList: {
        const zones = root.timeInfo && root.timeInfo.timezonesList
                ? Array.from(root.timeInfo.timezonesList, String) : []
        if (root.machineZone !== "" && zones.indexOf(root.machineZone) < 0)
            zones.unshift(root.machineZone)
        return zones
    }
    readonly property alias refreshTimer: refreshTimer
    readonly property alias zoneField: zoneField
    readonly property alias ntpBox: ntpBox
    readonly property alias dateField: dateField
    readonly property alias timeField: timeField
    // What is shown differs from what the machine has or was last sent.
    readonly property bool hasUnsavedEdits: dateField.text !== d.sentDateText
                                            || timeField.text !== d.sentTimeText
                                            || (d.zonePicked && zoneField.selectedText !== d.sentZone)
                                            || (!!root.timeInfo && ntpBox.checked !== d.sentNtp)

    // `callback` is for the host to call once the machine has taken the settings, `refused`
    // once it did not (refused, or no answer in time).
    signal timeSet(var date, string timezone, bool ntp, var callback, var refused)
    signal refresh()
    // The host confirmed the settings of the last save.
    signal saved()
    // The last save was not taken; its fields count as edits again. The reason was said where
    // it came from (the host's error report).
    signal failed(string message)
    // A save that sent nothing, and what the operator is told of it.
    signal refused(string message)

    function validDate(value) {
        const date = value instanceof Date ? value : new Date(value)
        return isNaN(date.getTime()) ? new Date() : date
    }

    function onSave() {
        if (!root.saveEnabled) {
            root.refused(qsTr("Не сохранено: часы ещё не прочитаны, сохраните ещё раз"))
            return false
        }
        // A date or time that is no date or time is the field's error, never "now".
        if (dateField.hasError || timeField.hasError) {
            root.refused(qsTr("Не сохранено: дата или время указаны неверно"))
            return false
        }
        // Fields the user left alone stand for "now": the time at saving, not at opening.
        const now = validDate(root.time)
        const day = dateField.text !== d.openedDateText ? dateField.selectedDate : now
        const clock = timeField.text !== d.openedTimeText ? timeField.selectedTime : now
        const date = new Date(day.getFullYear(), day.getMonth(), day.getDate(),
                              clock.getHours(), clock.getMinutes(), clock.getSeconds(), 0)
        // The machine's zone unless the user chose another one.
        const zone = d.zonePicked || root.machineZone === "" ? zoneField.selectedText : root.machineZone
        const before = { "date": d.sentDateText, "time": d.sentTimeText, "zone": d.sentZone,
                         "ntp": d.sentNtp }
        // The notice of a save over another station's change comes with the machine's answer.
        const told = merge.answering(null)
        d.sentDateText = dateField.text
        d.sentTimeText = timeField.text
        d.sentZone = zone
        d.sentNtp = ntpBox.checked
        d.beforeSent = before
        const form = root
        root.timeSet(date, zone, ntpBox.checked, function () {
            told("")
            if (!refreshTimer.running)
                refreshTimer.start()
            root.saved()
        }, function () {
            if (form)
                form.sendFailed()
        })
        return true
    }

    // The settings of the last save were not taken: what was sent before stands again, so that
    // the fields that differ from it are edits.
    function sendFailed() {
        const before = d.beforeSent
        if (before) {
            d.sentDateText = before.date
            d.sentTimeText = before.time
            d.sentZone = before.zone
            d.sentNtp = before.ntp
        }
        d.beforeSent = null
        root.failed("")
    }

    // The machine's zone and NTP state, replacing what the user chose and did not save.
    function followTimeInfo() {
        d.zonePicked = false
        if (!root.timeInfo)
            return
        d.sentZone = root.machineZone
        d.sentNtp = !!root.timeInfo.ntp
        const index = root.zoneList.indexOf(root.machineZone)
        if (index >= 0)
            zoneField.selectedIndex = index
        ntpBox.checked = !!root.timeInfo.ntp
    }

    function showZone(zone) {
        const index = root.zoneList.indexOf(zone)
        if (index >= 0 && !d.zonePicked)
            zoneField.selectedIndex = index
    }

    // The zone and the internet time as the machine holds them, in the fields' form.
    function timeRecord() {
        return root.timeInfo ? { "zone": root.machineZone, "ntp": !!root.timeInfo.ntp } : {}
    }

    function takeIn(values) {
        if (values.zone !== undefined) {
            d.zonePicked = false
            d.sentZone = values.zone
            // Later: the menu takes the reading's list of zones first, which sets it anew.
            Qt.callLater(root.showZone, values.zone)
        }
        if (values.ntp !== undefined) {
            d.sentNtp = values.ntp
            ntpBox.checked = values.ntp
        }
    }

    objectName: "timeDateSettings"
    spacing: 16

    // The first reading fills the fields; the later ones reach them through the merge.
    onTimeInfoChanged: {
        if (merge.begun || !root.timeInfo)
            return
        followTimeInfo()
        merge.begin(timeRecord(), merge.fields())
    }

    FieldMerge {
        id: merge
        editor: "time and date"

        server: root.timeRecord()
        // The menu tells its text later than its choice: a zone not chosen here is the one
        // the page shows for the machine.
        fields: () => ({ "zone": d.zonePicked ? zoneField.selectedText : d.sentZone, "ntp": ntpBox.checked })
        subject: qsTr("Время и дата")
        labels: ({ "zone": qsTr("Часовой пояс"), "ntp": qsTr("Интернет время") })
        onTakeIn: values => root.takeIn(values)
    }

    Component.onCompleted: {
        const opened = validDate(root.time)
        dateField.selectedDate = new Date(opened.getTime())
        timeField.selectedTime = new Date(opened.getTime())
        d.openedDateText = Qt.formatDate(opened, dateField.dateFormat)
        d.openedTimeText = Qt.formatTime(opened, "HH:mm:ss")
        d.sentDateText = dateField.text
        d.sentTimeText = timeField.text
        followTimeInfo()
        if (root.timeInfo)
            merge.begin(timeRecord(), merge.fields())
        root.refresh()
    }

    QtObject {
        id: d

        property string openedDateText
        property string openedTimeText
        property bool zonePicked: false
        // What the last save sent, or the page opened with.
        property string sentDateText
        property string sentTimeText
        property string sentZone
        property bool sentNtp: false
        // What stood sent before the last save, until its answer.
        property var beforeSent: null
    }

    Timer {
        id: refreshTimer

        interval: 1500
        onTriggered: root.refresh()
    }

    FluidControls.Card {
        objectName: "timeStatusCard"
        Layout.preferredWidth: root.contentWidth
        Layout.maximumWidth: root.contentWidth
        Layout.preferredHeight: statusColumn.implicitHeight + 12
        padding: 0

        Column {
            id: statusColumn

            width: parent.width

            FluidControls.ListItem {
                objectName: "currentTimeItem"
                width: parent.width
                text: qsTr("Текущее время")
                subText: root.validDate(root.time).toLocaleString(root.locale, "yyyy-MM-dd HH:mm:ss")
                background: null
            }
            FluidControls.ListItem {
                objectName: "currentZoneItem"
                width: parent.width
                text: qsTr("Часовой пояс")
                subText: root.machineZone
                background: null
            }
            FluidControls.ListItem {
                objectName: "currentNtpItem"
                width: parent.width
                text: qsTr("Интернет время")
                subText: !root.timeInfo ? "" : root.timeInfo.ntp ? qsTr("Включено") : qsTr("Выключено")
                background: null
            }
        }
    }

    EM.MenuField {
        id: zoneField

        objectName: "timeZoneField"
        Layout.preferredWidth: root.contentWidth
        Layout.maximumWidth: root.contentWidth
        label: qsTr("Часовой пояс")
        model: root.zoneList
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined

        onItemSelected: d.zonePicked = true
    }

    EM.CheckBox {
        id: ntpBox

        objectName: "ntpBox"
        Layout.fillWidth: true
        Layout.preferredHeight: 48
        text: qsTr("Интернет время")
        subText: qsTr("Использовать синхронизацию с сервером интернет времени через NTP")
    }

    GridLayout {
        id: dateTimeGrid

        Layout.fillWidth: true
        columns: width < 360 ? 1 : 2
        columnSpacing: 16
        rowSpacing: 16

        EM.DatePicker {
            id: dateField

            objectName: "dateField"
            Layout.fillWidth: true
            label: qsTr("Дата")
            locale: root.locale
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        }
        EM.TimePicker {
            id: timeField

            objectName: "timeField"
            Layout.fillWidth: true
            label: qsTr("Время")
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        }
    }
}
