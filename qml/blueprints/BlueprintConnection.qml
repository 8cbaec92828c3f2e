import QtQuick
import QtQuick.Shapes
import QtQuick.Controls.Material

// One wire of a blueprint graph: a horizontal S from a point on one item to a point on
// another, a dark line over a soft halo. It only draws; the ends are bindings on the two
// items' positions, so the curve follows every move without a call.
Item {
    id: connection

    property Item sourceNode: null
    property point sourceOffset: Qt.point(0, 0)
    property Item destinationNode: null
    property point destinationOffset: Qt.point(0, 0)

    // The offsets are in the coordinates of the node's parent, relative to its top-left corner.
    readonly property point srcPos: endPoint(sourceNode, sourceOffset, sourceNode ? sourceNode.x : 0,
                                             sourceNode ? sourceNode.y : 0, x, y)
    readonly property point destPos: endPoint(destinationNode, destinationOffset,
                                              destinationNode ? destinationNode.x : 0,
                                              destinationNode ? destinationNode.y : 0, x, y)
    readonly property real middleX: srcPos.x + (destPos.x - srcPos.x) / 2
    readonly property point control1: Qt.point(middleX, srcPos.y)
    readonly property point control2: Qt.point(middleX, destPos.y)
    readonly property bool lightTheme: Material.theme === Material.Light

    // The node's x and y (and this item's own) are passed only so the binding follows them.
    function endPoint(node, offset, nodeX, nodeY, ownX, ownY) {
        if (!node || !node.parent)
            return Qt.point(0, 0);
        return connection.mapFromItem(node.parent, nodeX + offset.x, nodeY + offset.y);
    }

    Shape {
        id: halo

        antialiasing: true

        ShapePath {
            strokeWidth: 3
            strokeColor: connection.lightTheme ? Qt.rgba(0, 0, 0, 0.3) : Qt.rgba(0.3, 0.3, 0.3, 0.3)
            fillColor: "transparent"
            startX: connection.srcPos.x
            startY: connection.srcPos.y

            PathCubic {
                x: connection.destPos.x
                y: connection.destPos.y
                control1X: connection.control1.x
                control1Y: connection.control1.y
                control2X: connection.control2.x
                control2Y: connection.control2.y
            }
        }
    }

    Shape {
        id: line

        antialiasing: true

        ShapePath {
            strokeWidth: 2
            strokeColor: connection.lightTheme ? "black" : Qt.rgba(0.8, 0.8, 0.8, 1)
            fillColor: "transparent"
            startX: connection.srcPos.x
            startY: connection.srcPos.y

            PathCubic {
                x: connection.destPos.x
                y: connection.destPos.y
                control1X: connection.control1.x
                control1Y: connection.control1.y
                control2X: connection.control2.x
                control2Y: connection.control2.y
            }
        }
    }
}
