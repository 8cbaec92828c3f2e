import QtQuick
import QtCore
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qt.labs.folderlistmodel
import Fluid.Controls as FluidControls
import Fluid.Core as FluidCore
import VuraroduRozovedo

// Where a file is to be written: a folder reached through its breadcrumb and its subfolders,
// and a name typed or taken from a file listed there. Set `currentFolder` and the proposed
// `selectedFile` before open(); on accepted, `selectedFile` is the file URL of the name in the
// folder shown, with the default suffix. The download folder is made when it is missing, so a
// first start does not offer a folder that is not there; any other proposed folder that is
// gone (a stick pulled out) is said so and not made, and the nearest folder above it is shown
// in its place. The typed name stays while the operator walks between folders. A name of a
// file that is there already is taken only once the operator has agreed to replace that file.
Controls.Dialog {
    id: dialog

    property url currentFolder
    property url selectedFile
    // Filters as "Description (*.ext *.other)"; only matching files and the folders are listed.
    property var nameFilters: []
    property string defaultSuffix: ""
    property string acceptLabel: qsTr("Сохранить")
    // The one folder made when it is missing.
    property url makeableFolder: StandardPaths.writableLocation(StandardPaths.DownloadLocation)
    // The proposed folder, as a local path, when it was gone at the opening; empty once the
    // operator has opened another.
    property string goneFolder: ""
    readonly property var globs: {
        let all = []
        for (let i = 0; i < nameFilters.length; ++i) {
            const match = /\(([^)]*)\)/.exec(String(nameFilters[i]))
            const patterns = (match ? match[1] : String(nameFilters[i])).split(/\s+/)
            for (let j = 0; j < patterns.length; ++j) {
                if (patterns[j] !== "")
                    all.push(patterns[j])
            }
        }
        return all.length > 0 ? all : ["*"]
    }
    readonly property url target: QmlFileDialogHelper.saveTarget(currentFolder, nameField.text,
                                                                  defaultSuffix)
    readonly property alias fileNameField: nameField
    readonly property alias fileList: listView
    readonly property alias filterLabel: filterText
    // What every desktop's save dialog asks; "Отмена" keeps the file and the dialog. Held as a
    // property: a popup declared among the dialog's content would be a child of its list.
    readonly property Controls.Dialog replaceQuestion: Controls.Dialog {
        id: replaceQuestion

        property url file

        objectName: "fileReplaceQuestion"
        parent: dialog.parent
        modal: true
        implicitWidth: 440
        width: parent ? Math.min(implicitWidth, parent.width - 2 * FluidCore.Device.gridUnit)
                      : implicitWidth
        x: parent ? Math.floor((parent.width - width) / 2) : 0
        y: parent ? Math.floor((parent.height - height) / 2) : 0
        title: qsTr("Заменить файл?")

        onAccepted: dialog.finish(file)
        onRejected: nameField.forceActiveFocus()

        Controls.Label {
            objectName: "fileReplaceText"
            width: parent ? parent.width : implicitWidth
            wrapMode: Text.Wrap
            text: qsTr("Файл «%1» уже есть в этой папке. Если его заменить, прежнее содержимое будет потеряно.")
                  .arg(QmlFileDialogHelper.getFileName(replaceQuestion.file))
        }

        footer: Controls.DialogButtonBox {
            Controls.Button {
                objectName: "fileReplaceNo"
                text: qsTr("Отмена")
                flat: true
                Controls.DialogButtonBox.buttonRole: Controls.DialogButtonBox.RejectRole
            }
            Controls.Button {
                objectName: "fileReplaceYes"
                text: qsTr("Заменить")
                flat: true
                Controls.DialogButtonBox.buttonRole: Controls.DialogButtonBox.AcceptRole
            }
        }
    }

    function openFolder(url) {
        goneFolder = ""
        currentFolder = url
    }

    parent: Controls.Overlay.overlay
    modal: true
    padding: 0
    width: parent ? Math.min(720, parent.width - 2 * FluidCore.Device.gridUnit) : 720
    height: parent ? Math.min(680, parent.height - FluidCore.Device.gridUnit) : 680
    x: parent ? Math.floor((parent.width - width) / 2) : 0
    y: parent ? Math.floor((parent.height - height) / 2) : 0

    onAboutToShow: {
        const proposed = currentFolder
        currentFolder = QmlFileDialogHelper.existingFolder(proposed, makeableFolder)
        goneFolder = QmlFileDialogHelper.missingFolderPath(proposed)
        // The list reads the folder anew on every opening: the folder model, given a folder
        // before it was made, keeps the listing it had whatever is written there since, and
        // takes the same folder again as no change.
        folderModel.folder = ""
        folderModel.folder = Qt.binding(() => dialog.currentFolder)
        nameField.text = QmlFileDialogHelper.getFileName(selectedFile)
        // The start of the name is what tells files apart; the field shows it, not the suffix.
        nameField.cursorPosition = 0
        nameField.forceActiveFocus()
    }

    function save() {
        const file = target
        if (file.toString() === "")
            return
        if (QmlFileDialogHelper.isExistingFile(file)) {
            replaceQuestion.file = file
            replaceQuestion.open()
            return
        }
        finish(file)
    }

    function finish(file) {
        selectedFile = file
        accept()
    }

    header: ColumnLayout {
        spacing: 8

        Controls.Label {
            text: dialog.title
            visible: dialog.title.length > 0
            elide: Text.ElideRight
            font.bold: true
            font.pixelSize: 16
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 24
            Layout.fillWidth: true
        }

        ListView {
            id: crumbs

            objectName: "fileDialogBreadcrumb"
            orientation: ListView.Horizontal
            clip: true
            spacing: 0
            implicitHeight: 40
            boundsBehavior: Flickable.StopAtBounds
            model: QmlFileDialogHelper.folderChain(dialog.currentFolder)
            onCountChanged: positionViewAtEnd()
            onWidthChanged: positionViewAtEnd()
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.fillWidth: true

            delegate: Row {
                required property var modelData
                required property int index

                height: crumbs.height

                Controls.Label {
                    visible: index > 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: "›"
                    color: Material.hintTextColor
                }
                Controls.ToolButton {
                    objectName: "crumb:" + modelData.name
                    anchors.verticalCenter: parent.verticalCenter
                    // The root of the file system has no name of its own; the desktop's file
                    // managers call it the computer.
                    text: modelData.name === "/" ? qsTr("Компьютер") : modelData.name
                    // Folder names as they are written: the style's buttons would shout them.
                    font.capitalization: Font.MixedCase
                    font.bold: index === crumbs.count - 1
                    onClicked: dialog.openFolder(modelData.url)
                }
            }
        }

        Controls.Label {
            objectName: "fileDialogGoneFolder"
            visible: dialog.goneFolder !== ""
            text: qsTr("Папки «%1» нет (носитель отключён?), она не создана: выберите, куда сохранить файл")
                  .arg(dialog.goneFolder)
            color: Material.color(Material.Red)
            wrapMode: Text.Wrap
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.fillWidth: true
        }
    }

    contentItem: ListView {
        id: listView

        objectName: "fileDialogListView"
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Controls.ScrollBar.vertical: Controls.ScrollBar {}

        model: FolderListModel {
            id: folderModel
            folder: dialog.currentFolder
            nameFilters: dialog.globs
            showDirsFirst: true
            showDotAndDotDot: false
            showHidden: false
            sortCaseSensitive: false
        }

        delegate: FluidControls.ListItem {
            required property int index
            required property string fileName
            required property url fileUrl
            required property bool fileIsDir

            objectName: "fileDialogDelegate" + index
            width: ListView.view.width
            icon.source: FluidControls.Utils.iconUrl(fileIsDir ? "file/folder_open"
                                                               : "editor/insert_drive_file")
            text: fileName
            highlighted: !fileIsDir && fileName === nameField.text
            onClicked: {
                if (fileIsDir)
                    dialog.openFolder(fileUrl)
                else
                    nameField.text = fileName
            }
        }

        FluidControls.ThinDivider {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
        }
        FluidControls.ThinDivider {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
        }
    }

    footer: GridLayout {
        columns: 2
        columnSpacing: 20
        rowSpacing: 0

        Controls.Label {
            text: qsTr("Имя файла")
            Layout.topMargin: 12
            Layout.leftMargin: 24
        }
        Controls.TextField {
            id: nameField

            objectName: "fileNameTextField"
            selectByMouse: true
            Layout.topMargin: 12
            Layout.rightMargin: 24
            Layout.fillWidth: true
            onAccepted: dialog.save()
        }

        Controls.Label {
            text: qsTr("Фильтр")
            Layout.leftMargin: 24
        }
        Controls.Label {
            id: filterText

            objectName: "fileFilterText"
            text: dialog.nameFilters.join(", ")
            wrapMode: Text.Wrap
            Layout.rightMargin: 24
            Layout.fillWidth: true
        }

        Controls.DialogButtonBox {
            buttonLayout: Controls.DialogButtonBox.AndroidLayout
            Layout.columnSpan: 2
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.rightMargin: 8
            Layout.bottomMargin: 8

            // The box sits in the footer's grid, where the dialog does not take its roles: each
            // button says what it does itself. The roles order them, "Отмена" first: buttons of
            // no role stand in no order the box keeps.
            Controls.Button {
                text: qsTr("Отмена")
                flat: true
                Controls.DialogButtonBox.buttonRole: Controls.DialogButtonBox.RejectRole
                onClicked: dialog.reject()
            }
            Controls.Button {
                objectName: "fileDialogSave"
                text: dialog.acceptLabel
                flat: true
                enabled: dialog.target.toString() !== ""
                Controls.DialogButtonBox.buttonRole: Controls.DialogButtonBox.AcceptRole
                onClicked: dialog.save()
            }
        }
    }
}
