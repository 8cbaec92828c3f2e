import QtQuick
import QtTest
import tiles 1.0
import TarvikTest 1.0

// The grid rules every tile release and new item goes through, the tile's geometry glide and
// the resize handle's picture.
TestCase {
    id: testCase
    name: "TilesJS"
    when: windowShown
    visible: true
    width: 300
    height: 200

    Component {
        id: tileComponent
        Tile { }
    }

    Component {
        id: anchorComponent
        ControlAnchor { }
    }

    function test_constants() {
        compare(TilesJS.baseGridSize, 16)
        compare(TilesJS.baseTileSize, 96)
    }

    function test_snapPosToGrid_data() {
        return [
            { tag: "(8, 8) goes down", x: 8, y: 8, ex: 0, ey: 0 },
            { tag: "(8.5, 24.5) goes up", x: 8.5, y: 24.5, ex: 16, ey: 32 },
            { tag: "(-5, -20): toward zero, then one cell", x: -5, y: -20, ex: 0, ey: 16 },
            { tag: "half a step stays below", x: 24, y: 40, ex: 16, ey: 32 },
            { tag: "fraction remainders", x: 23.7, y: 100, ex: 16, ey: 96 },
            { tag: "multiples stay", x: 0, y: 48, ex: 0, ey: 48 },
            { tag: "just above zero", x: 0.1, y: 7.99, ex: 0, ey: 0 },
            { tag: "minus a cell is one cell", x: -16, y: -15.9, ex: 16, ey: 0 },
            { tag: "far negative is one cell", x: -1000, y: -0, ex: 16, ey: 0 },
        ]
    }

    function test_snapPosToGrid(data) {
        const point = TilesJS.snapPosToGrid(data.x, data.y, 16)
        compare(point.x, data.ex)
        compare(point.y, data.ey)
    }

    function test_snapPosToGridKeepsNaN() {
        const point = TilesJS.snapPosToGrid(NaN, undefined, 16)
        verify(isNaN(point.x))
        verify(isNaN(point.y))
    }

    function test_snapToGrid_data() {
        return [
            { tag: "(7, 25, 20 × 41)", x: 7, y: 25, w: 20, h: 41, ex: 0, ey: 32, ew: 32, eh: 48 },
            { tag: "size 0 is two cells", x: 16, y: 16, w: 0, h: 0, ex: 16, ey: 16, ew: 32, eh: 32 },
            { tag: "size 40 is two cells", x: 0, y: 0, w: 40, h: 40, ex: 0, ey: 0, ew: 32, eh: 32 },
            { tag: "size 41 is three", x: 0, y: 0, w: 41, h: 24.5, ex: 0, ey: 0, ew: 48, eh: 32 },
            { tag: "size 48 stays", x: 0, y: 0, w: 48, h: 48, ex: 0, ey: 0, ew: 48, eh: 48 },
            { tag: "negative position", x: -3, y: -30, w: 96, h: 100, ex: 0, ey: 16, ew: 96, eh: 96 },
        ]
    }

    function test_snapToGrid(data) {
        // A plain object: its four fields are written and the same values returned.
        const object = { x: data.x, y: data.y, width: data.w, height: data.h }
        const rect = TilesJS.snapToGrid(object, 16)
        compare([object.x, object.y, object.width, object.height],
                [data.ex, data.ey, data.ew, data.eh])
        compare([rect.x, rect.y, rect.width, rect.height], [data.ex, data.ey, data.ew, data.eh])
    }

    function test_tileGeometry_data() {
        return [
            { tag: "x", property: "x", value: 64 },
            { tag: "y", property: "y", value: 48 },
            { tag: "width", property: "width", value: 160 },
            { tag: "height", property: "height", value: 32 },
        ]
    }

    function test_tileGeometry(data) {
        const still = createTemporaryObject(tileComponent, testCase, { enableAnimations: false })
        still[data.property] = data.value
        compare(still[data.property], data.value)

        const gliding = createTemporaryObject(tileComponent, testCase)
        verify(gliding.enableAnimations)
        const start = gliding[data.property]
        gliding[data.property] = data.value
        // Still on its way at once, there within the 200 ms (and some frames).
        verify(gliding[data.property] !== data.value)
        tryVerify(() => gliding[data.property] !== start, 1000)
        tryCompare(gliding, data.property, data.value, 1000)
    }

    function test_tileDefaults() {
        const tile = createTemporaryObject(tileComponent, testCase)
        compare([tile.width, tile.height, tile.uid, tile.externallyDragged], [100, 100, "", false])
    }

    function test_controlAnchor_data() {
        return [
            { tag: "horizontal 32", vertical: false, side: 32, rotation: 0 },
            { tag: "vertical 32", vertical: true, side: 32, rotation: 90 },
            { tag: "smaller than the picture", vertical: false, side: 10, rotation: 0 },
        ]
    }

    function test_controlAnchor(data) {
        const handle = createTemporaryObject(anchorComponent, testCase,
                                             { vertical: data.vertical, width: data.side,
                                               height: data.side })
        const picture = findChild(handle, "handlePicture")
        verify(picture)
        compare(picture.source, "qrc:/images/tile_handle.svg")
        tryCompare(picture, "status", Image.Ready, TestSupport.waitMs)
        compare([picture.width, picture.height], [24, 24])
        compare(picture.x, (data.side - 24) / 2)
        compare(picture.y, (data.side - 24) / 2)
        compare(picture.rotation, data.rotation)
        compare(picture.sourceSize.width, Math.ceil(64 * Screen.devicePixelRatio))
        verify(picture.cache)
    }
}
