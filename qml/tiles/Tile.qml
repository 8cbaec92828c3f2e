import QtQuick

// The base of every plan tile: a geometry write glides over 200 ms while animations are on.
Item {
    id: tile

    property string uid: ""
    property bool enableAnimations: true
    // Raised by a screen while it moves this tile along with a dragged one.
    property bool externallyDragged: false
    // Whether the plan canvas draws the tile now (its culler says so): a tile may make what
    // only shows once it is in view.
    property bool inView: false

    width: 100
    height: 100

    Behavior on x {
        enabled: tile.enableAnimations
        NumberAnimation { duration: 200 }
    }
    Behavior on y {
        enabled: tile.enableAnimations
        NumberAnimation { duration: 200 }
    }
    Behavior on width {
        enabled: tile.enableAnimations
        PropertyAnimation { duration: 200 }
    }
    Behavior on height {
        enabled: tile.enableAnimations
        PropertyAnimation { duration: 200 }
    }
}
