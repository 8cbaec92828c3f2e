import QtQuick

// The output port on a tile's right edge. A drag from it carries the output's name and node
// row on the dragged item itself (no MIME data); an input port of another node takes the drop.
Item {
    id: port

    property bool connected: false
    property string outputName: ""
    property int tileIndex: -1
    property alias color: output.color
    readonly property alias dragable: dragable
    readonly property bool dragging: dragable.drag.active

    signal connectionDragStarted(Item dragable)
    signal connectionDragFinished()

    width: 32
    height: 32

    Rectangle {
        id: output

        property real diameter: port.connected && !port.dragging ? 12 : 24

        anchors.centerIn: parent
        // One glide of the diameter moves both sides alike.
        width: diameter
        height: diameter
        radius: width / 2
        antialiasing: true
        border.width: 1
        border.color: "black"
        color: port.connected ? PortPalette.outputConnected : PortPalette.outputFree

        Behavior on diameter {
            NumberAnimation { duration: 100 }
        }
        Behavior on color {
            ColorAnimation { duration: 200 }
        }
    }

    // Dragged away itself, from the port's place, where it returns after the drag: the port
    // needs no item of its own for it.
    MouseArea {
        id: dragable

        property string outputName: port.outputName
        property int nodeIndex: port.tileIndex

        width: 32
        height: 32
        drag.target: dragable
        drag.threshold: 1
        drag.smoothed: false
        preventStealing: true
        Drag.active: drag.active
        Drag.source: dragable
        Drag.hotSpot.x: width / 2
        Drag.hotSpot.y: height / 2
        // The drop goes while the drag is still active; only then does the drag end.
        onReleased: {
            if (drag.active)
                dragable.Drag.drop();
        }
        drag.onActiveChanged: {
            if (drag.active) {
                port.connectionDragStarted(dragable);
            } else {
                dragable.x = 0;
                dragable.y = 0;
                port.connectionDragFinished();
            }
        }
    }
}
