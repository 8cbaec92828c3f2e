pragma Singleton
import QtQuick

// One removal per aim of the pointer. A removed card's place is taken by the next card at
// once, so the second click of a double click on a remove button, or a click on a card that
// slid under a resting pointer since the press before, would remove a card the operator never
// aimed at, and a second click on a card whose removal is on its way would ask the server
// twice. A removal click at the spot of the last one (within the drag distance) therefore
// removes nothing until the pointer has been seen away from that spot, or a finger touches down
// again: a finger lifted rests over nothing.
QtObject {
    property var window: null
    property point spot
    property bool armed: false

    function near(window, point) {
        const distance = Qt.styleHints.startDragDistance;
        return armed && window === this.window && Math.abs(point.x - spot.x) <= distance
                && Math.abs(point.y - spot.y) <= distance;
    }

    // Whether a removal click at `point` (scene coordinates of `window`) removes; one that
    // does makes its spot the guarded one.
    function take(window, point) {
        if (near(window, point))
            return false;
        this.window = window;
        spot = point;
        armed = true;
        return true;
    }

    // The spot is free again: the removal asks first (the question guards it), or a finger
    // touched down, which aims anew wherever it lands.
    function release() {
        armed = false;
    }

    // The pointer was seen at `point`: once away from the guarded spot, it aims anew.
    function pointerAt(window, point) {
        if (armed && !near(window, point))
            armed = false;
    }
}
