import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import ZonePropertyControlsModel 1.0

// The controls that the active actions of some zones offer, one row each: buttons, a switch,
// a slider or a menu. A user's change is sent to the actions and the row then shows what the
// server publishes, never the pick itself.
ListView {
    id: root

    property int rowHeight: 96
    required property var zoneUids
    required property bool manualMode
    readonly property alias propertyControlModel: propertyControlModel

    // Position p of a control stands for min + p × step.
    function positionOf(value, min, step) {
        return step > 0 ? Math.round((Number(value) - min) / step) : 0
    }

    contentHeight: rowHeight * count
    implicitHeight: rowHeight * count + 1
    interactive: contentHeight > height
    boundsBehavior: Flickable.StopAtBounds
    visible: count > 0
    clip: true

    model: ZonePropertyControlsModel {
        id: propertyControlModel
        manual: root.manualMode
        selectedZones: root.zoneUids
    }

    delegate: Loader {
        id: row

        required property int index
        required property var model
        readonly property var options: model["enum"] ? model["enum"] : []
        readonly property real minimum: Number(model.min)
        readonly property real maximum: Number(model.max)
        readonly property real step: Number(model.step)
        readonly property int position: root.positionOf(model.value, minimum, step)

        function send(value) {
            propertyControlModel.setPropertyValue(index, value)
        }

        objectName: "propertyRow" + index
        width: ListView.view ? ListView.view.width : 0
        height: root.rowHeight
        sourceComponent: {
            switch (model.control) {
            case ZonePropertyControlsModel.ControlButtons: return buttonsRow
            case ZonePropertyControlsModel.ControlSwitch: return switchRow
            case ZonePropertyControlsModel.ControlSlider: return sliderRow
            case ZonePropertyControlsModel.ControlMenu: return menuRow
            default: return null
            }
        }

        Component {
            id: buttonsRow

            Item {
                RowCaption {
                    id: caption
                    text: row.model.description
                }

                Row {
                    id: buttons
                    objectName: "propertyButtons"

                    anchors.top: caption.bottom
                    anchors.topMargin: 4
                    anchors.bottom: parent.bottom
                    width: parent.width
                    spacing: 8

                    Repeater {
                        model: row.options

                        Controls.Button {
                            required property int index
                            required property string modelData
                            readonly property real buttonValue: row.minimum + row.step * index

                            width: (buttons.width - buttons.spacing * (row.options.length - 1))
                                   / Math.max(1, row.options.length)
                            height: buttons.height
                            topInset: 0
                            text: modelData
                            highlighted: Math.abs(buttonValue - Number(row.model.value)) < row.step / 2
                            Material.accent: root.darkWindow ? root.Material.switchCheckedHandleColor
                                                             : root.Material.accentColor
                            EM.MaterialStyle.roundedScale: EM.MaterialStyle.MediumScale
                            onClicked: row.send(buttonValue)
                        }
                    }
                }
            }
        }

        Component {
            id: switchRow

            Item {
                readonly property bool on: Math.abs(Number(row.model.value) - row.maximum) < row.step / 2

                RowCaption {
                    text: row.model.description
                    horizontalAlignment: Text.AlignRight
                    anchors.rightMargin: 12
                }

                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8

                    ValueText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.position >= 0 && row.position < row.options.length
                              ? row.options[row.position]
                              : String(parent.parent.on ? row.maximum : row.minimum)
                    }

                    Controls.Switch {
                        id: toggle
                        objectName: "propertySwitch"

                        anchors.verticalCenter: parent.verticalCenter
                        checked: parent.parent.on
                        Material.theme: root.darkWindow || !root.hasWindow ? Material.Dark : Material.Light
                        onToggled: {
                            row.send(checked ? row.maximum : row.minimum)
                            // Back to what the server holds until it publishes the change.
                            checked = Qt.binding(() => toggle.parent.parent.on)
                        }
                    }
                }
            }
        }

        Component {
            id: sliderRow

            Item {
                RowCaption {
                    id: caption
                    text: row.model.description
                }

                Row {
                    anchors.top: caption.bottom
                    anchors.bottom: parent.bottom
                    width: parent.width
                    spacing: 8

                    ValueText {
                        id: figure
                        anchors.verticalCenter: parent.verticalCenter
                        readonly property int shown: Math.round(slider.value)
                        text: shown >= 0 && shown < row.options.length
                              ? row.options[shown] : String(row.minimum + shown * row.step)
                    }

                    Controls.Slider {
                        id: slider
                        objectName: "propertySlider"

                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - figure.width - parent.spacing
                        topPadding: 0
                        from: 0
                        to: Math.max(0, root.positionOf(row.maximum, row.minimum, row.step))
                        stepSize: 1
                        snapMode: Controls.Slider.SnapAlways
                        live: true
                        value: row.position
                        onPressedChanged: {
                            // Held by a drag or an arrow key (a key raises the slider's press
                            // until the key's release), the slider keeps what the user sets: a
                            // value published meanwhile would take its place, and the release
                            // would send that one instead of the user's.
                            if (pressed) {
                                value = value
                                return
                            }
                            row.send(row.minimum + Math.round(value) * row.step)
                            value = Qt.binding(() => row.position)
                        }
                    }
                }
            }
        }

        Component {
            id: menuRow

            Item {
                EM.MenuField {
                    id: menu
                    objectName: "propertyMenu"

                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 6
                    EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                    label: row.model.description
                    model: row.options
                    selectedIndex: row.position
                    onItemSelected: index => {
                        row.send(row.minimum + index * row.step)
                        // The field keeps showing the server's value, not the pick.
                        selectedIndex = Qt.binding(() => row.position)
                    }
                }
            }
        }
    }

    readonly property bool hasWindow: Controls.ApplicationWindow.window !== null
    readonly property bool darkWindow: hasWindow
                                       && Controls.ApplicationWindow.window.contentItem
                                       && Controls.ApplicationWindow.window.contentItem.Material.theme === Material.Dark

    component RowCaption: FluidControls.BodyLabel {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        level: 1
        color: Material.secondaryTextColor
        font.capitalization: Font.AllUppercase
        elide: Text.ElideRight
    }

    component ValueText: FluidControls.BodyLabel {
        objectName: "propertyValueText"
        level: 2
        color: Material.secondaryTextColor
        font.capitalization: Font.AllUppercase
        horizontalAlignment: Text.AlignHCenter
        width: Math.max(48, implicitWidth)
    }
}
