import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtTest
import Fluid.Controls 1.1 as FluidControls
import VuraroduRozovedo 1.0 as EM
import TarvikTest 1.0

// The editor view in a Fluid window 500 and 499 wide: beside the list in the wide layout,
// pushed as a page of its own in the narrow one. Only the current row's editor exists.
TestCase {
    id: testCase
    name: "EditorView"
    when: windowShown

    property int editorsAlive: 0
    // Whether the editors made hold edits not saved.
    property bool editsHeld: false

    Component {
        id: windowComponent

        FluidControls.ApplicationWindow {
            id: window
            property alias editor: editorView
            height: 420
            visible: true
            title: "Editor view"

            initialPage: FluidControls.Page {
                title: "Schedules"

                EM.EditorView {
                    id: editorView
                    anchors.fill: parent
                    listWidth: 220
                    model: ListModel {
                        ListElement { name: "Weekdays"; hours: "07:00–19:00" }
                        ListElement { name: "Weekends"; hours: "09:00–15:00" }
                        ListElement { name: "Night watch with a name too long for the list row"; hours: "22:00–06:00" }
                    }
                    listDelegate: EM.EditorViewDelegate {
                        text: model.name
                        subText: model.hours
                    }
                    delegate: Rectangle {
                        property string recordName: model.name
                        readonly property bool hasUnsavedEdits: testCase.editsHeld
                        color: "#e3f2fd"
                        Component.onCompleted: ++testCase.editorsAlive
                        Component.onDestruction: --testCase.editorsAlive

                        Controls.Label {
                            anchors.centerIn: parent
                            text: "Editor of " + model.name
                        }
                    }
                }
            }
        }
    }

    function init() {
        editsHeld = false
    }

    function rowItem(view, index) {
        return view.list.itemAtIndex(index)
    }

    function test_wide() {
        const window = createTemporaryObject(windowComponent, testCase, { "width": 500 })
        const view = window.editor
        waitForRendering(window.contentItem, TestSupport.waitMs)
        compare(view.mobile, false)
        compare(view.currentIndex, 0)
        tryVerify(() => view.currentItem !== null, TestSupport.waitMs)
        compare(view.currentItem.recordName, "Weekdays")
        compare(editorsAlive, 1)
        const detail = findChild(view, "editorDetail")
        compare(detail.mapToItem(view, 0, 0).x, view.listWidth + 7)

        // A click moves the single editor to the row; currentItem never goes null meanwhile.
        let nulls = 0
        const watch = () => { if (view.currentItem === null) ++nulls }
        view.currentItemChanged.connect(watch)
        mouseClick(rowItem(view, 1))
        compare(view.currentIndex, 1)
        compare(view.currentItem.recordName, "Weekends")
        compare(editorsAlive, 1)
        compare(nulls, 0)
        view.currentItemChanged.disconnect(watch)
        verify(rowItem(view, 1).highlighted)
        // Only the elided row offers its full text as a tool tip.
        verify(rowItem(view, 2).textLabel.truncated)
        verify(!rowItem(view, 0).textLabel.truncated)
        compare(rowItem(view, 0).showDivider, false, "no dividers in the wide layout")
        compare(window.pageStack.depth, 1, "nothing pushed in the wide layout")
        TestSupport.screenshot(window.contentItem.parent, "controls-editorview-wide")

        // Past the last row: no detail.
        view.currentIndex = 5
        tryCompare(view, "currentItem", null, TestSupport.waitMs)
        compare(editorsAlive, 0)

        // Narrowing clears the selection; widening again selects row 0.
        view.currentIndex = 1
        window.width = 499
        tryCompare(view, "mobile", true, TestSupport.waitMs)
        compare(view.currentIndex, -1)
        tryCompare(view, "currentItem", null, TestSupport.waitMs)
        window.width = 500
        tryCompare(view, "mobile", false, TestSupport.waitMs)
        compare(view.currentIndex, 0)
        tryCompare(testCase, "editorsAlive", 1, TestSupport.waitMs)
    }

    function test_narrow() {
        const window = createTemporaryObject(windowComponent, testCase, { "width": 499 })
        const view = window.editor
        waitForRendering(window.contentItem, TestSupport.waitMs)
        compare(view.mobile, true)
        compare(view.currentIndex, -1)
        compare(view.currentItem, null)
        compare(editorsAlive, 0)

        compare(rowItem(view, 0).showDivider, true, "dividers in the narrow layout")
        mouseClick(rowItem(view, 2))
        compare(view.currentIndex, 2)
        tryCompare(window.pageStack, "currentItem", view.page, TestSupport.waitMs)
        tryCompare(window.pageStack, "busy", false, TestSupport.waitMs)
        compare(window.pageStack.depth, 2, "the page is pushed once")
        compare(view.page.title, "Night watch with a name too long for the list row")
        compare(view.currentItem.recordName, "Night watch with a name too long for the list row")
        compare(editorsAlive, 1)
        verify(view.page.leftAction.visible, "the back action shows")
        compare(view.page.leftAction.text, "Назад")
        // The editor sits in the page.
        const detail = findChild(view.page, "editorDetail")
        verify(detail !== null)
        compare(detail.width, view.page.contentItem.width)
        waitForRendering(window.contentItem, TestSupport.waitMs)
        TestSupport.screenshot(window.contentItem.parent, "controls-editorview-narrow")

        // Back, with a host that holds the editor: nothing goes before it lets it.
        let held = []
        view.confirmLeave = function (step) { held.push(step) }
        view.page.leftAction.trigger()
        compare(held.length, 1)
        compare(window.pageStack.depth, 2, "the page waits for the host")
        compare(view.currentIndex, 2)
        verify(view.currentItem !== null)
        // Back, let go: the page leaves the stack and the selection goes.
        held[0]()
        tryCompare(window.pageStack, "depth", 1, TestSupport.waitMs)
        tryCompare(view, "currentIndex", -1, TestSupport.waitMs)
        tryCompare(view, "currentItem", null, TestSupport.waitMs)
        compare(editorsAlive, 0)
    }

    // A push that does not take is retried every 100 ms until the page is current.
    function test_pushRetried() {
        const window = createTemporaryObject(windowComponent, testCase, { "width": 400 })
        const view = window.editor
        let calls = 0
        const realPush = view.stackPush
        view.stackPush = function (item) {
            ++calls
            if (calls >= 3)
                realPush(item)
        }
        waitForRendering(window.contentItem, TestSupport.waitMs)
        mouseClick(rowItem(view, 0))
        compare(calls, 1)
        tryCompare(window.pageStack, "currentItem", view.page, TestSupport.waitMs)
        compare(calls, 3)
        wait(300)
        compare(calls, 3, "the retries stop once the page is current")
        view.page.pop()
        tryCompare(view, "currentIndex", -1, TestSupport.waitMs)
    }

    function test_emptyModelThenRows() {
        const window = createTemporaryObject(windowComponent, testCase, { "width": 600 })
        const view = window.editor
        const rows = view.model
        let saved = []
        for (let i = 0; i < rows.count; ++i)
            saved.push({ "name": rows.get(i).name, "hours": rows.get(i).hours })
        rows.clear()
        tryCompare(view, "currentItem", null, TestSupport.waitMs)
        rows.append(saved[0])
        tryVerify(() => view.currentItem !== null, TestSupport.waitMs)
        compare(view.currentItem.recordName, "Weekdays")
    }

    // A host that follows a record by its uid picks the record's row as soon as the list counts
    // it, and the list counts a row it was told of only when it lays it out: on the next frame,
    // or at once when the selection changes meanwhile. Then the row is picked from inside that
    // change (the host first lets go of the row shown, its new record not yet found; then the
    // new row comes in and is picked); the list still shows the row picked last, with its
    // editor, not the selection the change began with. A row added and an answer naming it in
    // the same pass of the event loop come so on a loaded machine.
    function test_rowPickedWhileTheListTakesItIn_data() {
        return [
            { tag: "let go first", letGo: -1 },
            { tag: "another row first", letGo: 1 }
        ]
    }

    function test_rowPickedWhileTheListTakesItIn(data) {
        const window = createTemporaryObject(windowComponent, testCase, { "width": 500 })
        const view = window.editor
        waitForRendering(window.contentItem, TestSupport.waitMs)
        tryVerify(() => view.currentItem !== null, TestSupport.waitMs)
        const rows = view.model
        const added = rows.count
        const pickAdded = function () {
            if (view.list.count === added + 1)
                view.currentIndex = added
        }
        view.list.countChanged.connect(pickAdded)
        rows.append({ "name": "Added", "hours": "00:00–24:00" })
        view.currentIndex = data.letGo
        view.list.countChanged.disconnect(pickAdded)
        compare(view.currentIndex, added)
        tryCompare(view.list, "currentIndex", added, TestSupport.waitMs)
        tryVerify(() => view.currentItem !== null && view.currentItem.recordName === "Added",
                  TestSupport.waitMs)
        compare(editorsAlive, 1)
        rows.remove(added)
    }

    // A host that can hold edits is asked before a click on another row gives the current
    // editor up: the row changes, and the row's own step runs, only once the host takes the
    // step it was given; a click on the current row asks nothing.
    function test_leaveAskedFirst() {
        const window = createTemporaryObject(windowComponent, testCase, { "width": 500 })
        const view = window.editor
        waitForRendering(window.contentItem, TestSupport.waitMs)
        tryVerify(() => view.currentItem !== null, TestSupport.waitMs)
        let held = []
        view.confirmLeave = function (step) { held.push(step) }
        let chosen = []
        rowItem(view, 1).chosen = function () { chosen.push(view.currentIndex) }

        mouseClick(rowItem(view, 0))
        compare(held.length, 0, "the current row asks nothing")
        compare(view.currentIndex, 0)

        mouseClick(rowItem(view, 1))
        compare(held.length, 1)
        compare(view.currentIndex, 0, "the row waits for the host")
        compare(view.currentItem.recordName, "Weekdays")
        compare(chosen.length, 0)
        // Asked again while the first question waits, and stayed: nothing moves.
        mouseClick(rowItem(view, 2))
        compare(held.length, 2)
        compare(view.currentIndex, 0)

        held[0]()
        compare(view.currentIndex, 1)
        compare(chosen, [1], "the row's step follows the change of row")
        compare(view.currentItem.recordName, "Weekends")
        compare(editorsAlive, 1)
    }

    function test_narrowedWithEdits_data() {
        return [
            { tag: "shown", hiding: "" },
            { tag: "disabled (a tab out of sight), then shown", hiding: "enabled" },
            { tag: "hidden, then shown", hiding: "visible" }
        ]
    }

    // Narrowed while the current editor holds edits not saved: the editor is not given up but
    // shown as its row's page, the same editor with its edits; a view out of sight (a tab not
    // shown) keeps it until it is shown. Back then lets the row go as in the narrow layout.
    function test_narrowedWithEdits(data) {
        const window = createTemporaryObject(windowComponent, testCase, { "width": 500 })
        const view = window.editor
        waitForRendering(window.contentItem, TestSupport.waitMs)
        mouseClick(rowItem(view, 1))
        tryVerify(() => view.currentItem !== null && view.currentItem.recordName === "Weekends",
                  TestSupport.waitMs)
        const editor = view.currentItem
        editsHeld = true
        if (data.hiding !== "")
            view[data.hiding] = false

        window.width = 499
        tryCompare(view, "mobile", true, TestSupport.waitMs)
        compare(view.currentIndex, 1)
        compare(view.currentItem, editor, "the editor with its edits is the one made before")
        compare(editorsAlive, 1)
        if (data.hiding !== "") {
            wait(300)
            compare(window.pageStack.depth, 1, "nothing is pushed for a view out of sight")
            compare(view.currentItem, editor)
            view[data.hiding] = true
        }
        tryCompare(window.pageStack, "currentItem", view.page, TestSupport.waitMs)
        tryCompare(window.pageStack, "busy", false, TestSupport.waitMs)
        compare(window.pageStack.depth, 2, "the page is pushed once")
        compare(view.currentItem, editor)
        verify(findChild(view.page, "editorDetail") !== null, "the editor sits in the page")

        editsHeld = false
        view.page.leftAction.trigger()
        tryCompare(window.pageStack, "depth", 1, TestSupport.waitMs)
        tryCompare(view, "currentIndex", -1, TestSupport.waitMs)
        tryCompare(testCase, "editorsAlive", 0, TestSupport.waitMs)
    }
}
