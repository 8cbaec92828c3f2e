import QtQuick
import QtQuick.Shapes
import QtQuick.Controls.Material
import Qt5Compat.GraphicalEffects
import ZonesListModel 1.0

// A zone drawn as a triangle: apex at the middle of the top edge, base along the bottom. Its
// hit area is the triangle. The outlines come from the outline effect over the triangle's
// layer rather than from a stroked path, which draws under the fill when blended with other
// paths. Reads model, switchless, zoneColor and zoneInfoText from
// the zone tile's loader.
Item {
    id: root
    objectName: "zoneTriangleView"

    readonly property real manualBorderWidth: Math.min(8, Math.round(width / 4),
                                                       Math.round(height / 2))
    readonly property string fontFamily: typeof gothamProBold !== "undefined" && gothamProBold
                                         ? gothamProBold.name : Qt.application.font.family
    readonly property color labelColor: model.shapeParameters?.textColor ?? "#313c43"
    readonly property real colorAlpha: Qt.darker(zoneColor, 1).a

    anchors.fill: parent
    containmentMask: triangle

    OutlineShaderEffect {
        id: translucencyOutline
        objectName: "translucencyOutline"

        anchors.fill: parent
        source: triangle
        thickness: root.colorAlpha < 1 && !model.manual ? 2 : 0
        color: Material.color(Material.Grey, Material.Shade900)
    }

    Shape {
        id: triangle
        objectName: "triangle"

        anchors.fill: parent
        containsMode: Shape.FillContains
        layer.enabled: true
        smooth: true
        opacity: root.colorAlpha

        Behavior on opacity {
            NumberAnimation { duration: 100 }
        }

        ShapePath {
            id: path

            strokeColor: "transparent"
            strokeWidth: 0
            fillColor: Qt.alpha(zoneColor, 1)
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.MiterJoin
            miterLimit: 2

            Behavior on fillColor {
                ColorAnimation { duration: 100 }
            }

            PathMove { x: 0; y: root.height }
            PathLine { x: root.width / 2; y: 0 }
            PathLine { x: root.width; y: root.height }
            PathLine { x: 0; y: root.height }
        }
    }

    Image {
        id: manualIndicator

        anchors.fill: parent
        visible: false
        source: "qrc:/images/checkers_16px.png"
        fillMode: Image.Tile
        horizontalAlignment: Image.AlignLeft
        verticalAlignment: Image.AlignTop
        smooth: false
    }

    OutlineShaderEffect {
        id: manualBorder
        objectName: "manualBorder"

        anchors.fill: parent
        source: triangle
        thickness: model.manual ? root.manualBorderWidth : 0
        color: Material.color(Material.Grey, Material.Shade900)
        cached: !borderAnimation.running

        Behavior on thickness {
            NumberAnimation { id: borderAnimation; duration: 100 }
        }
    }

    OpacityMask {
        id: checkers
        objectName: "manualCheckers"

        anchors.fill: parent
        source: manualIndicator
        maskSource: triangle
        opacity: 0.2
        visible: model.manual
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
        color: Material.color(Material.Red, Material.Shade500)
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
            // A zone with nothing to switch keeps its name: it has no figure to hide.
            PropertyChanges {
                target: zoneNameItem
                visible: switchless
            }
            PropertyChanges {
                target: infoText
                visible: false
            }
        }
    ]
}
