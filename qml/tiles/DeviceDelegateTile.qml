import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import DateTools 1.0
import Faults 1.0

// The card of one device: a header with the icon circle, the title (address and gateway) and
// the type's name over the card's content area, which the card of each device kind fills.
// Cards only show their row; a click, a press-and-hold and the remove button leave the card
// as signals for the screen that hosts it. The remove button takes one click per aim of the
// pointer (RemovalGuard).
FluidControls.Card {
    id: root

    required property var model
    required property int index
    property string headerTitle: model.address !== undefined && model.address !== null
                                 ? String(model.address) : valueText(model.prettyString)
    property alias icon: deviceIcon
    property alias iconBackground: headerCircle
    default property alias contents: content.data
    property int elevation: 0
    property alias removeButtonVisible: removeButton.visible
    readonly property bool hasError: model.faultCode !== undefined
                                     && model.faultCode !== Fault.FaultNone

    // The fault's text over its age at the server's clock; empty without a fault.
    readonly property string faultLine: hasError
        ? valueText(model.faultCodeString) + "\n"
          + DateTools.formatInterval(DateTools.msecTo(model.faultTime, serverTimeController.time), 2)
        : ""

    signal clicked()
    signal pressAndHold()
    signal removeClicked()

    // A value of the row as text: a number in its shortest form, a key the row lacks as
    // nothing (never "undefined").
    function valueText(value) {
        return value === undefined || value === null ? "" : String(value)
    }

    // Milliseconds as seconds in their shortest form; nothing for a missing value.
    function secondsText(milliseconds) {
        return milliseconds === undefined || milliseconds === null
                ? "" : String(milliseconds / 1000)
    }

    implicitWidth: 272
    implicitHeight: 192
    Material.elevation: elevation

    // A finger rests nowhere: a touch away from the spot of a removal, or after the double-click
    // interval, aims anew as a move of the mouse does; the second tap of a double tap at the
    // spot stays guarded. Seen over the whole card, the remove button included, before what it
    // lands on, and without taking the touch from that.
    Item {
        anchors.fill: parent
        z: 100

        PointHandler {
            id: finger

            acceptedDevices: PointerDevice.TouchScreen
            onActiveChanged: {
                if (active)
                    RemovalGuard.touchAt(root.Window.window, finger.point.scenePosition)
            }
        }
    }

    ItemDelegate {
        id: cardDelegate
        objectName: "cardDelegate"
        anchors.fill: parent
        onPressed: RemovalGuard.pointerAt(root.Window.window,
                                          cardDelegate.mapToItem(null, pressX, pressY))
        onClicked: root.clicked()
        onPressAndHold: root.pressAndHold()

        // The pointer moving over the card frees the spot of a removal.
        HoverHandler {
            onPointChanged: RemovalGuard.pointerAt(root.Window.window, point.scenePosition)
        }
    }

    Item {
        id: header
        objectName: "cardHeader"

        anchors.top: parent.top
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: removeButton.left
        anchors.rightMargin: 16
        height: 72

        Rectangle {
            id: headerCircle
            objectName: "headerCircle"

            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 20
            antialiasing: true
            color: Material.color(Material.Grey, Material.Shade100)
            Material.theme: FluidControls.Color.isDarkColor(color) ? Material.Dark : Material.Light

            FluidControls.Icon {
                id: deviceIcon
                objectName: "deviceIcon"

                anchors.centerIn: parent
                source: ""
                visible: source.toString() !== ""
            }
        }

        // Title and type name wrap onto a second line each rather than being cut: the card
        // is narrow for a gateway's name or a meter's full type name.
        Column {
            id: titles

            anchors.left: parent.left
            anchors.leftMargin: headerCircle.visible ? 56 : 0
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter

            FluidControls.TitleLabel {
                id: titleLabel
                objectName: "titleLabel"

                width: parent.width
                font.pixelSize: 15
                lineHeight: 0.9
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                text: {
                    const parts = []
                    if (root.headerTitle !== "")
                        parts.push(root.headerTitle)
                    if (root.model.hasRadio && !root.model.isRadioValid)
                        parts.push(qsTr("Нет передатчика"))
                    else if (root.model.radioString)
                        parts.push(root.model.radioString)
                    return parts.join(", ")
                }
            }

            FluidControls.DialogLabel {
                objectName: "subtitleLabel"

                width: parent.width
                font.pixelSize: 13
                lineHeight: 0.9
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: root.model.isRadioValid ? Material.secondaryTextColor
                                               : Material.color(Material.Red, Material.Shade500)
                text: root.model.typeInfo ? root.valueText(root.model.typeInfo.name) : ""
            }
        }
    }

    ToolButton {
        id: removeButton
        objectName: "removeButton"

        anchors.right: parent.right
        anchors.verticalCenter: header.verticalCenter
        icon.source: FluidControls.Utils.iconUrl("navigation/close")
        // A click at the spot of the removal before, with no move of the pointer since, falls
        // on the card that took the removed one's place: it removes nothing.
        onClicked: {
            if (RemovalGuard.take(root.Window.window,
                                  removeButton.mapToItem(null, removeButton.pressX, removeButton.pressY)))
                root.removeClicked()
        }

        HoverHandler {
            onPointChanged: RemovalGuard.pointerAt(root.Window.window, point.scenePosition)
        }
    }

    FluidControls.ThinDivider {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: header.bottom
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: Material.dividerColor
    }

    Item {
        id: content
        objectName: "cardContent"

        anchors.top: header.bottom
        anchors.topMargin: 1
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
