import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls as FluidControls
import controls 1.0

// A zone's row on a wide window: name, automatic-mode switch, and the brightness figure with
// its slider or, for a zone with property controls, those controls.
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
    height: Math.max(64, layout.implicitHeight)

    RowLayout {
        id: layout

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16

        FluidControls.SubheadingLabel {
            Layout.preferredWidth: 200
            Layout.maximumWidth: 200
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

        FluidControls.DialogLabel {
            objectName: "brightnessFigure"
            Layout.minimumWidth: 48
            horizontalAlignment: Text.AlignHCenter
            visible: brightnessSlider.visible
            text: brightnessSlider.currentValue + "%"
        }

        TarvikBrightnessSlider {
            id: brightnessSlider
            objectName: "brightnessSlider"

            Layout.fillWidth: true
            value: row.model.power
            enabled: row.model.manual
            visible: propertyControl.count === 0 && !row.switchless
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

        FluidControls.BodyLabel {
            objectName: "nothingToSwitch"
            Layout.fillWidth: true
            visible: row.switchless
            level: 2
            color: Material.secondaryTextColor
            text: qsTr("Нет устройств для управления")
        }

        BrightnessPropertyControl {
            id: propertyControl
            objectName: "rowPropertyControl"

            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            zoneUids: [row.model.uid]
            manualMode: !autoSwitch.checked
            rowHeight: 72
        }
    }
}
