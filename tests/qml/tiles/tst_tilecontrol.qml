import QtQuick
import QtQml.Models
import QtTest
import tiles 1.0
import TarvikTest 1.0

// The tile control driven by real mouse events in a window: selection by click, the drag
// turned by the tile's rotation and kept in the canvas, the four handles with their minimum
// and bounds, and the grid snapping at the release (Ctrl inverting it).
TestCase {
    id: testCase
    name: "TileControl"
    when: windowShown
    visible: true
    width: 700
    height: 700

    // A canvas 400 × 300 with one tile in a DelegateModel that has the group "selected".
    Component {
        id: fixtureComponent

        Item {
            id: fixture

            property alias plan: plan
            property alias delegateModel: delegateModel
            property alias holder: holder
            property real tileX: 100
            property real tileY: 100
            property real tileWidth: 96
            property real tileHeight: 64
            property real tileRotation: 0
            property bool useCanvas: true
            readonly property Item tile: repeater.count > 0 ? repeater.itemAt(0) : null
            readonly property Item control: tile ? tile.control : null
            property var changes: []
            property var requests: []

            width: 700
            height: 700

            // Off the window's edges, so that pointers past the canvas's edges stay inside.
            Item {
                id: holder
                x: 150
                y: 150
                width: 4096
                height: 4096
                transformOrigin: Item.TopLeft

                Item {
                    id: plan
                    width: 400
                    height: 300
                }

                DelegateModel {
                    id: delegateModel
                    model: 1
                    groups: [ DelegateModelGroup { name: "selected" } ]
                    delegate: Tile {
                        property alias control: tileControl
                        x: fixture.tileX
                        y: fixture.tileY
                        width: fixture.tileWidth
                        height: fixture.tileHeight
                        rotation: fixture.tileRotation
                        enableAnimations: false

                        TileControl {
                            id: tileControl
                            objectName: "tileControl"
                            canvas: fixture.useCanvas ? plan : null
                            onChanged: rect => fixture.changes.push(rect)
                            onChangeSelected: value => fixture.requests.push(value)
                        }
                    }
                }

                Repeater {
                    id: repeater
                    model: delegateModel
                }
            }
        }
    }

    Component {
        id: looseTileComponent

        Tile {
            property alias control: looseControl
            x: 20
            y: 20
            width: 64
            height: 64
            TileControl { id: looseControl }
        }
    }

    function makeFixture(properties) {
        const fixture = createTemporaryObject(fixtureComponent, testCase, properties || {})
        verify(fixture)
        tryVerify(() => fixture.control !== null, TestSupport.waitMs)
        return fixture
    }

    function select(fixture) {
        fixture.tile.DelegateModel.inSelected = true
        compare(fixture.control.selected, true)
    }

    // Press at a point of the tile, move the pointer by (dx, dy) in the window in a few steps
    // and release there.
    function drag(fixture, dx, dy, modifiers) {
        const tile = fixture.tile
        const start = tile.mapToItem(testCase, 10, 10)
        mousePress(testCase, start.x, start.y, Qt.LeftButton)
        const steps = 4
        for (let i = 1; i <= steps; ++i)
            mouseMove(testCase, start.x + dx * i / steps, start.y + dy * i / steps, 0,
                      Qt.LeftButton)
        mouseRelease(testCase, start.x + dx, start.y + dy, Qt.LeftButton, modifiers || Qt.NoModifier)
    }

    function handlePoint(fixture, name) {
        const handle = findChild(fixture.control, name)
        verify(handle, name)
        return handle.mapToItem(testCase, handle.width / 2, handle.height / 2)
    }

    function dragHandle(fixture, name, dx, dy, steps, modifiers) {
        const start = handlePoint(fixture, name)
        mousePress(testCase, start.x, start.y, Qt.LeftButton)
        for (let i = 1; i <= steps; ++i)
            mouseMove(testCase, start.x + dx * i / steps, start.y + dy * i / steps, 0,
                      Qt.LeftButton)
        mouseRelease(testCase, start.x + dx, start.y + dy, Qt.LeftButton, modifiers || Qt.NoModifier)
    }

    function geometry(tile) {
        return [tile.x, tile.y, tile.width, tile.height]
    }

    function test_clickTogglesSelection_data() {
        return [ { tag: "editable", editable: true }, { tag: "not editable", editable: false } ]
    }

    function test_clickTogglesSelection(data) {
        const fixture = makeFixture()
        fixture.control.editable = data.editable
        mouseClick(fixture.tile, 30, 30)
        compare(fixture.control.selected, true)
        compare(fixture.delegateModel.groups[2].count, 1)
        mouseClick(fixture.tile, 30, 30)
        compare(fixture.control.selected, false)
        compare(fixture.requests, [true, false])
        // A click moves nothing and reports no change.
        compare(geometry(fixture.tile), [100, 100, 96, 64])
        compare(fixture.changes.length, 0)
    }

    function test_longPressLeavesSelection() {
        const fixture = makeFixture()
        mousePress(fixture.tile, 30, 30)
        wait(Qt.styleHints.mousePressAndHoldInterval + 200)
        mouseRelease(fixture.tile, 30, 30)
        compare(fixture.control.selected, false)
        compare(fixture.requests, [])
    }

    function test_unselectedTileDoesNotMove_data() {
        return [
            { tag: "released inside", dx: 20, dy: 10, selects: true },
            { tag: "released outside", dx: 150, dy: 0, selects: false },
        ]
    }

    function test_unselectedTileDoesNotMove(data) {
        const fixture = makeFixture()
        const start = fixture.tile.mapToItem(testCase, 10, 10)
        mousePress(testCase, start.x, start.y)
        mouseMove(testCase, start.x + data.dx / 2, start.y + data.dy / 2, 0, Qt.LeftButton)
        mouseMove(testCase, start.x + data.dx, start.y + data.dy, 0, Qt.LeftButton)
        compare(fixture.control.dragged, false)
        mouseRelease(testCase, start.x + data.dx, start.y + data.dy)
        compare(geometry(fixture.tile), [100, 100, 96, 64])
        compare(fixture.control.selected, data.selects)
        compare(fixture.changes.length, 0)
    }

    function test_dragSnaps_data() {
        return [
            { tag: "snapped", modifiers: Qt.NoModifier, x: 32, y: 64, w: 96, h: 64 },
            { tag: "Ctrl keeps it", modifiers: Qt.ControlModifier, x: 37, y: 70, w: 96, h: 64 },
        ]
    }

    // From (100, 100) by (−63, −30) to (37, 70).
    function test_dragSnaps(data) {
        const fixture = makeFixture()
        select(fixture)
        let draggedSeen = false
        fixture.control.draggedChanged.connect(() => { if (fixture.control.dragged) draggedSeen = true })
        drag(fixture, -63, -30, data.modifiers)
        verify(draggedSeen)
        compare(fixture.control.dragged, false)
        compare(fixture.control.wasChanged, false)
        compare(geometry(fixture.tile), [data.x, data.y, data.w, data.h])
        compare(fixture.changes.length, 1)
        const rect = fixture.changes[0]
        compare([rect.x, rect.y, rect.width, rect.height], [data.x, data.y, data.w, data.h])
        // A drag does not toggle the selection.
        compare(fixture.control.selected, true)
    }

    function test_firstMoveTakesWholeOffset() {
        const fixture = makeFixture()
        select(fixture)
        const start = fixture.tile.mapToItem(testCase, 10, 10)
        mousePress(testCase, start.x, start.y)
        mouseMove(testCase, start.x + 1, start.y, 0, Qt.LeftButton)
        // One unit is the threshold itself: no drag yet.
        compare(fixture.control.dragged, false)
        compare(fixture.tile.x, 100)
        mouseMove(testCase, start.x + 12, start.y + 5, 0, Qt.LeftButton)
        compare(fixture.control.dragged, true)
        compare(fixture.control.wasChanged, true)
        compare([fixture.tile.x, fixture.tile.y], [112, 105])
        mouseRelease(testCase, start.x + 12, start.y + 5, Qt.LeftButton, Qt.ControlModifier)
        compare([fixture.tile.x, fixture.tile.y], [112, 105])
    }

    function test_rotatedDrag_data() {
        return [
            { tag: "45°, not snapped", rotation: 45, modifiers: Qt.NoModifier, snapped: false },
            { tag: "45°, Ctrl snaps", rotation: 45, modifiers: Qt.ControlModifier, snapped: true },
            { tag: "90° snaps", rotation: 90, modifiers: Qt.NoModifier, snapped: true },
            { tag: "-90° snaps", rotation: -90, modifiers: Qt.NoModifier, snapped: true },
            { tag: "90.5° does not", rotation: 90.5, modifiers: Qt.NoModifier, snapped: false },
        ]
    }

    // The pointer's offset in the window moves the tile by the same offset on the canvas,
    // whatever the tile's rotation.
    function test_rotatedDrag(data) {
        const fixture = makeFixture({ tileRotation: data.rotation, tileWidth: 64 })
        select(fixture)
        compare(fixture.control.enableSnapping, data.rotation % 90 === 0)
        drag(fixture, 30, 21, data.modifiers)
        if (data.snapped) {
            compare([fixture.tile.x, fixture.tile.y], [128, 128])
        } else {
            fuzzyCompare(fixture.tile.x, 130, 0.01)
            fuzzyCompare(fixture.tile.y, 121, 0.01)
        }
        compare(fixture.changes.length, 1)
    }

    function test_dragStopsAtCanvasEdges_data() {
        return [
            { tag: "left", dx: -140, dy: 0, x: 0, y: 100 },
            { tag: "top", dx: 0, dy: -140, x: 100, y: 0 },
            { tag: "right", dx: 250, dy: 0, x: 400 - 96, y: 100 },
            { tag: "bottom", dx: 0, dy: 200, x: 100, y: 300 - 64 },
        ]
    }

    function test_dragStopsAtCanvasEdges(data) {
        const fixture = makeFixture()
        select(fixture)
        drag(fixture, data.dx, data.dy, Qt.ControlModifier)
        compare([fixture.tile.x, fixture.tile.y], [data.x, data.y])
    }

    // Without a canvas the bounds are 4096 × 4096: the plan is shown at 1/8 scale.
    function test_dragWithoutCanvasStopsAt4096() {
        const fixture = makeFixture({ useCanvas: false, tileX: 3800, tileY: 3800 })
        fixture.holder.scale = 0.125
        select(fixture)
        drag(fixture, 40, 40, Qt.ControlModifier)
        compare([fixture.tile.x, fixture.tile.y], [4096 - 96, 4096 - 64])
    }

    function test_handleSizes_data() {
        return [
            { tag: "40 wide", w: 40, h: 100, bw: 20, bh: 32 },
            { tag: "100 wide", w: 100, h: 40, bw: 32, bh: 20 },
        ]
    }

    function test_handleSizes(data) {
        const fixture = makeFixture({ tileWidth: data.w, tileHeight: data.h })
        compare([fixture.control.buttonWidth, fixture.control.buttonHeight], [data.bw, data.bh])
        const handles = findChild(fixture.control, "tileControlHandles")
        compare(handles.visible, false)
        select(fixture)
        compare(handles.visible, true)
        const right = findChild(fixture.control, "rightHandle")
        compare([right.width, right.height], [data.bw, data.bh])
        // Centred on the edge: half of it lies outside the tile.
        compare(right.x + right.width / 2, data.w)
        fixture.control.editable = false
        compare(handles.visible, false)
        fixture.control.editable = true
        fixture.control.enableResizing = false
        compare(handles.visible, false)
    }

    function test_handles_data() {
        return [
            // Right and bottom follow the pointer; snapping off with Ctrl to see the raw result.
            { tag: "right wider", handle: "rightHandle", dx: 40, dy: 0, steps: 4, rect: [100, 100, 136, 64] },
            { tag: "right to the minimum", handle: "rightHandle", dx: -90, dy: 0, steps: 3, rect: [100, 100, 32, 64] },
            { tag: "right to the canvas edge", handle: "rightHandle", dx: 220, dy: 0, steps: 3, rect: [100, 100, 300, 64] },
            { tag: "bottom taller", handle: "bottomHandle", dx: 0, dy: 30, steps: 3, rect: [100, 100, 96, 94] },
            { tag: "bottom to the minimum", handle: "bottomHandle", dx: 0, dy: -60, steps: 3, rect: [100, 100, 96, 32] },
            { tag: "bottom to the canvas edge", handle: "bottomHandle", dx: 0, dy: 250, steps: 3, rect: [100, 100, 96, 200] },
            // Left and top apply half the remaining offset per move.
            { tag: "left, one move", handle: "leftHandle", dx: -40, dy: 0, steps: 1, rect: [80, 100, 116, 64] },
            { tag: "top, one move", handle: "topHandle", dx: 0, dy: 20, steps: 1, rect: [100, 110, 96, 54] },
            { tag: "left past the canvas edge", handle: "leftHandle", dx: -220, dy: 0, steps: 1, rect: [0, 100, 96, 64] },
            { tag: "top past the canvas edge", handle: "topHandle", dx: 0, dy: -220, steps: 1, rect: [100, 0, 96, 64] },
            { tag: "left at the minimum keeps moving", handle: "leftHandle", dx: 160, dy: 0, steps: 1, rect: [180, 100, 32, 64] },
            // Turned by 90°: the left edge lies at the top, the top edge at the right, and the
            // position follows the turned axes.
            { tag: "left, turned 90°", handle: "leftHandle", dx: 0, dy: -40, steps: 1, rotation: 90, rect: [100, 80, 116, 64] },
            { tag: "top, turned 90°", handle: "topHandle", dx: -20, dy: 0, steps: 1, rotation: 90, rect: [90, 100, 96, 54] },
        ]
    }

    function test_handles(data) {
        const fixture = makeFixture({ tileRotation: data.rotation || 0 })
        select(fixture)
        dragHandle(fixture, data.handle, data.dx, data.dy, data.steps, Qt.ControlModifier)
        compare(geometry(fixture.tile), data.rect)
        compare(fixture.control.activeResize, false)
        compare(fixture.changes.length, 1)
        const rect = fixture.changes[0]
        compare([rect.x, rect.y, rect.width, rect.height], data.rect)
        compare(fixture.control.selected, true)
    }

    // A press on a handle that is taken away (the handles hide, say, as editing ends) is no
    // resize: the tile goes back to its size and place, and the next release changes nothing.
    function test_cancelledResize_data() {
        return [ { tag: "left", handle: "leftHandle", dx: -40, dy: 0 },
                 { tag: "right", handle: "rightHandle", dx: 40, dy: 0 },
                 { tag: "top", handle: "topHandle", dx: 0, dy: -30 },
                 { tag: "bottom", handle: "bottomHandle", dx: 0, dy: 30 } ]
    }

    function test_cancelledResize(data) {
        const fixture = makeFixture()
        select(fixture)
        const start = handlePoint(fixture, data.handle)
        mousePress(testCase, start.x, start.y, Qt.LeftButton)
        for (let i = 1; i <= 3; ++i)
            mouseMove(testCase, start.x + data.dx * i / 3, start.y + data.dy * i / 3, 0,
                      Qt.LeftButton)
        verify(geometry(fixture.tile).toString() !== [100, 100, 96, 64].toString())
        compare(fixture.control.activeResize, true)
        fixture.control.editable = false
        compare(fixture.control.activeResize, false)
        compare(geometry(fixture.tile), [100, 100, 96, 64])
        mouseRelease(testCase, start.x + data.dx, start.y + data.dy, Qt.LeftButton)
        fixture.control.editable = true
        // A click on the tile selects or deselects it and changes nothing.
        mouseClick(fixture.tile, 48, 32)
        compare(fixture.changes.length, 0)
        compare(geometry(fixture.tile), [100, 100, 96, 64])
    }

    function test_leftHandleApproachesPointer() {
        const fixture = makeFixture()
        select(fixture)
        // Many small moves: the left edge closes in on the pointer.
        dragHandle(fixture, "leftHandle", -40, 0, 20, Qt.ControlModifier)
        verify(fixture.tile.x < 80, fixture.tile.x)
        verify(fixture.tile.x >= 60, fixture.tile.x)
        compare(fixture.tile.x + fixture.tile.width, 196)
    }

    function test_handlePressAloneSnaps() {
        const fixture = makeFixture({ tileX: 101, tileY: 99, tileWidth: 90, tileHeight: 41 })
        select(fixture)
        const point = handlePoint(fixture, "bottomHandle")
        mousePress(testCase, point.x, point.y)
        compare(fixture.control.activeResize, true)
        mouseRelease(testCase, point.x, point.y)
        compare(fixture.changes.length, 1)
        const rect = fixture.changes[0]
        compare([rect.x, rect.y, rect.width, rect.height], [96, 96, 96, 48])
        compare(geometry(fixture.tile), [96, 96, 96, 48])
    }

    function test_withoutResizingOnlyPositionSnaps() {
        const fixture = makeFixture({ tileWidth: 90, tileHeight: 41 })
        fixture.control.enableResizing = false
        select(fixture)
        drag(fixture, -63, -30)
        compare(geometry(fixture.tile), [32, 64, 90, 41])
        const rect = fixture.changes[0]
        compare([rect.x, rect.y, rect.width, rect.height], [32, 64, 90, 41])
    }

    function test_notEditableDoesNotMove() {
        const fixture = makeFixture()
        select(fixture)
        fixture.control.editable = false
        drag(fixture, 50, 50)
        compare(geometry(fixture.tile), [100, 100, 96, 64])
        compare(fixture.changes.length, 0)
    }

    function test_disablingDeselects() {
        const fixture = makeFixture()
        select(fixture)
        fixture.control.enabled = false
        compare(fixture.control.selected, false)
        compare(fixture.delegateModel.groups[2].count, 0)
        // Disabled, it takes no press.
        mouseClick(fixture.tile, 30, 30)
        compare(fixture.control.selected, false)
    }

    function test_tileOutsideDelegateModel() {
        const tile = createTemporaryObject(looseTileComponent, testCase)
        let requested = []
        tile.control.changeSelected.connect(value => requested.push(value))
        mouseClick(tile, 30, 30)
        compare(requested, [true])
        compare(tile.control.selected, false)
        // A user that handles the request itself.
        tile.control.selected = true
        mouseClick(tile, 30, 30)
        compare(requested, [true, false])
        compare(tile.control.selected, true)
    }

    function test_snapGlidesWithAnimations() {
        const fixture = makeFixture()
        fixture.tile.enableAnimations = Qt.binding(() => !fixture.control.dragged
                                                   && !fixture.control.activeResize)
        select(fixture)
        drag(fixture, -63, -30)
        // At the release the tile still stands where the pointer left it, then glides.
        verify(fixture.tile.x !== 32)
        tryCompare(fixture.tile, "x", 32, 1000)
        tryCompare(fixture.tile, "y", 64, 1000)
    }
}
