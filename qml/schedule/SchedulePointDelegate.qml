import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM

// One point of a day's timeline: its colour, start, length and actions. A click opens the
// point, and so do Enter and Space on the row that Tab reached; the menu button asks for the
// row menu, and a long press lifts the row so that it can be dragged over the others,
// exchanging its actions with theirs while every start time stays.
// Uses formatTime, formatDuration, swapPoints and pointsModel of the day editor that creates it.
MouseArea {
    id: root

    required property var model
    required property int index
    property var modelHandle: model
    property bool selected: ListView.isCurrentItem
    property bool held: false
    property int modelIndex: index
    // The model's last point ends at 23:59:59 and lasts through that second, to midnight.
    readonly property bool lastOfDay: ListView.view !== null && index === ListView.view.count - 1

    signal menuClicked(Item button)

    objectName: "pointRow " + index

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    height: delegateBackground.height
    implicitHeight: delegateBackground.implicitHeight
    hoverEnabled: true
    activeFocusOnTab: true
    z: held ? 20 : 10
    drag.target: held ? delegateBackground : null
    drag.axis: Drag.YAxis

    // The keys open the point as a click does: the day editor's click handler takes no
    // mouse event's details.
    Keys.onReturnPressed: root.clicked(null)
    Keys.onEnterPressed: root.clicked(null)
    Keys.onSpacePressed: root.clicked(null)

    onPressAndHold: held = true
    onReleased: {
        if (!held)
            return
        held = false
        delegateBackground.y = 0
    }

    Rectangle {
        id: delegateBackground

        objectName: "pointBackground"
        width: root.width
        height: delegateContent.implicitHeight + 2 * FluidControls.Units.smallSpacing
        implicitHeight: height
        anchors.verticalCenter: parent.verticalCenter
        color: root.Material.theme === Material.Light ? "white"
               : root.held ? Qt.tint(root.Material.backgroundColor, Qt.rgba(1, 1, 1, 0.11))
                           : root.Material.backgroundColor

        Drag.active: root.drag.active
        Drag.source: root
        Drag.hotSpot.x: width / 2
        Drag.hotSpot.y: height / 2

        states: State {
            when: delegateBackground.Drag.active

            ParentChange {
                target: delegateBackground
                parent: root.ListView.view
            }
            AnchorChanges {
                target: delegateBackground
                anchors.verticalCenter: undefined
            }
        }

        FluidControls.Card {
            anchors.fill: parent
            z: -1
            enabled: root.held
            Material.elevation: root.held ? 6 : 0

            Behavior on Material.elevation {
                NumberAnimation { duration: 100 }
            }
        }

        Rectangle {
            objectName: "pointColour"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: 40
            antialiasing: true
            color: root.model.color
        }

        Column {
            id: delegateContent

            width: parent.width

            Item {
                id: header

                width: parent.width
                height: 72

                FluidControls.TitleLabel {
                    id: timeLabel

                    objectName: "pointTime"
                    anchors.left: parent.left
                    anchors.leftMargin: 32 + 40
                    anchors.right: refreshButton.left
                    anchors.baseline: parent.top
                    anchors.baselineOffset: 34
                    elide: Text.ElideRight
                    text: formatTime(root.model.hour, root.model.minute, root.model.second)
                }

                FluidControls.DialogLabel {
                    id: durationLabel

                    objectName: "pointDuration"
                    anchors.left: parent.left
                    anchors.leftMargin: 32 + 40
                    anchors.right: refreshButton.left
                    anchors.baseline: parent.top
                    anchors.baselineOffset: 34 + 22
                    elide: Text.ElideRight
                    text: qsTr("Длительность") + ": "
                          + formatDuration(root.model.duration + (root.lastOfDay ? 1 : 0))
                }

                Controls.ToolButton {
                    id: refreshButton

                    objectName: "pointMenuButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    display: Controls.AbstractButton.IconOnly
                    text: qsTr("Меню")
                    icon.source: FluidControls.Utils.iconUrl("navigation/more_vert")
                    icon.color: Material.iconColor
                    onClicked: root.menuClicked(refreshButton)
                }
            }

            FluidControls.SubheadingLabel {
                id: descr

                objectName: "pointDescription"
                x: 72
                width: parent.width - 72 - 16
                horizontalAlignment: Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                elide: Text.ElideRight
                text: root.model.actionsDescription
            }
        }

        Ripple {
            anchors.fill: parent
            clip: visible
            pressed: root.pressed
            anchor: delegateBackground
            active: root.containsMouse
            color: root.Material.rippleColor
        }

        FluidControls.ThinDivider {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
        }

        EM.FocusRing {
            objectName: "pointFocusRing"
            control: delegateBackground
            shown: root.activeFocus
        }
    }

    DropArea {
        anchors.fill: parent

        onEntered: drag => {
            const from = drag.source ? drag.source.modelIndex : -1
            if (from >= 0 && from !== root.modelIndex)
                swapPoints(from, root.modelIndex)
        }
    }
}
