import QtQuick
import QtQuick.Controls.Material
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

    ColorOverlay {
        anchors.fill: image
        source: image
        color: icon.color
        cached: true
        visible: image.status === Image.Ready
    }
}
