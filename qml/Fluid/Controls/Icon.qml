import QtQuick
import QtQuick.Controls.Material
// The effects module holds the tint shader used below.
import Qt5Compat.GraphicalEffects

// A Material icon by name ("action/search") or any image by source, tinted with color.
Item {
    id: icon

    property string name
    property url source: Utils.iconUrl(name)
    property color color: Material.iconColor
    property real size: 24
    readonly property bool valid: image.status === Image.Ready

    implicitWidth: size
    implicitHeight: size

    Image {
        id: image
        anchors.fill: parent
        source: icon.source
        sourceSize: Qt.size(icon.width > 0 ? icon.width : icon.size,
                            icon.height > 0 ? icon.height : icon.size)
        fillMode: Image.PreserveAspectFit
        smooth: true
        visible: false
    }

    // ColorOverlay's own shader, drawn straight over the picture's texture where the image
    // paints it. The overlay item would draw through a cache and a source proxy, each an
    // offscreen texture with a renderer of its own, and a plan shows hundreds of icons.
    ShaderEffect {
        objectName: "iconTint"

        readonly property var source: image
        readonly property color color: icon.color

        x: (image.width - image.paintedWidth) / 2
        y: (image.height - image.paintedHeight) / 2
        width: image.paintedWidth
        height: image.paintedHeight
        fragmentShader: "qrc:/qt-project.org/imports/Qt5Compat/GraphicalEffects/shaders_ng/coloroverlay.frag.qsb"
        visible: image.status === Image.Ready
    }
}
