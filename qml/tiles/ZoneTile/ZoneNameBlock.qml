import QtQuick

// A zone's name with the manual-mode caption under it, shared by the zone views. Both shrink
// to fit down to 6 pixels and hide themselves there or when narrower than 16 pixels.
Item {
    id: zoneNameItem

    property string name
    property bool manual: false
    property string caption
    property color textColor: "#313c43"
    property string fontFamily: Qt.application.font.family
    // False where a view keeps the block hidden: its texts are then not laid out, which is
    // most of what a zone costs to make.
    property bool laidOut: true
    readonly property alias nameText: zoneName
    readonly property alias captionText: manualText

    Text {
        id: zoneName
        objectName: "zoneName"

        anchors.fill: parent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        fontSizeMode: Text.Fit
        minimumPixelSize: 6
        font.pixelSize: 14
        font.family: zoneNameItem.fontFamily
        font.bold: true
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        color: zoneNameItem.textColor
        antialiasing: true
        text: zoneNameItem.laidOut ? zoneNameItem.name : ""
        visible: fontInfo.pixelSize > 6 && width >= 16
    }

    Text {
        id: manualText
        objectName: "manualText"

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: zoneName.top
        // Just under the vertically centred name.
        anchors.topMargin: zoneName.contentHeight / 2 + zoneName.height / 2
        anchors.bottom: parent.bottom
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignTop
        fontSizeMode: Text.Fit
        minimumPixelSize: 6
        font.pixelSize: 14
        font.family: zoneNameItem.fontFamily
        font.bold: false
        font.weight: Font.DemiBold
        wrapMode: Text.WordWrap
        color: zoneNameItem.textColor
        antialiasing: true
        // Laid out only while it can show: fitting a text is most of what a zone costs to
        // make, and a plan has hundreds of zones, most of them automatic.
        text: zoneNameItem.manual && zoneNameItem.laidOut ? zoneNameItem.caption : ""
        visible: zoneNameItem.manual && fontInfo.pixelSize > 6 && width >= 16
    }
}
