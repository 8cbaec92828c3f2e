import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM

// The panel buttons the current camera point lists, as a strip of tool buttons over the 3D
// scene. Releasing a press asks the server to switch the button; the look follows what the
// server publishes.
Item {
    id: root

    property var cameraButtons: []
    property color backgroundColor: "#ff313c43"
    readonly property alias list: buttonsList

    implicitHeight: 48
    height: implicitHeight
    Material.theme: Material.Dark

    Rectangle {
        x: 0
        y: 0
        height: root.height
        width: Math.min(buttonsList.width, buttonsList.contentWidth) + 32
        visible: buttonsList.contentWidth > 0
        radius: 16
        color: root.backgroundColor
        opacity: 0.5
        layer.enabled: true
        layer.effect: ElevationEffect {
            elevation: 1
        }
    }

    ListView {
        id: buttonsList
        objectName: "view3DButtonsList"

        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        orientation: ListView.Horizontal
        spacing: 0
        interactive: contentWidth > width
        boundsBehavior: Flickable.StopAtBounds
        model: root.cameraButtons

        delegate: Item {
            id: slot

            required property var modelData
            // The entry goes before its delegate while the list is replaced.
            readonly property var entry: modelData ?? {}
            readonly property var button: observer.item
            readonly property bool shown: !!button && button.visible === true
            readonly property string label: (entry.text ?? "") !== "" ? entry.text
                                           : button ? String(button.name) : ""

            objectName: "view3DButtonSlot_" + (entry.uid ?? "")
            height: 48
            width: shown ? Math.max(64, toolButton.implicitWidth) : 0
            visible: shown

            EM.ModelItemObserver {
                id: observer
                sourceModel: buttonsListModel
                followRoleName: "uid"
                followValue: slot.entry.uid ?? ""
                followItemAfterSort: true
            }

            ToolButton {
                id: toolButton
                objectName: "view3DPanelButton"

                readonly property bool hasIcon: (slot.entry.icon ?? "") !== ""

                anchors.centerIn: parent
                text: hasIcon ? "" : slot.label
                icon.source: hasIcon ? FluidControls.Utils.iconUrl(slot.entry.icon) : ""
                checkable: slot.button ? slot.button.toggle === true : false
                highlighted: pressed
                ToolTip.text: slot.label
                ToolTip.delay: Qt.styleHints.mousePressAndHoldInterval
                ToolTip.visible: slot.label !== "" && (Qt.styleHints.useHoverEffects ? hovered : pressed)

                // A click flips a toggle's look at once; the published state settles it.
                Binding on checked {
                    value: slot.button ? slot.button.toggle === true && slot.button.state !== 0 : false
                }

                // A release over the button; one dragged off first is no press.
                onClicked: {
                    const state = slot.button ? slot.button.state : 0
                    buttonsListModel.setButtonState(slot.entry.uid, state ? 0 : 1)
                }
            }
        }
    }
}
