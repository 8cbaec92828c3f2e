import QtQuick
import QtQuick.Controls as Controls
import QtTest
import VuraroduRozovedo 1.0 as EM
import TarvikTest 1.0

// The save dialog on a temporary folder, driven by mouse and keys: a name that is free is
// taken at once; the name of a file that is there asks first, and only "Заменить" takes it,
// while "Отмена" and Escape keep the dialog with the name; the download folder, missing when
// the dialog opens, is made and listed; any other folder that is gone is said so, not made,
// and the nearest folder above it is shown.
TestCase {
    id: testCase
    name: "SaveFileDialog"
    when: windowShown
    width: 800
    height: 800
    visible: true

    property url tree

    Component {
        id: dialogComponent
        EM.SaveFileDialog {
            nameFilters: ["Tarvik System Backup (*.tkb2)"]
            defaultSuffix: "tkb2"
        }
    }

    SignalSpy { id: acceptedSpy; signalName: "accepted" }
    SignalSpy { id: rejectedSpy; signalName: "rejected" }

    function initTestCase() {
        tree = TestSupport.makeTemporaryTree(["kept.tkb2:5", "notes.txt:3", "sub/"])
        verify(tree.toString() !== "")
    }

    function row(dialog, name) {
        const list = dialog.fileList
        list.forceLayout()
        for (let i = 0; i < list.count; ++i) {
            const item = list.itemAtIndex(i)
            if (item && item.text === name)
                return item
        }
        return null
    }

    function openAt(folder, file, makeable) {
        const dialog = createTemporaryObject(dialogComponent, testCase)
        if (makeable !== undefined)
            dialog.makeableFolder = makeable
        dialog.currentFolder = folder
        dialog.selectedFile = String(folder) + "/" + file
        acceptedSpy.target = dialog
        rejectedSpy.target = dialog
        acceptedSpy.clear()
        rejectedSpy.clear()
        dialog.open()
        tryCompare(dialog, "opened", true, TestSupport.waitMs)
        return dialog
    }

    // The question's own button with that text, once it has opened.
    function questionButton(question, text) {
        tryCompare(question, "opened", true, TestSupport.waitMs)
        const button = findChild(question.footer, text === "Заменить" ? "fileReplaceYes"
                                                                      : "fileReplaceNo")
        compare(button.text, text)
        return button
    }

    function test_freeNameTakenAtOnce() {
        const dialog = openAt(tree, "новая.tkb2")
        compare(dialog.fileNameField.text, "новая.tkb2")
        mouseClick(findChild(dialog, "fileDialogSave"))
        compare(acceptedSpy.count, 1)
        compare(String(dialog.selectedFile), String(tree) + "/новая.tkb2")
        verify(!(dialog.replaceQuestion && dialog.replaceQuestion.visible))
    }

    function test_takenNameAsksFirst() {
        const dialog = openAt(tree, "новая.tkb2")
        tryVerify(() => row(dialog, "kept.tkb2") !== null, TestSupport.waitMs)
        mouseClick(row(dialog, "kept.tkb2"))
        compare(dialog.fileNameField.text, "kept.tkb2")
        mouseClick(findChild(dialog, "fileDialogSave"))
        compare(acceptedSpy.count, 0, "a file that is there was taken without asking")
        const question = dialog.replaceQuestion
        mouseClick(questionButton(question, "Отмена"))
        tryCompare(question, "visible", false, TestSupport.waitMs)
        compare(acceptedSpy.count, 0)
        compare(rejectedSpy.count, 0)
        verify(dialog.visible)
        compare(dialog.fileNameField.text, "kept.tkb2")

        // Enter in the name asks as well; Escape answers "no".
        dialog.fileNameField.forceActiveFocus()
        keyClick(Qt.Key_Return)
        tryCompare(question, "opened", true, TestSupport.waitMs)
        const text = findChild(question.contentItem, "fileReplaceText").text
        verify(text.indexOf("«kept.tkb2»") >= 0, text)
        compare(question.title, "Заменить файл?")
        waitForRendering(question.contentItem, TestSupport.waitMs)
        TestSupport.screenshot(question.contentItem.parent, "controls-save-dialog-replace")
        keyClick(Qt.Key_Escape)
        tryCompare(question, "visible", false, TestSupport.waitMs)
        compare(acceptedSpy.count, 0)
        verify(dialog.visible)

        mouseClick(findChild(dialog, "fileDialogSave"))
        mouseClick(questionButton(question, "Заменить"))
        compare(acceptedSpy.count, 1)
        compare(String(dialog.selectedFile), String(tree) + "/kept.tkb2")
        tryCompare(dialog, "visible", false, TestSupport.waitMs)
    }

    // A folder's name is no file to replace: the dialog hands it on as it always did.
    function test_folderNameAsksNothing() {
        const dialog = openAt(tree, "sub")
        mouseClick(findChild(dialog, "fileDialogSave"))
        compare(acceptedSpy.count, 1)
        verify(!(dialog.replaceQuestion && dialog.replaceQuestion.visible))
    }

    // The download folder, missing when the dialog opens (a first start), is made and shown;
    // what is written into it after that (here a folder that a second dialog makes in it) is
    // listed at the next opening.
    function test_missingDownloadFolderMadeThenListedAgain() {
        const folder = String(tree) + "/made"
        const dialog = openAt(folder, "a.tkb2", folder)
        compare(String(dialog.currentFolder), folder)
        compare(dialog.goneFolder, "")
        compare(dialog.fileList.count, 0)
        dialog.reject()
        tryCompare(dialog, "visible", false, TestSupport.waitMs)

        const inner = openAt(folder + "/later", "b.tkb2", folder + "/later")
        compare(String(inner.currentFolder), folder + "/later")
        inner.reject()
        tryCompare(inner, "visible", false, TestSupport.waitMs)

        dialog.currentFolder = folder
        dialog.open()
        tryCompare(dialog, "opened", true, TestSupport.waitMs)
        tryVerify(() => row(dialog, "later") !== null, TestSupport.waitMs,
                  "the folder made after the dialog first read it is not listed")
        dialog.reject()
    }

    // A remembered folder that is gone (a backup aimed at a stick that was pulled out) is not
    // made, which would put the file on the station's own card: the dialog says so and shows
    // the nearest folder above it that is there, until the operator opens another.
    function test_goneFolderSaidAndNotMade() {
        const gone = String(tree) + "/stick/backups"
        const dialog = openAt(gone, "copy.tkb2")
        compare(String(dialog.currentFolder), String(tree))
        const note = findChild(dialog, "fileDialogGoneFolder")
        verify(note)
        tryCompare(note, "visible", true, TestSupport.waitMs)
        const path = decodeURIComponent(gone.replace(/^file:\/\//, ""))
        verify(note.text.indexOf("«" + path + "»") >= 0, note.text)
        compare(EM.QmlFileDialogHelper.missingFolderPath(gone), path)
        compare(EM.QmlFileDialogHelper.missingFolderPath(String(tree) + "/stick"),
                decodeURIComponent((String(tree) + "/stick").replace(/^file:\/\//, "")))
        waitForRendering(dialog.contentItem, TestSupport.waitMs)
        TestSupport.screenshot(dialog.contentItem.parent, "controls-save-dialog-gone-folder")

        // The name stays; the folder the operator picks takes it, and the note goes.
        tryVerify(() => row(dialog, "sub") !== null, TestSupport.waitMs)
        mouseClick(row(dialog, "sub"))
        tryCompare(note, "visible", false, TestSupport.waitMs)
        compare(dialog.fileNameField.text, "copy.tkb2")
        mouseClick(findChild(dialog, "fileDialogSave"))
        compare(acceptedSpy.count, 1)
        compare(String(dialog.selectedFile), String(tree) + "/sub/copy.tkb2")
        compare(EM.QmlFileDialogHelper.missingFolderPath(gone), path, "the gone folder was made")
    }
}
