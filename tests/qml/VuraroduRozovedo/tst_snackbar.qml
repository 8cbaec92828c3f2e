import QtQuick
import QtQuick.Controls
import QtTest
import VuraroduRozovedo 1.0 as EM
import TarvikTest 1.0

// The snackbar's queue: messages one after another, a backlog draining at 1000/n ms, the
// action button, the popup's size rules and the items it keeps clear.
TestCase {
    id: testCase
    name: "Snackbar"
    when: windowShown
    visible: true
    width: 800
    height: 600

    Component {
        id: snackbarComponent

        EM.Snackbar {
            property var shown: []

            anchors.fill: parent
            onQueueTopChanged: {
                if (queueTop.text !== "" && shown[shown.length - 1] !== queueTop.text)
                    shown.push(queueTop.text);
            }
        }
    }

    function createSnackbar() {
        const snackbar = createTemporaryObject(snackbarComponent, testCase);
        verify(snackbar);
        return snackbar;
    }

    function popupOf(snackbar) {
        const popup = findChild(snackbar, "snackbarPopup");
        verify(popup);
        return popup;
    }

    function test_defaultQueueTop() {
        const snackbar = createSnackbar();
        compare(snackbar.queueTop.text, "");
        compare(snackbar.queueTop.buttonText, "");
        compare(snackbar.queueTop.timeout, 4000);
        compare(snackbar.queueTop.yOffset, 16);
        compare(popupOf(snackbar).visible, false);
    }

    function test_messagesOneAfterAnother() {
        const snackbar = createSnackbar();
        const popup = popupOf(snackbar);
        snackbar.open("first", 600);
        snackbar.open("second", 600);
        snackbar.open("third", 600);
        tryCompare(popup, "opened", true, TestSupport.waitMs);
        compare(snackbar.queueTop.text, "first");
        // Each shows alone: the next enters only after the previous has gone.
        tryVerify(() => snackbar.queueTop.text === "second", 2000);
        tryVerify(() => snackbar.queueTop.text === "third", 2000);
        tryCompare(popup, "opened", true, 2000);
        tryVerify(() => snackbar.queueTop.text === "", 2000);
        tryCompare(popup, "visible", false, 2000);
        compare(snackbar.shown, ["first", "second", "third"]);
        compare(snackbar.queueTop.text, "");
    }

    // A loaded machine draws one frame in more time than the message's exit and the gap after
    // it together, and so ends both in the same frame: the next message must still wait for the
    // exit to have ended. Stretched here to outlast the gap, the exit ends, and each message
    // shows once, as the next one comes only then.
    function test_exitLongerThanTheGap() {
        const snackbar = createSnackbar();
        const popup = popupOf(snackbar);
        popup.exitDuration = 600;
        let closings = 0;
        popup.closed.connect(() => ++closings);
        snackbar.open("first", 300);
        snackbar.open("second", 300);
        tryCompare(popup, "opened", true, TestSupport.waitMs);
        compare(snackbar.queueTop.text, "first");
        tryVerify(() => snackbar.queueTop.text === "second", TestSupport.waitMs,
                  "the first message never ended: its exit was broken off by the next entry");
        compare(closings, 1);
        tryVerify(() => snackbar.queueTop.text === "", TestSupport.waitMs);
        tryCompare(popup, "visible", false, TestSupport.waitMs);
        compare(snackbar.shown, ["first", "second"]);
    }

    // Six queued: the first goes after 1000/6 ms, not after its own 10 s.
    function test_backlogDrains() {
        const snackbar = createSnackbar();
        const popup = popupOf(snackbar);
        for (let i = 0; i < 5; ++i)
            snackbar.open("message " + i, 10000);
        const queuedAt = Date.now();
        snackbar.open("message 5", 10000);
        tryVerify(() => snackbar.queueTop.text !== "message 0", 3000);
        const elapsed = Date.now() - queuedAt;
        verify(elapsed >= 166, "drained after " + elapsed + " ms");
        verify(elapsed < 3000, "drained after " + elapsed + " ms");
        // Five left: 200 ms each, then four at 250 ms.
        tryVerify(() => snackbar.queueTop.text === "message 2", 3000);
        verify(Date.now() - queuedAt >= 166 + 200);
    }

    function test_fewerThanFourKeepTheirTimeout() {
        const snackbar = createSnackbar();
        snackbar.open("long", 1500);
        snackbar.open("next", 1500);
        snackbar.open("last", 1500);
        wait(800);
        compare(snackbar.queueTop.text, "long");
        tryVerify(() => snackbar.queueTop.text === "next", 3000);
    }

    function test_actionButton() {
        const snackbar = createSnackbar();
        const popup = popupOf(snackbar);
        let calls = 0;
        snackbar.open("The schedule of the boiler room was saved to the archive", 1500, "Открыть",
                      function() { ++calls; });
        snackbar.open("Not a function", 1500, "Ok", 42);
        tryCompare(popup, "opened", true, TestSupport.waitMs);
        // The button is the content's second child.
        const snackButton = popup.contentItem.children[1];
        compare(snackButton.text, "Открыть");
        verify(snackButton.visible);
        verify(!popup.longAction);
        compare(popup.height, 48);
        mouseClick(snackButton);
        compare(calls, 1);
        tryVerify(() => snackbar.queueTop.text === "Not a function", TestSupport.waitMs);
        // The next message enters at the queue timer's next tick, not at the click.
        tryCompare(popup, "visible", false, TestSupport.waitMs);
        tryCompare(popup, "opened", true, 3000);
        // A callback that is not a function: the button only closes the message.
        mouseClick(popup.contentItem.children[1]);
        tryCompare(popup, "visible", false, TestSupport.waitMs);
        tryVerify(() => snackbar.queueTop.text === "", TestSupport.waitMs);
        compare(calls, 1);
    }

    function test_sizeRules() {
        const snackbar = createSnackbar();
        const popup = popupOf(snackbar);
        snackbar.open("Short", 10000);
        tryCompare(popup, "opened", true, TestSupport.waitMs);
        compare(popup.height, 48);
        compare(popup.y, testCase.height - 48 - 16);
        compare(popup.x, Math.floor((testCase.width - popup.width) / 2));
        popup.close();
        tryCompare(popup, "visible", false, TestSupport.waitMs);
        snackbar.open("A message long enough to wrap onto a second line in a window of this width, "
                      + "and then some more words so that it surely does", 10000);
        tryCompare(popup, "opened", true, TestSupport.waitMs);
        compare(popup.width, testCase.width - 64 + 24);
        compare(popup.height, 68);
        popup.close();
        tryCompare(popup, "visible", false, TestSupport.waitMs);
        snackbar.open("Exported", 10000, "A very long button text that takes more than a third");
        tryCompare(popup, "opened", true, TestSupport.waitMs);
        verify(popup.longAction);
        compare(popup.height, 48 + popup.contentItem.children[1].implicitHeight);
    }

    Component {
        id: panelComponent

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 40
        }
    }

    // A message stands above the highest shown item it is to keep clear, and where it stood
    // when that lies low enough, hidden or gone.
    function test_keepClear() {
        const snackbar = createSnackbar();
        const popup = popupOf(snackbar);
        const low = createTemporaryObject(panelComponent, testCase, { "height": 8 });
        const high = createTemporaryObject(panelComponent, testCase, { "height": 120 });
        snackbar.open("Short", 10000);
        tryCompare(popup, "opened", true, TestSupport.waitMs);
        const usual = testCase.height - 48 - 16;
        compare(popup.y, usual);
        // 8 px leave the usual place free (its bottom 16 px above the window's edge, 8 above
        // the panel): still there; one pixel more and it moves up by that pixel.
        snackbar.keepClear = [low];
        compare(popup.y, usual);
        low.height = 9;
        compare(popup.y, usual - 1);
        // The higher of two counts, and follows its size; hidden, it counts no more.
        snackbar.keepClear = [low, high];
        compare(popup.y, testCase.height - 120 - 8 - 48);
        high.height = 200;
        compare(popup.y, testCase.height - 200 - 8 - 48);
        high.visible = false;
        compare(popup.y, usual - 1);
        snackbar.keepClear = [];
        compare(popup.y, usual);
    }

    Component {
        id: raisedPanelComponent

        Rectangle {
            width: parent.width
            height: 40
        }
    }

    // An item that ends above the place where a message stands is not under it: the message
    // stays there. One reaching a pixel into that place lifts it above the item.
    function test_keepClearHigherUp() {
        const snackbar = createSnackbar();
        const popup = popupOf(snackbar);
        snackbar.open("Short", 10000);
        tryCompare(popup, "opened", true, TestSupport.waitMs);
        const usual = testCase.height - 48 - 16;
        compare(popup.y, usual);
        const raised = createTemporaryObject(raisedPanelComponent, testCase, { "y": usual - 40 });
        snackbar.keepClear = [raised];
        compare(popup.y, usual);
        raised.y = usual - 39;
        compare(popup.y, usual - 39 - 8 - 48);
        raised.y = 0;
        compare(popup.y, usual);
    }

    Component {
        id: dialogComponent

        Dialog {
            parent: Overlay.overlay
            x: 100
            width: 600
            modal: true
            standardButtons: Dialog.Save | Dialog.Ok | Dialog.Cancel
            contentItem: Item {}
        }
    }

    // A message that came while a dialog is open leaves the dialog's buttons free when the
    // dialog reaches down to the message's place, by the buttons' own height; a dialog that
    // ends above that place moves it not, and once the dialog has closed it stands there
    // again.
    function test_keepsClearOfADialogsButtons_data() {
        return [
            { tag: "a tall dialog", top: 8, bottomGap: 8, moves: true },
            { tag: "a dialog whose buttons end one pixel into the message's place",
              top: 200, bottomGap: 16 + 48 - 1, moves: true },
            { tag: "a dialog ending where the message begins", top: 200, bottomGap: 16 + 48, moves: false },
            { tag: "a dialog in the middle", top: 150, bottomGap: 250, moves: false }
        ];
    }

    function test_keepsClearOfADialogsButtons(data) {
        const snackbar = createSnackbar();
        const popup = popupOf(snackbar);
        const dialog = createTemporaryObject(dialogComponent, testCase,
                                             { "y": data.top, "height": testCase.height - data.top - data.bottomGap });
        dialog.open();
        tryCompare(dialog, "opened", true, TestSupport.waitMs);
        snackbar.open("Другая станция сохранила изменения", 10000);
        tryCompare(popup, "opened", true, TestSupport.waitMs);
        const usual = testCase.height - 48 - 16;
        const buttons = dialog.footer;
        verify(buttons && buttons.visible && buttons.height > 0);
        const buttonsTop = buttons.mapToItem(testCase, 0, 0).y;
        if (data.moves)
            compare(popup.y, buttonsTop - 8 - popup.height);
        else
            compare(popup.y, usual);
        verify(popup.y + popup.height <= buttonsTop || popup.y >= buttonsTop + buttons.height,
               "the message " + popup.y + "+" + popup.height + " covers the buttons at " + buttonsTop);
        wait(200);
        verify(TestSupport.screenshot(testCase, "controls-snackbar-over-dialog-" + data.tag.replace(/ /g, "-")));
        dialog.close();
        tryCompare(dialog, "visible", false, TestSupport.waitMs);
        compare(popup.y, usual);
    }

    function test_screenshot() {
        const snackbar = createSnackbar();
        const popup = popupOf(snackbar);
        snackbar.open("Расписание сохранено", 10000, "Открыть");
        tryCompare(popup, "opened", true, TestSupport.waitMs);
        wait(200);
        verify(TestSupport.screenshot(testCase, "controls-snackbar"));
    }
}
