import QtQuick
import QtQml.Models
import QtQuick.Controls.Material
import QtTest
import colors 1.0
import tiles 1.0
import TarvikTest 1.0

// The button tile over a fake button list and edit mode: what a release sends, the colour
// table while held, the text colour, and the two modes.
TestCase {
    id: testCase
    name: "ButtonTile"
    when: windowShown
    visible: true
    width: 400
    height: 300

    // What the tile reads of the client by name.
    QtObject {
        id: shopController
        property bool isEditingEnabled: false
    }
    QtObject {
        id: buttonsListModel
        property var sent: []
        function setButtonState(uid, state) { sent.push([uid, state]) }
    }

    ListModel {
        id: rows
    }

    Component {
        id: fixtureComponent

        Item {
            id: fixture

            readonly property Item tile: repeater.count > 0 ? repeater.itemAt(0) : null
            property var reports: []

            width: 400
            height: 300

            DelegateModel {
                id: delegateModel
                model: rows
                groups: [ DelegateModelGroup { name: "selected" } ]
                delegate: ButtonTile {
                    x: model.x
                    y: model.y
                    width: model.width
                    height: model.height
                    uid: model.uid
                    name: model.name
                    toggle: model.toggle
                    onColor: model.onColor
                    offColor: model.offColor
                    visibility: model.visible
                    active: model.state === 1
                    onDragged: (dx, dy) => fixture.reports.push([dx, dy])
                }
            }
            Repeater {
                id: repeater
                model: delegateModel
            }
        }
    }

    function init() {
        shopController.isEditingEnabled = false
        buttonsListModel.sent = []
        rows.clear()
    }

    function makeTile(row) {
        const values = { uid: "{00000000-0000-0000-0000-0000000000b1}", name: "Свет", x: 48,
                         y: 48, width: 96, height: 96, toggle: false, onColor: "#00a84c",
                         offColor: "#99110a", visible: true, state: 0 }
        for (const key in row)
            values[key] = row[key]
        rows.append(values)
        const fixture = createTemporaryObject(fixtureComponent, testCase)
        tryVerify(() => fixture.tile !== null, TestSupport.waitMs)
        return fixture
    }

    function button(tile) {
        return findChild(tile, "buttonTileButton")
    }

    Component {
        id: bareComponent
        ButtonTile { }
    }

    function test_defaults() {
        const bare = createTemporaryObject(bareComponent, testCase, { model: { x: 0, y: 0 } })
        verify(bare)
        compare([bare.width, bare.height], [64, 64])
        compare(bare.name, "Кнопка")
        compare(bare.onColor, Colors.green)
        compare(bare.offColor, Colors.red)
        compare([bare.active, bare.toggle, bare.visibility], [false, false, true])
        compare(bare.pressHandlers, null)
        compare(bare.objectName, "buttonTile")
        compare(bare.control.objectName, "tileControl")
        compare(button(bare).text, "Кнопка")
        compare(button(bare).Material.elevation, 1)
    }

    function test_releaseSendsInvertedState_data() {
        return [ { tag: "off sends 1", state: 0, sent: 1 }, { tag: "on sends 0", state: 1, sent: 0 } ]
    }

    function test_releaseSendsInvertedState(data) {
        const fixture = makeTile({ state: data.state })
        mouseClick(fixture.tile)
        // Again before the server answered: the same value, the tile's state is unchanged.
        mouseClick(fixture.tile)
        const uid = "{00000000-0000-0000-0000-0000000000b1}"
        compare(buttonsListModel.sent, [[uid, data.sent], [uid, data.sent]])
        compare(fixture.tile.active, data.state === 1)
        // The row's new state shows; the tile sets none itself.
        rows.setProperty(0, "state", data.sent)
        compare(fixture.tile.active, data.sent === 1)
    }

    function test_releaseOutsideSendsNothing() {
        const fixture = makeTile({})
        mousePress(fixture.tile, 48, 48)
        mouseMove(fixture.tile, 200, 200, 0, Qt.LeftButton)
        mouseRelease(fixture.tile, 200, 200)
        compare(buttonsListModel.sent, [])
    }

    function test_colourWhileHeld_data() {
        const on = "#00a84c", off = "#99110a"
        // Both are dark by Fluid's test, so the shift lightens.
        return [
            { tag: "on", active: 1, toggle: false, held: false, colour: on },
            { tag: "on, held", active: 1, toggle: false, held: true, colour: Qt.lighter(on, 1.1) },
            { tag: "on toggle, held", active: 1, toggle: true, held: true, colour: Qt.lighter(on, 1.1) },
            { tag: "off", active: 0, toggle: true, held: false, colour: off },
            { tag: "off toggle, held", active: 0, toggle: true, held: true, colour: Qt.lighter(off, 1.1) },
            { tag: "off momentary, held", active: 0, toggle: false, held: true, colour: on },
        ]
    }

    function test_colourWhileHeld(data) {
        const fixture = makeTile({ state: data.active, toggle: data.toggle })
        const shown = button(fixture.tile)
        if (data.held)
            mousePress(fixture.tile)
        compare(shown.staticBackground, data.colour)
        tryCompare(shown, "backgroundColor", data.colour, TestSupport.waitMs)
        if (data.held)
            mouseRelease(fixture.tile)
    }

    function test_lightColourDarkensAndTakesDarkText() {
        const fixture = makeTile({ state: 1, onColor: "#ffee58" })
        const shown = button(fixture.tile)
        tryCompare(shown, "foregroundColor", Qt.rgba(0, 0, 0, 0.866667), TestSupport.waitMs)
        mousePress(fixture.tile)
        compare(shown.staticBackground, Qt.darker("#ffee58", 1.1))
        mouseRelease(fixture.tile)
        rows.setProperty(0, "state", 0)
        tryCompare(shown, "foregroundColor", Qt.rgba(1, 1, 1, 1), TestSupport.waitMs)
    }

    function test_shape_data() {
        return [ { tag: "square is a circle", w: 96, h: 96, radius: 48 },
                 { tag: "oblong is a pill", w: 160, h: 64, radius: 32 } ]
    }

    function test_shape(data) {
        const fixture = makeTile({ width: data.w, height: data.h })
        compare(button(fixture.tile).radius, data.radius)
        compare(button(fixture.tile).background.radius, data.radius)
    }

    function test_visibility() {
        const fixture = makeTile({ visible: false })
        const shown = button(fixture.tile)
        compare(shown.visible, false)
        compare(fixture.tile.visible, true)
        shopController.isEditingEnabled = true
        compare(shown.visible, true)
        compare(shown.opacity, 0.5)
        rows.setProperty(0, "visible", true)
        compare(shown.opacity, 1)
    }

    function test_editModeSelectsInsteadOfPressing() {
        const fixture = makeTile({})
        compare(fixture.tile.control.enabled, false)
        compare(fixture.tile.control.visible, false)
        shopController.isEditingEnabled = true
        mouseClick(fixture.tile)
        compare(fixture.tile.control.selected, true)
        compare(buttonsListModel.sent, [])
        // Leaving edit mode deselects.
        shopController.isEditingEnabled = false
        compare(fixture.tile.control.selected, false)
    }

    function test_dragReportsOffsetWithoutAnimation() {
        const fixture = makeTile({})
        shopController.isEditingEnabled = true
        mouseClick(fixture.tile)
        const geometryReports = []
        fixture.tile.geometryChanged.connect(rect => geometryReports.push(rect))
        mousePress(fixture.tile, 10, 10)
        mouseMove(fixture.tile, 20, 10, 0, Qt.LeftButton)
        compare(fixture.tile.enableAnimations, false)
        compare(fixture.tile.x, 58)
        compare(fixture.reports[fixture.reports.length - 1], [10, 0])
        mouseMove(fixture.tile, 15, 13, 0, Qt.LeftButton)
        compare([fixture.tile.x, fixture.tile.y], [63, 51])
        compare(fixture.reports[fixture.reports.length - 1], [15, 3])
        mouseRelease(fixture.tile, 15, 13)
        compare(fixture.tile.enableAnimations, true)
        compare(geometryReports.length, 1)
        compare([geometryReports[0].x, geometryReports[0].y], [64, 48])
        tryCompare(fixture.tile, "x", 64, TestSupport.waitMs)
    }

    function test_externallyDraggedStopsAnimations() {
        const fixture = makeTile({})
        fixture.tile.externallyDragged = true
        compare(fixture.tile.enableAnimations, false)
        fixture.tile.x = 200
        compare(fixture.tile.x, 200)
        fixture.tile.externallyDragged = false
        compare(fixture.tile.enableAnimations, true)
    }
}
