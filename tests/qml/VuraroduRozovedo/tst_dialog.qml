import QtQuick
import QtQuick.Controls as Controls
import QtTest
import VuraroduRozovedo 1.0 as EM
import TarvikTest 1.0

// The dialog's content life: created only when opened, aboutToShow() before each showing,
// accept() on the positive button only, unloaded on close unless told otherwise, and the
// scroll area of content taller than the window.
TestCase {
    id: testCase
    name: "Dialog"
    when: windowShown
    visible: true
    width: 800
    height: 600

    property int created: 0
    property int destroyed: 0
    property int aboutToShowCalls: 0
    property int acceptCalls: 0

    function init() {
        created = 0;
        destroyed = 0;
        aboutToShowCalls = 0;
        acceptCalls = 0;
    }

    Component {
        id: dialogComponent

        EM.Dialog {
            title: "Counting"

            Item {
                property string value: "initial"

                implicitWidth: 300
                implicitHeight: 120
                function aboutToShow() { ++testCase.aboutToShowCalls; }
                function accept() { ++testCase.acceptCalls; }
                Component.onCompleted: ++testCase.created
                Component.onDestruction: ++testCase.destroyed
            }
        }
    }

    // Saves to a server that the case answers: accept() keeps the answer function and says
    // whether it sent anything.
    Component {
        id: answeredDialogComponent

        EM.Dialog {
            title: "Answered"
            closesOnAnswer: true

            Item {
                property string typed: "edit"
                property bool sends: true
                property var answer: null

                implicitWidth: 300
                implicitHeight: 120
                function accept(answer) {
                    ++testCase.acceptCalls;
                    this.answer = answer;
                    return sends;
                }
            }
        }
    }

    Component {
        id: plainContentDialogComponent

        EM.Dialog {
            Item {
                implicitWidth: 200
                implicitHeight: 50
            }
        }
    }

    Component {
        id: tallDialogComponent

        EM.Dialog {
            title: "Tall"

            Column {
                Repeater {
                    model: 40
                    Controls.Label {
                        required property int index
                        text: "Row " + index
                        height: 40
                    }
                }
            }
        }
    }

    function openDialog(component, properties) {
        const dialog = createTemporaryObject(component, testCase, properties || {});
        verify(dialog);
        dialog.open();
        tryCompare(dialog, "opened", true, TestSupport.waitMs);
        return dialog;
    }

    function test_contentCreatedOnOpenAndAcceptedOnOk() {
        const dialog = createTemporaryObject(dialogComponent, testCase);
        compare(created, 0);
        compare(dialog.item, null);
        compare(dialog.positiveButton.text, "Ок");
        compare(dialog.negativeButton.text, "Отмена");
        dialog.open();
        compare(created, 1);
        compare(aboutToShowCalls, 1);
        tryCompare(dialog, "opened", true, TestSupport.waitMs);
        verify(dialog.item);
        // The content takes the focus once the dialog has opened.
        tryVerify(() => dialog.contentItem.activeFocus, TestSupport.waitMs);
        mouseClick(dialog.positiveButton);
        compare(acceptCalls, 1);
        tryCompare(dialog, "visible", false, TestSupport.waitMs);
        compare(dialog.item, null);
        compare(destroyed, 1);
    }

    function test_closesOnlyOnceTheServerTookTheSave_data() {
        return [
            { tag: "refused", refusal: "Не сохранено: Хранилище отказало в записи" },
            { tag: "unanswered", refusal: "Не сохранено: Сервер не ответил" },
            { tag: "connection lost", refusal: "Не сохранено: соединение с сервером прервалось" }
        ];
    }

    // OK leaves the dialog open while the save waits, and a second OK sends nothing; an answer
    // other than "taken" keeps the content with its edit and shows the reason; the next OK,
    // taken, closes it.
    function test_closesOnlyOnceTheServerTookTheSave(data) {
        const dialog = openDialog(answeredDialogComponent);
        const content = dialog.item;
        content.typed = "typed here";
        mouseClick(dialog.positiveButton);
        compare(acceptCalls, 1);
        verify(dialog.saving);
        wait(0);
        verify(dialog.visible);
        mouseClick(dialog.positiveButton);
        compare(acceptCalls, 1);

        content.answer(data.refusal);
        verify(!dialog.saving);
        compare(dialog.refusal, data.refusal);
        verify(dialog.visible);
        compare(dialog.item, content);
        compare(content.typed, "typed here");
        const shown = findChild(dialog.header, "dialogRefusal");
        verify(shown);
        verify(shown.visible);
        compare(shown.text, data.refusal);

        mouseClick(dialog.positiveButton);
        compare(acceptCalls, 2);
        // A new save clears the reason of the last one.
        compare(dialog.refusal, "");
        content.answer("");
        tryCompare(dialog, "visible", false, TestSupport.waitMs);
        compare(dialog.item, null);
    }

    // An accept that sends nothing closes at once; an answer of an earlier showing reaches
    // nothing.
    function test_answerOfAnotherShowing() {
        const dialog = openDialog(answeredDialogComponent);
        dialog.item.sends = false;
        mouseClick(dialog.positiveButton);
        tryCompare(dialog, "visible", false, TestSupport.waitMs);

        dialog.open();
        tryCompare(dialog, "opened", true, TestSupport.waitMs);
        mouseClick(dialog.positiveButton);
        const late = dialog.item.answer;
        mouseClick(dialog.negativeButton);
        tryCompare(dialog, "visible", false, TestSupport.waitMs);
        dialog.open();
        tryCompare(dialog, "opened", true, TestSupport.waitMs);
        late("Не сохранено: Сервер не ответил");
        compare(dialog.refusal, "");
        verify(!dialog.saving);
        verify(dialog.visible);
    }

    function test_cancelRunsNothing() {
        const dialog = openDialog(dialogComponent);
        mouseClick(dialog.negativeButton);
        tryCompare(dialog, "visible", false, TestSupport.waitMs);
        compare(acceptCalls, 0);
        compare(dialog.item, null);
    }

    function test_keptContentBetweenOpenings() {
        const dialog = openDialog(dialogComponent, { unloadOnClose: false });
        dialog.item.value = "edited";
        dialog.close();
        tryCompare(dialog, "visible", false, TestSupport.waitMs);
        verify(dialog.item);
        dialog.open();
        tryCompare(dialog, "opened", true, TestSupport.waitMs);
        compare(dialog.item.value, "edited");
        compare(created, 1);
        compare(aboutToShowCalls, 2);
    }

    function test_replacedAcceptCallback() {
        let replacementCalls = 0;
        const dialog = openDialog(dialogComponent);
        dialog.acceptCallback = function() { ++replacementCalls; };
        dialog.accept();
        tryCompare(dialog, "visible", false, TestSupport.waitMs);
        compare(replacementCalls, 1);
        compare(acceptCalls, 0);
    }

    function test_contentWithoutFunctions() {
        const dialog = openDialog(plainContentDialogComponent);
        mouseClick(dialog.positiveButton);
        tryCompare(dialog, "visible", false, TestSupport.waitMs);
    }

    function test_fittingContentDoesNotScroll() {
        const dialog = openDialog(dialogComponent);
        compare(dialog.flickable.interactive, false);
        compare(dialog.flickableScrollbar.policy, Controls.ScrollBar.AlwaysOff);
        compare(dialog.x, Math.floor((dialog.parent.width - dialog.width) / 2));
        compare(dialog.y, Math.floor((dialog.parent.height - dialog.height) / 2));
    }

    function test_tallContentScrolls() {
        const dialog = openDialog(tallDialogComponent);
        // 64: one Fluid grid unit.
        compare(dialog.height, dialog.parent.height - 64);
        verify(dialog.flickable.interactive);
        compare(dialog.flickableScrollbar.policy, Controls.ScrollBar.AlwaysOn);
        compare(dialog.flickableScrollbar.width, 8);
        verify(dialog.flickable.atYBeginning);
        compare(dialog.hardScroll.flickable, dialog.flickable);
        mouseWheel(dialog.flickable, 50, 50, 0, -120);
        tryVerify(() => dialog.flickable.contentY > 0, TestSupport.waitMs);
    }

    Component {
        id: formDialogComponent

        EM.Dialog {
            title: "Rename the zone"

            Column {
                spacing: 8
                width: 360
                EM.TextField { width: 360; label: "Name"; text: "Boiler room"; characterLimit: 40 }
                EM.TextField { width: 360; label: "Description"; helperText: "Shown under the zone's name" }
            }
        }
    }

    function test_screenshot() {
        const dialog = openDialog(formDialogComponent);
        wait(300);
        verify(TestSupport.screenshot(dialog.parent, "controls-dialog"));
    }
}
