import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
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
    width: 1000
    height: 420

    // An icon beside the plain way of tinting it: the provider's white glyph under the colour
    // overlay's shader.
    Component {
        id: tintWindow

        Rectangle {
            id: tintRoot
            width: 300
            height: 160
            color: "#d0e0f0"

            property string name: "action/search"
            // A picture of the resources in place of the icon by name.
            property url picture: ""
            property color tint: "black"
            property real size: 24
            readonly property alias icon: icon
            readonly property alias iconSide: iconSide
            readonly property alias plainSide: plainSide

            Item {
                id: iconSide
                width: 150
                height: 160
                FluidControls.Icon {
                    id: icon
                    x: 10
                    y: 10
                    name: tintRoot.name
                    source: tintRoot.picture.toString() !== "" ? tintRoot.picture
                                                                          : FluidControls.Utils.iconUrl(name)
                    color: tintRoot.tint
                    size: tintRoot.size
                }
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
                    source: icon.source
                    sourceSize: Qt.size(width, height)
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                    visible: false
                }
                ShaderEffect {
                    x: 10 + (white.width - white.paintedWidth) / 2
                    y: 10 + (white.height - white.paintedHeight) / 2
                    width: white.paintedWidth
                    height: white.paintedHeight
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

        Rectangle {
            id: shadowRoot
            width: 1000
            height: 420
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
        // Pictures of the resources, one drawn in one colour and one of several colours.
        for (const size of [24, 72]) {
            for (const colour of ["#00a74b", "#80ff0000", "#00000000"]) {
                rows.push({ tag: "svg " + size + " " + colour, size: size, tint: colour, then: "#2196f3",
                            picture: "qrc:/fluidtest/logo.svg" })
                rows.push({ tag: "png " + size + " " + colour, size: size, tint: colour, then: "#89000000",
                            picture: "qrc:/fluidtest/TarvikLogo.png" })
            }
        }
        return rows
    }

    function test_tintMatchesOverlay(data) {
        const window = createTemporaryObject(tintWindow, testCase,
                                             { name: data.name || "action/search", picture: data.picture || "",
                                               tint: data.tint, size: data.size })
        verify(window)
        tryCompare(window.icon, "valid", true, TestSupport.waitMs)
        waitForRendering(window, TestSupport.waitMs)
        const difference = TestSupport.maxColourDifference(window.iconSide, window.plainSide)
        verify(difference >= 0 && difference <= 3, "largest difference " + difference)
        window.tint = data.then
        waitForRendering(window, TestSupport.waitMs)
        const changed = TestSupport.maxColourDifference(window.iconSide, window.plainSide)
        verify(changed >= 0 && changed <= 3, "largest difference after the change " + changed)
    }

    Component {
        id: tintedImage
        Image { fillMode: Image.PreserveAspectFit }
    }

    // What the provider of tinted pictures refuses: a clear warning and no picture, or the
    // picture untinted, or at the largest size; never a crash or a huge allocation.
    function test_tintedPictureRefusals_data() {
        return [
            { tag: "missing", source: "image://tinted/ff0000/fluidtest/none.svg",
              warning: /^No picture ":\/fluidtest\/none.svg" in the resources to tint/, ready: false },
            { tag: "not a picture", source: "image://tinted/ff0000/qt/qml/Fluid/Core/qmldir",
              warning: /^No picture ":\/qt\/qml\/Fluid\/Core\/qmldir" in the resources to tint/, ready: false },
            { tag: "bad colour", source: "image://tinted/red/fluidtest/logo.svg",
              warning: 'Bad colour "red" for the picture ":/fluidtest/logo.svg": drawn untinted', ready: true },
            { tag: "no colour", source: "image://tinted//fluidtest/logo.svg",
              warning: 'Bad colour "" for the picture ":/fluidtest/logo.svg": drawn untinted', ready: true },
            { tag: "largest", source: "image://tinted/ff0000/fluidtest/logo.svg", size: 2048, ready: true },
            { tag: "one past", source: "image://tinted/ff0000/fluidtest/logo.svg", size: 2049, ready: true,
              warning: 'The picture ":/fluidtest/logo.svg" asked at 2049x2049 is drawn at most 2048x2048' },
        ]
    }

    function test_tintedPictureRefusals(data) {
        if (data.warning)
            ignoreWarning(data.warning)
        const failure = "Failed to get image from provider: " + data.source
        TestSupport.expectWarnings(failure)
        const failuresBefore = TestSupport.warningsSeen(failure)
        const image = createTemporaryObject(tintedImage, testCase,
                                            { source: data.source, sourceSize: Qt.size(data.size || 48, data.size || 48) })
        tryVerify(() => image.status !== Image.Loading, TestSupport.waitMs, "the picture's loading to end")
        compare(image.status, data.ready ? Image.Ready : Image.Error)
        compare(TestSupport.warningsSeen(failure) - failuresBefore, data.ready ? 0 : 1)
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
        waitForRendering(window, TestSupport.waitMs)
        const difference = TestSupport.maxColourDifference(window.styleSide, window.drawnSide)
        verify(difference >= 0 && difference <= 3, "largest difference " + difference)
        // A resized rectangle's shadow follows it.
        window.boxWidth = data.w + 13
        waitForRendering(window, TestSupport.waitMs)
        const resized = TestSupport.maxColourDifference(window.styleSide, window.drawnSide)
        verify(resized >= 0 && resized <= 3, "largest difference after resizing " + resized)
    }
}
