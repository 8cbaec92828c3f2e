import QtQuick

// The input port on a tile's left edge: takes drops from outputs of other nodes, and, while
// connected, lets its connection be dragged away to another input or into empty space. Its
// size and ring show whether it is connected, required or able to run without a signal.
// The port is its own drop area, and the connection's handle is its own mouse area: a canvas
// has hundreds of ports, each item of one made as many times.
DropArea {
    id: port

    property bool connected: false
    property bool needsConnection: false
    property bool canBeVoid: false
    property int tileIndex: -1
    property alias color: input.color
    property color borderColor: "black"
    readonly property alias disconnectDragable: disconnectDragable
    readonly property bool hovered: acceptedHover
    readonly property bool dragging: disconnectDragable.drag.active
    readonly property alias ring: ring
    // A refused drag never counts as hovering.
    property bool acceptedHover: false

    signal connectionRequest(int sourceIndex, string sourceOutput)
    signal disconnectDragStarted(Item dragable)
    signal connectionDragFinished()

    // No wire between two fields of one node.
    function acceptsSource(source) {
        return source !== null && source !== undefined && source.nodeIndex !== undefined
                && source.nodeIndex !== port.tileIndex;
    }

    width: 32
    height: 32
    onEntered: drag => {
        acceptedHover = port.acceptsSource(drag.source);
        drag.accepted = acceptedHover;
    }
    onExited: acceptedHover = false
    onDropped: drop => {
        acceptedHover = false;
        if (!port.acceptsSource(drop.source)) {
            drop.accepted = false;
            return;
        }
        drop.accept();
        port.connectionRequest(drop.source.nodeIndex, drop.source.outputName);
    }

    Rectangle {
        id: input

        property real diameter: port.connected && !port.hovered ? 12 : 24

        anchors.centerIn: parent
        // One glide of the diameter moves both sides alike.
        width: diameter
        height: diameter
        radius: width / 2
        antialiasing: true
        border.width: 1
        border.color: port.borderColor
        color: port.connected || port.hovered ? PortPalette.inputConnected : PortPalette.inputFree

        Behavior on diameter {
            NumberAnimation { duration: 100 }
        }
        Behavior on color {
            ColorAnimation { duration: 200 }
        }

        Rectangle {
            id: ring

            anchors.centerIn: parent
            width: input.width - 2
            height: width
            radius: width / 2
            antialiasing: true
            color: "transparent"
            visible: (port.needsConnection && !port.connected) || port.canBeVoid
            border.color: port.canBeVoid ? PortPalette.voidRing : PortPalette.requiredRing
            border.width: port.connected ? 1 : 4

            Behavior on border.width {
                NumberAnimation { duration: 100 }
            }
        }
    }

    // Dragged away itself, from the port's place, where it returns after the drag.
    MouseArea {
        id: disconnectDragable

        // Written by the canvas when a disconnection drag starts.
        property string outputName: ""
        property int nodeIndex: -1

        width: 32
        height: 32
        visible: port.connected || drag.active
        enabled: visible
        drag.target: disconnectDragable
        drag.threshold: 1
        drag.smoothed: false
        preventStealing: true
        Drag.active: drag.active
        Drag.source: disconnectDragable
        Drag.hotSpot.x: width / 2
        Drag.hotSpot.y: height / 2
        onReleased: {
            if (drag.active)
                disconnectDragable.Drag.drop();
        }
        drag.onActiveChanged: {
            if (drag.active) {
                port.disconnectDragStarted(disconnectDragable);
            } else {
                disconnectDragable.x = 0;
                disconnectDragable.y = 0;
                port.connectionDragFinished();
            }
        }
    }
}
