import QtQuick
import QtTest
import VuraroduRozovedo 1.0 as EM

// Wheel handling over a Flickable: the hard scroll's stepped bursts (played at chosen
// intervals through its replaceable clock) and the zoom-pan area's zoom about the pointer.
TestCase {
    id: testCase
    name: "WheelHelpers"
    when: windowShown
    visible: true
    width: 600
    height: 500

    property real now: 1000000

    Component {
        id: scrollComponent

        Item {
            property alias scroll: scroll
            property alias view: view

            width: 200
            height: 200

            Flickable {
                id: view

                anchors.fill: parent
                contentWidth: 200
                contentHeight: 2000
                boundsBehavior: Flickable.StopAtBounds

                Rectangle {
                    width: 200
                    height: 2000
                    gradient: Gradient {
                        GradientStop { position: 0; color: "white" }
                        GradientStop { position: 1; color: "black" }
                    }
                }
            }

            EM.HardMouseScroll {
                id: scroll
                flickable: view
                clock: function() { return testCase.now; }
            }
        }
    }

    Component {
        id: zoomComponent

        EM.ZoomPanArea {
            property alias view: view

            width: 400
            height: 300
            flickable: view

            Flickable {
                id: view
                anchors.fill: parent
                contentWidth: 800
                contentHeight: 600
            }
        }
    }

    function createScroll(properties) {
        const holder = createTemporaryObject(scrollComponent, testCase);
        verify(holder);
        for (const key in properties || {})
            holder.scroll[key] = properties[key];
        return holder.view;
    }

    // Wheel toward the user (negative angle) moves the content toward its end.
    function wheelAt(flickable, msAfterPrevious, angle) {
        testCase.now += msAfterPrevious;
        mouseWheel(flickable, 100, 100, 0, angle === undefined ? -120 : angle);
    }

    function test_singleStepOnlyFlicks() {
        const flickable = createScroll();
        wheelAt(flickable, 500);
        compare(flickable.contentY, 0);
        verify(flickable.flicking);
        // Stopped 120 ms after the step.
        tryCompare(flickable, "flicking", false, 1000);
        verify(flickable.contentY > 0);
    }

    function test_burstJumps_data() {
        return [
            { tag: "10 ms: ×6", interval: 10, expected: 50 },
            { tag: "14 ms: ×6", interval: 14, expected: 70 },
            { tag: "15 ms: ×4", interval: 15, expected: 50 },
            { tag: "29 ms: ×4", interval: 29, expected: 96.67 },
            { tag: "30 ms: ×1.5", interval: 30, expected: 37.5 },
            { tag: "59 ms: ×1.5", interval: 59, expected: 73.75 },
            { tag: "60 ms: ×1", interval: 60, expected: 50 },
            { tag: "200 ms: ×1 whole", interval: 200, expected: 100 }
        ];
    }

    // At the second step the content has moved at least the expected distance since the first.
    function test_burstJumps(data) {
        const flickable = createScroll();
        wheelAt(flickable, 500);
        const afterFirst = flickable.contentY;
        wheelAt(flickable, data.interval);
        verify(flickable.contentY - afterFirst >= data.expected - 0.01,
               "moved " + (flickable.contentY - afterFirst));
        verify(flickable.contentY - afterFirst < data.expected + 40,
               "moved " + (flickable.contentY - afterFirst));
    }

    function test_oppositeDirectionUsesSingleStep() {
        const flickable = createScroll();
        flickable.contentY = 1000;
        wheelAt(flickable, 500);
        const afterFirst = flickable.contentY;
        wheelAt(flickable, 10, 120);
        // Multiplier 1: at least 100 × 10 / 120 back.
        verify(afterFirst - flickable.contentY >= 8.33 - 0.01);
        verify(afterFirst - flickable.contentY < 40);
    }

    function test_jumpsStayWithinContent_data() {
        return [
            { tag: "end", start: 1790, angle: -120, bound: 1800 },
            { tag: "start", start: 10, angle: 120, bound: 0 }
        ];
    }

    function test_jumpsStayWithinContent(data) {
        const flickable = createScroll();
        flickable.contentY = data.start;
        for (let i = 0; i < 5; ++i) {
            wheelAt(flickable, i === 0 ? 500 : 10, data.angle);
            verify(flickable.contentY >= 0 && flickable.contentY <= 1800, "at " + flickable.contentY);
        }
        tryCompare(flickable, "contentY", data.bound, 2000);
    }

    function test_notSmoothMovesOneDistance() {
        const flickable = createScroll({ smooth: false, scrollDistance: 70 });
        wheelAt(flickable, 10);
        compare(flickable.contentY, 70);
        verify(!flickable.flicking);
        wheelAt(flickable, 10, 120);
        compare(flickable.contentY, 0);
        wheelAt(flickable, 10, 120);
        compare(flickable.contentY, 0);
    }

    function test_buttonsPassThrough() {
        const flickable = createScroll();
        compare(flickable.parent.scroll.acceptedButtons, Qt.NoButton);
        mouseDrag(flickable, 100, 150, 0, -100);
        verify(flickable.contentY > 0);
    }

    // Wheel away from the user over the content grows it by 10 % about the pointer.
    function test_wheelZoom_data() {
        return [
            { tag: "in", angle: 120, width: 880, height: 660, x: 10, y: 10 },
            { tag: "out", angle: -120, width: 720, height: 540, x: 0, y: 0 },
            { tag: "no vertical delta", angle: 0, width: 720, height: 540, x: 0, y: 0 }
        ];
    }

    function test_wheelZoom(data) {
        const area = createTemporaryObject(zoomComponent, testCase);
        mouseWheel(area.view, 100, 100, data.angle === 0 ? 120 : 0, data.angle);
        compare(area.view.contentWidth, data.width);
        compare(area.view.contentHeight, data.height);
        fuzzyCompare(area.view.contentX, data.x, 0.5);
        fuzzyCompare(area.view.contentY, data.y, 0.5);
    }

    function test_zoomBounds() {
        const area = createTemporaryObject(zoomComponent, testCase, { maximumWidth: 968 });
        verify(area.zoom(Qt.point(0, 0), 1.1));
        compare(area.view.contentWidth, 880);
        // 968 would reach the maximum: the whole step is dropped.
        verify(area.zoom(Qt.point(0, 0), 1.1));
        compare(area.view.contentWidth, 880);
        compare(area.view.contentHeight, 660);
        area.minimumWidth = 500;
        area.minimumHeight = 450;
        area.zoom(Qt.point(0, 0), 0.5);
        compare(area.view.contentWidth, 500);
        compare(area.view.contentHeight, 450);
        // After a zoom the position stays within the content.
        area.view.contentX = 100;
        area.zoom(Qt.point(480, 0), 0.9);
        verify(area.view.contentX >= 0 && area.view.contentX <= Math.max(0, area.view.contentWidth - 400));
    }

    function test_disabledAreaDoesNotZoom() {
        const area = createTemporaryObject(zoomComponent, testCase, { enabled: false });
        mouseWheel(area.view, 100, 100, 0, 120);
        compare(area.view.contentWidth, 800);
    }

    function test_pan() {
        const area = createTemporaryObject(zoomComponent, testCase);
        area.view.contentX = 100;
        area.view.contentY = 100;
        verify(area.pan(Qt.point(50, 50), Qt.point(80, 70)));
        compare(area.view.contentX, 130);
        compare(area.view.contentY, 120);
        area.pan(Qt.point(1000, 1000), Qt.point(0, 0));
        compare(area.view.contentX, 0);
        compare(area.view.contentY, 0);
    }
}
