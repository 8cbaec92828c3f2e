import QtQuick
import QtQuick.Controls as Controls
import QtTest
import VuraroduRozovedo 1.0 as EM
import TarvikTest 1.0

// The save dialog on a temporary folder, driven by mouse and keys: a name that is free is
// taken at once; the name of a file that is there asks first, and only "Заменить" takes it,
// while "Отмена" and Escape keep the dialog with the name; a folder that is missing when the
// dialog opens is made and listed.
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

    function openAt(folder, file) {
        const dialog = createTemporaryObject(dialogComponent, testCase)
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

    // A folder missing when the dialog opens is made and shown; what is written into it after
    // that (here a folder that a second dialog makes in it) is listed at the next opening.
    function test_missingFolderMadeThenListedAgain() {
        const folder = String(tree) + "/made"
        const dialog = openAt(folder, "a.tkb2")
        compare(String(dialog.currentFolder), folder)
        compare(dialog.fileList.count, 0)
        dialog.reject()
        tryCompare(dialog, "visible", false, TestSupport.waitMs)

        const inner = openAt(folder + "/later", "b.tkb2")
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
}
