import QtQuick
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FluidControls

// The page's actions on what is selected on the plan, one list row per action. A row fades in
// while its action is visible and out before it leaves the column; a visible but disabled
// action stays at low opacity and ignores clicks.
Column {
    id: root

    default property list<FluidControls.Action> buttons

    clip: true
    height: implicitHeight

    Behavior on height {
        SmoothedAnimation { duration: 120 }
    }

    add: Transition {
        SmoothedAnimation { property: "y"; duration: 120 }
    }
    move: Transition {
        SmoothedAnimation { property: "y"; duration: 120 }
    }

    Repeater {
        model: root.buttons

        FluidControls.ListItem {
            id: row

            required property FluidControls.Action modelData

            objectName: "shopEditButton"
            width: root.width
            text: modelData.text
            icon.source: modelData.icon.source
            enabled: modelData.enabled && modelData.visible
            icon.color: enabled ? modelData.icon.color : Material.iconDisabledColor
            // Starts hidden and transparent: a visible action fades in when the column is made.
            visible: false
            opacity: 0
            onClicked: modelData.triggered(row)

            Behavior on icon.color {
                ColorAnimation { duration: 200 }
            }

            states: [
                State {
                    name: "hidden"
                    when: !row.modelData.visible
                    PropertyChanges { target: row; opacity: 0 }
                },
                State {
                    name: "shown"
                    when: row.modelData.visible
                    PropertyChanges { target: row; opacity: row.modelData.enabled ? 1 : 0.3 }
                }
            ]
            transitions: [
                Transition {
                    to: "hidden"
                    SequentialAnimation {
                        NumberAnimation { target: row; property: "opacity"; duration: 80 }
                        PropertyAction { target: row; property: "visible"; value: false }
                    }
                },
                Transition {
                    to: "shown"
                    SequentialAnimation {
                        PropertyAction { target: row; property: "visible"; value: true }
                        NumberAnimation { target: row; property: "opacity"; duration: 80 }
                    }
                }
            ]
        }
    }
}
