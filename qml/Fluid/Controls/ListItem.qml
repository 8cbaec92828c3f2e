import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material

// A Material list row: an icon or a left item, the text with an optional second line, a value
// text and a right item, and a divider along the bottom.
ItemDelegate {
    id: listItem

    property string subText
    property string valueText
    property Item leftItem
    property Item rightItem
    property bool showDivider: false
    property real dividerInset: 0
    property int maximumLineCount: 2
    property color textColor: enabled ? Material.primaryTextColor : Material.hintTextColor
    property color subTextColor: Material.secondaryTextColor
    readonly property bool hasIcon: icon.name !== "" || icon.source.toString() !== ""

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(subText !== "" ? 72 : 48, row.implicitHeight + topPadding + bottomPadding)
    leftPadding: 16
    rightPadding: 16
    topPadding: 8
    bottomPadding: 8

    background: Rectangle {
        color: listItem.highlighted || listItem.checked
               ? Qt.rgba(listItem.Material.foreground.r, listItem.Material.foreground.g,
                         listItem.Material.foreground.b, 0.12)
               : listItem.down || listItem.hovered
                 ? Qt.rgba(listItem.Material.foreground.r, listItem.Material.foreground.g,
                           listItem.Material.foreground.b, 0.06)
                 : "transparent"

        ThinDivider {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: listItem.dividerInset
            visible: listItem.showDivider
        }
    }

    contentItem: RowLayout {
        id: row
        spacing: 16

        Item {
            id: leftSlot
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            Layout.alignment: Qt.AlignVCenter
            visible: listItem.leftItem !== null || listItem.hasIcon

            // A left item smaller than the slot (a check box) sits in its middle, level with
            // the text.
            Item {
                anchors.centerIn: parent
                width: listItem.leftItem ? listItem.leftItem.width : 0
                height: listItem.leftItem ? listItem.leftItem.height : 0
                children: listItem.leftItem ? [listItem.leftItem] : []
            }

            Icon {
                anchors.centerIn: parent
                name: listItem.icon.name
                source: listItem.icon.source.toString() !== "" ? listItem.icon.source
                                                               : Utils.iconUrl(listItem.icon.name)
                color: listItem.icon.color.a > 0 ? listItem.icon.color : Material.iconColor
                size: 24
                visible: listItem.leftItem === null && listItem.hasIcon
            }
        }

        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter

            SubheadingLabel {
                text: listItem.text
                color: listItem.textColor
                elide: Text.ElideRight
                maximumLineCount: 1
                wrapMode: Text.NoWrap
                Layout.fillWidth: true
            }
            BodyLabel {
                text: listItem.subText
                color: listItem.subTextColor
                elide: Text.ElideRight
                maximumLineCount: listItem.maximumLineCount - 1
                visible: text !== ""
                Layout.fillWidth: true
            }
        }

        BodyLabel {
            text: listItem.valueText
            color: Material.secondaryTextColor
            visible: text !== ""
            wrapMode: Text.NoWrap
            Layout.alignment: Qt.AlignVCenter
        }

        Item {
            Layout.preferredWidth: childrenRect.width
            Layout.preferredHeight: childrenRect.height
            Layout.alignment: Qt.AlignVCenter
            visible: listItem.rightItem !== null
            children: listItem.rightItem ? [listItem.rightItem] : []
        }
    }
}
