import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FluidControls

// An option row: the whole row toggles the option, and its box (on the left on wide rows)
// follows the row's checked.
FluidControls.ListItem {
    id: row

    property bool leftCheckbox: width > 600
    property alias checkboxItem: box

    leftPadding: 16
    rightPadding: 16
    checkable: true
    // The row is the option's one stop of Tab, and Space on it toggles the option: a list row
    // takes no keyboard of its own.
    focusPolicy: Qt.StrongFocus
    // The row's own look, without the shade that a checked list row would get.
    background: Rectangle {
        color: row.down || row.hovered
               ? Qt.rgba(row.Material.foreground.r, row.Material.foreground.g,
                         row.Material.foreground.b, 0.06)
               : "transparent"

        FluidControls.ThinDivider {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: row.dividerInset
            visible: row.showDivider
        }
    }
    leftItem: leftCheckbox ? holder : null
    rightItem: leftCheckbox ? null : holder

    Item {
        id: holder
        objectName: "checkboxHolder"
        width: 24
        height: 24

        Controls.CheckBox {
            id: box
            anchors.centerIn: parent
            padding: 0
            hoverEnabled: false
            // The row takes the keyboard: a box of its own would be a second stop of Tab on
            // the same option, with a mark too small to see.
            focusPolicy: Qt.NoFocus
            checked: row.checked
            Material.accent: row.Material.theme === Material.Dark
                             ? row.Material.switchCheckedHandleColor : row.Material.accent
            onClicked: row.toggle()

            // The box toggles itself on a click, which would break the binding above.
            Binding on checked {
                value: row.checked
                restoreMode: Binding.RestoreNone
            }
        }
    }
}
