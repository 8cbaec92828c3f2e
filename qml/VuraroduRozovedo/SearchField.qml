import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM

// A text field for filtering lists on every change of its text, with a search icon and a
// button that clears it.
EM.TextField {
    id: field

    property alias clearButton: clearButton

    signal clearButtonClicked()

    label: qsTr("Поиск")
    leftPadding: 52
    rightPadding: clearButton.enabled ? 52 : 16

    Connections {
        target: field.textInput
        function onAccepted() { field.focus = false; }
    }

    FluidControls.Icon {
        anchors.left: field.background.left
        anchors.leftMargin: 12
        anchors.verticalCenter: field.background.verticalCenter
        size: 24
        name: "action/search"
    }

    Item {
        anchors.right: field.background.right
        anchors.rightMargin: 12
        anchors.verticalCenter: field.background.verticalCenter
        width: 24
        height: 24

        Controls.ToolButton {
            id: clearButton

            anchors.centerIn: parent
            icon.source: FluidControls.Utils.iconUrl("navigation/cancel")
            icon.width: 24
            icon.height: 24
            icon.color: Material.iconColor
            opacity: field.text !== "" ? 1 : 0
            enabled: opacity > 0
            onClicked: {
                field.text = "";
                field.focus = false;
                field.clearButtonClicked();
            }

            Behavior on opacity {
                OpacityAnimator { duration: 200 }
            }
        }
    }
}
