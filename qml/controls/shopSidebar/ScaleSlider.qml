import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Fluid.Controls 1.1 as FluidControls

// A compact row that steps a scale factor in tenths, with a reset button that shows the scale
// in percent and an optional lock. It scales nothing itself: the owner binds `value` to its
// scale and decides what `locked` means.
RowLayout {
    id: root

    property double value: 1
    property real step: 0.1
    property alias text: label.text
    property real minimumValue: 0.1
    property real maximumValue: 4
    property alias locked: lockedCheckbox.checked
    property bool showLockButton: true

    signal lockButtonClicked(bool locked)

    // Steps on the tenth grid: the product by ten is taken to the nearest whole number (halves
    // upwards) so that a value off the grid lands on it and binary fractions do not pile up.
    function decrease() {
        if (value >= minimumValue + step)
            value = Math.round(value * 10 - step * 10) / 10
    }
    function increase() {
        if (value <= maximumValue - step)
            value = Math.round(value * 10 + step * 10) / 10
    }
    // Whole percent, rounded down; the small allowance keeps a tenth such as 2.3, whose binary
    // product by 100 falls just short of 230, from showing one percent too few.
    function percentText(scale) {
        return Math.floor(scale * 100 + 1e-9) + "%"
    }

    Layout.preferredHeight: 48
    Layout.preferredWidth: parent ? parent.width - 32 : implicitWidth
    Layout.alignment: Qt.AlignHCenter

    ToolButton {
        id: lockedCheckbox
        objectName: "scaleLockButton"
        visible: root.showLockButton
        checkable: true
        checked: false
        icon.source: FluidControls.Utils.iconUrl(checked ? "action/lock" : "action/lock_open")
        Layout.alignment: Qt.AlignVCenter
        onClicked: root.lockButtonClicked(checked)
    }

    FluidControls.DialogLabel {
        id: label
        text: qsTr("Масштаб")
        visible: text !== ""
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
    }

    ToolButton {
        objectName: "scaleDecreaseButton"
        enabled: !root.locked
        icon.source: FluidControls.Utils.iconUrl("content/remove")
        Layout.alignment: Qt.AlignVCenter
        onClicked: root.decrease()
    }

    Button {
        id: scaleReset
        objectName: "scaleResetButton"
        flat: true
        enabled: !root.locked
        text: root.percentText(root.value)
        Layout.alignment: Qt.AlignVCenter
        onClicked: root.value = 1
    }

    ToolButton {
        objectName: "scaleIncreaseButton"
        enabled: !root.locked
        icon.source: FluidControls.Utils.iconUrl("content/add")
        Layout.alignment: Qt.AlignVCenter
        onClicked: root.increase()
    }
}
