import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Material

// The empty state of a view: a large icon, a title and a line of explanation.
Item {
    id: placeholder

    property alias icon: iconItem
    property alias text: title.text
    property alias subText: subtitle.text

    ColumnLayout {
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
            color: Material.secondaryTextColor
            Layout.fillWidth: true
            visible: text !== ""
        }
        BodyLabel {
            id: subtitle
            horizontalAlignment: Text.AlignHCenter
            color: Material.hintTextColor
            Layout.fillWidth: true
            visible: text !== ""
        }
    }
}
