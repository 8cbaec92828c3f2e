import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls as FluidControls
import colors 1.0

// The card of a surveillance camera: in alarm (red), armed (green) or idle (grey), since when
// the alarm runs or when it ended, the camera's name or identifier and its fault.
DeviceDelegateTile {
    id: tile
    objectName: "cameraAlarmTile"

    readonly property var stateData: model.state
    readonly property var deviceData: model.data
    readonly property bool alarmed: stateData ? stateData.alarmed === true : false
    readonly property bool armed: stateData ? stateData.armed === true : false
    readonly property string cameraName: deviceData ? valueText(deviceData.name) : ""
    readonly property string alarmTime: stateData
        ? valueText(alarmed ? stateData.alarmStartTime : stateData.alarmEndTime) : ""

    signal editRequested(string uid)

    icon.source: FluidControls.Utils.iconUrl("av/videocam")
    iconBackground.color: hasError ? Material.color(Material.Red, Material.Shade600) : "white"

    Item {
        id: left

        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.horizontalCenter
        anchors.leftMargin: 16
        anchors.topMargin: 16
        anchors.bottomMargin: 16
        anchors.rightMargin: 8

        Column {
            anchors.centerIn: parent
            width: parent.width

            Rectangle {
                id: indicatorRect
                objectName: "indicatorRect"

                width: parent.width
                height: 48
                antialiasing: true
                border.width: 1
                border.color: Material.dividerColor
                radius: 8
                color: tile.alarmed ? Colors.red : tile.armed ? Colors.green : Colors.grey

                FluidControls.CaptionLabel {
                    objectName: "alarmLabel"
                    anchors.fill: parent
                    anchors.margins: 4
                    font.capitalization: Font.AllUppercase
                    font.pixelSize: 26
                    fontSizeMode: Text.Fit
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.NoWrap
                    visible: tile.alarmed
                    Material.theme: FluidControls.Color.isDarkColor(indicatorRect.color)
                                    ? Material.Dark : Material.Light
                    text: qsTr("Тревога")
                }
            }

            FluidControls.CaptionLabel {
                objectName: "errorIndicator"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                lineHeight: 1
                lineHeightMode: Text.ProportionalHeight
                color: Material.color(Material.Red, Material.Shade500)
                visible: tile.hasError
                text: tile.faultLine
            }

            TileSignalIndicator {
                objectName: "signalIndicator"
                model: tile.model
                readonly property real silent: tile.stateData
                                               ? Number(tile.stateData.inactiveTime) || 0 : 0
                visible: tile.stateData !== undefined && tile.stateData !== null
                         && tile.stateData.hasOwnProperty("rssidBm")
                         && tile.stateData.rssidBm !== 0 && silent < 30
                opacity: 1 - Math.min(silent / 30, 1)
            }
        }
    }

    Item {
        id: right

        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.horizontalCenter
        anchors.leftMargin: 8
        anchors.topMargin: 16
        anchors.bottomMargin: 16
        anchors.rightMargin: 16

        ColumnLayout {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            spacing: 0

            FluidControls.CaptionLabel {
                objectName: "nameCaption"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                color: Material.secondaryTextColor
                text: tile.cameraName !== "" ? qsTr("Название") : qsTr("Идентификатор")
            }
            FluidControls.DialogLabel {
                objectName: "nameLabel"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                text: tile.cameraName !== "" ? tile.cameraName : tile.valueText(tile.model.address)
            }
            Item {
                implicitWidth: 1
                implicitHeight: 4
                visible: alarmTimeLabel.visible
            }
            FluidControls.CaptionLabel {
                id: alarmTimeLabel
                objectName: "alarmTimeLabel"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                color: Material.secondaryTextColor
                visible: tile.alarmTime !== ""
                text: tile.alarmed ? qsTr("Тревога с") : qsTr("Отбой тревоги с")
            }
            FluidControls.DialogLabel {
                objectName: "alarmTime"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                // A whole time stamp rather than a cut one, while it can be read.
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 12
                visible: alarmTimeLabel.visible
                text: tile.alarmTime
            }
        }
    }
}
