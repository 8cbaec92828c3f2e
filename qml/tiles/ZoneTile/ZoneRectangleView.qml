import QtQuick
import ZonesListModel 1.0

// A zone drawn as a coloured rectangle with its fault badge, status text and name; manual mode
// insets the colour in a dark frame and lays checkers over it. With automatic text the label
// rearranges itself into a row on low zones and a column on narrow ones. Reads model,
// textColor, shouldUseLightText, switchless, zoneColor and zoneInfoText from the zone tile's
// loader.
Item {
    id: root
    objectName: "zoneRectangleView"

    // Colours of the Material palette written out: asking the palette gives every item that asks a
    // Material style object of its own, a few for each of a plan's hundreds of zones.

    readonly property string fontFamily: typeof gothamProBold !== "undefined" && gothamProBold
                                         ? gothamProBold.name : Qt.application.font.family
    // The tile's colour, under a name that the label blocks do not shadow.
    readonly property color labelColor: textColor
    readonly property bool automaticText: model.textShape === ZonesListModel.TextAutomatic
    // The current inset of the colour area, also while it animates: stored label positions
    // are measured from the tile's corner and must not move with it.
    readonly property real insetLeft: colorRect.anchors.leftMargin
    readonly property real insetTop: colorRect.anchors.topMargin
    readonly property real badgeIconWidth: errorsItem.icon.width
    readonly property real countWidth: errorsItem.countText.contentWidth
    // The automatic layout: "lowheight", "lowwidth" or "" (the base). It is chosen after the
    // sizes it reads have settled rather than in the states' own conditions: applying a layout
    // changes the texts' boxes, which notify those sizes again while the condition is still
    // being evaluated (a binding loop on every zone near a threshold).
    property string automaticLayout: ""

    function chooseLayout() {
        let layout = ""
        if (automaticText) {
            if (colorRect.height < errorsItem.implicitHeight + infoText.implicitHeight + 4 + 48)
                layout = "lowheight"
            else if (colorRect.width < errorsItem.implicitWidth + 16 + infoText.contentWidth + 16 + 8)
                layout = "lowwidth"
        }
        automaticLayout = layout
    }

    // A timer of the view rather than Qt.callLater: a zone removed before the call (a model
    // reset on reconnection) would have its function run without its scope, which crashes.
    function layoutInputsChanged() {
        layoutTimer.restart()
    }

    // Whether a shown label or the badge, laid out in the colour area, reaches its edge
    // (within the overhang of a glyph), or a shown text draws beyond its own box: only then
    // has the colour area anything to cut.
    function reachesEdge(item) {
        const inset = 2
        return item.visible && (item.x < inset || item.y < inset
                                || item.x + item.width > colorRect.width - inset
                                || item.y + item.height > colorRect.height - inset)
    }
    function overflows(text) {
        return text.visible && (text.contentWidth > text.width || text.contentHeight > text.height)
    }

    Timer {
        id: layoutTimer
        interval: 0
        onTriggered: root.chooseLayout()
    }

    anchors.fill: parent

    readonly property bool manualMode: !!model.manual

    Component.onCompleted: {
        chooseLayout()
        if (manualMode)
            manualMarks.active = true
    }
    onAutomaticTextChanged: layoutInputsChanged()
    onManualModeChanged: {
        if (manualMode)
            manualMarks.active = true
    }

    Connections {
        target: colorRect
        function onWidthChanged() { root.layoutInputsChanged() }
        function onHeightChanged() { root.layoutInputsChanged() }
    }
    Connections {
        target: infoText
        function onContentWidthChanged() { root.layoutInputsChanged() }
        function onImplicitHeightChanged() { root.layoutInputsChanged() }
    }
    Connections {
        target: errorsItem
        function onImplicitWidthChanged() { root.layoutInputsChanged() }
    }

    Rectangle {
        id: frame
        objectName: "zoneFrame"

        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0)
        border.color: "#212121"
        border.width: model.manual || colorRect.anchors.margins > 0 ? 8 : 2
    }

    Rectangle {
        id: colorRect
        objectName: "zoneColorRect"

        anchors.fill: parent
        anchors.margins: model.manual ? 8 : 0
        color: zoneColor
        antialiasing: true
        // Cuts what a small zone or a stored label place pushes over the edge. A clip of its
        // own would also draw each zone's colour apart from the others', some kilobytes of the
        // renderer's buffers a zone on a plan of hundreds: it is set only while it cuts.
        clip: root.reachesEdge(infoText) || root.reachesEdge(errorsItem)
              || root.reachesEdge(zoneNameItem) || root.overflows(infoText)
              || root.overflows(zoneNameItem.nameText) || root.overflows(zoneNameItem.captionText)

        Behavior on anchors.margins {
            NumberAnimation { duration: 100 }
        }
        Behavior on color {
            ColorAnimation { duration: 100 }
        }

        // The checkers of manual mode, made the first time the zone is in manual mode and
        // then kept: most zones of a plan never are.
        Loader {
            id: manualMarks

            anchors.fill: parent
            active: false

            sourceComponent: Image {
                id: manualIndicator
                objectName: "manualIndicator"

                anchors.fill: parent
                source: "qrc:/images/checkers_16px.png"
                fillMode: Image.Tile
                horizontalAlignment: Image.AlignLeft
                verticalAlignment: Image.AlignTop
                opacity: 0.2
                smooth: false
                visible: model.manual
            }
        }

        ZoneFaultBadge {
            id: errorsItem
            objectName: "errorsItem"

            anchors.left: parent.left
            anchors.top: parent.top
            anchors.leftMargin: 14
            anchors.topMargin: 14
            count: model.erroredDevicesCount
            fontFamily: root.fontFamily
            implicitWidth: root.badgeIconWidth + (2 + root.countWidth + 2) + 8 + infoText.contentWidth
            color: shouldUseLightText ? "#b71c1c" : "#f44336"
        }

        Text {
            id: infoText
            objectName: "infoText"

            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.topMargin: 16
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

            anchors.top: infoText.bottom
            anchors.topMargin: 4
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            name: model.name
            manual: model.manual
            caption: qsTr("(Ручной режим)")
            textColor: root.labelColor
            fontFamily: root.fontFamily
        }
    }

    states: [
        State {
            name: "lowheight"
            when: root.automaticLayout === "lowheight" && root.automaticText

            AnchorChanges {
                target: errorsItem
                anchors.left: colorRect.left
                anchors.verticalCenter: colorRect.verticalCenter
                anchors.top: undefined
                anchors.bottom: undefined
                anchors.right: undefined
                anchors.horizontalCenter: undefined
            }
            PropertyChanges {
                target: errorsItem
                anchors.leftMargin: 4
            }
            PropertyChanges {
                target: errorsItem.countText
                opacity: colorRect.width > root.badgeIconWidth + (2 + root.countWidth + 2) + 8
                         + infoText.contentWidth && model.erroredDevicesCount > 0 ? 1 : 0
            }
            AnchorChanges {
                target: infoText
                anchors.verticalCenter: colorRect.verticalCenter
                anchors.right: colorRect.right
                anchors.left: undefined
                anchors.top: undefined
                anchors.bottom: undefined
                anchors.horizontalCenter: undefined
            }
            PropertyChanges {
                target: infoText
                anchors.rightMargin: 4
                horizontalAlignment: Text.AlignRight
                width: infoText.implicitWidth
                visible: colorRect.width > (errorsItem.visible ? root.badgeIconWidth + 8 : 0)
                         + infoText.implicitWidth
            }
            AnchorChanges {
                target: zoneNameItem
                anchors.top: colorRect.top
                anchors.bottom: colorRect.bottom
                anchors.left: errorsItem.visible ? errorsItem.right : colorRect.left
                anchors.right: infoText.left
                anchors.verticalCenter: undefined
            }
            PropertyChanges {
                target: zoneNameItem
                anchors.leftMargin: 2
                anchors.rightMargin: 2
                anchors.topMargin: 2
                anchors.bottomMargin: 2
            }
            PropertyChanges {
                target: zoneNameItem.nameText
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignHCenter
            }
        },
        State {
            name: "lowwidth"
            when: root.automaticLayout === "lowwidth" && root.automaticText

            AnchorChanges {
                target: errorsItem
                anchors.top: infoText.bottom
                anchors.horizontalCenter: colorRect.horizontalCenter
                anchors.left: undefined
                anchors.right: undefined
                anchors.bottom: undefined
                anchors.verticalCenter: undefined
            }
            PropertyChanges {
                target: errorsItem
                anchors.topMargin: 2
            }
            PropertyChanges {
                target: errorsItem.countText
                opacity: colorRect.width > root.badgeIconWidth + (2 + root.countWidth + 2) + 4
                         && model.erroredDevicesCount > 0 ? 1 : 0
            }
            AnchorChanges {
                target: zoneNameItem
                anchors.top: errorsItem.visible ? errorsItem.bottom : infoText.bottom
                anchors.left: colorRect.left
                anchors.right: colorRect.right
            }
            PropertyChanges {
                target: zoneNameItem
                anchors.topMargin: 2
                anchors.bottomMargin: 4
                anchors.leftMargin: 4
                anchors.rightMargin: 4
            }
            PropertyChanges {
                target: infoText
                anchors.leftMargin: 4
                anchors.rightMargin: 4
                horizontalAlignment: Text.AlignHCenter
                leftPadding: 4
                visible: colorRect.width > (errorsItem.visible ? root.badgeIconWidth + 8 : 0)
                         + infoText.contentWidth
            }
        },
        State {
            name: "manual_text"
            when: model.textShape === ZonesListModel.TextManual

            AnchorChanges {
                target: zoneNameItem
                anchors.top: colorRect.top
                anchors.left: colorRect.left
                anchors.right: undefined
                anchors.bottom: undefined
            }
            PropertyChanges {
                target: zoneNameItem
                anchors.leftMargin: model.labelGeometry.x - root.insetLeft
                anchors.topMargin: model.labelGeometry.y - root.insetTop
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
                anchors.top: colorRect.top
                anchors.left: colorRect.left
                anchors.right: undefined
                anchors.bottom: undefined
            }
            PropertyChanges {
                target: infoText
                anchors.leftMargin: model.infoGeometry.x - root.insetLeft
                anchors.topMargin: model.infoGeometry.y - root.insetTop
                width: model.infoGeometry.width
                height: model.infoGeometry.height
                visible: true
                font.pixelSize: model.maxTextSize
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            AnchorChanges {
                target: errorsItem
                anchors.top: colorRect.top
                anchors.left: colorRect.left
                anchors.right: undefined
                anchors.bottom: undefined
            }
            PropertyChanges {
                target: errorsItem
                anchors.leftMargin: model.faultsPosition.x - root.insetLeft
                anchors.topMargin: model.faultsPosition.y - root.insetTop
            }
        },
        State {
            name: "hidden_text"
            when: model.textShape === ZonesListModel.TextHidden

            AnchorChanges {
                target: errorsItem
                anchors.top: colorRect.top
                anchors.left: colorRect.left
                anchors.right: undefined
                anchors.bottom: undefined
            }
            PropertyChanges {
                target: errorsItem
                anchors.leftMargin: model.faultsPosition.x - root.insetLeft
                anchors.topMargin: model.faultsPosition.y - root.insetTop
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

    transitions: Transition {
        from: "lowheight,lowwidth,"
        to: "lowheight,lowwidth,"
        enabled: root.automaticText

        ParallelAnimation {
            AnchorAnimation {
                targets: [zoneNameItem.nameText, zoneNameItem, infoText, errorsItem,
                          errorsItem.countText]
                duration: 120
                easing.type: Easing.InQuad
            }
            PropertyAnimation {
                targets: [zoneNameItem.nameText, zoneNameItem, infoText, errorsItem,
                          errorsItem.countText]
                duration: 120
                easing.type: Easing.InQuad
            }
        }
    }
}
