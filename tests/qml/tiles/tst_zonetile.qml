import QtQuick
import QtTest
import ZonesListModel 1.0
import tiles 1.0
import TarvikTest 1.0

// The zone tile over plain zone records (as the zone presentation dialog gives them): the
// label colour table, the light-text hint, the view chosen by the shape, the turn, the drag
// reports, and where a press reaches the tile control with plan editing off and on.
TestCase {
    id: testCase
    name: "ZoneTile"
    when: windowShown
    visible: true
    width: 400
    height: 300

    QtObject {
        id: shopController
        property bool isEditingEnabled: false
    }

    // Takes what the zone lets through.
    MouseArea {
        id: below
        property int presses: 0
        anchors.fill: parent
        onPressed: ++presses
    }

    Component {
        id: tileComponent
        ZoneTile { }
    }

    function zone(fields) {
        return Object.assign({
            "uid": "{00000000-0000-0000-0000-00000000000a}", "name": "Цех", "x": 20, "y": 30,
            "width": 100, "height": 100, "manual": false, "power": 100, "color": "#80ffc107",
            "hasCustomColor": false, "shape": ZonesListModel.ShapeRectangle, "imageUrl": "",
            "shapeParameters": {}, "statusText": "", "erroredDevicesCount": 0,
            "textShape": ZonesListModel.TextAutomatic, "labelGeometry": Qt.rect(0, 0, 0, 0),
            "infoGeometry": Qt.rect(0, 0, 0, 0), "faultsPosition": Qt.point(0, 0),
            "maxTextSize": 14
        }, fields)
    }

    function makeTile(fields) {
        const tile = createTemporaryObject(tileComponent, testCase, { "model": zone(fields) })
        verify(tile)
        return tile
    }

    function loadedView(tile) {
        return findChild(tile, "zoneViewLoader").item
    }

    function init() {
        shopController.isEditingEnabled = false
        below.presses = 0
    }

    function test_textColor_data() {
        const dark = "#313c43"
        const white = "#ffffff"
        const black = "#000000"
        return [
            { tag: "custom dark colour", custom: true, color: "#1a237e", power: 0, manual: true, text: white },
            { tag: "custom dark colour, automatic", custom: true, color: "#1a237e", power: 50, manual: false, text: white },
            { tag: "custom light colour", custom: true, color: "#fff9c4", power: 20, manual: true, text: dark },
            { tag: "custom light colour, automatic", custom: true, color: "#fff9c4", power: 100, manual: false, text: dark },
            { tag: "0 manual", power: 0, manual: true, text: black },
            { tag: "0 automatic", power: 0, manual: false, text: dark },
            { tag: "1 automatic", power: 1, manual: false, text: white },
            { tag: "20 manual", power: 20, manual: true, text: white },
            { tag: "20 automatic", power: 20, manual: false, text: white },
            { tag: "30 manual", power: 30, manual: true, text: white },
            { tag: "30 automatic", power: 30, manual: false, text: white },
            { tag: "39 automatic", power: 39, manual: false, text: white },
            { tag: "39.9 is 39", power: 39.9, manual: false, text: white },
            { tag: "40 manual", power: 40, manual: true, text: white },
            { tag: "40 automatic", power: 40, manual: false, text: dark },
            { tag: "45 manual", power: 45, manual: true, text: white },
            { tag: "50 automatic", power: 50, manual: false, text: dark },
            { tag: "59 manual", power: 59, manual: true, text: white },
            { tag: "60 manual", power: 60, manual: true, text: black },
            { tag: "60 automatic", power: 60, manual: false, text: dark },
            { tag: "75 manual", power: 75, manual: true, text: black },
            { tag: "89 automatic", power: 89, manual: false, text: dark },
            { tag: "90 manual", power: 90, manual: true, text: black },
            { tag: "100 manual", power: 100, manual: true, text: black },
            { tag: "100 automatic", power: 100, manual: false, text: dark },
            { tag: "below 0 manual", power: -5, manual: true, text: black },
            { tag: "below 0 automatic", power: -5, manual: false, text: dark },
        ]
    }

    function test_textColor(data) {
        const tile = makeTile({ "hasCustomColor": !!data.custom, "color": data.color ?? "#80ffc107",
                                "power": data.power, "manual": data.manual })
        compare(String(tile.textColor), data.text)
    }

    function test_powerIsTruncated() {
        compare(makeTile({ "power": 39.9 }).powerPercent, 39)
        compare(makeTile({ "power": 60.99 }).powerPercent, 60)
    }

    function test_lightText_data() {
        return [
            { tag: "power 0", power: 0, light: false },
            { tag: "power 1", power: 1, light: true },
            { tag: "power 39", power: 39, light: true },
            { tag: "power 40", power: 40, light: false },
            { tag: "power 100", power: 100, light: false },
            { tag: "custom dark", custom: true, color: "#263238", power: 100, light: true },
            { tag: "custom light", custom: true, color: "#ffffff", power: 20, light: false },
        ]
    }

    function test_lightText(data) {
        const tile = makeTile({ "power": data.power, "hasCustomColor": !!data.custom,
                                "color": data.color ?? "#ffc107" })
        compare(tile.shouldUseLightText, data.light)
    }

    function test_shapeChoosesView_data() {
        return [
            { tag: "rectangle", shape: ZonesListModel.ShapeRectangle, view: "zoneRectangleView" },
            { tag: "triangle", shape: ZonesListModel.ShapeTriangle, view: "zoneTriangleView" },
            { tag: "dot", shape: ZonesListModel.ShapeDot, view: "zonePointView" },
            { tag: "none", shape: ZonesListModel.ShapeNone, view: "" },
            { tag: "image without picture", shape: ZonesListModel.ShapeImage, view: "zoneRectangleView" },
            { tag: "image", shape: ZonesListModel.ShapeImage, url: zonePicture, view: "zoneImageView" },
            { tag: "outside the enumeration", shape: 17, view: "zoneRectangleView" },
        ]
    }

    function test_shapeChoosesView(data) {
        const tile = makeTile({ "shape": data.shape, "imageUrl": data.url ?? "" })
        const view = loadedView(tile)
        compare(view ? view.objectName : "", data.view)
        compare(tile.objectName, "zoneTile")
        compare(tile.control.objectName, "tileControl")
    }

    function test_viewFollowsShapeAndPicture() {
        const tile = makeTile({ "shape": ZonesListModel.ShapeImage })
        compare(loadedView(tile).objectName, "zoneRectangleView")
        tile.model = zone({ "shape": ZonesListModel.ShapeImage, "imageUrl": zonePicture })
        compare(loadedView(tile).objectName, "zoneImageView")
        tile.model = zone({ "shape": ZonesListModel.ShapeTriangle, "imageUrl": zonePicture })
        compare(loadedView(tile).objectName, "zoneTriangleView")
    }

    function test_geometryAndRotation() {
        const tile = makeTile({ "x": 16, "y": 48, "width": 120, "height": 64,
                                "shapeParameters": { "textColor": "#ffffff" } })
        compare(Qt.rect(tile.x, tile.y, tile.width, tile.height), Qt.rect(16, 48, 120, 64))
        compare(tile.rotation, 0)
        compare(tile.transformOrigin, Item.TopLeft)
        const turned = makeTile({ "shapeParameters": { "rotation": 90 } })
        compare(turned.rotation, 90)
        // About the top left corner: the far corner of the 100 × 100 tile lands left of it.
        const corner = turned.mapToItem(testCase, 100, 100)
        compare(Qt.point(Math.round(corner.x), Math.round(corner.y)), Qt.point(20 - 100, 30 + 100))
        compare(makeTile({ "shapeParameters": null }).rotation, 0)
    }

    // Outside plan editing a triangle zone takes a press only inside the triangle; the rest of
    // its rectangle lets the press through. Plan editing makes the whole rectangle the tile's.
    function test_triangleHitArea_data() {
        return [
            { tag: "off, beside the apex", editing: false, x: 1, y: 1, taken: false },
            { tag: "off, above the base", editing: false, x: 50, y: 99, taken: true },
            { tag: "off, right corner", editing: false, x: 98, y: 2, taken: false },
            { tag: "on, beside the apex", editing: true, x: 1, y: 1, taken: true },
            { tag: "on, above the base", editing: true, x: 50, y: 99, taken: true },
        ]
    }

    function test_triangleHitArea(data) {
        shopController.isEditingEnabled = data.editing
        const tile = makeTile({ "shape": ZonesListModel.ShapeTriangle, "x": 0, "y": 0 })
        const area = findChild(tile.control, "tileControlArea")
        verify(area)
        mousePress(tile, data.x, data.y)
        compare(area.pressed, data.taken)
        compare(below.presses, data.taken ? 0 : 1)
        mouseRelease(tile, data.x, data.y)
    }

    // A zone without a shape shows nothing, yet its whole rectangle takes presses.
    function test_shapelessZoneTakesPresses() {
        const tile = makeTile({ "shape": ZonesListModel.ShapeNone, "x": 0, "y": 0 })
        compare(loadedView(tile), null)
        mousePress(tile, 2, 2)
        verify(findChild(tile.control, "tileControlArea").pressed)
        mouseRelease(tile, 2, 2)
        compare(below.presses, 0)
    }

    function test_dragReportsOffsetsAndStopsAnimations() {
        shopController.isEditingEnabled = true
        const tile = makeTile({ "x": 0, "y": 0 })
        const reports = []
        tile.dragged.connect((dx, dy) => reports.push([dx, dy]))
        verify(tile.enableAnimations)
        tile.control.selected = true
        mousePress(tile, 50, 50)
        mouseMove(tile, 60, 50)
        verify(tile.control.dragged)
        verify(!tile.enableAnimations)
        // Moves by offsets from the press point: (10, 0), then (20, 10).
        mouseMove(tile, 70, 60)
        compare(Qt.point(tile.x, tile.y), Qt.point(30, 10))
        compare(reports[reports.length - 1], [30, 10])
        // Both coordinates moved in one step: x reported first, with the old y.
        compare(reports[reports.length - 2], [30, 0])
        const settled = []
        tile.geometryChanged.connect(rect => settled.push(rect))
        mouseRelease(tile, 70, 60)
        compare(settled.length, 1)
        // Snapped to the 16-unit grid, the size as well.
        compare(settled[0], Qt.rect(32, 16, 96, 96))
        verify(tile.enableAnimations)
        // Until the server stores it the row still says (0, 0); when it does, the tile follows.
        tile.model = zone({ "x": 48, "y": 64 })
        tryCompare(tile, "x", 48, TestSupport.waitMs)
        tryCompare(tile, "y", 64, TestSupport.waitMs)
    }
}
