import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls as FluidControls
import Backend 1.0

// The app-bar button with the current connection's name and the server's clock; a click opens
// the drawer of saved connections under it. Narrow windows hide it (the mobile sidebar then
// offers the drawer).
ItemDelegate {
    id: button

    readonly property bool compact: Window.window && Window.window.contentItem
                                    ? Window.window.contentItem.width < 960 : false
    readonly property string serverTimeText: {
        const time = serverTimeController.time;
        return time && !isNaN(time.getTime()) ? time.toLocaleString(button.locale, "yyyy-MM-dd HH:mm")
                                               : "";
    }

    visible: !compact
    // As wide as the name needs, within bounds: a short name keeps the tabs where they were,
    // a long one leaves the bar's tabs most of it.
    implicitWidth: Math.max(200, Math.min(400, leftPadding + contentItem.implicitWidth + rightPadding))
    height: parent ? parent.height : implicitHeight
    topPadding: 0
    bottomPadding: 0

    onClicked: connectionsDrawer.openAndStretch(button)

    contentItem: RowLayout {
        spacing: 16

        ColumnLayout {
            spacing: 0
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.alignment: Qt.AlignVCenter

            FluidControls.TitleLabel {
                objectName: "connectionDisplayName"
                level: 1
                // The app bar's own text colour.
                color: button.Material.foreground
                text: button.text
                // A name cut where it must be keeps its beginning, by which it is told apart.
                elide: Text.ElideRight
                wrapMode: Text.NoWrap
                maximumLineCount: 1
                verticalAlignment: Text.AlignVCenter
                Layout.fillWidth: true
            }

            FluidControls.CaptionLabel {
                objectName: "connectionDisplayTime"
                text: button.serverTimeText
                color: button.Material.foreground
                opacity: 0.8
                elide: Text.ElideLeft
                wrapMode: Text.NoWrap
                maximumLineCount: 1
                visible: Backend.status === Backend.Connected && text !== ""
                Layout.fillWidth: true
            }
        }

        FluidControls.Icon {
            name: "navigation/arrow_drop_down"
            color: button.Material.foreground
            Layout.alignment: Qt.AlignCenter
            Layout.rightMargin: 8
        }
    }
}
