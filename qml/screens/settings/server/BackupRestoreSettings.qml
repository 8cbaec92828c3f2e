import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs as Dialogs
import QtCore
import Fluid.Controls as FluidControls
import Fluid.Core as FluidCore
import VuraroduRozovedo as EM
import FrontendSettings 1.0
import RemoteConfigurator 1.0
import controls 1.0

// The server's configuration saved to a backup file, restored from one or reset to factory
// state, through the settings controller; and, when the server runs on the controller device,
// that device's automatic backups (their schedule and the stored copies), through its
// configurator service. A server that cannot restore (one without the controller device's
// updater) says why, and the restore offers no file to pick; a restore is said started only
// once the server has taken it. The automatic backups' settings count as saved only once the
// device has answered that it kept them; a refusal is said with its reason and leaves them typed.
// Another station (another client of the same device) may change the schedule meanwhile: each
// report of the device takes its values into the fields not edited here, field by field, and a
// save reads the settings anew first and sends the device's latest for the fields not edited
// here, saying so where it writes an edit over another station's change.
Flow {
    id: root

    // The device's answer to a save of the automatic backups' settings; `message` is what the
    // page said of it.
    signal saveAnswered(bool saved, string message)

    property var configurator: RemoteConfigurator
    readonly property bool autobackupsVisible: !!configurator && configurator.available
                                               && configurator.autobackups !== undefined
                                               && configurator.autobackups !== null
    readonly property var autobackupSettings: autobackupsVisible && configurator.autobackups.settings
                                              ? configurator.autobackups.settings : null
    readonly property var autobackupList: autobackupsVisible && configurator.autobackups.backups
                                          ? Array.from(configurator.autobackups.backups).reverse() : []
    readonly property bool narrow: Controls.ApplicationWindow.window
                                   && Controls.ApplicationWindow.window.mobileAspect === true
    readonly property string downloadFolder: StandardPaths.writableLocation(StandardPaths.DownloadLocation).toString()
    readonly property string startFolder: ConnectionStorage.backupFolder !== "" ? ConnectionStorage.backupFolder
                                                                                : downloadFolder
    readonly property alias backupDialog: backupDialog
    readonly property alias restoreDialog: restoreDialog
    readonly property alias qmlFileDialog: qmlFileDialog
    readonly property alias resetDialog: resetDialog
    readonly property alias backupMenu: backupMenu
    readonly property alias fieldMerge: merge
    // The automatic backups' fields hold edits the device has not kept (a time typed that is
    // no time included).
    readonly property bool hasUnsavedEdits: {
        void merge.revision
        if (!merge.begun)
            return false
        return timeField.hasError || merge.hasEdits()
    }
    // The settings sent and not answered yet, in the form of the fields; null while none are.
    property var pendingAutobackup: null
    // The notice of that save over another station's change, told once the device kept it.
    property string pendingNotice: ""
    // A save waits for the settings read anew.
    readonly property bool savePending: pendingAutobackup !== null || readTimer.running
    // The step a save of unsaved edits calls once the device answered it (see saveEdits).
    property var pendingSave: null

    // The device's settings in the form of the fields; empty without them.
    function autobackupRecord(settings) {
        if (!settings)
            return {}
        // As the time field shows it: with its seconds and leading zeros.
        const time = timeOf(String(settings.backup_time))
        return {
            "enabled": !!settings.enabled,
            "backup_time": isNaN(time.getTime()) ? String(settings.backup_time) : Qt.formatTime(time, "HH:mm:ss"),
            "limit_mb": Number(settings.limit_mb),
            "interval_days": Number(settings.interval_days)
        }
    }

    function timeOf(text) {
        return Date.fromLocaleString(Qt.locale("C"), "2010-01-01 " + text, "yyyy-MM-dd HH:mm:ss")
    }

    // Shows the fields of `values` (all of them when it is the whole record).
    function fillAutobackup(values) {
        if (values.enabled !== undefined)
            enabledBox.checked = values.enabled
        if (values.interval_days !== undefined)
            intervalField.value = values.interval_days
        if (values.limit_mb !== undefined)
            limitField.value = values.limit_mb
        if (values.backup_time !== undefined)
            timeField.selectedTime = timeOf(values.backup_time)
    }

    // The first report fills the fields; the later ones reach them through the merge. A device
    // that has no settings to report (or none yet) changes no field.
    function takeReport() {
        if (!autobackupSettings)
            return
        const record = autobackupRecord(autobackupSettings)
        if (!merge.begun) {
            fillAutobackup(record)
            merge.begin(record, record)
        }
        d.deviceRecord = record
    }

    onAutobackupSettingsChanged: takeReport()

    function autobackupForm() {
        return {
            "enabled": enabledBox.checked,
            "backup_time": Qt.formatTime(timeField.selectedTime, "HH:mm:ss"),
            "limit_mb": limitField.value,
            "interval_days": intervalField.value
        }
    }

    function showMessage(text, timeout, buttonText, callback) {
        if (typeof snackbar === "undefined" || !snackbar)
            return
        if (buttonText === undefined)
            snackbar.open(text)
        else
            snackbar.open(text, timeout, buttonText, callback)
    }

    function refresh() {
        settingsController.checkRestore()
        if (configurator)
            configurator.requestAutobackups()
    }

    // Nothing (no "Сохранено" from the host: the page says so once the device confirmed) when
    // sent, false when not.
    function onSave() {
        return sendAutobackup() ? undefined : false
    }

    // The unsaved edits' save: done(true) once the device kept it, done(false) once it
    // refused; true once sent.
    function saveEdits(done) {
        if (!sendAutobackup())
            return false
        root.pendingSave = done
        return true
    }

    // True once the save is on its way: it goes once the device has said what it holds now, so
    // that the fields not edited here send its latest, which another station may have changed.
    function sendAutobackup() {
        // Without received settings the card shows placeholders, which must not overwrite the
        // device's own.
        if (!autobackupSettings)
            return false
        // A text that is no time leaves the field with the time it had, which is not the
        // operator's to send.
        // A number past its field's limits stays marked, and is not the operator's to send.
        if (intervalField.hasError || limitField.hasError) {
            showMessage(qsTr("Настройки автоматических резервных копий не сохранены: число вне допустимых пределов"))
            return false
        }
        if (timeField.hasError) {
            showMessage(qsTr("Настройки автоматических резервных копий не сохранены: время создания не является временем суток"))
            return false
        }
        readTimer.restart()
        configurator.requestAutobackups()
        return true
    }

    // The settings read anew for a save have come.
    function sendRead() {
        if (!readTimer.running)
            return
        readTimer.stop()
        if (!autobackupSettings) {
            refuseSave(qsTr("устройство не прислало текущие настройки"))
            return
        }
        // The report has been taken in: the merge's server is the device's latest.
        const notice = merge.savingNotice(d.deviceRecord)
        const record = merge.record()
        configurator.saveAutobackupSettings(record)
        pendingAutobackup = record
        pendingNotice = notice
    }

    function refuseSave(reason) {
        const message = qsTr("Настройки автоматических резервных копий не сохранены: %1").arg(reason)
        showMessage(message)
        saveAnswered(false, message)
        const done = pendingSave
        pendingSave = null
        if (typeof done === "function")
            done(false)
    }

    function humanFileSize(bytes, si, dp) {
        if (si === undefined)
            si = false
        if (dp === undefined)
            dp = 1
        const thresh = si ? 1000 : 1024
        if (Math.abs(bytes) < thresh)
            return bytes + " " + qsTr("Б")
        const units = si ? ["Кбайт", "Мбайт", "Гбайт", "Тбайт", "Пбайт", "Эбайт", "Збайт", "Йбайт"]
                         : ["КиБ", "МиБ", "ГиБ", "ТиБ", "ПиБ", "ЭиБ", "ЗиБ", "ЙиБ"]
        let u = -1
        const r = Math.pow(10, dp)
        do {
            bytes /= thresh
            ++u
        } while (Math.round(Math.abs(bytes) * r) / r >= thresh && u < units.length - 1)
        return bytes.toFixed(dp) + " " + units[u]
    }

    function defaultBackupName() {
        return connectionsListModel.currentConnectionName + "_"
                + Qt.formatDateTime(new Date(), "yyyy-MM-dd_HHmmss") + ".tkb2"
    }

    function localPath(fileUrl) {
        return decodeURIComponent(String(fileUrl).replace(/^file:\/\//, ""))
    }

    function rememberFolder(fileUrl) {
        const folder = EM.QmlFileDialogHelper.getFolderUrl(fileUrl).toString()
        if (folder !== "")
            ConnectionStorage.backupFolder = folder
    }

    function saveBackup() {
        if (tarvikRPi) {
            const path = settingsController.androidBackup()
            if (path === "")
                showMessage(qsTr("Не удалось сохранить резервную копию"))
            return
        }
        backupDialog.currentFolder = root.startFolder
        backupDialog.selectedFile = root.startFolder + "/" + root.defaultBackupName()
        backupDialog.open()
    }

    // The file is read off the window's thread; the server's acceptance comes with restoreFinished.
    function restoreFrom(fileUrl) {
        rememberFolder(fileUrl)
        if (!settingsController.restore(fileUrl))
            showMessage(qsTr("Не удалось произвести восстановление"))
    }

    // Whether a downloaded file may be handed to the desktop: only a backup archive that the
    // configurator stored in the download folder, never a file of another kind.
    function openableDownload(path) {
        const folder = EM.QmlFileDialogHelper.getFolder((path.startsWith("/") ? "file://" : "file:///") + path)
        const downloads = EM.QmlFileDialogHelper.getFolder(root.downloadFolder + "/x.tkb2")
        return path.toLowerCase().endsWith(".tkb2") && folder === downloads
    }

    objectName: "backupRestoreSettings"
    spacing: 8

    Component.onCompleted: {
        takeReport()
        refresh()
    }
    onVisibleChanged: {
        if (visible)
            refresh()
    }

    FieldMerge {
        id: merge
        editor: "backup settings"

        server: d.deviceRecord
        fields: () => root.autobackupForm()
        subject: qsTr("Автоматические резервные копии")
        labels: ({ "enabled": qsTr("Автоматические резервные копии включены"),
                   "interval_days": qsTr("Интервал сохранения, дни"),
                   "limit_mb": qsTr("Лимит занимаемого места, МиБ"),
                   "backup_time": qsTr("Время создания резервных копий") })
        onTakeIn: values => root.fillAutobackup(values)
    }

    QtObject {
        id: d

        // The device's last report, in the form of the fields.
        property var deviceRecord: ({})
    }

    // The settings read anew for a save did not come.
    Timer {
        id: readTimer

        interval: 15000
        onTriggered: root.refuseSave(qsTr("устройство не прислало текущие настройки"))
    }

    Connections {
        target: settingsController

        function onBackupFinished(fileUrl, written) {
            // A failed write is reported through the error popup.
            if (written)
                root.showMessage(qsTr("Резервная копия сохранена в '%1'").arg(root.localPath(fileUrl)))
        }
        function onRestoreFinished(fileUrl, started) {
            root.showMessage(started ? qsTr("Запущено восстановление резервной копии")
                                     : qsTr("Не удалось произвести восстановление"))
        }
        // A large file on a slow link: the server may have taken it after all.
        function onRestoreUnanswered(fileUrl) {
            root.showMessage(qsTr("Сервер не ответил вовремя, принял ли он резервную копию: восстановление может ещё идти. Проверьте сервер, когда он снова ответит"))
        }
    }

    Connections {
        target: root.configurator ? root.configurator : null
        ignoreUnknownSignals: true

        // Later: the merge takes the report in first.
        function onAutobackupsChanged() {
            Qt.callLater(root.sendRead)
        }
        // What the save sent counts as the device's and no edit any more, until its next
        // report shows it in its own form.
        function onAutobackupsSettingsSaveFinished() {
            if (root.pendingAutobackup !== null)
                merge.settle(root.pendingAutobackup)
            root.pendingAutobackup = null
            const message = qsTr("Настройки автоматических резервных копий сохранены")
            root.showMessage(message)
            if (root.pendingNotice !== "")
                merge.tell(root.pendingNotice, 4000)
            root.pendingNotice = ""
            root.saveAnswered(true, message)
            root.refresh()
            const done = root.pendingSave
            root.pendingSave = null
            if (typeof done === "function")
                done(true)
        }
        function onAutobackupsSettingsSaveFailed(reason) {
            root.pendingAutobackup = null
            root.pendingNotice = ""
            root.refuseSave(reason)
        }
        function onAutobackupsRemoveFinished() {
            root.showMessage(qsTr("Резервная копия удалена"))
            root.refresh()
        }
        function onAutobackupsRestoreFinished() {
            root.showMessage(qsTr("Резервная копия восстановлена, подключение к серверу прервется на несколько секунд"))
        }
        function onAutobackupFileDownloaded(path) {
            if (path === "") {
                root.showMessage(qsTr("Не удалось загрузить резервную копию"))
                return
            }
            const text = qsTr("Резервная копия загружена в '%1'").arg(path)
            if (!FrontendSettings.kioskModeEnabled && root.openableDownload(path))
                root.showMessage(text, 4000, qsTr("Открыть"), function () {
                    // "file:///" before a path that starts with a drive; a POSIX path brings its own slash.
                    EM.QmlFileDialogHelper.openFileExternally((path.startsWith("/") ? "file://" : "file:///") + path)
                })
            else
                root.showMessage(text)
        }
    }

    FluidControls.Card {
        id: manualCard

        objectName: "manualBackupCard"
        width: root.narrow || !root.autobackupsVisible ? root.width : root.width / 2 - root.spacing / 2
        height: root.narrow || !root.autobackupsVisible ? implicitHeight : settingsCard.height
        padding: 8

        Column {
            width: parent.width

            FluidControls.ListItem {
                objectName: "saveBackupItem"
                width: parent.width
                text: qsTr("Сохранить конфигурацию...")
                subText: qsTr("Сохраняет резервную копию конфигурации сервера, без статистики, пользователей и их паролей")
                onClicked: root.saveBackup()
            }
            FluidControls.ListItem {
                // Why the connected server cannot restore; empty while it can.
                readonly property string unavailable: settingsController.restoreUnavailableReason

                objectName: "restoreBackupItem"
                width: parent.width
                enabled: unavailable === ""
                text: qsTr("Восстановить конфигурацию...")
                subText: unavailable !== "" ? unavailable
                                            : qsTr("Восстанавливает конфигурацию сервера из файла")
                subTextColor: unavailable !== "" ? Material.color(Material.Red, Material.Shade500)
                                                 : Material.secondaryTextColor
                maximumLineCount: unavailable !== "" ? 4 : 2
                onClicked: {
                    if (tarvikRPi) {
                        qmlFileDialog.folder = root.startFolder
                        qmlFileDialog.open()
                    } else {
                        restoreDialog.currentFolder = root.startFolder
                        restoreDialog.open()
                    }
                }
            }
            FluidControls.ListItem {
                objectName: "resetItem"
                width: parent.width
                text: qsTr("Сбросить на заводские")
                subText: qsTr("Сбросывает конфигурацию сервера, удаляя все настройки и статистику")
                onClicked: resetDialog.open()
            }
        }
    }

    FluidControls.Card {
        id: settingsCard

        objectName: "autobackupSettingsCard"
        visible: root.autobackupsVisible
        width: root.narrow ? root.width : root.width / 2 - root.spacing / 2
        padding: 8

        Column {
            width: parent.width
            spacing: 16

            EM.CheckBox {
                id: enabledBox

                objectName: "autobackupEnabled"
                width: parent.width
                text: qsTr("Автоматические резервные копии включены")
            }
            EM.Spinbox {
                id: intervalField

                objectName: "autobackupInterval"
                width: parent.width
                label: qsTr("Интервал сохранения, дни")
                minimumValue: 1
                maximumValue: 30
                value: 1
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
            EM.Spinbox {
                id: limitField

                objectName: "autobackupLimit"
                width: parent.width
                label: qsTr("Лимит занимаемого места, МиБ")
                value: 100
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
            EM.TimePicker {
                id: timeField

                objectName: "autobackupTime"
                width: parent.width
                label: qsTr("Время создания резервных копий")
                selectedTime: new Date(2010, 0, 1, 0, 0, 0)
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
        }
    }

    FluidControls.Card {
        id: backupsCard

        objectName: "autobackupsCard"
        visible: root.autobackupsVisible
        width: root.width
        padding: 8

        Column {
            width: parent.width
            spacing: 16

            Repeater {
                model: root.autobackupList

                FluidControls.ListItem {
                    id: backupRow

                    required property var modelData

                    objectName: "autobackupRow " + modelData.name
                    width: parent ? parent.width : 0
                    text: modelData.name
                    subText: qsTr("Время создания") + ": "
                             + Qt.formatDateTime(new Date(modelData.created), "yyyy-MM-dd HH:mm:ss")
                    valueText: root.humanFileSize(modelData.size)
                    rightItem: Item {
                        width: 40
                        height: 40

                        Controls.ToolButton {
                            objectName: "autobackupMenuButton"
                            anchors.centerIn: parent
                            icon.source: FluidControls.Utils.iconUrl("navigation/more_vert")
                            icon.color: Material.iconColor
                            onClicked: {
                                backupMenu.name = String(backupRow.modelData.name)
                                backupMenu.popup(this)
                            }
                        }
                    }
                }
            }
        }
    }

    Controls.Menu {
        id: backupMenu

        property string name: ""

        objectName: "autobackupMenu"

        Controls.MenuItem {
            objectName: "restoreAutobackupEntry"
            text: qsTr("Восстановить")
            onTriggered: {
                const name = backupMenu.name
                if (typeof mainWindow === "undefined" || !mainWindow)
                    return
                mainWindow.openConfirmationDialog(
                            qsTr("Восстановить резервную копию '%1'? Текущие настройки будут перезаписаны!").arg(name),
                            qsTr("Восстановить"), qsTr("Отмена"),
                            function () { root.configurator.restoreAutobackup(name) })
            }
        }
        Controls.MenuItem {
            objectName: "downloadAutobackupEntry"
            text: qsTr("Загрузить")
            onTriggered: root.configurator.downloadAutobackup(backupMenu.name)
        }
        Controls.MenuSeparator {}
        Controls.MenuItem {
            objectName: "removeAutobackupEntry"
            text: qsTr("Удалить")
            onTriggered: {
                const name = backupMenu.name
                if (typeof mainWindow === "undefined" || !mainWindow)
                    return
                mainWindow.openConfirmationDialog(qsTr("Удалить резервную копию '%1'?").arg(name),
                                                  qsTr("Удалить"), qsTr("Отмена"),
                                                  function () { root.configurator.removeAutobackup(name) })
            }
        }
    }

    EM.SaveFileDialog {
        id: backupDialog

        objectName: "backupFileDialog"
        title: qsTr("Выберите файл, в который сохранится резервная копия")
        nameFilters: [qsTr("Резервная копия Tarvik (*.tkb2)")]
        defaultSuffix: "tkb2"
        onAccepted: {
            root.rememberFolder(selectedFile)
            // A file that cannot be written is refused at once, before the server is asked.
            if (!settingsController.backup(selectedFile))
                root.showMessage(qsTr("Не удалось сохранить резервную копию"))
        }
    }

    Dialogs.FileDialog {
        id: restoreDialog

        objectName: "restoreFileDialog"
        title: qsTr("Выберите файл резервной копии")
        fileMode: Dialogs.FileDialog.OpenFile
        modality: Qt.WindowModal
        nameFilters: [qsTr("Резервные копии Tarvik (*.tkb2 *.tb)"), qsTr("Все файлы (*.*)")]
        onAccepted: root.restoreFrom(selectedFile)
    }

    EM.QmlFileDialog {
        id: qmlFileDialog

        objectName: "qmlBackupFileDialog"
        nameFilters: ["*.tkb2", "*.tb"]
        onFolderChanged: console.log("folder", folder)
        onFileSelected: fileName => root.restoreFrom(fileName)
    }

    EM.Dialog {
        id: resetDialog

        objectName: "resetDialog"
        implicitWidth: 472
        positiveButtonText: qsTr("Сбросить настройки")
        acceptCallback: function () { settingsController.resetSettings() }

        Row {
            width: resetDialog.availableWidth
            spacing: 16

            FluidControls.Icon {
                id: warningIcon

                anchors.top: parent.top
                name: "alert/warning"
            }
            FluidControls.DialogLabel {
                width: parent.width - warningIcon.width - parent.spacing
                wrapMode: Text.Wrap
                text: qsTr("Внимание, сброс настроек удалит все зоны, устройства и расписания, а также сбросит сетевые настройки!")
            }
        }
    }
}
