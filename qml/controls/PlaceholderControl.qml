import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls

// The empty-state cover of a view: the product logo (or an icon), a title, an explanation and
// one flat button. It fills its parent and takes every press and click, so nothing under it
// reacts while it is shown, even with the button hidden.
Rectangle {
    id: root

    property alias text: placeholder.subText
    property alias title: placeholder.text
    property alias icon: placeholder.icon
    property alias button: button
    property alias control: placeholder

    signal clicked()

    color: parent ? parent.Material.backgroundColor : Material.backgroundColor
    anchors.fill: parent
    implicitHeight: placeholder.topPadding + placeholder.bottomPadding
                    + placeholder.implicitHeight + (8 + button.implicitHeight) * 2

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        preventStealing: true
        onWheel: wheel => wheel.accepted = true
    }

    FluidControls.Placeholder {
        id: placeholder

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: implicitHeight
        icon.source: "qrc:/icons/tarvik/logo.svg"
        // The logo's drawing sits right of its optical centre.
        icon.transform: Translate {
            x: placeholder.icon.source.toString() === "qrc:/icons/tarvik/logo.svg" ? -5 : 0
        }
    }

    Button {
        id: button

        objectName: "placeholderButton"
        anchors.top: placeholder.bottom
        anchors.topMargin: 8
        anchors.horizontalCenter: placeholder.horizontalCenter
        flat: true
        highlighted: true
        text: qsTr("Добавить")
        onClicked: root.clicked()
    }
}
