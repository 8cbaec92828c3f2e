import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtCore
import Qt.labs.folderlistmodel
import Fluid.Controls 1.1 as FluidControls
import Fluid.Core 1.0 as FluidCore
import VuraroduRozovedo

// The client's own file chooser: lists one folder at a time, walks down into folders, up to
// the parent and, on Windows, to the drives, and returns one existing file or, in multiple
// mode, the files checked within one folder.
Controls.Dialog {
    id: dialog

    property bool showDotAndDotDot: false
    property bool showHidden: true
    property bool showDirsFirst: true
    property string folder: StandardPaths.writableLocation(StandardPaths.DownloadLocation).toString()
    property var nameFilters: ["*.*"]
    property var sizeStrings: [qsTr("б"), qsTr("Кб"), qsTr("Мб"), qsTr("Гб"), qsTr("Тб"), qsTr("Пб")]
    property int sortField: FolderListModel.Name
    property bool reverseSortOrder: false
    property bool selectMultiple: false
    readonly property bool isWindows: Qt.platform.os === "windows" || Qt.platform.os === "winrt"
    readonly property bool atTheRoot: isWindows
                                      ? folderModel.count === 0 && parentModel.count === 0
                                      : listedParent.toString() === ""
                                        || parentModel.count === 0 || currentFolder === "file:///"
    readonly property bool canMoveUp: !atTheRoot
    readonly property string currentFolder: listedFolder.toString()
    // The folder whose entries the list shows, and the one above it: the header names the
    // first and the way up leads to the second. The model's own folder is the one asked for,
    // which it names before its scan has listed anything there, and it tells of a new folder
    // only when the scan ends in a fresh listing: a scan that also carries a change of the
    // filters or the sort (as at opening, where both are set with the folder) lists the new
    // folder without a word. So these are read from the entries listed, whatever the model
    // says of them; an empty listing names the folder asked for once its scan is over.
    property url listedFolder
    property url listedParent
    property var selectedFiles: []
    readonly property Controls.DialogButtonBox cancelOnlyBox: Controls.DialogButtonBox {
        id: cancelOnly
        buttonLayout: Controls.DialogButtonBox.AndroidLayout

        Controls.Button {
            text: qsTr("Отмена")
            flat: true
            Controls.DialogButtonBox.buttonRole: Controls.DialogButtonBox.RejectRole
        }
    }
    readonly property Controls.DialogButtonBox cancelAndOkBox: Controls.DialogButtonBox {
        id: cancelAndOk
        buttonLayout: Controls.DialogButtonBox.AndroidLayout

        Controls.Button {
            text: qsTr("Отмена")
            flat: true
            Controls.DialogButtonBox.buttonRole: Controls.DialogButtonBox.RejectRole
        }
        Controls.Button {
            objectName: "okButton"
            text: qsTr("Ок")
            flat: true
            enabled: dialog.selectedFiles.length > 0
            Controls.DialogButtonBox.buttonRole: Controls.DialogButtonBox.AcceptRole
        }
    }

    // The drives stand in for the listing on Windows above the drive roots.
    readonly property bool showDrives: isWindows && atTheRoot

    signal fileSelected(string fileName)
    signal filesSelected(var fileList)

    function isFolder(fileName) {
        if (showDrives)
            return true
        // By name within the listed folder: the entry at the current folder, "/" and the name.
        for (let i = 0; i < folderModel.count; ++i) {
            if (folderModel.get(i, "fileName") === fileName)
                return folderModel.isFolder(i)
        }
        return false
    }

    function goUp() {
        selectedFiles = []
        folderModel.folder = listedParent
    }

    function takeListing() {
        let shown = ""
        let above = ""
        if (folderModel.count > 0) {
            shown = QmlFileDialogHelper.getFolderUrl(folderModel.get(0, "fileUrl")).toString()
            above = QmlFileDialogHelper.getFolderUrl(shown).toString()
            // The root is its own folder above.
            if (above === shown)
                above = ""
        } else if (folderModel.status !== FolderListModel.Loading) {
            shown = folderModel.folder.toString()
            above = folderModel.parentFolder.toString()
        } else {
            return
        }
        if (listedFolder.toString() !== shown)
            listedFolder = shown
        if (listedParent.toString() !== above)
            listedParent = above
    }

    function formatSize(size) {
        let value = size
        let unit = 0
        while (value >= 1024 && unit < sizeStrings.length - 1) {
            value /= 1024
            ++unit
        }
        return (Math.round(value * 100) / 100) + " " + sizeStrings[unit]
    }

    function isSelected(url) {
        const text = String(url)
        return selectedFiles.some(function (file) { return String(file) === text })
    }

    function setSelected(url, selected) {
        const text = String(url)
        let files = selectedFiles.filter(function (file) { return String(file) !== text })
        if (selected)
            files.push(url)
        selectedFiles = files
    }

    function chooseSort(field) {
        if (sortField === field) {
            reverseSortOrder = !reverseSortOrder
        } else {
            sortField = field
            reverseSortOrder = false
        }
    }

    function openEntry(url, folderEntry) {
        if (folderEntry) {
            if (selectMultiple)
                selectedFiles = []
            folderModel.folder = url
        } else if (selectMultiple) {
            setSelected(url, !isSelected(url))
        } else {
            selectedFiles = [url]
            fileSelected(String(url))
            filesSelected([url])
            accept()
        }
    }

    function timeText(time) {
        return Qt.formatDateTime(time, "yyyy-MM-dd HH:mm")
    }

    parent: Controls.Overlay.overlay
    modal: true
    padding: 0
    width: parent ? Math.min(600, parent.width - 2 * FluidCore.Device.gridUnit) : 600
    height: parent ? Math.min(680, parent.height - FluidCore.Device.gridUnit) : 680
    x: parent ? Math.floor((parent.width - width) / 2) : 0
    y: parent ? Math.floor((parent.height - height) / 2) : 0

    onAboutToShow: {
        selectedFiles = []
        drivesModel.clear()
        const drives = QmlFileDialogHelper.getDrives()
        for (let i = 0; i < drives.length; ++i)
            drivesModel.append({ "fileName": drives[i], "fileUrl": "file:///" + drives[i] })
    }

    onAccepted: {
        if (selectMultiple)
            filesSelected(selectedFiles)
    }

    FolderListModel {
        id: folderModel
        folder: dialog.folder
        nameFilters: dialog.nameFilters
        showDirsFirst: dialog.showDirsFirst
        showDotAndDotDot: dialog.showDotAndDotDot
        showHidden: dialog.showHidden
        sortField: dialog.sortField
        sortReversed: dialog.reverseSortOrder
    }

    // Every way the listing changes: a fresh one, one updated in place, rows taken out or put
    // in, and the end of a scan that left it empty.
    Connections {
        target: folderModel

        function onStatusChanged() { dialog.takeListing() }
        function onFolderChanged() { dialog.takeListing() }
        function onCountChanged() { dialog.takeListing() }
        function onModelReset() { dialog.takeListing() }
        function onRowsInserted() { dialog.takeListing() }
        function onRowsRemoved() { dialog.takeListing() }
        function onDataChanged() { dialog.takeListing() }
    }

    Component.onCompleted: takeListing()

    // Lists the folder above, only to tell whether there is anything above.
    FolderListModel {
        id: parentModel
        folder: dialog.listedParent
        showHidden: dialog.showHidden
        showDotAndDotDot: false
    }

    ListModel {
        id: drivesModel
    }

    header: Controls.ToolBar {
        width: dialog.width
        padding: 0
        height: headerItem.implicitHeight
        Material.background: dialog.Material.dialogColor
        Material.elevation: 0

        FluidControls.ListItem {
            id: headerItem
            objectName: "fileDialogHeader"
            anchors.fill: parent
            rightPadding: 0
            background: Item {}
            // The root of the file system has no name of its own: the saving dialog's
            // breadcrumb and the desktop's file managers call it the computer.
            text: {
                if (dialog.showDrives)
                    return qsTr("Диски")
                const path = dialog.currentFolder.replace("file://", "")
                return path === "/" ? qsTr("Компьютер") : path
            }
            rightItem: FluidControls.ToolButton {
                id: sortButton
                objectName: "sortButton"
                icon.source: FluidControls.Utils.iconUrl("content/sort")
                toolTip: qsTr("Сортировка")
                enabled: !dialog.showDrives
                onReleased: sortMenu.popup(sortButton, sortButton.width - 16 - sortMenu.width, 16)
            }
        }

        FluidControls.ThinDivider {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            visible: !listView.atYBeginning
        }
    }

    Controls.Menu {
        id: sortMenu
        objectName: "sortMenu"

        Repeater {
            model: [
                { "text": qsTr("Название"), "field": FolderListModel.Name },
                { "text": qsTr("Размер"), "field": FolderListModel.Size },
                { "text": qsTr("Время изменения"), "field": FolderListModel.Time }
            ]

            Controls.MenuItem {
                text: modelData.text
                icon.source: dialog.sortField !== modelData.field ? ""
                             : FluidControls.Utils.iconUrl(dialog.reverseSortOrder
                                                           ? "navigation/arrow_upward"
                                                           : "navigation/arrow_downward")
                onTriggered: dialog.chooseSort(modelData.field)
            }
        }
    }

    contentItem: Item {
        ListView {
            id: listView
            objectName: "fileList"
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            model: dialog.showDrives ? drivesModel : folderModel

            Controls.ScrollBar.vertical: Controls.ScrollBar {
                id: scrollBar
                width: 8
            }

            header: Column {
                width: listView.width

                Item {
                    width: parent.width
                    height: nameTitle.implicitHeight + 16

                    FluidControls.DialogLabel {
                        id: nameTitle
                        x: 70
                        width: Math.max(0, secondTitle.x - 8 - x)
                        anchors.verticalCenter: parent.verticalCenter
                        elide: Text.ElideRight
                        text: qsTr("Название")
                    }
                    FluidControls.DialogLabel {
                        id: secondTitle
                        x: parent.width - 30 - width
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !dialog.showDrives
                        text: dialog.sortField === FolderListModel.Time ? qsTr("Время изменения")
                                                                        : qsTr("Размер")
                    }
                }

                FluidControls.ListItem {
                    objectName: "upRow"
                    width: parent.width
                    text: ".."
                    icon.source: FluidControls.Utils.iconUrl("navigation/arrow_upward")
                    enabled: dialog.canMoveUp
                    onClicked: dialog.goUp()
                }
            }

            delegate: FluidControls.ListItem {
                id: entry

                readonly property bool folderEntry: dialog.showDrives || model.fileIsDir
                readonly property var entryUrl: model.fileUrl
                readonly property string detailText: !dialog.showDrives
                                                     && dialog.sortField === FolderListModel.Time
                                                     ? dialog.timeText(model.fileModified)
                                                     : folderEntry ? "" : dialog.formatSize(model.fileSize)

                objectName: "entry:" + model.fileName
                width: listView.width
                icon.source: FluidControls.Utils.iconUrl(folderEntry ? "file/folder_open"
                                                                     : "editor/insert_drive_file")
                text: model.fileName
                subText: (folderEntry ? qsTr("Папка") : qsTr("Файл"))
                         + (dialog.selectMultiple && detailText !== "" ? ", " + detailText : "")
                valueText: dialog.selectMultiple ? "" : detailText
                rightItem: dialog.selectMultiple && !folderEntry ? checkHolder : null
                onClicked: dialog.openEntry(entryUrl, folderEntry)

                Item {
                    id: checkHolder
                    width: 40
                    height: 40
                    visible: dialog.selectMultiple && !entry.folderEntry

                    Controls.CheckBox {
                        objectName: "entryCheck"
                        anchors.centerIn: parent
                        checkable: false
                        checked: dialog.isSelected(entry.entryUrl)
                        onClicked: dialog.setSelected(entry.entryUrl, !checked)
                    }
                }
            }
        }

        HardMouseScroll {
            flickable: listView
            scrollbar: scrollBar
        }

        FluidControls.ThinDivider {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            visible: !listView.atYEnd
        }
    }

    footer: selectMultiple ? cancelAndOk : cancelOnly
}
