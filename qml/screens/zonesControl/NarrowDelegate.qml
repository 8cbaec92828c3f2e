import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import controls 1.0

// A zone's row on a narrow window: name and automatic-mode switch on one line, the brightness
// figure and slider or the zone's property controls below.
Item {
    id: row

    required property var model
    required property int index
    // The zone list, whose sequences the row runs.
    property var list

    // A toggled switch keeps its place until the zone's mode changes on the server.
    readonly property bool zoneManual: model.manual
    // No device of the zone reports a power and no controls run on it: nothing to switch, so
    // neither mode nor power is offered.
    readonly property bool switchless: model.hasPower === false && propertyControl.count === 0

    onZoneManualChanged: autoSwitch.checked = Qt.binding(() => !row.model.manual)
    objectName: "zoneRow_" + model.name
    // The list's width: the list's content item would take its width from the rows.
    width: ListView.view ? ListView.view.width : 120
    height: Math.max(96, column.implicitHeight)

    Column {
        id: column

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Row {
            width: parent.width
            spacing: 8

            FluidControls.SubheadingLabel {
                anchors.verticalCenter: parent.verticalCenter
                width: autoSwitch.visible ? parent.width - 8 - autoSwitch.width : parent.width
                elide: Text.ElideRight
                text: row.model.name
            }

            Controls.Switch {
                id: autoSwitch
                objectName: "autoSwitch"

                text: qsTr("Авто режим")
                visible: !row.switchless
                checked: !row.model.manual
                onToggled: row.list.setAuto(row.model.uid, checked)
            }
        }

        Row {
            width: parent.width
            spacing: 8
            visible: propertyControl.count === 0 && !row.switchless

            FluidControls.DialogLabel {
                objectName: "brightnessFigure"
                width: 48
                height: 32
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: brightnessSlider.currentValue + "%"
            }

            TarvikBrightnessSlider {
                id: brightnessSlider
                objectName: "brightnessSlider"

                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 56
                value: row.model.power
                enabled: row.model.manual
                onPressedChanged: {
                    // Held by a drag or an arrow key, the slider keeps the user's value: a power
                    // published before the release would take its place and be all it sends.
                    if (pressed) {
                        value = value
                        return
                    }
                    row.list.releaseSlider(row.model.uid, value, row.model.power)
                    // The slider shows the zone's power again until the server publishes it.
                    value = Qt.binding(() => row.model.power)
                }
            }
        }

        FluidControls.BodyLabel {
            objectName: "nothingToSwitch"
            width: parent.width
            visible: row.switchless
            level: 2
            color: Material.secondaryTextColor
            text: qsTr("Нет устройств для управления")
        }

        BrightnessPropertyControl {
            id: propertyControl
            objectName: "rowPropertyControl"

            width: parent.width
            height: implicitHeight
            zoneUids: [row.model.uid]
            manualMode: !autoSwitch.checked
            rowHeight: 72
        }
    }

    FluidControls.ThinDivider {
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
    }
}
