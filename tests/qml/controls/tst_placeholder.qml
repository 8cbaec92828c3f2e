import QtQuick
import QtQuick.Controls
import QtTest
import controls 1.0
import TarvikTest 1.0

// The empty-state cover: it takes every press from what lies under it, with or without its
// button; the button reports clicks; the logo, and only the logo, is shifted to the left.
TestCase {
    id: testCase
    name: "PlaceholderControl"
    when: windowShown
    visible: true
    width: 640
    height: 480

    Component {
        id: coveredComponent

        Item {
            property alias underneath: underneath
            property alias cover: cover

            anchors.fill: parent

            MouseArea {
                id: underneath

                property int presses: 0

                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
                onPressed: ++presses
            }

            PlaceholderControl {
                id: cover

                title: "Нет устройств"
                text: "В этой зоне пока нет ни одного устройства"
            }
        }
    }

    SignalSpy {
        id: clickedSpy
        signalName: "clicked"
    }

    function test_coversWhatLiesUnder_data() {
        return [
            { tag: "with button", buttonVisible: true },
            { tag: "without button", buttonVisible: false }
        ];
    }

    function test_coversWhatLiesUnder(data) {
        const site = createTemporaryObject(coveredComponent, testCase);
        site.cover.button.visible = data.buttonVisible;
        compare(site.cover.width, testCase.width);
        compare(site.cover.height, testCase.height);
        for (const point of [[2, 2], [testCase.width - 2, testCase.height - 2],
                             [testCase.width / 2, testCase.height / 2]]) {
            mouseClick(testCase, point[0], point[1], Qt.LeftButton);
            mouseClick(testCase, point[0], point[1], Qt.RightButton);
            mouseDoubleClickSequence(testCase, point[0], point[1]);
        }
        compare(site.underneath.presses, 0);
    }

    function test_buttonReportsClicks() {
        const site = createTemporaryObject(coveredComponent, testCase);
        clickedSpy.target = site.cover;
        clickedSpy.clear();
        const button = site.cover.button;
        compare(button.text, "Добавить");
        verify(button.flat);
        // Under the texts, not over them.
        verify(button.mapToItem(site, 0, 0).y >= site.cover.control.mapToItem(site, 0, 0).y
               + site.cover.control.height);
        mouseClick(button);
        compare(clickedSpy.count, 1);
        mouseClick(site.cover, 4, 4);
        compare(clickedSpy.count, 1);
        compare(site.underneath.presses, 0);
    }

    function test_logoShift_data() {
        return [
            { tag: "logo", source: "qrc:/icons/tarvik/logo.svg", shift: -5 },
            { tag: "other icon", source: "image://materialicons/hardware/router", shift: 0 }
        ];
    }

    function test_logoShift(data) {
        const site = createTemporaryObject(coveredComponent, testCase);
        site.cover.icon.source = data.source;
        tryCompare(site.cover.icon, "valid", true, TestSupport.waitMs);
        const centre = site.cover.icon.mapToItem(site.cover, site.cover.icon.width / 2, 0).x;
        compare(centre - site.cover.width / 2, data.shift);
    }

    function test_screenshot() {
        const site = createTemporaryObject(coveredComponent, testCase);
        tryCompare(site.cover.icon, "valid", true, TestSupport.waitMs);
        verify(TestSupport.screenshot(site, "placeholder-control"));
    }
}
