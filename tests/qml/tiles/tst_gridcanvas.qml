import QtQuick
import QtQml.Models
import QtQuick.Controls.Material
import QtTest
import TarvikTest 1.0
import controls 1.0
import tiles 1.0

// The plan canvas with three tile views: filtering by allowed uids, the tile layer, the
// selection group with its mirror (also when rows before a selected one come or go), the
// counts over all views, edit and remove with the confirmation, and the selection marks.
TestCase {
    id: testCase
    name: "GridCanvas"
    when: windowShown
    visible: true
    width: 700
    height: 500

    // Every tile any view made, so that a tile made twice shows.
    property int tilesMade: 0

    QtObject {
        id: shopController
        property bool isEditingEnabled: true
    }

    Component {
        id: tileComponent

        Tile {
            required property var model
            uid: model.uid
            x: model.x
            y: model.y
            width: model.size
            height: model.size
            z: model.z
            enableAnimations: false
            Component.onCompleted: ++testCase.tilesMade

            Rectangle { anchors.fill: parent; radius: width / 2; color: "#2e7d32" }
            TileControl { objectName: "tileControl" }
        }
    }

    Component {
        id: fixtureComponent

        Item {
            id: fixture

            property alias canvas: canvas
            property alias first: first
            property alias second: second
            property alias third: third
            property alias firstRows: firstRows
            property alias secondRows: secondRows
            property alias thirdRows: thirdRows
            property var edits: []
            property var removals: []
            property int selectionNotices: 0
            readonly property bool allLoaded: first.loaded && second.loaded && third.loaded

            width: 700
            height: 500

            ListModel {
                id: firstRows
                ListElement { uid: "a1"; partUid: "p1"; x: 16; y: 16; size: 96; z: 1 }
                ListElement { uid: "a2"; partUid: "p1"; x: 128; y: 16; size: 77; z: 1 }
                ListElement { uid: "a3"; partUid: "p1"; x: 224; y: 16; size: 76; z: 1 }
                ListElement { uid: "a4"; partUid: "p2"; x: 320; y: 16; size: 64; z: 1 }
            }
            ListModel {
                id: secondRows
                ListElement { uid: "b1"; partUid: "p1"; x: 16; y: 160; size: 96; z: 10 }
                ListElement { uid: "b2"; partUid: "p1"; x: 128; y: 160; size: 96; z: 10 }
            }
            ListModel {
                id: thirdRows
                ListElement { uid: "c1"; partUid: "p1"; x: 16; y: 300; size: 96; z: 5 }
            }

            GridCanvas {
                id: canvas
                width: 640
                height: 480

                GridTilesView {
                    id: first
                    model: firstRows
                    delegate: tileComponent
                    uidRole: "partUid"
                    allowedUids: "p1"
                    onEdit: items => fixture.edits.push(["first", items.map(item => item.uid)])
                    onRemove: items => fixture.removals.push(["first", items.map(item => item.uid)])
                    onSelectedChanged: ++fixture.selectionNotices
                }
                GridTilesView {
                    id: second
                    model: secondRows
                    delegate: tileComponent
                    allowedUids: ["b1", "b2"]
                    onEdit: items => fixture.edits.push(["second", items.map(item => item.uid)])
                    onRemove: items => fixture.removals.push(["second", items.map(item => item.uid)])
                }
                GridTilesView {
                    id: third
                    model: thirdRows
                    delegate: tileComponent
                    filterEnabled: false
                    onEdit: items => fixture.edits.push(["third", items.map(item => item.uid)])
                    onRemove: items => fixture.removals.push(["third", items.map(item => item.uid)])
                }
            }
        }
    }

    function makeFixture() {
        shopController.isEditingEnabled = true
        const fixture = createTemporaryObject(fixtureComponent, testCase)
        verify(fixture)
        // The tile layer comes later than the view.
        compare(fixture.first.loaded, false)
        compare(fixture.first.selectedItems, [])
        tryVerify(() => fixture.allLoaded, TestSupport.waitMs)
        compare(fixture.first.progress, 1)
        for (const view of [fixture.first, fixture.second, fixture.third])
            TestSupport.testModel(view.filteredModel)
        return fixture
    }

    function uids(items) {
        return items.map(item => item.uid)
    }

    function test_findsViewsAndFilters() {
        const fixture = makeFixture()
        compare(fixture.canvas.views, [fixture.first, fixture.second, fixture.third])
        // One uid text (a4 is on another part), a list, and no filter.
        compare(fixture.first.filteredModel.count, 3)
        compare(fixture.second.filteredModel.count, 2)
        compare(fixture.third.filteredModel.count, 1)
        compare(fixture.first.view.count, 3)
        fixture.second.allowedUids = []
        compare(fixture.second.filteredModel.count, 0)
        fixture.second.filterEnabled = false
        compare(fixture.second.filteredModel.count, 2)
        fixture.first.allowedUids = "p2"
        compare(fixture.first.filteredModel.count, 1)
        tryCompare(fixture.first.view, "count", 1, TestSupport.waitMs)
    }

    // The layer's repeater makes its tiles anew whenever it moves to another parent: it must
    // get its rows only once it stands in the layer.
    function test_eachTileMadeOnce() {
        tilesMade = 0
        const fixture = makeFixture()
        compare(tilesMade, 3 + 2 + 1)
        fixture.third.allowedUids = []
        fixture.third.filterEnabled = true
        compare(tilesMade, 6)
        fixture.thirdRows.append({ "uid": "c2", "partUid": "p1", "x": 128, "y": 300, "size": 96, "z": 5 })
        compare(tilesMade, 6)
        fixture.third.filterEnabled = false
        tryCompare(fixture.third.view, "count", 2, TestSupport.waitMs)
        compare(tilesMade, 8)
    }

    function test_tilesShareTheLayer() {
        const fixture = makeFixture()
        const layer = fixture.canvas.tilesParent
        const button = fixture.second.view.itemAt(0)
        const image = fixture.first.view.itemAt(0)
        compare(button.parent, layer)
        compare(image.parent, layer)
        compare(fixture.third.view.itemAt(0).parent, layer)
        compare(layer.z, 2)
        compare(fixture.canvas.grid.z, 0)
        compare(fixture.canvas.maxZ(), 2)
        // Only z decides across views: the view declared first (z 1) lies under the others.
        verify(button.z > image.z)
    }

    function test_countsOverViews() {
        const fixture = makeFixture()
        compare([fixture.canvas.editPossible, fixture.canvas.removePossible], [false, false])
        verify(!fixture.canvas.hasSelected())
        mouseClick(fixture.first.view.itemAt(0))
        compare(fixture.first.selectedCount, 1)
        compare([fixture.canvas.editPossible, fixture.canvas.removePossible], [true, true])
        mouseClick(fixture.second.view.itemAt(1))
        compare([fixture.canvas.editPossible, fixture.canvas.removePossible], [false, true])
        verify(fixture.canvas.hasSelected())
        fixture.canvas.deselectAll()
        compare([fixture.canvas.editPossible, fixture.canvas.removePossible], [false, false])
        compare(fixture.first.hasSelected, false)
    }

    function test_editSelected() {
        const fixture = makeFixture()
        fixture.first.select("uid", "a2")
        fixture.third.selectAll()
        fixture.canvas.editSelected()
        compare(fixture.edits, [["first", ["a2"]], ["third", ["c1"]]])
    }

    function confirmRemoval(fixture, accept) {
        fixture.canvas.removeSelected()
        const dialog = fixture.canvas.removeDialog
        tryCompare(dialog, "opened", true, TestSupport.waitMs)
        compare(dialog.positiveButton.text, "Удалить")
        compare(dialog.negativeButton.text, "Отмена")
        compare(dialog.item.text, "Удалить выделенные объекты?")
        mouseClick(accept ? dialog.positiveButton : dialog.negativeButton)
        tryCompare(dialog, "visible", false, TestSupport.waitMs)
    }

    function test_removeSelected_data() {
        return [ { tag: "Удалить", accept: true }, { tag: "Отмена", accept: false } ]
    }

    function test_removeSelected(data) {
        const fixture = makeFixture()
        fixture.first.select("uid", "a1")
        fixture.first.select("uid", "a3")
        fixture.second.select("uid", "b2")
        fixture.third.select("uid", "c1")
        confirmRemoval(fixture, data.accept)
        compare(fixture.removals, data.accept
                ? [["first", ["a1", "a3"]], ["second", ["b2"]], ["third", ["c1"]]] : [])
        // The view deletes nothing itself; the selection stays.
        compare(fixture.first.selectedCount + fixture.second.selectedCount
                + fixture.third.selectedCount, 4)
    }

    function test_removeWithNothingSelected() {
        const fixture = makeFixture()
        confirmRemoval(fixture, true)
        compare(fixture.removals, [])
    }

    function test_select() {
        const fixture = makeFixture()
        const view = fixture.first
        fixture.selectionNotices = 0
        view.select("uid", "nothing")
        compare(fixture.selectionNotices, 0)
        view.deselectAll()
        compare(fixture.selectionNotices, 0)
        view.select("uid", "a2", undefined)
        view.select("uid", "a2")
        compare(view.delegateModel.groups[2].items.count, 1)
        compare(fixture.selectionNotices, 1)
        // Every matching row, by loose comparison.
        view.select("size", "96")
        compare(uids(view.selectedItems), ["a1", "a2"])
        view.select("partUid", "p1", true)
        compare(uids(view.selectedItems), ["a1", "a2", "a3"])
        view.select("partUid", "p1", false)
        compare(view.selectedItems, [])
        compare(view.delegateModel.groups[2].items.count, 0)
    }

    function test_mirrorRows() {
        const fixture = makeFixture()
        const view = fixture.first
        view.select("uid", "a3")
        view.select("uid", "a1")
        const mirror = view.delegateModel.groups[2].items
        compare(mirror.count, 2)
        compare([mirror.get(0).index, mirror.get(0).uid], [0, "a1"])
        compare([mirror.get(1).index, mirror.get(1).uid], [2, "a3"])
    }

    // Rows before a selected row come and go: the selection still names that row.
    function test_selectionFollowsItsRow() {
        const fixture = makeFixture()
        const view = fixture.first
        view.select("uid", "a3")
        compare(uids(view.selectedItems), ["a3"])
        fixture.firstRows.insert(0, { uid: "n1", partUid: "p1", x: 400, y: 200, size: 48, z: 1 })
        tryCompare(view.view, "count", 4, TestSupport.waitMs)
        compare(uids(view.selectedItems), ["a3"])
        fixture.firstRows.remove(1, 2)
        tryCompare(view.view, "count", 2, TestSupport.waitMs)
        compare(uids(view.selectedItems), ["a3"])
        fixture.canvas.editSelected()
        compare(fixture.edits, [["first", ["a3"]]])
        // Its mark still covers it.
        const mark = findChild(fixture.canvas.tilesParent, "selectionMark")
        compare([mark.x, mark.y], [224, 16])
        // A selected row that leaves the filter leaves the selection.
        view.allowedUids = "p2"
        compare(view.selectedCount, 0)
        compare(view.selectedItems, [])
    }

    function test_badgeSize_data() {
        return [
            { tag: "96 × 96", uid: "a1", badge: true },
            { tag: "77 × 77", uid: "a2", badge: true },
            { tag: "76 × 76", uid: "a3", badge: false },
        ]
    }

    function test_badgeSize(data) {
        const fixture = makeFixture()
        fixture.first.select("uid", data.uid)
        const mark = findChild(fixture.canvas.tilesParent, "selectionMark")
        verify(mark)
        const tile = fixture.first.selectedItems[0]
        compare([mark.x, mark.y, mark.width, mark.height, mark.z],
                [tile.x, tile.y, tile.width, tile.height, 1000])
        compare(findChild(mark, "selectionBadge").visible, data.badge)
        compare(findChild(mark, "selectionShade").visible, true)
        shopController.isEditingEnabled = false
        compare(findChild(mark, "selectionShade").visible, false)
        compare(findChild(mark, "selectionShadeMask").visible, true)
    }

    function test_background_data() {
        return [
            { tag: "light, grid", theme: Material.Light, grid: true, colour: "#ced8f7" },
            { tag: "light, no grid", theme: Material.Light, grid: false, colour: "#edf0f3" },
            { tag: "dark, grid", theme: Material.Dark, grid: true, colour: "#2c509e" },
            { tag: "dark, no grid", theme: Material.Dark, grid: false, colour: "#77787a" },
        ]
    }

    function test_background(data) {
        const fixture = makeFixture()
        fixture.canvas.Material.theme = data.theme
        fixture.canvas.showGrid = data.grid
        tryCompare(fixture.canvas, "background", data.colour, TestSupport.waitMs)
        compare(fixture.canvas.grid.visible, data.grid)
        compare(fixture.canvas.grid.source, "qrc:/images/grid_32px.png")
        compare(fixture.canvas.grid.opacity, 0.5)
    }

    function test_screenshot() {
        const fixture = makeFixture()
        fixture.first.select("uid", "a1")
        fixture.second.select("uid", "b2")
        wait(300)
        verify(TestSupport.screenshot(fixture.canvas, "grid-canvas"))
    }
}
