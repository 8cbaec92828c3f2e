import QtQuick
import Qt5Compat.GraphicalEffects
import ZonesListModel 1.0

// A zone drawn as a round dot of a fixed diameter at the middle of its tile, with a dark ring,
// the manual-mode marks and the fault badge on the dot. Name and status text show only where
// the zone places its texts by hand, and the name of a zone with nothing to switch under the
// dot. In plan editing a veil shows the whole tile, of which the dot may cover little. Reads
// model, switchless, zoneColor and zoneInfoText from the zone tile's loader.
Item {
    id: root
    objectName: "zonePointView"

    // Colours of the Material palette written out: asking the palette gives every item that asks a
    // Material style object of its own, a few for each of a plan's hundreds of zones.

    readonly property real size: model.shapeParameters?.size ?? 16
    readonly property real manualBorderWidth: Math.min(8, Math.round(size / 4))
    property bool editingEnabled: shopController.isEditingEnabled
    readonly property string fontFamily: typeof gothamProBold !== "undefined" && gothamProBold
                                         ? gothamProBold.name : Qt.application.font.family
    readonly property color labelColor: model.shapeParameters?.textColor ?? "#313c43"

    anchors.fill: parent

    Rectangle {
        id: editingFrame
        objectName: "editingVeil"

        anchors.fill: parent
        visible: root.editingEnabled
        color: Qt.rgba(1, 1, 1, 1)
        opacity: 0.5
        border.color: "#2196f3"
        border.width: 2
    }

    Rectangle {
        id: ring
        objectName: "outlineRing"

        anchors.centerIn: parent
        width: root.size
        height: width
        radius: width / 2
        color: Qt.rgba(0, 0, 0, 0)
        border.color: "#212121"
        // Kept wide until the disc has grown back, so no gap opens between them.
        border.width: model.manual || colorRect.scale < 1 ? root.manualBorderWidth : 2
    }

    Rectangle {
        id: colorRect
        objectName: "zoneDisc"

        anchors.centerIn: parent
        width: root.size
        height: width
        radius: width / 2
        color: zoneColor
        antialiasing: true
        // A dot of size 0 has no area: any finite scale will do.
        scale: model.manual && root.size > 0 ? (root.size - root.manualBorderWidth) / root.size : 1

        Behavior on scale {
            NumberAnimation { duration: 100 }
        }
        Behavior on color {
            ColorAnimation { duration: 100 }
        }
    }

    // The checkers of manual mode, made the first time the zone is in manual mode and then
    // kept: most zones of a plan never are, and the mask draws through offscreen textures.
    Loader {
        id: manualMarks

        anchors.fill: parent
        active: false

        sourceComponent: Item {
            anchors.fill: parent

            Rectangle {
                id: mask

                width: root.size
                height: width
                radius: width / 2
                smooth: true
                color: Qt.rgba(1, 1, 1, 1)
                visible: false
            }

            Image {
                id: manualIndicator

                anchors.centerIn: parent
                width: root.size - 4
                height: width
                visible: false
                source: "qrc:/images/checkers_16px.png"
                fillMode: Image.Tile
                horizontalAlignment: Image.AlignLeft
                verticalAlignment: Image.AlignTop
                smooth: false
            }

            OpacityMask {
                objectName: "manualCheckers"

                anchors.centerIn: parent
                width: Math.max(0, root.size - 4)
                height: width
                source: manualIndicator
                maskSource: mask
                opacity: 0.2
                visible: model.manual
            }
        }
    }

    readonly property bool manualMode: !!model.manual

    onManualModeChanged: {
        if (manualMode)
            manualMarks.active = true
    }
    Component.onCompleted: {
        if (manualMode)
            manualMarks.active = true
    }

    Text {
        id: infoText
        objectName: "infoText"

        visible: false
        color: root.labelColor
        horizontalAlignment: Text.AlignRight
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

        visible: false
        laidOut: false
        name: model.name
        manual: model.manual
        caption: qsTr("(Ручной режим)")
        textColor: root.labelColor
        fontFamily: root.fontFamily
    }

    // A dot with nothing to switch names itself under the dot where the labels are automatic:
    // it has no figure to show, and a bare dot says nothing of where it stands. Labels set
    // by hand or hidden are the integrator's.
    Text {
        id: switchlessName
        objectName: "switchlessName"

        anchors.top: ring.bottom
        anchors.topMargin: 4
        anchors.horizontalCenter: parent.horizontalCenter
        visible: switchless && model.textShape === ZonesListModel.TextAutomatic
        color: root.labelColor
        font.pixelSize: 14
        font.family: root.fontFamily
        font.bold: true
        antialiasing: true
        text: model.name
    }

    ZoneFaultBadge {
        id: errorsItem
        objectName: "errorsItem"

        // The anchor lines of the unscaled disc: the icon's centre stays on the dot's centre
        // while the disc shrinks or grows.
        anchors.left: colorRect.left
        anchors.leftMargin: colorRect.width / 2 - 14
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
