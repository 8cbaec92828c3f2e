import QtQuick
import QtTest
import tiles 1.0
import TarvikTest 1.0

// The outline shader and the mask-and-colourise shader, rendered in the window and read back
// pixel by pixel over an opaque black ground.
TestCase {
    id: testCase
    name: "ZoneEffects"
    when: windowShown
    visible: true
    width: 200
    height: 100

    // The sources stand outside the grabbed areas; a layer gives each a texture.
    Rectangle {
        id: opaqueSource
        x: 150; y: 0; width: 10; height: 10
        color: "#2196f3"
        layer.enabled: true
    }
    Rectangle {
        id: halfSource
        x: 150; y: 20; width: 10; height: 10
        color: Qt.rgba(0, 0, 1, 0.5)
        layer.enabled: true
    }
    // Alphas 0, 0.85, 0.92 and 1 in four columns of 2 pixels.
    Row {
        id: maskSource
        x: 150; y: 40
        layer.enabled: true
        Repeater {
            model: [0, 0.85, 0.92, 1]
            Rectangle { width: 2; height: 2; color: Qt.rgba(1, 1, 1, modelData) }
        }
    }
    Rectangle {
        id: whiteSource
        x: 150; y: 60; width: 8; height: 2
        color: "white"
    }

    Rectangle {
        id: ground
        x: 0; y: 0; width: 40; height: 40
        color: "black"

        OutlineShaderEffect {
            id: outline
            x: 10; y: 10; width: 10; height: 10
            color: Qt.rgba(1, 0, 0, 1)
        }
        MaskColorizeEffect {
            id: colorize
            x: 10; y: 30; width: 8; height: 2
            source: whiteSource
            maskSource: maskSource
            maskEnabled: true
            maskThresholdMin: 0.9
            maskThresholdMax: 1
            colorization: 1
            colorizationColor: Qt.rgba(0, 1, 0, 1)
        }
    }

    function pixelOf(image, item, x, y) {
        const p = item.mapToItem(ground, x, y)
        return image.pixel(p.x, p.y)
    }

    function fuzzyColor(actual, expected, message) {
        fuzzyCompare(actual.r, expected.r, 0.02, message + " red")
        fuzzyCompare(actual.g, expected.g, 0.02, message + " green")
        fuzzyCompare(actual.b, expected.b, 0.02, message + " blue")
    }

    function frameCheck(thickness, inner, edge, cached) {
        outline.cached = cached
        waitForRendering(ground, TestSupport.waitMs)
        const image = grabImage(ground)
        for (let y = 0; y < 10; ++y) {
            for (let x = 0; x < 10; ++x) {
                const onEdge = x < thickness || y < thickness || x >= 10 - thickness
                               || y >= 10 - thickness
                fuzzyColor(pixelOf(image, outline, x, y), onEdge ? edge : inner,
                           "(" + x + ", " + y + ")")
            }
        }
    }

    function init() {
        outline.thickness = 0
        outline.source = opaqueSource
        outline.cached = true
        colorize.colorization = 1
        colorize.maskEnabled = true
        colorize.opacity = 1
    }

    function test_opaqueSourceFrame_data() {
        return [ { tag: "cached", cached: true }, { tag: "drawn directly", cached: false } ]
    }

    // A 2-pixel frame in the outline colour and a clear 6 × 6 interior.
    function test_opaqueSourceFrame(data) {
        outline.thickness = 2
        frameCheck(2, Qt.rgba(0, 0, 0, 1), Qt.rgba(1, 0, 0, 1), data.cached)
    }

    function test_zeroThicknessDrawsNothing() {
        outline.thickness = 0
        frameCheck(0, Qt.rgba(0, 0, 0, 1), Qt.rgba(0, 0, 0, 1), true)
        frameCheck(0, Qt.rgba(0, 0, 0, 1), Qt.rgba(0, 0, 0, 1), false)
    }

    // Alpha a: colour × a × (1 − a) where the square stays inside, colour × a at the border.
    function test_uniformAlpha() {
        outline.source = halfSource
        outline.thickness = 1
        frameCheck(1, Qt.rgba(0.25, 0, 0, 1), Qt.rgba(0.5, 0, 0, 1), true)
    }

    function test_maskThresholdAndColour_data() {
        const green = Qt.rgba(0, 1, 0, 1)
        const black = Qt.rgba(0, 0, 0, 1)
        const white = Qt.rgba(1, 1, 1, 1)
        return [
            { tag: "colourised", colorization: 1, masked: true, opacity: 1,
              columns: [black, black, green, green] },
            { tag: "not colourised", colorization: 0, masked: true, opacity: 1,
              columns: [black, black, white, white] },
            { tag: "half opacity", colorization: 1, masked: true, opacity: 0.5,
              columns: [black, black, Qt.rgba(0, 0.5, 0, 1), Qt.rgba(0, 0.5, 0, 1)] },
            { tag: "mask off", colorization: 1, masked: false, opacity: 1,
              columns: [green, green, green, green] },
        ]
    }

    function test_maskThresholdAndColour(data) {
        colorize.colorization = data.colorization
        colorize.maskEnabled = data.masked
        colorize.opacity = data.opacity
        waitForRendering(ground, TestSupport.waitMs)
        const image = grabImage(ground)
        for (let column = 0; column < 4; ++column)
            fuzzyColor(pixelOf(image, colorize, column * 2 + 1, 1), data.columns[column],
                       "column " + column)
    }
}
