import QtQuick
import QtTest
import TarvikTest 1.0
import ZonesListModel 1.0
import tiles 1.0

// The four zone views inside zone tiles over plain zone records: the manual border widths, the
// triangle's band as drawn, the picture's hit test, the labels' colours and stored places.
TestCase {
    id: testCase
    name: "ZoneViews"
    when: windowShown
    visible: true
    width: 400
    height: 300

    QtObject {
        id: shopController
        property bool isEditingEnabled: false
    }

    Rectangle {
        id: below
        property int presses: 0
        anchors.fill: parent
        color: "black"
        MouseArea {
            anchors.fill: parent
            onPressed: ++below.presses
        }
    }

    Component {
        id: tileComponent
        ZoneTile { }
    }

    function zone(fields) {
        return Object.assign({
            "uid": "{00000000-0000-0000-0000-00000000000b}", "name": "Склад", "x": 0, "y": 0,
            "width": 100, "height": 100, "manual": false, "power": 100, "color": "#ffffff",
            "hasCustomColor": false, "shape": ZonesListModel.ShapeRectangle, "imageUrl": "",
            "shapeParameters": {}, "statusText": "", "erroredDevicesCount": 0,
            "textShape": ZonesListModel.TextAutomatic, "labelGeometry": Qt.rect(10, 20, 160, 60),
            "infoGeometry": Qt.rect(5, 60, 80, 20), "faultsPosition": Qt.point(30, 40),
            "maxTextSize": 18
        }, fields)
    }

    function makeView(fields) {
        const tile = createTemporaryObject(tileComponent, testCase, { "model": zone(fields) })
        verify(tile)
        const view = findChild(tile, "zoneViewLoader").item
        verify(view)
        return view
    }

    function init() {
        shopController.isEditingEnabled = false
        below.presses = 0
    }

    function test_manualBorderWidth_data() {
        return [
            { tag: "triangle 100 × 100", shape: ZonesListModel.ShapeTriangle, w: 100, h: 100, border: 8 },
            { tag: "triangle 20 × 100", shape: ZonesListModel.ShapeTriangle, w: 20, h: 100, border: 5 },
            { tag: "triangle 100 × 10", shape: ZonesListModel.ShapeTriangle, w: 100, h: 10, border: 5 },
            { tag: "triangle 10 × 10", shape: ZonesListModel.ShapeTriangle, w: 10, h: 10, border: 3 },
            { tag: "triangle 6 × 100", shape: ZonesListModel.ShapeTriangle, w: 6, h: 100, border: 2 },
            { tag: "triangle 34 × 100", shape: ZonesListModel.ShapeTriangle, w: 34, h: 100, border: 8 },
            { tag: "triangle 28 × 100", shape: ZonesListModel.ShapeTriangle, w: 28, h: 100, border: 7 },
            { tag: "image 100 × 100", shape: ZonesListModel.ShapeImage, w: 100, h: 100, border: 8 },
            { tag: "image 20 × 100", shape: ZonesListModel.ShapeImage, w: 20, h: 100, border: 5 },
            { tag: "image 100 × 10", shape: ZonesListModel.ShapeImage, w: 100, h: 10, border: 5 },
            { tag: "image 10 × 10", shape: ZonesListModel.ShapeImage, w: 10, h: 10, border: 3 },
            { tag: "image 6 × 100", shape: ZonesListModel.ShapeImage, w: 6, h: 100, border: 2 },
            { tag: "dot without size", shape: ZonesListModel.ShapeDot, size: undefined, border: 4 },
            { tag: "dot size 0", shape: ZonesListModel.ShapeDot, size: 0, border: 0 },
            { tag: "dot size 1", shape: ZonesListModel.ShapeDot, size: 1, border: 0 },
            { tag: "dot size 2", shape: ZonesListModel.ShapeDot, size: 2, border: 1 },
            { tag: "dot size 6", shape: ZonesListModel.ShapeDot, size: 6, border: 2 },
            { tag: "dot size 10", shape: ZonesListModel.ShapeDot, size: 10, border: 3 },
            { tag: "dot size 30", shape: ZonesListModel.ShapeDot, size: 30, border: 8 },
            { tag: "dot size 100", shape: ZonesListModel.ShapeDot, size: 100, border: 8 },
        ]
    }

    function test_manualBorderWidth(data) {
        const view = makeView({ "shape": data.shape, "width": data.w ?? 100, "height": data.h ?? 100,
                                "imageUrl": zonePicture,
                                "shapeParameters": data.size === undefined ? {} : { "size": data.size } })
        compare(view.manualBorderWidth, data.border)
    }

    function test_dotSizeDefaults() {
        compare(makeView({ "shape": ZonesListModel.ShapeDot, "shapeParameters": null }).size, 16)
        compare(makeView({ "shape": ZonesListModel.ShapeDot,
                           "shapeParameters": { "size": null } }).size, 16)
        compare(makeView({ "shape": ZonesListModel.ShapeDot,
                           "shapeParameters": { "size": 40 } }).size, 40)
    }

    // A manual 100 × 100 triangle: the 8-pixel band along its base, the fill above it.
    function test_triangleManualBand() {
        const view = makeView({ "shape": ZonesListModel.ShapeTriangle, "manual": true,
                                "x": 20, "y": 20 })
        const border = findChild(view, "manualBorder")
        tryCompare(border, "thickness", 8, TestSupport.waitMs)
        tryCompare(border, "cached", true, TestSupport.waitMs)
        waitForRendering(view, TestSupport.waitMs)
        const image = grabImage(testCase)
        // Grey 900 (#212121) under the checkers; the white fill, at most 20 % darker, above.
        for (let y = 92; y < 100; ++y)
            verify(image.pixel(20 + 50, 20 + y).r < 0.2, "row " + y + " is in the band")
        verify(image.pixel(20 + 50, 20 + 91).r > 0.75, "row 91 is fill")
        verify(image.pixel(20 + 50, 20 + 60).r > 0.75, "the middle is fill")
    }

    // The translucency outline only while the colour is translucent and the zone automatic.
    function test_triangleOutlines_data() {
        return [
            { tag: "opaque", color: "#ff4caf50", manual: false, thin: 0 },
            { tag: "translucent", color: "#804caf50", manual: false, thin: 2 },
            { tag: "transparent", color: "#004caf50", manual: false, thin: 2 },
            { tag: "translucent, manual", color: "#804caf50", manual: true, thin: 0 },
        ]
    }

    function test_triangleOutlines(data) {
        const view = makeView({ "shape": ZonesListModel.ShapeTriangle, "color": data.color,
                                "manual": data.manual })
        compare(findChild(view, "translucencyOutline").thickness, data.thin)
        compare(findChild(view, "manualCheckers").visible, data.manual)
    }

    // The picture is 10 × 10 stretched over 100 × 100: a transparent 3 × 3 corner, a soft
    // column 4 and a transparent last column.
    function test_imageHitTest_data() {
        return [
            { tag: "transparent corner", x: 5, y: 5, hit: false },
            { tag: "opaque", x: 50, y: 50, hit: true },
            { tag: "soft fringe", x: 45, y: 50, hit: true },
            { tag: "left bound", x: 0, y: 50, hit: true },
            { tag: "top bound on the transparent corner", x: 5, y: 0, hit: false },
            { tag: "transparent last column", x: 95, y: 50, hit: false },
            { tag: "right bound on the transparent column", x: 100, y: 50, hit: false },
            { tag: "bottom bound", x: 50, y: 100, hit: true },
            { tag: "left of the zone", x: -0.5, y: 50, hit: false },
            { tag: "below the zone", x: 50, y: 100.5, hit: false },
            { tag: "unreadable picture, inside", broken: true, x: 5, y: 5, hit: true },
            { tag: "unreadable picture, right bound", broken: true, x: 100, y: 100, hit: true },
            { tag: "unreadable picture, outside", broken: true, x: 101, y: 50, hit: false },
        ]
    }

    function test_imageHitTest(data) {
        // The picture that cannot be read is reported by the hidden image, as it should be.
        if (data.broken)
            TestSupport.expectWarnings("missing.png")
        const view = makeView({ "shape": ZonesListModel.ShapeImage,
                                "imageUrl": data.broken ? brokenZonePicture : zonePicture })
        // The mask is read off the window's thread: a picture that reads is there a moment
        // later; one that cannot be read never is, and the zone's rectangle counts meanwhile
        // as after the failure.
        if (!data.broken)
            tryCompare(view.inspector, "loaded", true, TestSupport.waitMs)
        else
            compare(view.inspector.loaded, false)
        compare(view.containmentMask.contains(Qt.point(data.x, data.y)), data.hit)
    }

    // Real presses outside plan editing: the transparent pixels let them through.
    function test_imagePresses_data() {
        return [
            { tag: "opaque", x: 60, y: 60, taken: true },
            { tag: "transparent corner", x: 10, y: 10, taken: false },
            { tag: "transparent last column", x: 96, y: 40, taken: false },
        ]
    }

    function test_imagePresses(data) {
        const view = makeView({ "shape": ZonesListModel.ShapeImage, "imageUrl": zonePicture })
        tryCompare(view.inspector, "loaded", true, TestSupport.waitMs)
        const tile = view.parent.parent
        mousePress(tile, data.x, data.y)
        compare(findChild(tile.control, "tileControlArea").pressed, data.taken)
        compare(below.presses, data.taken ? 0 : 1)
        mouseRelease(tile, data.x, data.y)
    }

    // The triangle, dot and image views colour their texts from the shape parameters.
    function test_labelColour_data() {
        return [
            { tag: "triangle, given", shape: ZonesListModel.ShapeTriangle, params: { "textColor": "#ffffff" }, color: "#ffffff" },
            { tag: "triangle, none", shape: ZonesListModel.ShapeTriangle, params: {}, color: "#313c43" },
            { tag: "dot, given", shape: ZonesListModel.ShapeDot, params: { "textColor": "#ff0000" }, color: "#ff0000" },
            { tag: "dot, null", shape: ZonesListModel.ShapeDot, params: { "textColor": null }, color: "#313c43" },
            { tag: "image, none", shape: ZonesListModel.ShapeImage, params: null, color: "#313c43" },
        ]
    }

    function test_labelColour(data) {
        const view = makeView({ "shape": data.shape, "shapeParameters": data.params,
                                "imageUrl": zonePicture, "textShape": ZonesListModel.TextManual })
        compare(String(findChild(view, "infoText").color), data.color)
        compare(String(findChild(view, "zoneNameItem").nameText.color), data.color)
    }

    // Stored label places are measured from the tile's corner: the rectangle view takes its
    // manual inset off them, the others use them as they stand.
    function test_manualTextPlaces_data() {
        return [
            { tag: "rectangle", shape: ZonesListModel.ShapeRectangle, manual: false },
            { tag: "rectangle, manual", shape: ZonesListModel.ShapeRectangle, manual: true },
            { tag: "triangle, manual", shape: ZonesListModel.ShapeTriangle, manual: true },
            { tag: "dot, manual", shape: ZonesListModel.ShapeDot, manual: true },
            { tag: "image, manual", shape: ZonesListModel.ShapeImage, manual: true },
        ]
    }

    function test_manualTextPlaces(data) {
        const view = makeView({ "shape": data.shape, "manual": data.manual, "width": 200,
                                "height": 120, "imageUrl": zonePicture, "erroredDevicesCount": 2,
                                "textShape": ZonesListModel.TextManual })
        compare(view.state, "manual_text")
        const block = findChild(view, "zoneNameItem")
        const info = findChild(view, "infoText")
        const badge = findChild(view, "errorsItem")
        // Once the inset has settled.
        tryVerify(() => Math.abs(block.mapToItem(view, 0, 0).x - 10) < 0.01, TestSupport.waitMs)
        compare(block.mapToItem(view, 0, 0), Qt.point(10, 20))
        compare(Qt.size(block.width, block.height), Qt.size(160, 60))
        compare(info.mapToItem(view, 0, 0), Qt.point(5, 60))
        compare(badge.mapToItem(view, 0, 0), Qt.point(30, 40))
        verify(block.visible && info.visible && badge.visible)
        compare(block.nameText.font.pixelSize, 18)
        compare(block.captionText.visible, data.manual)
        // A name that fills its block leaves the caption no room.
        if (data.manual) {
            view.parent.parent.model = zone({ "shape": data.shape, "manual": true, "width": 200,
                                              "height": 120, "imageUrl": zonePicture,
                                              "labelGeometry": Qt.rect(10, 20, 100, 30),
                                              "textShape": ZonesListModel.TextManual })
            const shrunk = findChild(view.parent.parent, "zoneNameItem")
            verify(shrunk.nameText.visible)
            verify(!shrunk.captionText.visible)
        }
    }

    // Whatever the shape, the figure beside the name is the zone's own status text.
    function test_infoTextIsTheStatusText_data() {
        return [
            { tag: "rectangle", shape: ZonesListModel.ShapeRectangle, status: "42%" },
            { tag: "rectangle, manual mode", shape: ZonesListModel.ShapeRectangle, status: "Ручной режим: 30%" },
            { tag: "dot", shape: ZonesListModel.ShapeDot, status: "42%" },
            { tag: "dot, manual mode", shape: ZonesListModel.ShapeDot, status: "Ручной режим: 30%" },
            { tag: "triangle", shape: ZonesListModel.ShapeTriangle, status: "42%" },
            { tag: "triangle, manual mode", shape: ZonesListModel.ShapeTriangle, status: "Ручной режим: 30%" },
            { tag: "image", shape: ZonesListModel.ShapeImage, status: "42%" },
            { tag: "image, manual mode", shape: ZonesListModel.ShapeImage, status: "Ручной режим: 30%" },
        ]
    }

    function test_infoTextIsTheStatusText(data) {
        const view = makeView({ "shape": data.shape, "imageUrl": zonePicture, "power": 42,
                                "statusText": data.status, "name": "Склад",
                                "textShape": ZonesListModel.TextManual })
        const info = findChild(view, "infoText")
        verify(info)
        compare(info.text, data.status)
        // And follows it.
        view.parent.parent.model = zone({ "shape": data.shape, "imageUrl": zonePicture,
                                          "power": 42, "statusText": "Выключено",
                                          "textShape": ZonesListModel.TextManual })
        compare(findChild(view.parent.parent, "infoText").text, "Выключено")
    }

    // Hidden labels stay hidden on a zone with nothing to switch too: its name shows only where
    // the labels are automatic.
    function test_hiddenTextShowsBadgeOnly_data() {
        const rows = []
        for (const [tag, shape] of [["rectangle", ZonesListModel.ShapeRectangle],
                                    ["triangle", ZonesListModel.ShapeTriangle],
                                    ["dot", ZonesListModel.ShapeDot],
                                    ["image", ZonesListModel.ShapeImage]]) {
            rows.push({ tag: tag, shape: shape, hasPower: true })
            rows.push({ tag: tag + ", nothing to switch", shape: shape, hasPower: false })
        }
        return rows
    }

    function test_hiddenTextShowsBadgeOnly(data) {
        const view = makeView({ "shape": data.shape, "imageUrl": zonePicture,
                                "erroredDevicesCount": 3, "textShape": ZonesListModel.TextHidden,
                                "hasPower": data.hasPower })
        compare(view.state, "hidden_text")
        compare(view.parent.parent.switchless, !data.hasPower)
        verify(!findChild(view, "zoneNameItem").visible)
        const switchlessName = findChild(view, "switchlessName")
        if (switchlessName)
            verify(!switchlessName.visible)
        verify(!findChild(view, "infoText").visible)
        const badge = findChild(view, "errorsItem")
        verify(badge.visible)
        compare(badge.height, 28)
        compare(badge.mapToItem(view, 0, 0), Qt.point(30, 40))
        compare(badge.countText.text, "3")
    }

    // The rectangle view's automatic layouts: a row on low zones, a column on narrow ones.
    function test_rectangleLayouts_data() {
        return [
            { tag: "roomy", w: 400, h: 200, state: "" },
            { tag: "low", w: 400, h: 40, state: "lowheight" },
            { tag: "narrow", w: 60, h: 200, state: "lowwidth" },
            { tag: "low and narrow", w: 60, h: 40, state: "lowheight" },
            // The narrow layout widens the status text's box; the choice must not flip back.
            { tag: "narrow by the status text", w: 128, h: 112, status: "100%", faults: 0, state: "lowwidth" },
            { tag: "wide enough for the status text", w: 200, h: 112, status: "100%", faults: 0, state: "" },
            { tag: "narrow, with a fault", w: 128, h: 112, status: "100%", faults: 1, state: "lowwidth" },
            // The manual inset takes 16 off the height as well.
            { tag: "narrow, manual", w: 128, h: 112, status: "100%", faults: 0, manual: true, state: "lowheight" },
            { tag: "narrow, manual, with a fault", w: 128, h: 112, status: "100%", faults: 1, manual: true, state: "lowheight" },
            { tag: "text shape outside the enumeration", w: 60, h: 40, textShape: 7, state: "" },
        ]
    }

    function test_rectangleLayouts(data) {
        const view = makeView({ "width": data.w, "height": data.h,
                                "statusText": data.status ?? "Включено",
                                "erroredDevicesCount": data.faults ?? 1, "manual": !!data.manual,
                                "textShape": data.textShape ?? ZonesListModel.TextAutomatic })
        compare(view.state, data.state)
    }

    // The window once two grabs in a row are alike: layouts, insets and colours animate.
    function settledGrab() {
        let last = grabImage(testCase)
        tryVerify(() => {
            const next = grabImage(testCase)
            const same = next.equals(last)
            last = next
            return same
        }, TestSupport.waitMs, "the window stopped changing")
        return last
    }

    // The largest difference of a colour channel between two grabs, in 255ths, over a box.
    function largestDifference(a, b, box) {
        let largest = 0
        for (let y = box.y; y < box.y + box.height; ++y) {
            for (let x = box.x; x < box.x + box.width; ++x) {
                const p = a.pixel(x, y)
                const q = b.pixel(x, y)
                largest = Math.max(largest, Math.abs(p.r - q.r), Math.abs(p.g - q.g),
                                   Math.abs(p.b - q.b))
            }
        }
        return Math.round(largest * 255)
    }

    // The rectangle's colour area clips only while a label or the badge reaches its edge or a
    // text draws beyond its box; whichever it chose, the zone must look as it does clipped.
    function test_rectangleClipsOnlyWhatReachesTheEdge_data() {
        return [
            { tag: "roomy", w: 128, h: 112, clip: false },
            { tag: "roomy, with status and a fault", w: 128, h: 112, status: "100%", faults: 2, clip: false },
            { tag: "roomy, manual", w: 128, h: 112, status: "100%", manual: true, clip: false },
            { tag: "low", w: 200, h: 8, status: "100%", clip: true },
            { tag: "narrow, with a fault", w: 40, h: 112, status: "100%", faults: 3, clip: false },
            { tag: "narrower than the badge", w: 24, h: 112, status: "100%", faults: 3, clip: true },
            // Stored places: over the right edge, over the bottom, a status box too small for
            // its text, and well inside.
            { tag: "label past the right edge", w: 100, h: 100, textShape: ZonesListModel.TextManual,
              name: "Склад готовой продукции", label: Qt.rect(40, 20, 120, 40), clip: true },
            { tag: "status past the bottom", w: 100, h: 100, textShape: ZonesListModel.TextManual,
              status: "100%", label: Qt.rect(10, 10, 80, 30), info: Qt.rect(10, 80, 80, 40), clip: true },
            { tag: "status larger than its box", w: 100, h: 100, textShape: ZonesListModel.TextManual,
              status: "Включено на 100%", label: Qt.rect(10, 10, 80, 30), info: Qt.rect(80, 60, 10, 4),
              clip: true },
            { tag: "stored places inside", w: 160, h: 120, textShape: ZonesListModel.TextManual,
              status: "100%", label: Qt.rect(10, 10, 100, 40), info: Qt.rect(10, 60, 80, 30),
              faults: 1, clip: false },
            { tag: "badge past the bottom", w: 100, h: 100, textShape: ZonesListModel.TextHidden,
              faults: 5, faultsAt: Qt.point(60, 84), clip: true },
        ]
    }

    function test_rectangleClipsOnlyWhatReachesTheEdge(data) {
        const fields = { "x": 20, "y": 20, "width": data.w, "height": data.h,
                         "manual": !!data.manual, "power": 30, "color": "#2196f3",
                         "statusText": data.status ?? "", "erroredDevicesCount": data.faults ?? 0,
                         "textShape": data.textShape ?? ZonesListModel.TextAutomatic }
        if (data.name)
            fields.name = data.name
        if (data.label)
            fields.labelGeometry = data.label
        if (data.info)
            fields.infoGeometry = data.info
        if (data.faultsAt)
            fields.faultsPosition = data.faultsAt
        const view = makeView(fields)
        const colour = findChild(view, "zoneColorRect")
        tryVerify(() => colour.anchors.leftMargin === (data.manual ? 8 : 0)
                        && !view.transitions[0].running, TestSupport.waitMs,
                  "the inset and the layout settled")
        const chosen = settledGrab()
        compare(colour.clip, data.clip)
        colour.clip = !data.clip
        const other = settledGrab()
        // A text drawn in a batch of its own or with others may differ by a rounding of its
        // edges; anything cut or not differs by far more.
        const difference = largestDifference(chosen, other,
                                             Qt.rect(0, 0, Math.min(testCase.width, data.w + 60),
                                                     Math.min(testCase.height, data.h + 60)))
        if (data.clip)
            verify(difference > 32, "unclipped, the case draws over the colour area's edge")
        else
            verify(difference <= 3, "unclipped, the zone looks as it does clipped: " + difference)
    }

    // A resize moves an automatic label between its layouts.
    function test_rectangleLayoutFollowsResize() {
        const view = makeView({ "width": 400, "height": 200, "statusText": "100%" })
        compare(view.state, "")
        const tile = view.parent.parent
        tile.model = zone({ "width": 400, "height": 40, "statusText": "100%" })
        tryCompare(view, "state", "lowheight", TestSupport.waitMs)
        tile.model = zone({ "width": 60, "height": 200, "statusText": "100%" })
        tryCompare(view, "state", "lowwidth", TestSupport.waitMs)
        tile.model = zone({ "width": 400, "height": 200, "statusText": "100%",
                            "textShape": ZonesListModel.TextHidden })
        tryCompare(view, "state", "hidden_text", TestSupport.waitMs)
    }

    // An opaque automatic triangle switched to manual mode draws its band.
    function test_triangleBandAfterSwitch() {
        const view = makeView({ "shape": ZonesListModel.ShapeTriangle, "x": 20, "y": 20 })
        const tile = view.parent.parent
        waitForRendering(view, TestSupport.waitMs)
        verify(grabImage(testCase).pixel(20 + 50, 20 + 96).r > 0.75, "no band yet")
        tile.model = zone({ "shape": ZonesListModel.ShapeTriangle, "x": 20, "y": 20, "manual": true })
        const border = findChild(view, "manualBorder")
        tryCompare(border, "thickness", 8, TestSupport.waitMs)
        tryCompare(border, "cached", true, TestSupport.waitMs)
        waitForRendering(view, TestSupport.waitMs)
        verify(grabImage(testCase).pixel(20 + 50, 20 + 96).r < 0.2, "the band")
        // And a translucent automatic one its thin outline, the base included.
        tile.model = zone({ "shape": ZonesListModel.ShapeTriangle, "x": 20, "y": 20,
                            "color": "#00ffffff" })
        tryCompare(findChild(view, "manualBorder"), "thickness", 0, TestSupport.waitMs)
        waitForRendering(view, TestSupport.waitMs)
        const image = grabImage(testCase)
        verify(image.pixel(20 + 50, 20 + 99).r < 0.2, "the thin outline at the base")
        verify(image.pixel(20 + 50, 20 + 96).r < 0.05, "inside: the black ground")
    }

    function test_rectangleManualFrame() {
        const view = makeView({ "manual": true })
        const frame = findChild(view, "zoneFrame")
        const colour = findChild(view, "zoneColorRect")
        compare(frame.border.width, 8)
        tryCompare(colour.anchors, "margins", 8, TestSupport.waitMs)
        verify(findChild(view, "manualIndicator").visible)
        verify(findChild(view, "zoneNameItem").captionText.text.length > 0)
    }

    function test_dotVeilFollowsEditing() {
        const view = makeView({ "shape": ZonesListModel.ShapeDot })
        const veil = findChild(view, "editingVeil")
        verify(!veil.visible)
        shopController.isEditingEnabled = true
        verify(veil.visible)
    }
}
