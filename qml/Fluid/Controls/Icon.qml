import QtQuick
import QtQuick.Controls.Material
// The effects module holds the tint shader of pictures other than Material icons.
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

        // A Material icon, or a picture of the program's resources, comes from its provider
        // already in its colour, as a plain picture: no shader program of its own to build
        // before the window's first frame, nor a tint drawn over every icon of a plan. Only
        // other pictures are tinted by a shader.
        readonly property string plainSource: icon.source.toString()
        readonly property bool materialIcon: plainSource.startsWith("image://materialicons/")
        readonly property bool resource: plainSource.startsWith("qrc:/")
        readonly property bool drawnTinted: materialIcon || resource
        // The colour as hex digits: a "#" would end the address.
        readonly property string hexColour: icon.color.toString().slice(1)

        anchors.fill: parent
        source: materialIcon ? plainSource + (plainSource.indexOf("?") < 0 ? "?" : "&") + "color="
                               + hexColour
              : resource ? "image://tinted/" + hexColour + "/" + plainSource.slice(5)
              : icon.source
        sourceSize: Qt.size(icon.width > 0 ? icon.width : icon.size,
                            icon.height > 0 ? icon.height : icon.size)
        fillMode: Image.PreserveAspectFit
        smooth: true
        visible: image.drawnTinted
    }

    // ColorOverlay's own shader, drawn straight over the picture's texture where the image
    // paints it. The overlay item would draw through a cache and a source proxy, each an
    // offscreen texture with a renderer of its own.
    Loader {
        active: !image.drawnTinted
        x: (image.width - image.paintedWidth) / 2
        y: (image.height - image.paintedHeight) / 2
        width: image.paintedWidth
        height: image.paintedHeight
        visible: image.status === Image.Ready

        sourceComponent: ShaderEffect {
            objectName: "iconTint"

            readonly property var source: image
            readonly property color color: icon.color

            fragmentShader: "qrc:/qt-project.org/imports/Qt5Compat/GraphicalEffects/shaders_ng/coloroverlay.frag.qsb"
        }
    }
}
