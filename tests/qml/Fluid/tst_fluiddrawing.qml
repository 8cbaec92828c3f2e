import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import QtQuick.Window
import QtTest
import Qt5Compat.GraphicalEffects
import Fluid.Controls 1.1 as FluidControls
import Fluid.Core 1.0 as FluidCore
import TarvikTest 1.0

// Fluid's pictures drawn on the processor beside the shader programs whose look they keep:
// the tinted Material icon beside the colour overlay, the elevation shadow beside the
// Material style's elevation effect.
TestCase {
    id: testCase
    name: "FluidDrawing"
    when: windowShown
    visible: true
    width: 200
    height: 200

    // An icon beside the plain way of tinting it: the provider's white glyph under the colour
    // overlay's shader.
    Component {
        id: tintWindow

        Window {
            width: 300
            height: 160
            visible: true
            color: "#d0e0f0"

            property string name: "action/search"
            property color tint: "black"
            property real size: 24
            readonly property alias icon: icon
            readonly property alias iconSide: iconSide
            readonly property alias plainSide: plainSide

            Item {
                id: iconSide
                width: 150
                height: 160
                FluidControls.Icon { id: icon; x: 10; y: 10; name: parent.Window.window.name; color: parent.Window.window.tint; size: parent.Window.window.size }
            }
            Item {
                id: plainSide
                x: 150
                width: 150
                height: 160
                Image {
                    id: white
                    x: 10
                    y: 10
                    width: icon.width
                    height: icon.height
                    source: FluidControls.Utils.iconUrl(icon.name)
                    sourceSize: Qt.size(width, height)
                    smooth: true
                    visible: false
                }
                ShaderEffect {
                    x: 10
                    y: 10
                    width: white.width
                    height: white.height
                    property var source: white
                    property color color: icon.color
                    fragmentShader: "qrc:/qt-project.org/imports/Qt5Compat/GraphicalEffects/shaders_ng/coloroverlay.frag.qsb"
                }
            }
        }
    }

    // A rectangle with the Material style's elevation effect beside one with the shadow drawn
    // as a picture.
    Component {
        id: shadowWindow

        Window {
            id: shadowRoot
            width: 1000
            height: 420
            visible: true
            color: "white"

            property int elevation: 0
            property real boxWidth: 300
            property real boxHeight: 56
            property real radius: 0
            property bool fullWidth: false
            property bool fullHeight: false
            readonly property alias styleSide: styleSide
            readonly property alias drawnSide: drawnSide

            Item {
                id: styleSide
                width: 500
                height: 420
                Rectangle {
                    x: 100
                    y: 100
                    width: shadowRoot.boxWidth
                    height: shadowRoot.boxHeight
                    radius: shadowRoot.radius
                    color: "#3f51b5"
                    layer.enabled: shadowRoot.elevation > 0
                    layer.effect: ElevationEffect {
                        elevation: shadowRoot.elevation
                        fullWidth: shadowRoot.fullWidth
                        fullHeight: shadowRoot.fullHeight
                    }
                }
            }
            Item {
                id: drawnSide
                x: 500
                width: 500
                height: 420
                Rectangle {
                    x: 100
                    y: 100
                    width: shadowRoot.boxWidth
                    height: shadowRoot.boxHeight
                    radius: shadowRoot.radius
                    color: "#3f51b5"
                    FluidCore.ElevationShadow {
                        anchors.fill: parent
                        z: -1
                        elevation: shadowRoot.elevation
                        radius: parent.radius
                        fullWidth: shadowRoot.fullWidth
                        fullHeight: shadowRoot.fullHeight
                    }
                }
            }
        }
    }

    // The tinted picture is what the colour overlay makes of the white glyph, at every size and
    // for colours with and without alpha; a new colour shows at once.
    function test_tintMatchesOverlay_data() {
        const rows = []
        const colours = ["#000000", "#89000000", "#2196f3", "#80ff0000", "#ffffff", "#00000000", "#1fd0a010"]
        for (const size of [16, 24, 33, 48]) {
            for (const colour of colours)
                rows.push({ tag: size + " " + colour, size: size, tint: colour, then: "#4caf50" })
        }
        rows.push({ tag: "other icon", size: 40, tint: "#e91e63", then: "#89ffffff", name: "alert/error" })
        return rows
    }

    function test_tintMatchesOverlay(data) {
        const window = createTemporaryObject(tintWindow, testCase,
                                             { name: data.name || "action/search", tint: data.tint, size: data.size })
        verify(window)
        tryCompare(window.icon, "valid", true, TestSupport.waitMs)
        waitForRendering(window.contentItem, TestSupport.waitMs)
        const difference = TestSupport.maxColourDifference(window.iconSide, window.plainSide)
        verify(difference >= 0 && difference <= 3, "largest difference " + difference)
        window.tint = data.then
        waitForRendering(window.contentItem, TestSupport.waitMs)
        const changed = TestSupport.maxColourDifference(window.iconSide, window.plainSide)
        verify(changed >= 0 && changed <= 3, "largest difference after the change " + changed)
    }

    // The picture shadow is the Material elevation effect's, for every elevation of the style's
    // table and past both of its ends, for bars, buttons, round badges and side panels.
    function test_shadowMatchesEffect_data() {
        const rows = []
        for (let elevation = -1; elevation <= 25; ++elevation)
            rows.push({ tag: "bar " + elevation, elevation: elevation, w: 300, h: 56, radius: 0, fullWidth: true })
        for (const elevation of [1, 2, 6, 8, 12, 24])
            rows.push({ tag: "button " + elevation, elevation: elevation, w: 120, h: 48, radius: 16 })
        for (const elevation of [1, 6, 24])
            rows.push({ tag: "badge " + elevation, elevation: elevation, w: 36, h: 36, radius: 18 })
        for (const elevation of [2, 16])
            rows.push({ tag: "panel " + elevation, elevation: elevation, w: 80, h: 220, radius: 0, fullHeight: true })
        rows.push({ tag: "card 1", elevation: 1, w: 200, h: 120, radius: 2 })
        return rows
    }

    function test_shadowMatchesEffect(data) {
        const window = createTemporaryObject(shadowWindow, testCase,
                                             { elevation: data.elevation, boxWidth: data.w, boxHeight: data.h,
                                               radius: data.radius, fullWidth: data.fullWidth || false,
                                               fullHeight: data.fullHeight || false })
        verify(window)
        tryCompare(window, "visible", true, TestSupport.waitMs)
        waitForRendering(window.contentItem, TestSupport.waitMs)
        const difference = TestSupport.maxColourDifference(window.styleSide, window.drawnSide)
        verify(difference >= 0 && difference <= 3, "largest difference " + difference)
        // A resized rectangle's shadow follows it.
        window.boxWidth = data.w + 13
        waitForRendering(window.contentItem, TestSupport.waitMs)
        const resized = TestSupport.maxColourDifference(window.styleSide, window.drawnSide)
        verify(resized >= 0 && resized <= 3, "largest difference after resizing " + resized)
    }
}
