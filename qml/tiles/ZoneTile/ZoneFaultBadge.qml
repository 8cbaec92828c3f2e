import QtQuick
import Fluid.Controls as FLC

// The red badge of a zone's faulty devices, shared by the zone views: a circle with the alert
// icon, a pill while the count shows beside it. The count shows while countText's opacity is
// not 0; a view's layout may switch it off.
Rectangle {
    id: errorsItem

    property int count: 0
    property string fontFamily: Qt.application.font.family
    readonly property alias icon: errorsIcon
    readonly property alias countText: errorCountText

    visible: count > 0
    height: 28
    implicitHeight: 28
    radius: height / 2
    width: errorsIcon.width + (errorCountText.opacity ? 2 + errorCountText.contentWidth + 2 : 0) + 4
    border.width: 1
    border.color: "black"

    Behavior on color {
        ColorAnimation { duration: 100 }
    }

    // The icon is made the first time the badge shows: most zones have no faulty device, and
    // a plan has hundreds of zones.
    Item {
        id: errorsIcon
        objectName: "errorsIcon"

        property real size: errorsItem.height - 4
        property color color: "#ffffff"

        anchors.left: parent.left
        anchors.leftMargin: 2
        anchors.verticalCenter: parent.verticalCenter
        width: size
        height: size

        Loader {
            id: iconLoader

            anchors.fill: parent
            active: false

            sourceComponent: FLC.Icon {
                source: FLC.Utils.iconUrl("alert/error_outline")
                size: errorsIcon.size
                width: size
                height: size
                color: errorsIcon.color
            }
        }
    }

    onVisibleChanged: {
        if (visible)
            iconLoader.active = true
    }
    Component.onCompleted: {
        if (visible)
            iconLoader.active = true
    }

    Text {
        id: errorCountText
        objectName: "errorCountText"

        anchors.left: errorsIcon.right
        anchors.leftMargin: 2
        anchors.right: parent.right
        anchors.rightMargin: 2
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        color: errorsIcon.color
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 14
        font.family: errorsItem.fontFamily
        font.bold: true
        antialiasing: true
        text: errorsItem.count
    }
}
