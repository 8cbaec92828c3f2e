import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls

// A colour of the Material palette in two steps: one of 19 hues, then one of its 14 shades.
FocusScope {
    id: picker

    property int selectedColor: Material.Red
    property int selectedShade: Material.Shade500
    readonly property color shadedColor: Material.color(selectedColor, selectedShade)
    readonly property var colors: [
        Material.Red, Material.Pink, Material.Purple, Material.DeepPurple, Material.Indigo,
        Material.Blue, Material.LightBlue, Material.Cyan, Material.Teal, Material.Green,
        Material.LightGreen, Material.Lime, Material.Yellow, Material.Amber, Material.Orange,
        Material.DeepOrange, Material.Brown, Material.Grey, Material.BlueGrey
    ]
    readonly property var shades: [
        Material.Shade50, Material.Shade100, Material.Shade200, Material.Shade300,
        Material.Shade400, Material.Shade500, Material.Shade600, Material.Shade700,
        Material.Shade800, Material.Shade900, Material.ShadeA100, Material.ShadeA200,
        Material.ShadeA400, Material.ShadeA700
    ]
    readonly property alias colorGrid: colorGrid
    readonly property alias shadeGrid: shadeGrid

    signal colorSelected(color color)

    implicitWidth: state === "color" ? colorGrid.implicitWidth : shadeGrid.implicitWidth
    implicitHeight: state === "color" ? colorGrid.implicitHeight : shadeGrid.implicitHeight
    width: implicitWidth
    height: implicitHeight
    state: "color"

    component Swatch: Controls.ToolButton {
        id: swatch

        property color swatchColor

        // Marked by a binding to the choice; a checkable button would replace the binding with
        // its own toggling on the first click.
        checkable: false

        Rectangle {
            z: -1
            anchors.centerIn: parent
            width: 38
            height: 38
            radius: width / 2
            antialiasing: true
            color: swatch.swatchColor
            scale: swatch.checked ? 0.8 : 1

            Behavior on scale {
                ScaleAnimator { duration: FluidControls.Units.mediumDuration }
            }
            Behavior on color {
                ColorAnimation { duration: FluidControls.Units.mediumDuration }
            }
        }
    }

    Grid {
        id: colorGrid

        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        columns: Math.max(1, Math.floor(picker.width / 48))

        Repeater {
            model: picker.colors

            Swatch {
                objectName: "hue" + index
                swatchColor: picker.Material.color(modelData, Material.Shade500)
                checked: modelData === picker.selectedColor
                onClicked: {
                    picker.selectedColor = modelData;
                    picker.state = "shade";
                }
            }
        }
    }

    Grid {
        id: shadeGrid

        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        columns: Math.max(1, Math.floor(picker.width / 48))

        Repeater {
            model: picker.shades

            Swatch {
                objectName: "shade" + index
                swatchColor: picker.Material.color(picker.selectedColor, modelData)
                checked: modelData === picker.selectedShade
                onClicked: {
                    picker.selectedShade = modelData;
                    picker.colorSelected(picker.shadedColor);
                }
            }
        }
    }

    states: [
        State {
            name: "color"
            PropertyChanges { target: colorGrid; visible: true; opacity: 1; z: 2 }
            PropertyChanges { target: shadeGrid; visible: false; opacity: 0; z: 1 }
        },
        State {
            name: "shade"
            PropertyChanges { target: colorGrid; visible: false; opacity: 0; z: 1 }
            PropertyChanges { target: shadeGrid; visible: true; opacity: 1; z: 2 }
        }
    ]

    transitions: [
        Transition {
            from: "color"
            to: "shade"
            SequentialAnimation {
                PropertyAction { target: shadeGrid; property: "visible"; value: true }
                NumberAnimation { targets: [colorGrid, shadeGrid]; property: "opacity"; duration: 200 }
                PropertyAction { target: colorGrid; property: "visible"; value: false }
            }
        },
        Transition {
            from: "shade"
            to: "color"
            SequentialAnimation {
                PropertyAction { target: colorGrid; property: "visible"; value: true }
                NumberAnimation { targets: [colorGrid, shadeGrid]; property: "opacity"; duration: 200 }
                PropertyAction { target: shadeGrid; property: "visible"; value: false }
            }
        }
    ]
}
