import QtQuick
import QtTest
import controls 1.0
import TarvikTest 1.0

// The culler of the plan's tile layer: a tile is left out of the drawing exactly when its box,
// widened by the margin, misses the part of the layer that the clipping flickable shows; it is
// drawn again as soon as a pan, a zoom or its own move brings it near, keeps its `visible`,
// and nothing stays hidden once it leaves the layer or the culler goes. The plan canvas culls
// its own tile layer.
TestCase {
    id: testCase
    name: "ViewportCuller"
    when: windowShown
    visible: true
    width: 400
    height: 300

    Component {
        id: tileComponent
        Rectangle { color: "#ff0000" }
    }

    Component {
        id: fixtureComponent

        Item {
            property alias flickable: flickable
            property alias tiles: tiles
            property alias culler: culler

            width: 400
            height: 300

            // 300 × 200 of the layer in view at first: layer x 0 to 300, y 0 to 200.
            Flickable {
                id: flickable
                width: 300
                height: 200
                clip: true
                contentWidth: 2000
                contentHeight: 2000

                Item {
                    id: tiles
                    width: 2000
                    height: 2000
                    transformOrigin: Item.TopLeft
                }
            }

            ViewportCuller {
                id: culler
                target: tiles
                margin: 10
            }
        }
    }

    Component {
        id: canvasComponent

        Flickable {
            width: 300
            height: 200
            clip: true
            contentWidth: 4096
            contentHeight: 4096

            property alias canvas: canvas

            GridCanvas { id: canvas }
        }
    }

    function makeFixture() {
        const fixture = createTemporaryObject(fixtureComponent, testCase)
        verify(fixture)
        return fixture
    }

    function addTile(fixture, x, y, width, height) {
        const tile = createTemporaryObject(tileComponent, fixture.tiles,
                                           { "x": x, "y": y, "width": width, "height": height })
        verify(tile)
        return tile
    }

    // The colour drawn at a point of the fixture, in its units.
    function pixelAt(fixture, x, y) {
        const image = grabImage(fixture)
        return String(image.pixel(x, y))
    }

    // Left, right, top and bottom of the view, each at the bound and one past it: the margin
    // of 10 keeps a tile whose widened box still overlaps the view by a unit.
    function test_bounds_data() {
        return [
            { tag: "inside", x: 100, y: 50, width: 50, height: 50, culled: false },
            { tag: "right, overlapping by the margin", x: 309, y: 50, width: 50, height: 50, culled: false },
            { tag: "right, touching past the margin", x: 310, y: 50, width: 50, height: 50, culled: true },
            { tag: "left, overlapping by the margin", x: -59, y: 50, width: 50, height: 50, culled: false },
            { tag: "left, touching past the margin", x: -60, y: 50, width: 50, height: 50, culled: true },
            { tag: "below, overlapping by the margin", x: 100, y: 209, width: 50, height: 50, culled: false },
            { tag: "below, touching past the margin", x: 100, y: 210, width: 50, height: 50, culled: true },
            { tag: "above, overlapping by the margin", x: 100, y: -59, width: 50, height: 50, culled: false },
            { tag: "above, touching past the margin", x: 100, y: -60, width: 50, height: 50, culled: true },
            { tag: "far away", x: 1500, y: 1500, width: 50, height: 50, culled: true },
            // It may draw anywhere around its point.
            { tag: "no size, far away", x: 1500, y: 1500, width: 0, height: 0, culled: false },
        ]
    }

    function test_bounds(data) {
        const fixture = makeFixture()
        const tile = addTile(fixture, data.x, data.y, data.width, data.height)
        tryCompare(fixture.culler, "culledCount", data.culled ? 1 : 0, TestSupport.waitMs)
        // Someone else's visibility is left alone.
        compare(tile.visible, true)
        wait(50)
        compare(fixture.culler.culledCount, data.culled ? 1 : 0)
    }

    // A turned tile counts by the box around it: turned by 90° about its corner, a tile just
    // right of the view reaches back into it.
    function test_turnedTile() {
        const fixture = makeFixture()
        const tile = addTile(fixture, 320, 50, 100, 20)
        tryCompare(fixture.culler, "culledCount", 1, TestSupport.waitMs)
        tile.transformOrigin = Item.TopLeft
        tile.rotation = 90
        tryCompare(fixture.culler, "culledCount", 0, TestSupport.waitMs)
    }

    function test_panZoomAndMoveBringTilesBack() {
        const fixture = makeFixture()
        const tile = addTile(fixture, 1000, 100, 40, 40)
        tryCompare(fixture.culler, "culledCount", 1, TestSupport.waitMs)

        // A pan that brings it into view draws it there.
        fixture.flickable.contentX = 900
        tryCompare(fixture.culler, "culledCount", 0, TestSupport.waitMs)
        tryVerify(() => pixelAt(fixture, 120, 120) === "#ff0000", 2000, "drawn after the pan")
        fixture.flickable.contentX = 0
        tryCompare(fixture.culler, "culledCount", 1, TestSupport.waitMs)

        // A zoom: at a quarter, layer x 1000 is at 250, in view.
        fixture.tiles.scale = 0.25
        tryCompare(fixture.culler, "culledCount", 0, TestSupport.waitMs)
        tryVerify(() => pixelAt(fixture, 255, 30) === "#ff0000", 2000, "drawn after the zoom")
        fixture.tiles.scale = 1
        tryCompare(fixture.culler, "culledCount", 1, TestSupport.waitMs)

        // Its own move.
        tile.x = 20
        tryCompare(fixture.culler, "culledCount", 0, TestSupport.waitMs)
        tryVerify(() => pixelAt(fixture, 40, 120) === "#ff0000", 2000, "drawn after its move")

        // A smaller window of the flickable: the view shrinks with it.
        fixture.flickable.width = 10
        tryCompare(fixture.culler, "culledCount", 1, TestSupport.waitMs)
        fixture.flickable.width = 300
        tryCompare(fixture.culler, "culledCount", 0, TestSupport.waitMs)
    }

    function test_nothingStaysHidden() {
        const fixture = makeFixture()
        const tile = addTile(fixture, 1000, 100, 40, 40)
        const other = addTile(fixture, 1200, 100, 40, 40)
        tryCompare(fixture.culler, "culledCount", 2, TestSupport.waitMs)

        // Off: all drawn; on again: culled again.
        fixture.culler.active = false
        tryCompare(fixture.culler, "culledCount", 0, TestSupport.waitMs)
        fixture.culler.active = true
        tryCompare(fixture.culler, "culledCount", 2, TestSupport.waitMs)

        // A tile that goes is no longer counted.
        other.destroy()
        tryCompare(fixture.culler, "culledCount", 1, TestSupport.waitMs)

        // A culled tile moved elsewhere is drawn there.
        tile.parent = fixture
        tile.x = 320
        tile.y = 220
        tryCompare(fixture.culler, "culledCount", 0, TestSupport.waitMs)
        tryVerify(() => pixelAt(fixture, 340, 240) === "#ff0000", 2000, "drawn in its new place")

        // A culler that goes leaves its tiles drawn.
        tile.parent = fixture.tiles
        tile.x = 20
        tile.y = 100
        const third = addTile(fixture, 1000, 100, 40, 40)
        tryCompare(fixture.culler, "culledCount", 1, TestSupport.waitMs)
        fixture.culler.destroy()
        wait(0)
        third.x = 100
        tryVerify(() => pixelAt(fixture, 120, 120) === "#ff0000", 2000, "drawn without a culler")
    }

    // Every child is followed however it came: among the first, added after others, or taken
    // out of the layer and put back; and each move of one is seen once it is back.
    function test_childrenFollowedHoweverTheyCame() {
        const fixture = makeFixture()
        const first = addTile(fixture, 20, 20, 40, 40)
        const tiles = [first]
        for (let i = 1; i < 5; ++i)
            tiles.push(addTile(fixture, 20 + 50 * i, 20, 40, 40))
        tryCompare(fixture.culler, "culledCount", 0, TestSupport.waitMs)
        first.parent = fixture
        first.parent = fixture.tiles
        for (let i = 0; i < tiles.length; ++i) {
            tiles[i].y = 1500
            tryCompare(fixture.culler, "culledCount", i + 1, TestSupport.waitMs)
        }
        // Back into view one after another.
        for (let i = 0; i < tiles.length; ++i) {
            tiles[i].y = 20
            tryCompare(fixture.culler, "culledCount", tiles.length - i - 1, TestSupport.waitMs)
        }
        // Out and back while culled: drawn once in view again.
        first.y = 1500
        tryCompare(fixture.culler, "culledCount", 1, TestSupport.waitMs)
        first.parent = fixture
        tryCompare(fixture.culler, "culledCount", 0, TestSupport.waitMs)
        first.parent = fixture.tiles
        tryCompare(fixture.culler, "culledCount", 1, TestSupport.waitMs)
        first.y = 20
        tryCompare(fixture.culler, "culledCount", 0, TestSupport.waitMs)
        tryVerify(() => pixelAt(fixture, 40, 40) === "#ff0000", 2000, "drawn after coming back")
    }

    function test_canvasCullsItsTileLayer() {
        const flickable = createTemporaryObject(canvasComponent, testCase)
        verify(flickable)
        const canvas = flickable.canvas
        compare(canvas.tilesCuller.target, canvas.tilesParent)
        const near = createTemporaryObject(tileComponent, canvas.tilesParent,
                                           { "x": 16, "y": 16, "width": 64, "height": 64 })
        const far = createTemporaryObject(tileComponent, canvas.tilesParent,
                                          { "x": 3000, "y": 3000, "width": 64, "height": 64 })
        verify(near && far)
        tryCompare(canvas.tilesCuller, "culledCount", 1, TestSupport.waitMs)
        flickable.contentX = 2900
        flickable.contentY = 2900
        tryCompare(canvas.tilesCuller, "culledCount", 1, TestSupport.waitMs)
        tryVerify(() => String(grabImage(flickable).pixel(120, 120)) === "#ff0000", 2000,
                  "the far tile drawn once in view")
    }
}
