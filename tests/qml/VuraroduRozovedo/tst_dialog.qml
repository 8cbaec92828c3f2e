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
