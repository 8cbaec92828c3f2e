import QtQuick
import QtQuick.Layouts
import QtQuick.Controls as Controls
import QtQuick.Controls.impl
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FluidControls

// A tab drawn in the foreground colour around its bar (70 % for the tabs not current),
// optionally with a close button that asks the bar to remove the tab.
Controls.TabButton {
    id: button

    property bool canRemove: false

    readonly property Item bar: Controls.TabBar.tabBar
    readonly property color surroundingForeground: bar ? bar.Material.foreground
                                                       : parent ? parent.Material.foreground
                                                                : Material.foreground

    width: bar && bar.fixed && bar.count > 0 ? bar.width / bar.count : implicitWidth
    Material.accent: surroundingForeground
    Material.foreground: FluidControls.Color.transparent(surroundingForeground, 0.7)

    contentItem: RowLayout {
        spacing: 0

        IconLabel {
            id: tabIcon
            objectName: "tabIcon"
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: button.spacing
            mirrored: button.mirrored
            display: button.display
            icon: button.icon
            text: button.text
            font: button.font
            color: button.icon.color
        }

        FluidControls.ToolButton {
            id: tabCloseButton
            objectName: "tabCloseButton"
            Layout.alignment: Qt.AlignVCenter
            visible: button.canRemove
            focusPolicy: Qt.NoFocus
            icon.source: FluidControls.Utils.iconUrl("navigation/close")
            icon.width: 16
            icon.height: 16
            onClicked: {
                if (button.bar && button.bar.removePressed)
                    button.bar.removePressed(button.Controls.TabBar.index)
            }
        }
    }
}
