import QtQuick
import QtTest
import VuraroduRozovedo 1.0 as EM

// The painted field frame: where the outline's label gap opens for a given progress, the filled
// underline, the focus animation and the settling rule.
TestCase {
    id: testCase
    name: "MaterialTextContainer"
    when: windowShown
    visible: true
    width: 260
    height: 100

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    Component {
        id: containerComponent

        EM.MaterialTextContainer {
            x: 10
            y: 10
            width: 200
            height: 56
            outlineColor: "#ff0000"
            focusedOutlineColor: "#0000ff"
            fillColor: "#00ff00"
            horizontalPadding: 16
            placeholderTextWidth: 60
            animationDuration: 120
        }
    }

    function createContainer(properties) {
        const container = createTemporaryObject(containerComponent, testCase, properties || {});
        verify(container);
        return container;
    }

    // True where the top edge of the frame (its first pixel row) is painted.
    function topEdgePainted(image, container, x) {
        return image.green(container.x + x, container.y) < 160
            || image.blue(container.x + x, container.y) > 200 && image.red(container.x + x, container.y) < 160;
    }

    function waitForPaint() {
        wait(50);
    }

    function test_defaults() {
        const container = createTemporaryObject(containerComponent, testCase,
                                                { animationDuration: 300 });
        compare(container.filled, false);
        compare(container.controlHasActiveFocus, false);
        compare(container.focusAnimationProgress, 0);
        compare(container.controlHasText, false);
        compare(container.placeholderHasText, false);
        compare(container.animationDuration, 300);
        container.focusedOutlineColor = "#123456";
        compare(container.focusedOutlineColor, "#123456");
    }

    // Label 60 wide at padding 16 (centre 46); the gap runs from 46 − 30·p − 4 − 1 to
    // 46 + 30·p + 4, and is closed at p = 0.
    function test_outlinedGap_data() {
        return [
            { tag: "p 0", progress: 0, painted: [5, 20, 30, 46, 60, 70, 90], open: [] },
            { tag: "p 0.5", progress: 0.5, painted: [5, 20, 24, 67, 90], open: [28, 46, 63] },
            { tag: "p 1", progress: 1, painted: [5, 9, 82, 90], open: [13, 46, 78] }
        ];
    }

    function test_outlinedGap(data) {
        const container = createContainer({ placeholderHasText: true });
        container.focusAnimationProgress = data.progress;
        waitForPaint();
        const image = grabImage(testCase);
        for (const x of data.painted)
            verify(topEdgePainted(image, container, x), "painted at x " + x);
        for (const x of data.open)
            verify(!topEdgePainted(image, container, x), "open at x " + x);
    }

    function test_outlinedFocusAnimation() {
        const container = createContainer({ placeholderHasText: true });
        container.controlHasActiveFocus = true;
        verify(container.focusAnimationProgress < 1);
        tryCompare(container, "focusAnimationProgress", 1, 1000);
        waitForPaint();
        let image = grabImage(testCase);
        // Focused: 2 px wide, in the focused colour, gap open over the whole label.
        compare(image.pixel(container.x + 100, container.y + 55), Qt.rgba(0, 0, 1, 1));
        verify(!topEdgePainted(image, container, 46));
        container.controlHasActiveFocus = false;
        tryCompare(container, "focusAnimationProgress", 0, 1000);
        waitForPaint();
        image = grabImage(testCase);
        verify(topEdgePainted(image, container, 46));
        compare(image.pixel(container.x + 100, container.y + 55), Qt.rgba(1, 0, 0, 1));
    }

    function test_outlinedWithoutLabelNeverOpens() {
        const container = createContainer({ placeholderHasText: false });
        container.controlHasActiveFocus = true;
        wait(200);
        compare(container.focusAnimationProgress, 0);
    }

    // Text and a label settle the gap open at once; text leaving an unfocused field closes it.
    function test_settlingRule() {
        const container = createContainer({ placeholderHasText: true, controlHasText: true });
        compare(container.focusAnimationProgress, 1);
        container.controlHasActiveFocus = true;
        compare(container.focusAnimationProgress, 1);
        container.controlHasActiveFocus = false;
        compare(container.focusAnimationProgress, 1);
        container.controlHasText = false;
        compare(container.focusAnimationProgress, 0);
    }

    function test_filledUnderline() {
        const container = createContainer({ filled: true, placeholderHasText: true });
        container.focusAnimationProgress = 0.5;
        waitForPaint();
        let image = grabImage(testCase);
        const bottom = container.y + 55;
        // Half the width, centred: 99 − 49 … 99 + 49 + 1, over the 1-px bottom line.
        verify(image.blue(container.x + 99, bottom) > 200);
        verify(image.blue(container.x + 60, bottom) > 200);
        verify(image.red(container.x + 20, bottom) > 200 && image.blue(container.x + 20, bottom) < 60);
        // Focus on a filled field without text animates; losing it drops the line at once.
        container.focusAnimationProgress = 0;
        container.controlHasActiveFocus = true;
        verify(container.focusAnimationProgress < 1);
        tryCompare(container, "focusAnimationProgress", 1, 1000);
        container.controlHasActiveFocus = false;
        compare(container.focusAnimationProgress, 0);
        wait(150);
        compare(container.focusAnimationProgress, 0);
        // With text the line is whole at once.
        container.controlHasText = true;
        container.controlHasActiveFocus = true;
        compare(container.focusAnimationProgress, 1);
    }

    function test_zeroSizePaintsNothing() {
        const container = createContainer({ width: 0 });
        waitForPaint();
        const image = grabImage(testCase);
        compare(image.pixel(container.x, container.y + 20), Qt.rgba(1, 1, 1, 1));
    }
}
