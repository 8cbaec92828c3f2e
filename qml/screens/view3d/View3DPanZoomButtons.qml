import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls

// Chooses what a drag or pinch over the 3D scene does: rotate, pan or zoom. One of the three
// is always checked.
FocusScope {
    id: root

    enum PressedButton { Rotate = 0, Pan = 1, Zoom = 2 }

    property int button: View3DPanZoomButtons.PressedButton.Rotate
    readonly property alias buttons: buttonsRepeater

    width: 48
    height: column.implicitHeight
    implicitHeight: column.implicitHeight
    // Fixed: a column is as wide as its buttons, which are as wide as the column.
    implicitWidth: 48

    ButtonGroup {
        id: modeGroup
        exclusive: true
    }

    Column {
        id: column
        width: root.width

        Repeater {
            id: buttonsRepeater

            model: [
                { "icon": "qrc:/icons/navigation/rotate-orbit.svg",
                  "tip": qsTr("Режим поворота, зажмите и пертаскивайте рабочую область для поворота сцены"),
                  "value": View3DPanZoomButtons.PressedButton.Rotate },
                { "icon": "qrc:/icons/navigation/move_alt.svg",
                  "tip": qsTr("Режим панорамирования, зажмите и перетаскивайте рабочую область для перемещения по сцене"),
                  "value": View3DPanZoomButtons.PressedButton.Pan },
                { "icon": FluidControls.Utils.iconUrl("action/zoom_in"),
                  "tip": qsTr("Режим масштабирования, зажмите и перетаскивайте рабочую область для изменения масштаба"),
                  "value": View3DPanZoomButtons.PressedButton.Zoom }
            ]

            ToolButton {
                id: modeButton

                required property var modelData
                required property int index

                objectName: "view3DModeButton" + index
                // A size of its own, so the column's implicit width never waits on its width.
                implicitWidth: 48
                implicitHeight: 48
                width: column.width
                height: width
                flat: true
                checkable: true
                checked: index === 0
                highlighted: checked
                ButtonGroup.group: modeGroup
                icon.source: modelData.icon
                icon.width: width - 16
                icon.height: height - 16
                ToolTip.text: modelData.tip
                ToolTip.delay: Qt.styleHints.mousePressAndHoldInterval
                ToolTip.visible: Qt.styleHints.useHoverEffects ? hovered : pressed
                onCheckedChanged: {
                    if (checked)
                        root.button = modelData.value
                }
            }
        }
    }
}
