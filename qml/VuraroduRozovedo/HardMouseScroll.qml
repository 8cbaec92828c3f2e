import QtQuick
import QtQuick.Controls

// Wheel scrolling of a Flickable in fixed steps played as short flicks; quick steps in one
// direction grow the step (×1.5, 4, 6 within 60, 30, 15 ms), and steps within one burst jump
// the content where the flick fell short. Mouse buttons pass through to what lies below.
MouseArea {
    id: area

    property Flickable flickable
    property ScrollBar scrollbar: null
    property real scrollDistance: 100
    property bool smooth: true
    // Milliseconds since the epoch; tests replace it to play bursts at chosen intervals.
    property var clock: function() { return Date.now(); }

    anchors.fill: parent
    acceptedButtons: Qt.NoButton

    QtObject {
        id: d

        property real previousY: area.flickable ? area.flickable.originY - 1 : -1
        property real lastScrollTime: area.clock()
        property int scrollDirection: 0

        function clampY(value) {
            const flickable = area.flickable;
            return Math.max(flickable.originY,
                            Math.min(flickable.contentHeight + flickable.originY - flickable.height, value));
        }
    }

    Timer {
        id: stopScrolling

        interval: 120
        onTriggered: {
            if (area.flickable)
                area.flickable.cancelFlick();
            d.previousY = area.flickable ? area.flickable.originY - 1 : -1;
        }
    }

    onWheel: wheel => {
        wheel.accepted = true;
        const flickable = area.flickable;
        if (!flickable)
            return;
        const direction = wheel.angleDelta.y > 0 ? 1 : -1;
        if (!area.smooth) {
            flickable.contentY = d.clampY(flickable.contentY - area.scrollDistance * direction);
            return;
        }
        const now = area.clock();
        const dt = now - d.lastScrollTime;
        const interval = stopScrolling.interval;
        let multiplier = 1;
        if (direction === d.scrollDirection) {
            if (dt < interval / 8)
                multiplier = 6;
            else if (dt < interval / 4)
                multiplier = 4;
            else if (dt < interval / 2)
                multiplier = 1.5;
        }
        const desired = multiplier * area.scrollDistance;
        const expected = Math.min(desired, desired * dt / interval);
        const moved = d.previousY >= flickable.originY ? Math.abs(flickable.contentY - d.previousY)
                                                       : 2 * desired;
        if (moved < expected)
            flickable.contentY = d.clampY(flickable.contentY - (expected - moved) * direction);
        d.previousY = flickable.contentY;
        flickable.flick(0, 1000 / interval * area.scrollDistance * direction);
        stopScrolling.restart();
        d.lastScrollTime = now;
        d.scrollDirection = direction;
    }
}
