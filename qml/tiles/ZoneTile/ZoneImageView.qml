import QtQuick
import QtQuick.Window
import PixelInspector 1.0
import ZonesListModel 1.0

// A zone drawn as a picture's shape: the picture is never shown, its alpha cuts the zone
// colour and the manual checkers, carries the outlines and decides which presses belong to the
// zone. Reads model from the zone tile's loader.
Item {
    id: root
    objectName: "zoneImageView"

    // Colours of the Material palette written out: asking the palette gives every item that asks a
    // Material style object of its own, a few for each of a plan's hundreds of zones.

    readonly property real manualBorderWidth: Math.min(8, Math.round(width / 4),
                                                       Math.round(height / 2))
    readonly property string fontFamily: typeof gothamProBold !== "undefined" && gothamProBold
                                         ? gothamProBold.name : Qt.application.font.family
    readonly property color labelColor: model.shapeParameters?.textColor ?? "#313c43"
    // The tile's colour (neutral for a zone with nothing to switch), through the loader that
    // holds this view.
    readonly property color zoneColor: Qt.darker(parent && parent.zoneColor !== undefined
                                                 ? parent.zoneColor : model.color, 1)
    readonly property alias inspector: inspector

    anchors.fill: parent
    // Hit test against the picture as stored, stretched over the rectangle as it is drawn.
    containmentMask: QtObject {
        function contains(point: point): bool {
            if (point.x < 0 || point.x > root.width || point.y < 0 || point.y > root.height)
                return false
            if (!inspector.loaded)
                return true
            // The right and bottom bounds belong to the last column and row: one past them
            // there is no pixel to ask.
            const column = Math.min(Math.floor(point.x * inspector.width / root.width),
                                    inspector.width - 1)
            const row = Math.min(Math.floor(point.y * inspector.height / root.height),
                                 inspector.height - 1)
            return inspector.pixel(column, row).a > 0
        }
    }

    PixelInspector {
        id: inspector
        source: model.imageUrl
    }

    Image {
        id: image
        objectName: "zonePicture"

        anchors.fill: parent
        source: model.imageUrl
        visible: false
        // Three pixels a plan unit for sharp edges when zoomed in, but never more than the
        // screen holds: a plan-sized picture would otherwise take hundreds of megabytes.
        readonly property real decodeScale: {
            const screenWidth = Screen.width > 0 ? Screen.width * Screen.devicePixelRatio : 1920
            const screenHeight = Screen.height > 0 ? Screen.height * Screen.devicePixelRatio : 1080
            return Math.min(3, screenWidth / Math.max(1, root.width),
                            screenHeight / Math.max(1, root.height))
        }
        sourceSize.width: Math.max(1, Math.trunc(root.width * decodeScale))
        sourceSize.height: Math.max(1, Math.trunc(root.height * decodeScale))
    }

    OutlineShaderEffect {
        objectName: "translucencyOutline"

        anchors.fill: parent
        source: image
        thickness: root.zoneColor.a < 1 && !model.manual ? 2 : 0
        color: "#212121"
    }

    // Plain white to tint, read as a texture of its own: a rectangle would be drawn into an
    // offscreen texture for each zone.
    Image {
        id: whiteRect

        anchors.fill: parent
        source: "qrc:/images/white.svg"
        sourceSize: Qt.size(8, 8)
        visible: false
    }

    MaskColorizeEffect {
        id: colorizedImage
        objectName: "colorizedImage"

        anchors.fill: parent
        source: whiteRect
        sourceIsTexture: true
        maskEnabled: true
        maskSource: image
        maskThresholdMin: 0.9
        maskThresholdMax: 1
        colorization: 1
        colorizationColor: Qt.rgba(root.zoneColor.r, root.zoneColor.g, root.zoneColor.b, 1)
        opacity: root.zoneColor.a
        visible: true

        Behavior on colorizationColor {
            ColorAnimation { duration: 100 }
        }
    }

    // The band's thickness, kept here so that the band grows from nothing also the first time.
    property int manualBorderThickness: model.manual ? root.manualBorderWidth : 0

    Behavior on manualBorderThickness {
        NumberAnimation { id: borderAnimation; duration: 100 }
    }

    onManualBorderThicknessChanged: {
        if (manualBorderThickness > 0)
            manualMarks.active = true
    }

    // The checkers and the band of manual mode, made the first time the zone is in manual
    // mode and then kept: most zones of a plan never are, and each mark draws through an
    // offscreen texture of its own.
    Loader {
        id: manualMarks

        anchors.fill: parent
        active: root.manualBorderThickness > 0

        sourceComponent: Item {
            anchors.fill: parent

            Image {
                id: manualIndicator

                anchors.fill: parent
                source: "qrc:/images/checkers_16px.png"
                fillMode: Image.Tile
                horizontalAlignment: Image.AlignLeft
                verticalAlignment: Image.AlignTop
                smooth: false
                visible: false
            }

            MaskColorizeEffect {
                objectName: "manualCheckers"

                anchors.fill: parent
                source: manualIndicator
                maskEnabled: true
                maskSource: image
                maskThresholdMin: 0.95
                maskThresholdMax: 1
                opacity: 0.2
                visible: model.manual
            }

            OutlineShaderEffect {
                objectName: "manualBorder"

                anchors.fill: parent
                source: image
                thickness: root.manualBorderThickness
                color: "#212121"
                cached: !borderAnimation.running
            }
        }
    }

    Text {
        id: infoText
        objectName: "infoText"

        visible: false
        color: root.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignTop
        fontSizeMode: Text.Fit
        minimumPixelSize: 6
        font.pixelSize: 14
        font.family: root.fontFamily
        font.bold: true
        antialiasing: true
        text: root.parent && root.parent.zoneInfoText !== undefined ? root.parent.zoneInfoText
                                                                     : model.statusText ?? ""
    }

    ZoneNameBlock {
        id: zoneNameItem
        objectName: "zoneNameItem"

        visible: false
        laidOut: false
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
                laidOut: true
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
                anchors.horizontalCenter: undefined
                anchors.verticalCenter: undefined
                anchors.top: root.top
                anchors.left: root.left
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
                anchors.horizontalCenter: undefined
                anchors.verticalCenter: undefined
                anchors.top: root.top
                anchors.left: root.left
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
