import QtQuick
import QtQml.Models
import QtQuick.Controls.Material
import QtTest
import tiles 1.0
import TarvikTest 1.0

// The indicator tile's layout (icon square, text box, fitted text), alignment, opacity and
// visibility in and out of edit mode.
TestCase {
    id: testCase
    name: "IndicatorTile"
    when: windowShown
    visible: true
    width: 500
    height: 400

    QtObject {
        id: shopController
        property bool isEditingEnabled: false
    }

    ListModel {
        id: rows
    }

    Component {
        id: fixtureComponent

        Item {
            id: fixture

            readonly property Item tile: repeater.count > 0 ? repeater.itemAt(0) : null

            width: 500
            height: 400

            DelegateModel {
                id: delegateModel
                model: rows
                groups: [ DelegateModelGroup { name: "selected" } ]
                delegate: IndicatorTile {
                    x: model.x
                    y: model.y
                    width: model.width
                    height: model.height
                    uid: model.uid
                    text: model.text
                    icon: model.icon
                    textColor: model.textColor
                    iconColor: model.iconColor
                    visibility: model.visible
                    horizontalAlignment: model.horizontalAlignment
                }
            }
            Repeater {
                id: repeater
                model: delegateModel
            }
        }
    }

    Component {
        id: bareComponent
        IndicatorTile { }
    }

    function init() {
        shopController.isEditingEnabled = false
        rows.clear()
    }

    function makeTile(row) {
        const values = { uid: "{00000000-0000-0000-0000-0000000000c1}", x: 16, y: 16,
                         width: 160, height: 80, text: "21 °C", icon: "action/info_outline",
                         textColor: "#202020", iconColor: "#c62828", visible: true,
                         horizontalAlignment: 0, opacity: 1 }
        for (const key in row)
            values[key] = row[key]
        rows.append(values)
        const fixture = createTemporaryObject(fixtureComponent, testCase)
        tryVerify(() => fixture.tile !== null, TestSupport.waitMs)
        return fixture
    }

    function part(tile, name) {
        const found = findChild(tile, name)
        verify(found, name)
        return found
    }

    function test_defaults() {
        const bare = createTemporaryObject(bareComponent, testCase, { model: { x: 0, y: 0, opacity: 1 } })
        compare([bare.width, bare.height], [160, 80])
        compare(bare.objectName, "indicatorTile")
        compare(bare.textColor, "#000000")
        compare([bare.icon, bare.text, bare.label, bare.indicatorType, bare.horizontalAlignment],
                ["", "", "", 0, 0])
        compare(part(bare, "indicatorIcon").visible, false)
    }

    function test_layout_data() {
        return [
            { tag: "160 × 80 with icon", w: 160, h: 80, icon: "action/info_outline",
              iconSide: 80, textX: 96, textWidth: 64, textShown: true },
            { tag: "without icon", w: 160, h: 80, icon: "", iconSide: 0, textX: 0,
              textWidth: 160, textShown: true },
            { tag: "square with icon hides the text", w: 80, h: 80, icon: "action/info_outline",
              iconSide: 80, textX: 96, textWidth: -16, textShown: false },
            { tag: "text box of 16 shows nothing", w: 96, h: 64, icon: "action/info_outline",
              iconSide: 64, textX: 80, textWidth: 16, textShown: false },
            { tag: "text box of 17 shows", w: 97, h: 64, icon: "action/info_outline",
              iconSide: 64, textX: 80, textWidth: 17, textShown: true },
        ]
    }

    function test_layout(data) {
        const fixture = makeTile({ width: data.w, height: data.h, icon: data.icon })
        const icon = part(fixture.tile, "indicatorIcon")
        const text = part(fixture.tile, "indicatorText")
        compare(icon.visible, data.icon !== "")
        compare([icon.width, icon.height], [data.iconSide, data.iconSide])
        compare(icon.y, (data.h - data.iconSide) / 2)
        compare(text.x, data.textX)
        compare(text.width, data.textWidth)
        compare(text.visible, data.textShown)
        compare(text.height, data.h)
    }

    function test_textFits_data() {
        return [
            { tag: "short text in a large tile", w: 480, h: 200, text: "OK", size: 48 },
            { tag: "long text shrinks to 8 at least", w: 40, h: 32,
              text: "Очень длинный текст индикатора, который не помещается в плитку", size: 8 },
        ]
    }

    function test_textFits(data) {
        const fixture = makeTile({ width: data.w, height: data.h, text: data.text, icon: "" })
        const text = part(fixture.tile, "indicatorText")
        compare(text.font.pixelSize, 48)
        compare(text.minimumPixelSize, 8)
        compare(text.fontSizeMode, Text.Fit)
        compare(text.wrapMode, Text.Wrap)
        tryCompare(text.fontInfo, "pixelSize", data.size, TestSupport.waitMs)
    }

    function test_mediumTextShrinksBetween() {
        const fixture = makeTile({ width: 160, height: 40, text: "Температура", icon: "" })
        const text = part(fixture.tile, "indicatorText")
        tryVerify(() => text.fontInfo.pixelSize < 48 && text.fontInfo.pixelSize > 8, TestSupport.waitMs)
    }

    function test_alignment_data() {
        return [
            { tag: "0 left", value: 0, alignment: Text.AlignLeft },
            { tag: "1 right", value: 1, alignment: Text.AlignRight },
            { tag: "2 centred", value: 2, alignment: Text.AlignHCenter },
            { tag: "3 justified", value: 3, alignment: Text.AlignJustify },
            { tag: "7 left", value: 7, alignment: Text.AlignLeft },
            { tag: "-1 left", value: -1, alignment: Text.AlignLeft },
        ]
    }

    function test_alignment(data) {
        const fixture = makeTile({ horizontalAlignment: data.value })
        compare(part(fixture.tile, "indicatorText").horizontalAlignment, data.alignment)
    }

    function test_colours() {
        const fixture = makeTile({})
        compare(part(fixture.tile, "indicatorText").color, "#202020")
        compare(part(fixture.tile, "indicatorIcon").color, "#c62828")
        compare(part(fixture.tile, "indicatorIcon").source, "image://materialicons/action/info_outline")
    }

    function test_opacity_data() {
        return [
            { tag: "0.3", opacity: 0.3, operating: 0.3, editing: 0.5 },
            { tag: "0.8", opacity: 0.8, operating: 0.8, editing: 0.8 },
            { tag: "0.5", opacity: 0.5, operating: 0.5, editing: 0.5 },
            { tag: "0", opacity: 0, operating: 0, editing: 0.5 },
        ]
    }

    function test_opacity(data) {
        const fixture = makeTile({ opacity: data.opacity })
        fuzzyCompare(fixture.tile.opacity, data.operating, 1e-6)
        shopController.isEditingEnabled = true
        fuzzyCompare(fixture.tile.opacity, data.editing, 1e-6)
    }

    function test_visibilityAndFrame() {
        const fixture = makeTile({ visible: false })
        compare(fixture.tile.visible, false)
        compare(part(fixture.tile, "indicatorFrame").visible, false)
        shopController.isEditingEnabled = true
        compare(fixture.tile.visible, true)
        const frame = part(fixture.tile, "indicatorFrame")
        compare(frame.visible, true)
        compare(frame.border.width, 2)
        compare(frame.border.color, Material.color(Material.Blue, Material.Shade500))
        compare(frame.opacity, 0.5)
    }

    function test_clickOnlyInEditMode() {
        const fixture = makeTile({})
        mouseClick(fixture.tile)
        compare(fixture.tile.control.selected, false)
        shopController.isEditingEnabled = true
        mouseClick(fixture.tile)
        compare(fixture.tile.control.selected, true)
        const reports = []
        fixture.tile.geometryChanged.connect(rect => reports.push(rect))
        // The right handle: snapped to the grid at the release.
        const handle = findChild(fixture.tile.control, "rightHandle")
        const start = handle.mapToItem(testCase, handle.width / 2, handle.height / 2)
        mousePress(testCase, start.x, start.y)
        mouseMove(testCase, start.x + 29, start.y, 0, Qt.LeftButton)
        mouseRelease(testCase, start.x + 29, start.y)
        compare(reports.length, 1)
        compare([reports[0].x, reports[0].y, reports[0].width, reports[0].height], [16, 16, 192, 80])
    }
}
