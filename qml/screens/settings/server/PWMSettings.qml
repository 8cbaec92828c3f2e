import QtQuick
import VuraroduRozovedo as EM
import controls
import scripts

// The lamp PWM table of the server settings: the output byte for each brightness step. The
// fields are filled from the connected server's first record; its later publications (another
// station's save) reach the bytes left alone here, never a byte being edited, and a byte that
// both changed keeps the edit and is named. onSave() sends the bytes edited here on top of the
// server's latest record, so that a save never writes back what another station changed
// meanwhile, in the table or elsewhere in the settings. `saved()` follows the server's
// acceptance, never the sending; a refused or unanswered save ends in `failed()` with why,
// and the edits stay.
Column {
    id: page

    // The hosting page's copy of the server settings; replaced when the server publishes.
    // Only the table is read from it, and only once the connected server's record is in.
    property var backendSettings: ({})
    readonly property var steps: [
        {"key": "byteFor100Power", "percent": 100},
        {"key": "byteFor80Power", "percent": 80},
        {"key": "byteFor60Power", "percent": 60},
        {"key": "byteFor40Power", "percent": 40},
        {"key": "byteFor20Power", "percent": 20},
        {"key": "byteFor0Power", "percent": 0}
    ]
    // The table as the connected server last published it: what another station saved comes
    // in through it. A lost connection leaves it as it was, so that the defaults the host
    // shows meanwhile are never taken for the server's.
    property var serverTable: ({})
    // A byte past 0..255 stays marked, and the table is not saved meanwhile.
    readonly property bool saveEnabled: settingsController.backendSettingsReceived && fieldsInError === 0
    property int fieldsInError: 0
    readonly property bool hasUnsavedEdits: {
        void merge.revision
        return merge.begun && merge.hasEdits()
    }
    readonly property alias merge: merge
    // The bytes of the save that waits for the server's answer; null when none does.
    property var pendingSave: null
    // The notice of that save over another station's change, told once the server took it.
    property string pendingNotice: ""

    signal saved()
    signal failed(string message)

    // The table of a settings record in the form of the fields: a number for each step.
    function tableOf(settings) {
        const pwm = settings && settings.pwm ? settings.pwm : {}
        const table = {}
        for (const step of steps) {
            if (pwm[step.key] !== undefined)
                table[step.key] = Number(pwm[step.key])
        }
        return table
    }

    function field(key) {
        for (let i = 0; i < byteFields.count; ++i) {
            const item = byteFields.itemAt(i)
            if (item && item.modelData.key === key)
                return item
        }
        return null
    }

    function shownTable() {
        const table = {}
        for (let i = 0; i < byteFields.count; ++i) {
            const item = byteFields.itemAt(i)
            if (item)
                table[item.modelData.key] = item.value
        }
        return table
    }

    function show(values) {
        for (const key in values) {
            const item = field(key)
            if (item && values[key] !== undefined)
                item.setValue(Number(values[key]))
        }
    }

    // The first record of the connected server fills the fields; the later ones reach them
    // through the merge. A host hands its copy in only once the page is made: until then the
    // page holds no record, which is no table of the server's.
    function follow() {
        const table = tableOf(page.backendSettings)
        if (!settingsController.backendSettingsReceived || Object.keys(table).length === 0)
            return
        serverTable = table
        if (merge.begun || byteFields.count !== steps.length)
            return
        show(serverTable)
        merge.start()
    }

    // False while the connected server's record has not arrived (the fields then hold no
    // server's table, and the controller refuses it) or while a byte is marked.
    function onSave() {
        if (!settingsController.backendSettingsReceived || !merge.begun || fieldsInError > 0)
            return false
        const latest = Clone.clone(settingsController.backendSettings)
        const notice = merge.savingNotice(tableOf(latest))
        const sent = merge.changes()
        const table = merge.merged(tableOf(latest), shownTable())
        if (!latest.pwm)
            latest.pwm = {}
        for (const key in table)
            latest.pwm[key] = table[key]
        page.pendingSave = sent
        page.pendingNotice = notice
        settingsController.backendSettings = latest
        return true
    }

    Connections {
        target: settingsController
        enabled: page.pendingSave !== null

        function onBackendSettingsSaved() {
            const sent = page.pendingSave
            page.pendingSave = null
            // What was sent stands as the server's: leaving asks no more, and the server's
            // record with it is no change of another station.
            merge.settle(sent)
            if (page.pendingNotice !== "")
                merge.tell(page.pendingNotice, 4000)
            page.pendingNotice = ""
            page.saved()
        }
        function onBackendSettingsRefused(message) {
            page.pendingSave = null
            page.pendingNotice = ""
            page.failed(message)
        }
    }

    // Drops the edits: the fields show the server's table again.
    function discardEdits() {
        if (!merge.begun)
            return
        show(serverTable)
        merge.start()
    }

    objectName: "pwmSettings"
    spacing: 16

    onBackendSettingsChanged: follow()
    Component.onCompleted: follow()

    FieldMerge {
        id: merge
        editor: "PWM table"

        server: page.serverTable
        fields: page.shownTable
        subject: qsTr("Таблица ШИМ")
        labels: {
            const names = {}
            for (const step of page.steps)
                names[step.key] = qsTr("Байт для яркости %1%").arg(step.percent)
            return names
        }
        onTakeIn: values => page.show(values)
    }

    Repeater {
        id: byteFields

        model: page.steps

        EM.Spinbox {
            id: byteField

            required property var modelData

            objectName: "pwm " + modelData.key
            width: page.width
            label: qsTr("Байт для яркости %1%").arg(modelData.percent)
            minimumValue: 0
            maximumValue: 255
            errorTally: page
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        }

        onItemAdded: Qt.callLater(page.follow)
    }
}
