import QtQuick

// An outline of `thickness` pixels in `color` along the inside edge of the opaque part of
// `source` (an item that provides a texture: an image, a layer, a shader effect source). The
// shader reads (2 thickness + 1)² samples a pixel, so the result is kept in a cache texture and
// drawn again only when the effect or its source changes; a user animating the thickness turns
// `cached` off while it runs.
Item {
    id: root

    property alias source: effect.source
    property alias thickness: effect.thickness
    property alias color: effect.color
    property bool cached: true

    ShaderEffectSource {
        id: cacheItem
        objectName: "outlineCache"

        anchors.fill: parent
        sourceItem: effect
        live: true
        smooth: true
        // Nothing to keep while the effect draws nothing.
        visible: root.cached && effect.visible
        hideSource: visible
    }

    ShaderEffect {
        id: effect
        objectName: "outlineEffect"

        property var source
        property int thickness: 0
        property color color: Qt.rgba(0, 0, 0, 1)
        property size size: Qt.size(width, height)

        anchors.fill: parent
        transformOrigin: Item.TopLeft
        fragmentShader: "qrc:/shaders/2d/outline.frag.qsb"
        smooth: true
        visible: thickness > 0
    }
}
