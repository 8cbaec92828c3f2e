pragma Singleton
import QtQuick

// One removal per aim of the pointer. A removed card's place is taken by the next card at
// once, so the second click of a double click on a remove button, or a click on a card that
// slid under a resting pointer since the press before, would remove a card the operator never
// aimed at, and a second click on a card whose removal is on its way would ask the server
// twice. A removal click at the spot of the last one (within the drag distance) therefore
// removes nothing until the pointer has been seen away from that spot. A finger rests
// nowhere: a touch that lands away from the spot, or after the platform's double-click
// interval since the removal, aims anew; one at the spot within it is the second tap of a
// double tap and stays guarded.
QtObject {
    property var window: null
    property point spot
    property bool armed: false
    // Runs for the double-click interval after a removal: a touch at its spot meanwhile is the
    // second tap of a double tap. Timers run on the monotonic clock.
    property Timer doubleTap: Timer {
        repeat: false
    }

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
        // Read at each removal: the platform's setting may change while the client runs.
        doubleTap.interval = Qt.styleHints.mouseDoubleClickInterval;
        doubleTap.restart();
        return true;
    }

    // The spot is free again: the removal asks first (the question guards it).
    function release() {
        armed = false;
        doubleTap.stop();
    }

    // A finger touched down at `point`: away from the guarded spot, or once the double-click
    // interval since the removal has passed, it aims anew.
    function touchAt(window, point) {
        if (armed && (!doubleTap.running || !near(window, point)))
            release();
    }

    // The pointer was seen at `point`: once away from the guarded spot, it aims anew.
    function pointerAt(window, point) {
        if (armed && !near(window, point))
            armed = false;
    }
}
