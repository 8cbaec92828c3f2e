import QtQuick
import ZonesListModel 1.0

// A zone drawn as a triangle: apex at the middle of the top edge, base along the bottom. Its
// hit area is the triangle. One shader draws the fill, the outline of a translucent zone and
// the manual band and checkers, each as thick and at the opacity that the items named after
// them hold: a plan has hundreds of zones, and drawing each part through a layer and cached
// effects took offscreen textures by the thousand. Reads model, switchless, zoneColor and
// zoneInfoText from the zone tile's loader.
Item {
    id: root
    objectName: "zoneTriangleView"

    // Colours of the Material palette written out: asking the palette gives every item that asks a
    // Material style object of its own, a few for each of a plan's hundreds of zones.

    readonly property real manualBorderWidth: Math.min(8, Math.round(width / 4),
                                                       Math.round(height / 2))
    readonly property string fontFamily: typeof gothamProBold !== "undefined" && gothamProBold
                                         ? gothamProBold.name : Qt.application.font.family
    readonly property color labelColor: model.shapeParameters?.textColor ?? "#313c43"
    readonly property real colorAlpha: Qt.darker(zoneColor, 1).a

    // Whether a point of the view lies in the triangle, its edges included.
    function inTriangle(x, y) {
        if (y < 0 || y > height || height <= 0)
            return false
        return Math.abs(x - width / 2) <= width / 2 * y / height
    }

    anchors.fill: parent
    containmentMask: QtObject {
        function contains(point: point): bool {
            return root.inTriangle(point.x, point.y)
        }
    }

    // The thin outline along the inside edge of a translucent automatic zone, under the fill.
    Item {
        id: translucencyOutline
        objectName: "translucencyOutline"

        property int thickness: root.colorAlpha < 1 && !model.manual ? 2 : 0
        property color color: "#212121"
    }

    // The band of a zone in manual mode, over the fill; it grows and shrinks as the mode
    // changes, and stands still (cached) otherwise.
    Item {
        id: manualBorder
        objectName: "manualBorder"

        property int thickness: model.manual ? root.manualBorderWidth : 0
        property color color: "#212121"
        readonly property bool cached: !borderAnimation.running

        Behavior on thickness {
            NumberAnimation { id: borderAnimation; duration: 100 }
        }
    }

    // The checkers of manual mode over the triangle.
    Item {
        id: checkers
        objectName: "manualCheckers"

        opacity: 0.2
        visible: model.manual
    }

    ShaderEffect {
        id: triangle
        objectName: "triangle"

        property color fillColor: Qt.alpha(zoneColor, 1)
        property real fillOpacity: root.colorAlpha
        readonly property real outlineThickness: translucencyOutline.thickness
        readonly property color outlineColor: translucencyOutline.color
        readonly property real borderThickness: manualBorder.thickness
        readonly property color borderColor: manualBorder.color
        readonly property real checkersOpacity: checkers.visible ? checkers.opacity : 0
        readonly property size size: Qt.size(width, height)

        anchors.fill: parent
        fragmentShader: "qrc:/shaders/2d/triangle.frag.qsb"

        Behavior on fillColor {
            ColorAnimation { duration: 100 }
        }
        Behavior on fillOpacity {
            NumberAnimation { duration: 100 }
        }
    }

    Text {
        id: infoText
        objectName: "infoText"

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.verticalCenter
        anchors.leftMargin: root.width * 0.75 / 2
        anchors.rightMargin: root.width * 0.75 / 2
        anchors.topMargin: root.height / 4
        color: root.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignTop
        fontSizeMode: Text.Fit
        minimumPixelSize: 6
        font.pixelSize: 14
        font.family: root.fontFamily
        font.bold: true
        antialiasing: true
        text: zoneInfoText
    }

    ZoneNameBlock {
        id: zoneNameItem
        objectName: "zoneNameItem"

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.verticalCenter
        anchors.bottom: parent.bottom
        anchors.leftMargin: root.width / 4
        anchors.rightMargin: root.width / 4
        name: model.name
        manual: model.manual
        caption: qsTr("(Ручной режим)")
        textColor: root.labelColor
        fontFamily: root.fontFamily
    }

    ZoneFaultBadge {
        id: errorsItem
        objectName: "errorsItem"

        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        count: model.erroredDevicesCount
        fontFamily: root.fontFamily
        color: "#f44336"
    }

    states: [
        State {
            name: "manual_text"
            when: model.textShape === ZonesListModel.TextManual

            AnchorChanges {
                target: zoneNameItem
                anchors.top: root.top
                anchors.left: root.left
                anchors.right: undefined
                anchors.bottom: undefined
            }
            PropertyChanges {
                target: zoneNameItem
                anchors.leftMargin: model.labelGeometry.x
                anchors.topMargin: model.labelGeometry.y
                width: model.labelGeometry.width
                height: model.labelGeometry.height
                visible: true
            }
            PropertyChanges {
                target: zoneNameItem.nameText
                font.pixelSize: model.maxTextSize
            }
            PropertyChanges {
                target: zoneNameItem.captionText
                font.pixelSize: model.maxTextSize
            }
            AnchorChanges {
                target: infoText
                anchors.top: root.top
                anchors.left: root.left
                anchors.right: undefined
                anchors.bottom: undefined
            }
            PropertyChanges {
                target: infoText
                anchors.leftMargin: model.infoGeometry.x
                anchors.topMargin: model.infoGeometry.y
                width: model.infoGeometry.width
                height: model.infoGeometry.height
                visible: true
                font.pixelSize: model.maxTextSize
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            AnchorChanges {
                target: errorsItem
                anchors.top: root.top
                anchors.left: root.left
                anchors.verticalCenter: undefined
                anchors.horizontalCenter: undefined
                anchors.right: undefined
                anchors.bottom: undefined
            }
            PropertyChanges {
                target: errorsItem
                anchors.leftMargin: model.faultsPosition.x
                anchors.topMargin: model.faultsPosition.y
            }
        },
        State {
            name: "hidden_text"
            when: model.textShape === ZonesListModel.TextHidden

            AnchorChanges {
                target: errorsItem
                anchors.top: root.top
                anchors.left: root.left
                anchors.horizontalCenter: undefined
                anchors.verticalCenter: undefined
                anchors.right: undefined
                anchors.bottom: undefined
            }
            PropertyChanges {
                target: errorsItem
                anchors.leftMargin: model.faultsPosition.x
                anchors.topMargin: model.faultsPosition.y
            }
            PropertyChanges {
                target: zoneNameItem
                visible: false
            }
            PropertyChanges {
                target: infoText
                visible: false
            }
        }
    ]
}
