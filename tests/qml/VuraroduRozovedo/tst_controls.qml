import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtTest
import Fluid.Controls 1.1 as FluidControls
import VuraroduRozovedo 1.0 as EM
import TarvikTest 1.0

// The swipe-like view, the tab bar and button, the check box row, the actions adapter and
// the extended floating action button.
TestCase {
    id: testCase
    name: "Controls"
    when: windowShown
    width: 700
    height: 500
    visible: true

    property var created: [0, 0, 0]
    property var alive: [0, 0, 0]

    function count(list, index, delta) {
        let copy = list.slice()
        copy[index] += delta
        return copy
    }

    component CountedPage: Rectangle {
        property int pageIndex
        // Read through the holder's context, as the plan editor's pages do.
        readonly property var shared: swipelike
        color: ["#e57373", "#81c784", "#64b5f6"][pageIndex]
        Component.onCompleted: {
            testCase.created = testCase.count(testCase.created, pageIndex, 1)
            testCase.alive = testCase.count(testCase.alive, pageIndex, 1)
        }
        Component.onDestruction: testCase.alive = testCase.count(testCase.alive, pageIndex, -1)
    }

    Component {
        id: swipelikeComponent

        EM.SwipelikeView {
            width: 300
            height: 200
            customProperties: QtObject { property string partUid: "part-1" }

            Component { CountedPage { pageIndex: 0 } }
            Component { CountedPage { pageIndex: 1 } }
            Component { CountedPage { pageIndex: 2 } }
        }
    }

    function totalAlive() {
        return alive[0] + alive[1] + alive[2]
    }

    function init() {
        created = [0, 0, 0]
        alive = [0, 0, 0]
    }

    function test_swipelike_skipsPagesBetween() {
        const view = createTemporaryObject(swipelikeComponent, testCase)
        compare(created, [1, 0, 0])
        compare(view.currentItem.pageIndex, 0)
        compare(view.currentItem.shared.partUid, "part-1")

        view.currentIndex = 2
        compare(totalAlive(), 2, "two pages while sliding")
        compare(view.currentItem.pageIndex, 0, "the outgoing page is current during the slide")
        tryVerify(() => view.currentItem.pageIndex === 2, TestSupport.waitMs)
        tryCompare(testCase, "alive", [0, 0, 1], TestSupport.waitMs)
        compare(created, [1, 0, 1], "page 1 is never created on the way from 0 to 2")
        compare(view.currentItem.x, 0)

        // Backwards the page comes in from the left.
        view.currentIndex = 1
        const incoming = view.contentItem.discardableLoader
        verify(incoming.x < 0, "page 1 starts left of the view")
        tryVerify(() => view.currentItem.pageIndex === 1, TestSupport.waitMs)
        tryCompare(testCase, "alive", [0, 1, 0], TestSupport.waitMs)

        // Out of range: the page stays, no slide.
        const page = view.currentItem
        for (const index of [-1, 3]) {
            view.currentIndex = index
            compare(view.currentItem, page)
            compare(totalAlive(), 1)
        }
    }

    function test_swipelike_changeAgainstARunningSlide_data() {
        return [
            { tag: "0 to 2, then back to 1", path: [2, 1], end: 1 },
            { tag: "0 to 2, then back to 0", path: [2, 0], end: 0 },
            { tag: "0 to 1, then on to 2", path: [1, 2], end: 2 },
            { tag: "0 to 2, to 1, to 2", path: [2, 1, 2], end: 2 }
        ]
    }

    function test_swipelike_changeAgainstARunningSlide(data) {
        const view = createTemporaryObject(swipelikeComponent, testCase)
        view.animationDuration = 300
        for (const index of data.path) {
            view.currentIndex = index
            wait(60)
        }
        tryCompare(testCase, "alive", [0, 1, 2].map(i => i === data.end ? 1 : 0), TestSupport.waitMs)
        compare(view.currentItem.pageIndex, data.end)
        tryCompare(view.currentItem, "x", 0, TestSupport.waitMs)
        compare(view.contentItem.mainLoader.visible, true)
        compare(view.contentItem.discardableLoader.active, false)
    }

    Component {
        id: emptySwipelike
        EM.SwipelikeView { width: 100; height: 100 }
    }

    function test_swipelike_emptyAndReplacedComponents() {
        const empty = createTemporaryObject(emptySwipelike, testCase)
        compare(empty.currentItem, null)
        empty.currentIndex = 0
        compare(empty.currentItem, null)

        const view = createTemporaryObject(swipelikeComponent, testCase)
        const first = view.currentItem
        // The same component at the index keeps the live page; another one replaces it.
        view.components = [view.components[0], view.components[2]]
        compare(view.currentItem, first)
        view.components = [view.components[1]]
        compare(view.currentItem.pageIndex, 2)
        compare(totalAlive(), 1)
    }

    Component {
        id: tabsComponent

        Item {
            id: tabsRoot
            property alias fixedBar: fixedBar
            property alias closingBar: closingBar
            property alias fab: fab
            property alias miniFab: miniFab
            property alias compressedFab: compressedFab
            property var removed: []
            width: 400
            height: 260

            Rectangle {
                anchors.fill: parent
                color: "#f9fafa"
            }

            Column {
                width: parent.width

                EM.TabBar {
                    id: fixedBar
                    fixed: true
                    width: parent.width
                    EM.TabButton { text: "Overview" }
                    EM.TabButton { text: "Meters" }
                }

                Controls.ToolBar {
                    width: parent.width
                    Material.primary: "#1565c0"
                    Material.foreground: "white"
                    Material.theme: Material.Dark

                    EM.TabBar {
                        id: closingBar
                        onRemovePressed: index => tabsRoot.removed = tabsRoot.removed.concat([index])
                        EM.TabButton { text: "First"; canRemove: true }
                        EM.TabButton { text: "Second"; canRemove: true }
                        EM.TabButton { text: "Third"; canRemove: true }
                    }
                }
            }

            Row {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 16
                spacing: 16

                EM.ExtendedFAB {
                    id: compressedFab
                    extended: false
                    highlighted: true
                    icon.name: "content/save"
                }
                EM.ExtendedFAB {
                    id: miniFab
                    extended: false
                    mini: true
                    icon.name: "content/add"
                }
                EM.ExtendedFAB {
                    id: fab
                    highlighted: true
                    icon.name: "content/add"
                    text: "Добавить"
                }
            }
        }
    }

    function test_tabs() {
        const frame = createTemporaryObject(tabsComponent, testCase)
        const bar = frame.fixedBar
        waitForRendering(bar, TestSupport.waitMs)
        compare(bar.itemAt(0).width, bar.width / 2)
        compare(bar.itemAt(1).width, bar.width / 2)
        bar.width = 300
        compare(bar.itemAt(0).width, 150)
        compare(bar.itemAt(1).width, 150)
        bar.width = 400

        // The close button of the third tab asks for index 2 and changes nothing itself.
        const closing = frame.closingBar
        closing.currentIndex = 0
        const third = closing.itemAt(2)
        const close = findChild(third, "tabCloseButton")
        verify(close && close.visible)
        verify(findChild(frame.fixedBar.itemAt(0), "tabCloseButton").visible === false)
        mouseClick(close)
        compare(frame.removed, [2])
        compare(closing.count, 3)
        compare(closing.currentIndex, 0)

        // Current tab in the full foreground of the bar's surroundings, the others at 70 %.
        for (const tabBar of [frame.fixedBar, frame.closingBar]) {
            const foreground = tabBar.Material.foreground
            const current = findChild(tabBar.itemAt(0), "tabIcon").color
            const other = findChild(tabBar.itemAt(1), "tabIcon").color
            fuzzyCompare(current.r, foreground.r, 0.01)
            fuzzyCompare(current.a, foreground.a, 0.01)
            fuzzyCompare(other.r, foreground.r, 0.01)
            fuzzyCompare(other.a, 0.7, 0.01)
        }

        // Extended 48 high and as wide as its content and paddings; compressed 56 or 40.
        const fab = frame.fab
        compare(fab.height, 48)
        const content = fab.contentItem
        compare(fab.width, 12 + 24 + fab.spacing + findChild(fab, "buttonText").implicitWidth + 20)
        compare(content.implicitWidth, 24 + fab.spacing + findChild(fab, "buttonText").implicitWidth)
        tryVerify(() => frame.compressedFab.width === 56 && frame.compressedFab.height === 56, TestSupport.waitMs)
        tryVerify(() => frame.miniFab.width === 40 && frame.miniFab.height === 40, TestSupport.waitMs)
        // A plain button is drawn in the Material button colour with a shadow; disabled, none.
        compare(String(frame.miniFab.background.color), String(frame.miniFab.Material.buttonColor))
        verify(frame.miniFab.background.color.a > 0)
        verify(frame.miniFab.background.layer.enabled)
        TestSupport.screenshot(frame, "controls-tabs-fab")

        const extendedWidth = fab.width
        fab.extended = false
        // It shrinks over time, not at once: at the change the width is still the old one.
        compare(fab.width, extendedWidth)
        tryCompare(fab, "width", 56, TestSupport.waitMs)
        compare(fab.height, 56)
        compare(findChild(fab, "buttonText").opacity, 0)
        const icon = findChild(fab, "buttonIcon")
        compare(icon.x + icon.width / 2, content.width / 2)
        fab.extended = true
        tryCompare(fab, "height", 48, TestSupport.waitMs)
        tryCompare(findChild(fab, "buttonText"), "opacity", 1, TestSupport.waitMs)
        frame.miniFab.enabled = false
        verify(!frame.miniFab.background.layer.enabled)
        compare(findChild(frame.miniFab, "buttonIcon").color, frame.miniFab.Material.hintTextColor)
    }

    Component {
        id: checkBoxComponent
        EM.CheckBox {
            text: "Show hidden devices"
            subText: "Also the service devices"
            showDivider: true
        }
    }

    function test_checkBox_data() {
        return [
            { tag: "601 wide: box on the left", width: 601, left: true },
            { tag: "600 wide: box on the right", width: 600, left: false }
        ]
    }

    function test_checkBox(data) {
        const row = createTemporaryObject(checkBoxComponent, testCase)
        row.width = data.width
        compare(row.leftCheckbox, data.left)
        const box = row.checkboxItem
        const onLeft = () => box.mapToItem(row, box.width / 2, 0).x < row.width / 2
        tryVerify(() => onLeft() === data.left, TestSupport.waitMs)

        // The box and the row text each flip the option once; the box follows from outside.
        mouseClick(box)
        compare(row.checked, true)
        compare(box.checked, true)
        mouseClick(row, data.left ? row.width - 40 : 100, row.height / 2)
        compare(row.checked, false)
        compare(box.checked, false)
        row.checked = true
        compare(box.checked, true)
        row.width = data.left ? 600 : 601
        tryVerify(() => onLeft() === !data.left, 1000, "resizing the row moves the box")
    }

    Component {
        id: adapterComponent
        EM.ActionsVisibilityAdapter {
            FluidControls.Action { text: "first" }
            FluidControls.Action { text: "second"; visible: false }
            FluidControls.Action { text: "third" }
        }
    }

    function test_actionsVisibilityAdapter() {
        const adapter = createTemporaryObject(adapterComponent, testCase)
        const texts = () => Array.from(adapter.visibleActions, a => a.text)
        compare(texts(), ["first", "third"])
        adapter.actions[1].visible = true
        compare(texts(), ["first", "second", "third"])
        for (let i = 0; i < 3; ++i)
            adapter.actions[i].visible = false
        compare(texts(), [])
    }
}
