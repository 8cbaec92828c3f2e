import QtQuick

// `source` cut to the pixels of `maskSource` whose alpha lies between maskThresholdMin and
// maskThresholdMax, and tinted towards `colorizationColor` by `colorization` (1: a white source
// becomes exactly that colour). The zone views' stand-in for the mask and colourisation of a
// multi-effect, which this Qt lacks. The source may be any item; the mask must provide a
// texture (an image, a layer, a shader effect source).
Item {
    id: root

    property Item source
    property Item maskSource
    property bool maskEnabled: false
    property real maskThresholdMin: 0
    property real maskThresholdMax: 1
    property real colorization: 0
    property color colorizationColor: Qt.rgba(1, 0, 0, 1)
    // The source is read as its own texture, stretched over the effect, instead of as it is
    // laid out: for an image of plain colour, which then needs no offscreen copy.
    property bool sourceIsTexture: false

    // Draws the source as it is laid out (a tiled image included) rather than its raw texture.
    ShaderEffectSource {
        id: sourceProxy

        anchors.fill: parent
        sourceItem: root.sourceIsTexture ? null : root.source
        hideSource: false
        smooth: true
        visible: false
    }

    ShaderEffect {
        id: effect
        objectName: "maskColorizeEffect"

        readonly property var source: root.sourceIsTexture ? root.source : sourceProxy
        readonly property var maskSource: root.maskSource
        // Without a mask every alpha passes.
        readonly property real maskThresholdMin: root.maskEnabled ? root.maskThresholdMin : 0
        readonly property real maskThresholdMax: root.maskEnabled ? root.maskThresholdMax : 1
        readonly property real colorization: root.colorization
        readonly property color colorizationColor: root.colorizationColor

        anchors.fill: parent
        fragmentShader: "qrc:/shaders/2d/maskcolorize.frag.qsb"
        smooth: true
    }
}
