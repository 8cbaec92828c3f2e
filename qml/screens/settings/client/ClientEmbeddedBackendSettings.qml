import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs as Dialogs
import QtCore
import VuraroduRozovedo as EM
import FrontendSettings 1.0
import EmbeddedBackendServer 1.0
import controls 1.0

// The embedded demonstration server: whether it runs, which preset it loads on Save (empty,
// one of the program's own, or a backup file) and an export of what it holds now. In a
// demonstration run (started with its archives) the mode is on for the whole run, and the
// page works on the demonstration server the client is connected to. Results of the
// background loads and exports are told only while this page shows.
Column {
    id: root
    EditorRegistry.editor: "client demonstration server"

    // Set by the program's command line, not by this page.
    readonly property bool demonstration: EmbeddedBackendServer.demonstration
    readonly property string instanceName: demonstration
                                           ? EmbeddedBackendServer.instanceAt(connectionsListModel.currentAddress)
                                           : "embedded"
    readonly property string embeddedAddress: demonstration ? connectionsListModel.currentAddress
                                                            : "127.0.0.1:23150"
    // Where the file dialogs start.
    readonly property string folder: ConnectionStorage.backupFolder !== ""
                                     ? ConnectionStorage.backupFolder
                                     : String(StandardPaths.writableLocation(StandardPaths.DownloadLocation))
    // The name of the backup file chosen for loading; empty while none is.
    property string filename: ""
    // Its URL, kept apart from what the dialog shows, so that only an accepted choice loads.
    property url chosenFile: ""
    readonly property int fileRow: presetModel.count - 1
    // A preset or file picked to load, or the mode switched, and not saved.
    readonly property bool hasUnsavedEdits: (presetField.selectedIndex > 0
                                             && (presetField.selectedIndex !== fileRow || String(chosenFile) !== ""))
                                            || (!demonstration && demoBox.checked !== FrontendSettings.enableEmbeddedBackend)
    readonly property alias presetField: presetField
    readonly property alias exportButton: exportButton
    readonly property alias openDialog: openDialog
    readonly property alias saveDialog: saveDialog

    function rebuildPresets() {
        presetModel.clear()
        // Two roles: a model of one role hands the menu field its value as modelData.
        presetModel.append({ name: qsTr("<Без изменения>"), kind: "none" })
        presetModel.append({ name: qsTr("Пустой объект"), kind: "empty" })
        const presets = EmbeddedBackendServer.presets
        for (let i = 0; i < presets.length; ++i)
            presetModel.append({ name: presets[i], kind: "preset" })
        presetModel.append({ name: "", kind: "file" })
        updateFileRow()
    }

    function updateFileRow() {
        presetModel.setProperty(fileRow, "name", filename === ""
                                ? qsTr("Из файла...")
                                : qsTr("Из файла... (%1)").arg(filename))
    }

    function storeFolder(fileUrl) {
        const folderUrl = String(EM.QmlFileDialogHelper.getFolderUrl(fileUrl))
        if (folderUrl !== "")
            ConnectionStorage.backupFolder = folderUrl
    }

    function defaultExportName() {
        return connectionsListModel.currentConnectionName + "_"
                + Qt.formatDateTime(new Date(), "yyyy-MM-dd_HHmmss") + ".tkb2"
    }

    function onSave() {
        const row = presetField.selectedIndex
        let changed = false
        if (row === 1) {
            EmbeddedBackendServer.loadEmptyPreset(instanceName)
            changed = true
        } else if (row === fileRow) {
            // A dialog that was cancelled chose nothing: there is nothing to load.
            if (String(chosenFile) !== "") {
                EmbeddedBackendServer.loadFromFile(instanceName, String(chosenFile))
                changed = true
            }
        } else if (row > 1) {
            EmbeddedBackendServer.loadPreset(instanceName, row - 2)
            changed = true
        }
        if (!demonstration)
            FrontendSettings.enableEmbeddedBackend = demoBox.checked
        if (demoBox.checked && changed
                && connectionsListModel.currentAddress === embeddedAddress)
            connectionsListModel.activate(connectionsListModel.currentIndex)
        presetField.selectedIndex = 0
        filename = ""
        chosenFile = ""
    }

    function showMessage(text) {
        if (typeof snackbar !== "undefined" && snackbar)
            snackbar.open(text)
    }

    onFilenameChanged: updateFileRow()
    spacing: 16

    ListModel {
        id: presetModel
    }

    Connections {
        target: EmbeddedBackendServer

        function onPresetsChanged() {
            root.rebuildPresets()
        }
        function onLoadFromFileSuccess(fileUrl) {
            console.log("Succeeded", fileUrl)
            root.showMessage(qsTr("Демо-объект загружен"))
        }
        function onLoadFromFileFailure(fileUrl) {
            console.log("Failed", fileUrl)
            root.showMessage(qsTr("Не удалось загрузить демо-объект"))
        }
        function onWriteToFileSuccess(fileUrl) {
            console.log("Succeeded write", fileUrl)
            root.showMessage(qsTr("Демо-объект экспортирован"))
        }
        function onWriteToFileFailure(fileUrl) {
            console.log("Failed write", fileUrl)
            root.showMessage(qsTr("Не удалось экспортировать демо-объект"))
        }
    }

    EM.CheckBox {
        id: demoBox

        objectName: "clientDemoMode"
        width: parent.width
        maximumLineCount: 5
        text: qsTr("Демо-режим")
        subText: qsTr("Загружает готовый демо-проект и отображает его в программе без необходимости во внешнем сервере")
        checked: FrontendSettings.enableEmbeddedBackend || root.demonstration
        enabled: !root.demonstration
    }

    Row {
        width: parent.width
        spacing: 8

        EM.MenuField {
            id: presetField

            objectName: "clientDemoPreset"
            width: parent.width - exportButton.width - parent.spacing
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            label: qsTr("Демо-объект")
            textRole: "name"
            model: presetModel
            maxVisibleItems: 6
            onItemSelected: function (index) {
                if (index === root.fileRow) {
                    // The field opens its list whenever it gets the keyboard, and a closing
                    // dialog hands the keyboard back to the item that had it.
                    root.forceActiveFocus()
                    openDialog.currentFolder = root.folder
                    openDialog.open()
                } else {
                    root.filename = ""
                    root.chosenFile = ""
                }
            }
        }

        Controls.Button {
            id: exportButton

            objectName: "clientDemoExport"
            anchors.verticalCenter: presetField.verticalCenter
            flat: true
            highlighted: true
            // In a demonstration run, only while the client is connected to one of its servers.
            enabled: presetField.selectedIndex === 0 && root.instanceName !== ""
            text: qsTr("Экспортировать...")
            onClicked: {
                saveDialog.currentFolder = root.folder
                saveDialog.selectedFile = root.folder + "/" + root.defaultExportName()
                saveDialog.open()
            }
        }
    }

    // As the server's backup item says of its copies: accounts stay on the server that has
    // them, so an operator does not count on an export to carry them elsewhere.
    Controls.Label {
        objectName: "clientDemoExportNote"
        width: parent.width
        wrapMode: Text.Wrap
        color: Material.hintTextColor
        text: qsTr("Архив экспорта не содержит пользователей и их паролей: загруженный из него объект сохраняет учётные записи сервера")
    }

    Dialogs.FileDialog {
        id: openDialog

        objectName: "clientDemoOpenDialog"
        modality: Qt.WindowModal
        title: qsTr("Выберите файл резервной копии")
        fileMode: Dialogs.FileDialog.OpenFile
        nameFilters: [qsTr("Резервная копия Tarvik (*.tkb2)"), qsTr("Резервная копия Tarvik прежних версий (*.tb)"),
                      qsTr("Все файлы (*)")]
        onAccepted: {
            root.storeFolder(selectedFile)
            root.chosenFile = selectedFile
            root.filename = EM.QmlFileDialogHelper.getFileName(selectedFile)
        }
    }

    EM.SaveFileDialog {
        id: saveDialog

        objectName: "clientDemoSaveDialog"
        title: qsTr("Выберите путь для сохранения файла")
        nameFilters: [qsTr("Резервная копия Tarvik (*.tkb2)")]
        defaultSuffix: "tkb2"
        onAccepted: {
            root.storeFolder(selectedFile)
            EmbeddedBackendServer.exportToFile(root.instanceName, String(selectedFile))
        }
    }

    Component.onCompleted: rebuildPresets()
}
