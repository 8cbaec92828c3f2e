import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls as FluidControls
import colors 1.0

// The card of a beacon: whether it is heard, for how long it has been active or silent, its
// signal (fading over 30 silent seconds), its name and its waiting interval.
DeviceDelegateTile {
    id: tile
    objectName: "beaconTile"

    readonly property var stateData: model.state
    readonly property var deviceData: model.data
    property bool active: stateData ? stateData.active === true : false
    readonly property string beaconName: deviceData ? valueText(deviceData.name) : ""

    signal editRequested(string uid)

    // "Активен: >5 мин": the whole count of the largest unit the time passes.
    function activityText(active, activeTime, inactiveTime) {
        let time = Number(active ? activeTime : inactiveTime) || 0
        let unit = qsTr("с")
        if (time > 60) {
            time /= 60
            unit = qsTr("мин")
            if (time > 60) {
                time /= 60
                unit = qsTr("ч")
                if (time > 24) {
                    time /= 24
                    unit = qsTr("д")
                }
            }
        }
        return (active ? qsTr("Активен") : qsTr("Неактивен")) + ": "
                + qsTr(">%1 %2").arg(String(Math.floor(time))).arg(unit)
    }

    icon.source: FluidControls.Utils.iconUrl("device/wifi_tethering")
    iconBackground.color: "white"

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
                objectName: "indicatorRect"
                width: parent.width
                height: 48
                antialiasing: true
                border.width: 1
                border.color: Material.dividerColor
                radius: 8
                color: tile.stateData && tile.stateData.active === true ? Colors.green : Colors.grey
            }

            FluidControls.CaptionLabel {
                objectName: "activityLabel"
                width: parent.width
                color: Material.secondaryTextColor
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.NoWrap
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 8
                text: tile.stateData
                      ? tile.activityText(tile.stateData.active === true, tile.stateData.activeTime,
                                          tile.stateData.inactiveTime)
                      : ""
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
                visible: tile.beaconName !== ""
                text: qsTr("Название")
            }
            FluidControls.DialogLabel {
                objectName: "nameLabel"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                visible: tile.beaconName !== ""
                text: tile.beaconName
            }
            Item {
                implicitWidth: 1
                implicitHeight: 4
                visible: tile.beaconName !== ""
            }
            FluidControls.CaptionLabel {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                color: Material.secondaryTextColor
                text: qsTr("Интервал ожидания")
            }
            FluidControls.DialogLabel {
                objectName: "intervalLabel"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                text: tile.secondsText(tile.deviceData ? tile.deviceData.inactivityInterval
                                                       : undefined) + " " + qsTr("c")
            }
        }
    }
}
