import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls as FluidControls
import VuraroduRozovedo

// A caption over a slider and a spin box that show and edit one value.
FocusScope {
    id: root

    property alias label: caption.text
    property alias decimals: spinbox.decimals
    property alias value: spinbox.value
    property alias from: spinbox.minimumValue
    property alias to: spinbox.maximumValue
    property alias step: slider.stepSize
    property alias color: caption.color
    // The tally of the page that saves the value: a typed number past the limits counts there.
    property alias errorTally: spinbox.errorTally
    readonly property alias hasError: spinbox.hasError
    readonly property alias slider: slider
    readonly property alias spinbox: spinbox

    width: 200
    height: implicitHeight
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    MaterialStyle.containerStyle: MaterialStyle.Outlined

    Column {
        id: column

        width: root.width

        FluidControls.CaptionLabel {
            id: caption

            width: parent.width
            level: 2
            leftPadding: 16
            visible: text !== ""
            color: root.Material.secondaryTextColor
        }

        RowLayout {
            width: parent.width
            spacing: 16

            Controls.Slider {
                id: slider

                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter | Qt.AlignLeft
                from: spinbox.minimumValue
                to: spinbox.maximumValue
                onMoved: spinbox.value = value
            }

            Spinbox {
                id: spinbox

                Layout.alignment: Qt.AlignVCenter | Qt.AlignLeft
                focus: true
                MaterialStyle.containerStyle: root.MaterialStyle.containerStyle
            }
        }
    }

    // Kept after the user has moved the slider, which would end a plain binding.
    Binding {
        target: slider
        property: "value"
        value: spinbox.value
    }
}
