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
    // The automatic backups' fields differ from what was last sent or, since the device last
    // reported its settings, from those (a time typed that is no time included).
    readonly property bool hasUnsavedEdits: {
        const held = root.autobackupSettings
        if (!held)
            return false
        if (timeField.hasError)
            return true
        const shown = JSON.stringify(root.autobackupForm())
        if (root.sentAutobackup !== "")
            return shown !== root.sentAutobackup
        return shown !== JSON.stringify({
                                            "enabled": !!held.enabled,
                                            "backup_time": String(held.backup_time),
                                            "limit_mb": Number(held.limit_mb),
                                            "interval_days": Number(held.interval_days)
                                        })
    }
    // The settings the device last kept, as text; empty until a save, and again once the
    // device reports.
    property string sentAutobackup: ""
    // The settings sent and not answered yet, as text; empty while none are.
    property string pendingAutobackup: ""
    readonly property bool savePending: pendingAutobackup !== ""
    // The step a save of unsaved edits calls once the device answered it (see saveEdits).
    property var pendingSave: null

    onAutobackupSettingsChanged: sentAutobackup = ""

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

    // True once sent.
    function sendAutobackup() {
        // Without received settings the card shows placeholders, which must not overwrite the
        // device's own.
        if (!autobackupSettings)
            return false
        // A text that is no time leaves the field with the time it had, which is not the
        // operator's to send.
        if (timeField.hasError) {
            showMessage(qsTr("Настройки автоматических резервных копий не сохранены: время создания не является временем суток"))
            return false
        }
        const form = autobackupForm()
        configurator.saveAutobackupSettings(form)
        pendingAutobackup = JSON.stringify(form)
        return true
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

    Component.onCompleted: refresh()
    onVisibleChanged: {
        if (visible)
            refresh()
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

        function onAutobackupsSettingsSaveFinished() {
            if (root.pendingAutobackup !== "")
                root.sentAutobackup = root.pendingAutobackup
            root.pendingAutobackup = ""
            const message = qsTr("Настройки автоматических резервных копий сохранены")
            root.showMessage(message)
            root.saveAnswered(true, message)
            root.refresh()
            const done = root.pendingSave
            root.pendingSave = null
            if (typeof done === "function")
                done(true)
        }
        // No read follows: the card's fields follow every report of the device, which would
        // drop what the operator typed.
        function onAutobackupsSettingsSaveFailed(reason) {
            root.pendingAutobackup = ""
            const message = qsTr("Настройки автоматических резервных копий не сохранены: %1").arg(reason)
            root.showMessage(message)
            root.saveAnswered(false, message)
            const done = root.pendingSave
            root.pendingSave = null
            if (typeof done === "function")
                done(false)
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
                checked: root.autobackupSettings ? !!root.autobackupSettings.enabled : false
            }
            EM.Spinbox {
                id: intervalField

                objectName: "autobackupInterval"
                width: parent.width
                label: qsTr("Интервал сохранения, дни")
                minimumValue: 1
                maximumValue: 30
                value: root.autobackupSettings ? root.autobackupSettings.interval_days : 1
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
            EM.Spinbox {
                id: limitField

                objectName: "autobackupLimit"
                width: parent.width
                label: qsTr("Лимит занимаемого места, МиБ")
                value: root.autobackupSettings ? root.autobackupSettings.limit_mb : 100
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
            EM.TimePicker {
                id: timeField

                objectName: "autobackupTime"
                width: parent.width
                label: qsTr("Время создания резервных копий")
                selectedTime: root.autobackupSettings
                              ? Date.fromLocaleString(Qt.locale("C"), "2010-01-01 " + root.autobackupSettings.backup_time,
                                                      "yyyy-MM-dd HH:mm:ss")
                              : new Date(2010, 0, 1, 0, 0, 0)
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
        nameFilters: ["Tarvik System Backup (*.tkb2)"]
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
        nameFilters: [qsTr("Tarvik Backup (*.tkb2 *.tb)"), qsTr("All files (*.*)")]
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
