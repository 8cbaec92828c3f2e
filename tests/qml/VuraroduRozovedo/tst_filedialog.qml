import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtTest
import Qt.labs.folderlistmodel
import VuraroduRozovedo 1.0 as EM
import TarvikTest 1.0

// The file dialog on a temporary folder tree, driven by mouse, and its helper singleton.
TestCase {
    id: testCase
    name: "QmlFileDialog"
    when: windowShown
    width: 800
    height: 800
    visible: true

    property url tree

    Component {
        id: dialogComponent
        EM.QmlFileDialog {}
    }

    SignalSpy { id: fileSpy; signalName: "fileSelected" }
    SignalSpy { id: filesSpy; signalName: "filesSelected" }

    function initTestCase() {
        tree = TestSupport.makeTemporaryTree(["a.png:1536", "b.png:10", "IMAGE.PNG:5", "notes.txt:3",
                                              "README:1", "sub/", "sub/c.png:2048"])
        verify(tree.toString() !== "")
    }

    function entries(dialog) {
        const list = findChild(dialog.contentItem, "fileList")
        list.forceLayout()
        let names = []
        for (let i = 0; i < list.count; ++i) {
            const item = list.itemAtIndex(i)
            names.push(item ? item.text : "<not created>")
        }
        return names
    }

    function entry(dialog, name) {
        const list = findChild(dialog.contentItem, "fileList")
        list.forceLayout()
        for (let i = 0; i < list.count; ++i) {
            if (list.itemAtIndex(i) && list.itemAtIndex(i).text === name)
                return list.itemAtIndex(i)
        }
        return null
    }

    function openAt(folder, props) {
        const dialog = createTemporaryObject(dialogComponent, testCase, props)
        dialog.folder = folder
        fileSpy.target = dialog
        filesSpy.target = dialog
        fileSpy.clear()
        filesSpy.clear()
        dialog.open()
        tryCompare(dialog, "opened", true, TestSupport.waitMs)
        const list = findChild(dialog.contentItem, "fileList")
        tryVerify(() => list.count > 0, TestSupport.waitMs)
        return dialog
    }

    function test_formatSize_data() {
        return [
            { tag: "0", size: 0, text: "0 б" },
            { tag: "1023", size: 1023, text: "1023 б" },
            { tag: "1024", size: 1024, text: "1 Кб" },
            { tag: "1536", size: 1536, text: "1.5 Кб" },
            { tag: "1535 rounds to two places", size: 1535, text: "1.5 Кб" },
            { tag: "1 MB", size: 1048576, text: "1 Мб" },
            { tag: "1 GB", size: Math.pow(1024, 3), text: "1 Гб" },
            { tag: "1 TB", size: Math.pow(1024, 4), text: "1 Тб" },
            { tag: "1 PB", size: Math.pow(1024, 5), text: "1 Пб" },
            { tag: "1024 PB stays in PB", size: Math.pow(1024, 6), text: "1024 Пб" }
        ]
    }

    function test_formatSize(data) {
        const dialog = createTemporaryObject(dialogComponent, testCase)
        compare(dialog.formatSize(data.size), data.text)
    }

    function test_singleChoice() {
        const dialog = openAt(tree, { "nameFilters": ["*.png"] })
        // Folders first; the filter is case-sensitive, so IMAGE.PNG is not listed.
        tryVerify(() => entries(dialog).join() === "sub,a.png,b.png", TestSupport.waitMs, entries(dialog).join())
        compare(entry(dialog, "a.png").valueText, "1.5 Кб")
        compare(entry(dialog, "sub").valueText, "")
        compare(entry(dialog, "sub").subText, "Папка")
        compare(entry(dialog, "a.png").subText, "Файл")
        verify(dialog.canMoveUp)
        verify(dialog.isFolder("sub"))
        verify(!dialog.isFolder("a.png"))
        compare(dialog.footer, dialog.cancelOnlyBox)
        waitForRendering(dialog.contentItem, TestSupport.waitMs)
        TestSupport.screenshot(dialog.contentItem.parent, "controls-file-dialog")

        // Into the folder and back up.
        mouseClick(entry(dialog, "sub"))
        tryCompare(dialog, "currentFolder", tree.toString() + "/sub", TestSupport.waitMs)
        tryVerify(() => entries(dialog).join() === "c.png", TestSupport.waitMs)
        mouseClick(findChild(dialog.contentItem, "upRow"))
        tryCompare(dialog, "currentFolder", tree.toString(), TestSupport.waitMs)
        tryVerify(() => entries(dialog).length === 3, TestSupport.waitMs)

        // A file: fileSelected, then filesSelected with it alone, then closed.
        mouseClick(entry(dialog, "b.png"))
        compare(fileSpy.count, 1)
        compare(filesSpy.count, 1)
        verify(fileSpy.signalArguments[0][0].endsWith("/b.png"))
        compare(filesSpy.signalArguments[0][0].length, 1)
        compare(String(filesSpy.signalArguments[0][0][0]), fileSpy.signalArguments[0][0])
        tryCompare(dialog, "visible", false, TestSupport.waitMs)
        // The folder model's default "*.*" lists only names with a point.
        dialog.nameFilters = ["*.*"]
        dialog.open()
        tryVerify(() => entries(dialog).indexOf("notes.txt") >= 0, TestSupport.waitMs)
        verify(entries(dialog).indexOf("README") < 0)
        verify(entries(dialog).indexOf("IMAGE.PNG") >= 0)
        dialog.reject()
    }

    function test_multipleChoice() {
        const dialog = openAt(tree, { "nameFilters": ["*.png"], "selectMultiple": true })
        tryVerify(() => entries(dialog).join() === "sub,a.png,b.png", TestSupport.waitMs, entries(dialog).join())
        compare(dialog.footer, dialog.cancelAndOkBox)
        const ok = findChild(dialog.cancelAndOkBox, "okButton")
        verify(!ok.enabled, "nothing checked: Ok disabled")
        compare(entry(dialog, "a.png").subText, "Файл, 1.5 Кб")

        // The row toggles its box, the box itself too; a URL is held once.
        mouseClick(entry(dialog, "a.png"))
        compare(dialog.selectedFiles.length, 1)
        verify(ok.enabled)
        const bBox = findChild(entry(dialog, "b.png"), "entryCheck")
        mouseClick(bBox)
        compare(dialog.selectedFiles.length, 2)
        verify(bBox.checked)
        mouseClick(bBox)
        compare(dialog.selectedFiles.length, 1)
        verify(!bBox.checked)
        verify(ok.enabled)
        verify(String(dialog.selectedFiles[0]).endsWith("/a.png"))
        waitForRendering(dialog.contentItem, TestSupport.waitMs)
        TestSupport.screenshot(dialog.contentItem.parent, "controls-file-dialog-multiple")

        // Into a folder: the choice empties.
        mouseClick(entry(dialog, "sub"))
        compare(dialog.selectedFiles.length, 0)
        verify(!ok.enabled)
        tryVerify(() => entries(dialog).join() === "c.png", TestSupport.waitMs)
        mouseClick(entry(dialog, "c.png"))
        verify(ok.enabled)
        compare(filesSpy.count, 0, "nothing chosen before Ok")
        mouseClick(ok)
        compare(filesSpy.count, 1)
        compare(filesSpy.signalArguments[0][0].length, 1)
        verify(String(filesSpy.signalArguments[0][0][0]).endsWith("/sub/c.png"))
        compare(fileSpy.count, 0)
        tryCompare(dialog, "visible", false, TestSupport.waitMs)

        // Reopened: no file checked, Ok disabled, still in the folder last listed.
        dialog.open()
        tryCompare(dialog, "opened", true, TestSupport.waitMs)
        compare(dialog.selectedFiles.length, 0)
        verify(!ok.enabled)
        verify(!findChild(entry(dialog, "c.png"), "entryCheck").checked)
        compare(dialog.currentFolder, tree.toString() + "/sub")
        dialog.reject()
    }

    function test_sortMenu() {
        const dialog = openAt(tree, { "nameFilters": ["*.png"] })
        tryVerify(() => entries(dialog).join() === "sub,a.png,b.png", TestSupport.waitMs, entries(dialog).join())
        const button = findChild(dialog.header, "sortButton")
        verify(button.enabled)
        function choose(index) {
            mouseClick(button)
            const menu = findChild(dialog, "sortMenu")
            tryCompare(menu, "opened", true, TestSupport.waitMs)
            mouseClick(menu.itemAt(index))
            tryCompare(menu, "visible", false, TestSupport.waitMs)
        }
        choose(2)
        compare(dialog.sortField, FolderListModel.Time)
        compare(dialog.reverseSortOrder, false)
        verify(/^\d{4}-\d\d-\d\d \d\d:\d\d$/.test(entry(dialog, "sub").valueText), "time shown for folders too")
        choose(2)
        compare(dialog.reverseSortOrder, true)
        const menu = findChild(dialog, "sortMenu")
        verify(String(menu.itemAt(2).icon.source).indexOf("arrow_upward") >= 0)
        compare(String(menu.itemAt(0).icon.source), "")
        choose(1)
        compare(dialog.sortField, FolderListModel.Size)
        compare(dialog.reverseSortOrder, false)
        tryVerify(() => entries(dialog).slice(1).sort().join() === "a.png,b.png", TestSupport.waitMs)
        const bySize = entries(dialog).slice(1)
        choose(1)
        compare(dialog.reverseSortOrder, true)
        tryVerify(() => entries(dialog).slice(1).join() === bySize.slice().reverse().join(), TestSupport.waitMs)
        compare(entries(dialog)[0], "sub", "folders stay first")
        dialog.reject()
    }

    function test_root() {
        const dialog = openAt("file:///", {})
        tryCompare(dialog, "atTheRoot", true, TestSupport.waitMs)
        verify(!dialog.canMoveUp)
        verify(!findChild(dialog.contentItem, "upRow").enabled)
        // The root has no name of its own: it reads as the computer, not as a bare slash.
        tryCompare(findChild(dialog.header, "fileDialogHeader"), "text", "Компьютер", TestSupport.waitMs)
        dialog.reject()
    }

    // Below the root the header names the folder by its path.
    function test_headerNamesTheFolder() {
        const dialog = openAt("file:///tmp", {})
        tryCompare(findChild(dialog.header, "fileDialogHeader"), "text", "/tmp", TestSupport.waitMs)
        dialog.reject()
    }

    // A folder set in the same turn as a change of the filters or of the sort is listed by one
    // scan, which carries both: the header and the way up name that folder all the same, not
    // the one listed before. Whether the two changes meet in one scan is up to the model's
    // thread, so the case reads the header each time the list shows a folder's entries, as a
    // person sees them together: whichever way the scans went, the two must agree.
    function test_headerFollowsAFolderSetWithAnotherChange_data() {
        return [
            { tag: "with the filters", change: dialog => { dialog.nameFilters = ["*.png"] } },
            { tag: "with the sort", change: dialog => { dialog.sortField = FolderListModel.Size } },
            { tag: "with the order", change: dialog => { dialog.reverseSortOrder = true } },
            { tag: "with hidden files", change: dialog => { dialog.showHidden = false } }
        ]
    }

    function test_headerFollowsAFolderSetWithAnotherChange(data) {
        const top = tree.toString().replace("file://", "")
        const dialog = openAt(tree, {})
        const header = findChild(dialog.header, "fileDialogHeader")
        const listsTop = () => entries(dialog).indexOf("sub") >= 0 && entries(dialog).indexOf("a.png") >= 0
        tryVerify(listsTop, TestSupport.waitMs, entries(dialog).join())
        compare(header.text, top, "the header as the folder's entries are shown")
        data.change(dialog)
        dialog.folder = tree + "/sub"
        tryVerify(() => entries(dialog).join() === "c.png", TestSupport.waitMs, entries(dialog).join())
        compare(header.text, top + "/sub", "the header as the folder's entries are shown")
        if (data.tag === "with the filters") {
            waitForRendering(dialog.contentItem, TestSupport.waitMs)
            TestSupport.screenshot(dialog.contentItem.parent, "controls-file-dialog-header-with-filters")
        }
        verify(dialog.canMoveUp)
        // The way up leads above the folder listed.
        mouseClick(findChild(dialog.contentItem, "upRow"))
        tryVerify(listsTop, TestSupport.waitMs, entries(dialog).join())
        compare(header.text, top, "the header as the folder's entries are shown")
        dialog.reject()
    }

    function test_helper_data() {
        return [
            { tag: "local file", url: "file:///data/backups/a.png", folder: "/data/backups",
              folderUrl: "file:///data/backups", name: "a.png" },
            { tag: "not a local file", url: "https://example.org/x/a.png", folder: "",
              folderUrl: "", name: "a.png" },
            { tag: "folder URL with a trailing slash", url: "file:///data/", folder: "/data",
              folderUrl: "file:///data", name: "" }
        ]
    }

    function test_helper(data) {
        compare(EM.QmlFileDialogHelper.getFolder(data.url), data.folder)
        compare(String(EM.QmlFileDialogHelper.getFolderUrl(data.url)), data.folderUrl)
        compare(EM.QmlFileDialogHelper.getFileName(data.url), data.name)
        compare(EM.QmlFileDialogHelper.getDrives(), ["/"])
    }
}
