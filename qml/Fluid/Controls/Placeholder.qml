import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Material

// The empty state of a view: a large icon, a title and a line of explanation, centred in the
// item; its implicit size is that of its content and padding.
Item {
    id: placeholder

    property alias icon: iconItem
    property alias text: title.text
    property alias subText: subtitle.text
    // The title's font, for a placeholder that shows a product name in a display face.
    property alias font: title.font
    property real topPadding: 16
    property real bottomPadding: 16

    implicitWidth: Math.min(content.implicitWidth, 480)
    implicitHeight: topPadding + content.implicitHeight + bottomPadding

    ColumnLayout {
        id: content

        anchors.centerIn: parent
        width: Math.min(parent.width, 480)
        spacing: 8

        Icon {
            id: iconItem
            size: 96
            color: Material.hintTextColor
            Layout.alignment: Qt.AlignHCenter
            visible: source.toString() !== ""
        }
        HeadlineLabel {
            id: title
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Material.secondaryTextColor
            Layout.fillWidth: true
            visible: text !== ""
        }
        BodyLabel {
            id: subtitle
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Material.hintTextColor
            Layout.fillWidth: true
            visible: text !== ""
        }
    }
}
