import QtQuick
import QtQuick.Controls as Controls
import QtTest
import Fluid.Controls 1.1 as FluidControls
import VuraroduRozovedo 1.0 as EM
import TarvikTest 1.0

// Enter, the main keyboard's and the keypad's: it presses the focused button of every kind the
// screens use and leaves check boxes, radio buttons and switches alone; in a dialog it
// confirms as the positive button does, only while that button is enabled, after what the
// focused field did with the key itself, and a dialog with one field opens with the keyboard
// in it.
TestCase {
    id: testCase
    name: "EnterPress"
    when: windowShown
    visible: true
    width: 800
    height: 600

    property int clicks: 0
    property int accepts: 0
    property int rejects: 0
    property int leftOver: 0
    property string acceptedText: ""

    function init() {
        clicks = 0;
        accepts = 0;
        rejects = 0;
        leftOver = 0;
        acceptedText = "";
    }

    readonly property var enterKeys: [
        { "key": Qt.Key_Return, "modifiers": Qt.NoModifier },
        { "key": Qt.Key_Enter, "modifiers": Qt.KeypadModifier }
    ]

    // An Enter that the focused control left climbs to this holder.
    Item {
        id: holder

        width: 400
        height: 300
        Keys.onReturnPressed: ++testCase.leftOver
        Keys.onEnterPressed: ++testCase.leftOver
    }

    Component { id: button; Controls.Button { text: "Button"; onClicked: ++testCase.clicks } }
    Component { id: flatButton; Controls.Button { text: "Flat"; flat: true; onClicked: ++testCase.clicks } }
    Component { id: toolButton; Controls.ToolButton { text: "Tool"; onClicked: ++testCase.clicks } }
    Component { id: roundButton; Controls.RoundButton { text: "+"; onClicked: ++testCase.clicks } }
    Component { id: tabButton; Controls.TabButton { text: "Tab"; onClicked: ++testCase.clicks } }
    Component { id: itemDelegate; Controls.ItemDelegate { text: "Row"; onClicked: ++testCase.clicks } }
    Component { id: fluidToolButton; FluidControls.ToolButton { text: "Fluid"; toolTip: "Search"; onClicked: ++testCase.clicks } }
    Component { id: materialTabButton; EM.TabButton { text: "Tab"; onClicked: ++testCase.clicks } }
    Component { id: extendedFab; EM.ExtendedFAB { text: "Add"; onClicked: ++testCase.clicks } }
    Component { id: checkBox; Controls.CheckBox { text: "Check"; onClicked: ++testCase.clicks } }
    Component { id: ownCheckBox; EM.CheckBox { text: "Check"; onClicked: ++testCase.clicks } }
    Component { id: radioButton; Controls.RadioButton { text: "Radio"; onClicked: ++testCase.clicks } }
    Component { id: switchControl; Controls.Switch { text: "Switch"; onClicked: ++testCase.clicks } }
    Component { id: checkDelegate; Controls.CheckDelegate { text: "Check row"; onClicked: ++testCase.clicks } }

    function test_buttonPressedByEnter_data() {
        const kinds = [["button", button], ["flat button", flatButton], ["tool button", toolButton],
                       ["round button", roundButton], ["tab button", tabButton],
                       ["list row", itemDelegate], ["Fluid tool button", fluidToolButton],
                       ["own tab button", materialTabButton], ["extended FAB", extendedFab]];
        const rows = [];
        for (const kind of kinds) {
            for (const enter of enterKeys)
                rows.push({ "tag": kind[0] + (enter.key === Qt.Key_Enter ? ", keypad" : ""),
                            "component": kind[1], "key": enter.key, "modifiers": enter.modifiers });
        }
        return rows;
    }

    // The press shows while the key is down, the click comes with the release, as with Space,
    // and the holder around never sees the key.
    function test_buttonPressedByEnter(data) {
        const control = createTemporaryObject(data.component, holder);
        verify(control);
        control.forceActiveFocus();
        verify(control.activeFocus);
        keyPress(data.key, data.modifiers);
        verify(control.pressed);
        compare(clicks, 0);
        keyRelease(data.key, data.modifiers);
        verify(!control.pressed);
        compare(clicks, 1);
        compare(leftOver, 0);
    }

    function test_disabledButtonIsNotPressed() {
        const control = createTemporaryObject(button, holder);
        control.forceActiveFocus();
        control.enabled = false;
        keyClick(Qt.Key_Return);
        compare(clicks, 0);
    }

    function test_toggleKeepsItsStateOnEnter_data() {
        const kinds = [["check box", checkBox], ["own check box", ownCheckBox],
                       ["radio button", radioButton], ["switch", switchControl],
                       ["check row", checkDelegate]];
        const rows = [];
        for (const kind of kinds) {
            for (const enter of enterKeys)
                rows.push({ "tag": kind[0] + (enter.key === Qt.Key_Enter ? ", keypad" : ""),
                            "component": kind[1], "key": enter.key, "modifiers": enter.modifiers });
        }
        return rows;
    }

    // Enter on a toggle is the dialog's: the toggle keeps its state and the key goes on.
    function test_toggleKeepsItsStateOnEnter(data) {
        const control = createTemporaryObject(data.component, holder);
        verify(control);
        control.forceActiveFocus();
        verify(control.activeFocus);
        keyClick(data.key, data.modifiers);
        compare(control.checked, false);
        compare(clicks, 0);
        compare(leftOver, 1);
        // Space still toggles it.
        keyClick(Qt.Key_Space);
        compare(control.checked, true);
    }

    // The dialog shapes the screens have. Each content names its parts by objectName.
    Component {
        id: oneFieldDialog

        EM.Dialog {
            title: "One field"

            Column {
                function accept() { testCase.acceptedText = field.text; ++testCase.accepts; }
                width: 300

                Controls.Label { text: "Name the thing" }
                EM.TextField { id: field; objectName: "field"; width: parent.width; label: "Name" }
            }
        }
    }
    Component {
        id: spinboxDialog

        EM.Dialog {
            title: "Hours"

            Column {
                function accept() { testCase.acceptedText = String(field.value); ++testCase.accepts; }
                width: 300

                EM.MenuField { objectName: "mode"; width: parent.width; model: ["Hours", "Date"] }
                EM.Spinbox {
                    id: field

                    objectName: "field"
                    width: parent.width
                    minimumValue: 0
                    maximumValue: 1000
                    decimals: 0
                    value: 5
                }
                EM.TextField { objectName: "hidden"; visible: false; label: "Date" }
            }
        }
    }
    Component {
        id: disabledOkDialog

        EM.Dialog {
            title: "Disabled"
            positiveButton.enabled: item ? item.valid : false

            Column {
                readonly property bool valid: field.text !== ""
                function accept() { ++testCase.accepts; }
                width: 300

                EM.TextField { id: field; objectName: "field"; width: parent.width; label: "Required" }
            }
        }
    }
    Component {
        id: nextFieldDialog

        EM.Dialog {
            title: "Login"

            Column {
                function accept() { testCase.acceptedText = first.text + "/" + second.text; ++testCase.accepts; }
                width: 300

                EM.TextField {
                    id: first

                    objectName: "field"
                    width: parent.width
                    focus: true
                    onAccepted: second.forceActiveFocus()
                }
                EM.TextField { id: second; objectName: "second"; width: parent.width }
            }
        }
    }
    Component {
        id: fieldAcceptsDialog

        EM.Dialog {
            id: selfAccepting
            title: "Self-accepting"

            Column {
                function accept() { testCase.acceptedText = field.text; ++testCase.accepts; }
                width: 300

                EM.TextField { id: field; objectName: "field"; width: parent.width; onAccepted: selfAccepting.accept() }
            }
        }
    }
    Component {
        id: validatedDialog

        EM.Dialog {
            title: "Validated"

            Column {
                function accept() { testCase.acceptedText = field.text; ++testCase.accepts; }
                width: 300

                EM.TextField {
                    id: field

                    objectName: "field"
                    width: parent.width
                    validator: RegularExpressionValidator { regularExpression: /[0-9]{3}/ }
                }
            }
        }
    }
    Component {
        id: multilineDialog

        EM.Dialog {
            title: "Note"

            Column {
                function accept() { testCase.acceptedText = field.text; ++testCase.accepts; }
                width: 300

                EM.MultilineTextField { id: field; objectName: "field"; width: parent.width }
            }
        }
    }
    Component {
        id: twoFieldsDialog

        EM.Dialog {
            title: "Two fields"

            Column {
                function accept() { ++testCase.accepts; }
                width: 300

                EM.TextField { objectName: "field"; width: parent.width }
                EM.TextField { objectName: "second"; width: parent.width }
            }
        }
    }
    Component {
        id: menuFieldDialog

        // A menu field with the keyboard, beside a field: a choice made, Enter confirms it.
        EM.Dialog {
            title: "Unit"

            Column {
                function accept() { testCase.acceptedText = menu.selectedText; ++testCase.accepts; }
                width: 300

                EM.MenuField {
                    id: menu

                    objectName: "field"
                    width: parent.width
                    focus: true
                    model: ["Seconds", "Minutes"]
                }
                EM.TextField { objectName: "second"; width: parent.width }
            }
        }
    }
    Component {
        id: ownFocusDialog

        EM.Dialog {
            title: "Own focus"

            Column {
                function accept() { ++testCase.accepts; }
                width: 300

                Controls.Button { objectName: "field"; text: "Chosen"; focus: true }
                EM.TextField { objectName: "second"; width: parent.width }
            }
        }
    }
    Component {
        id: ownFooterDialog

        // The PIN lock's shape: its footer of its own, whose check button has no role.
        EM.Dialog {
            title: "Own footer"
            footer: Controls.DialogButtonBox {
                Controls.Button { text: "Check"; flat: true }
            }

            Column {
                function accept() { ++testCase.accepts; }
                width: 300

                EM.TextField { objectName: "field"; width: parent.width }
            }
        }
    }

    function named(root, name) {
        if (!root)
            return null;
        if (root.objectName === name)
            return root;
        for (let i = 0; i < root.children.length; ++i) {
            const found = named(root.children[i], name);
            if (found)
                return found;
        }
        return null;
    }

    function openDialog(component) {
        const dialog = createTemporaryObject(component, testCase);
        verify(dialog);
        dialog.rejected.connect(() => ++testCase.rejects);
        dialog.open();
        tryCompare(dialog, "opened", true, TestSupport.waitMs);
        verify(dialog.item);
        return dialog;
    }

    // Each shape: the item that holds the keyboard once the dialog has opened ("" for the
    // content itself), what is typed there, the keys pressed after, and then how many times
    // the content's accept() ran, with what, and whether the dialog is still open.
    function test_dialogShapes_data() {
        const rows = [];
        for (const enter of enterKeys) {
            const keypad = enter.key === Qt.Key_Enter ? ", keypad" : "";
            const keys = [enter];
            rows.push({ "tag": "one field" + keypad, "component": oneFieldDialog, "focused": "field",
                        "typed": "Hall", "keys": keys, "accepts": 1, "acceptedText": "Hall",
                        "open": false });
            rows.push({ "tag": "one spin box beside a menu" + keypad, "component": spinboxDialog,
                        "focused": "field", "typed": "42", "keys": keys, "accepts": 1,
                        "acceptedText": "42", "open": false });
            rows.push({ "tag": "OK enabled by the text" + keypad, "component": disabledOkDialog,
                        "focused": "field", "typed": "x", "keys": keys, "accepts": 1,
                        "acceptedText": "", "open": false });
            rows.push({ "tag": "OK disabled" + keypad, "component": disabledOkDialog,
                        "focused": "field", "typed": "", "keys": keys, "accepts": 0,
                        "acceptedText": "", "open": true });
            rows.push({ "tag": "field moves on, then the last confirms" + keypad,
                        "component": nextFieldDialog, "focused": "field", "typed": "admin",
                        "keys": [enter], "accepts": 0, "acceptedText": "", "open": true,
                        "focusedAfter": "second" });
            rows.push({ "tag": "field accepting the dialog itself" + keypad,
                        "component": fieldAcceptsDialog, "focused": "field", "typed": "Once",
                        "keys": keys, "accepts": 1, "acceptedText": "Once", "open": false });
            rows.push({ "tag": "text the field cannot take" + keypad, "component": validatedDialog,
                        "focused": "field", "typed": "12", "keys": keys, "accepts": 0,
                        "acceptedText": "", "open": true });
            rows.push({ "tag": "text the field takes" + keypad, "component": validatedDialog,
                        "focused": "field", "typed": "123", "keys": keys, "accepts": 1,
                        "acceptedText": "123", "open": false });
            rows.push({ "tag": "multi-line field" + keypad, "component": multilineDialog,
                        "focused": "field", "typed": "a", "keys": keys, "accepts": 0,
                        "acceptedText": "", "open": true });
            rows.push({ "tag": "two fields, none chosen" + keypad, "component": twoFieldsDialog,
                        "focused": "", "typed": "", "keys": keys, "accepts": 1,
                        "acceptedText": "", "open": false });
            rows.push({ "tag": "content's own focus" + keypad, "component": ownFocusDialog,
                        "focused": "field", "typed": "", "keys": keys, "accepts": 0,
                        "acceptedText": "", "open": true });
            rows.push({ "tag": "own footer without an accepting button" + keypad,
                        "component": ownFooterDialog, "focused": "field", "typed": "1",
                        "keys": keys, "accepts": 0, "acceptedText": "", "open": true });
            // The menu field opens its list as it takes the keyboard; closed by Escape, the
            // list leaves Enter to the dialog, and open, it takes Enter itself to close.
            rows.push({ "tag": "menu field, list closed" + keypad, "component": menuFieldDialog,
                        "focused": "field", "menuList": "closed", "typed": "", "keys": keys,
                        "accepts": 1, "acceptedText": "Seconds", "open": false });
            rows.push({ "tag": "menu field, list open" + keypad, "component": menuFieldDialog,
                        "focused": "field", "menuList": "open", "typed": "", "keys": keys,
                        "accepts": 0, "acceptedText": "", "open": true });
            rows.push({ "tag": "Tab to Cancel" + keypad, "component": oneFieldDialog,
                        "focused": "field", "typed": "", "keys": [{ "key": Qt.Key_Tab, "modifiers": Qt.NoModifier },
                                                                 { "key": Qt.Key_Tab, "modifiers": Qt.NoModifier },
                                                                 enter],
                        "accepts": 0, "acceptedText": "", "open": false, "rejects": 1 });
            rows.push({ "tag": "Tab to OK" + keypad, "component": oneFieldDialog,
                        "focused": "field", "typed": "Hall", "keys": [{ "key": Qt.Key_Tab, "modifiers": Qt.NoModifier },
                                                                     enter],
                        "accepts": 1, "acceptedText": "Hall", "open": false });
        }
        return rows;
    }

    function test_dialogShapes(data) {
        const dialog = openDialog(data.component);
        const content = dialog.item;
        const focusItem = () => dialog.contentItem.Window.activeFocusItem;
        if (data.focused === "") {
            verify(focusItem() === dialog.contentItem || focusItem() === dialog.loader
                   || focusItem() === content, "the keyboard is in a field of several");
        } else {
            const expected = named(content, data.focused);
            verify(expected);
            tryVerify(() => expected.activeFocus, TestSupport.waitMs,
                      "the keyboard is not in " + data.focused);
        }
        const menu = data.menuList !== undefined ? named(content, data.focused) : null;
        if (menu) {
            tryCompare(menu.popup, "opened", true, TestSupport.waitMs);
            if (data.menuList === "closed") {
                keyClick(Qt.Key_Escape);
                tryCompare(menu.popup, "visible", false, TestSupport.waitMs);
                verify(dialog.opened, "Escape on the open list closed the dialog");
                verify(menu.activeFocus);
            }
        }
        if (data.typed !== "") {
            keySequence("ctrl+a");
            keyClick(Qt.Key_Delete);
            for (const character of data.typed)
                keyClick(character);
        }
        for (const press of data.keys)
            keyClick(press.key, press.modifiers);
        if (data.focusedAfter !== undefined)
            tryVerify(() => named(content, data.focusedAfter).activeFocus, TestSupport.waitMs);
        if (menu && data.menuList === "open")
            tryCompare(menu.popup, "visible", false, TestSupport.waitMs);
        compare(accepts, data.accepts);
        compare(acceptedText, data.acceptedText);
        compare(rejects, data.rejects !== undefined ? data.rejects : 0);
        if (data.open) {
            verify(dialog.opened, "the dialog closed");
        } else {
            tryCompare(dialog, "visible", false, TestSupport.waitMs);
        }
        compare(leftOver, 0);
    }

    // The login form's shape carried on: the second field's Enter confirms with both texts.
    function test_lastFieldConfirms() {
        const dialog = openDialog(nextFieldDialog);
        tryVerify(() => named(dialog.item, "field").activeFocus, TestSupport.waitMs);
        keyClick("a");
        keyClick(Qt.Key_Return);
        tryVerify(() => named(dialog.item, "second").activeFocus, TestSupport.waitMs);
        compare(accepts, 0);
        keyClick("b");
        keyClick(Qt.Key_Enter, Qt.KeypadModifier);
        compare(accepts, 1);
        compare(acceptedText, "a/b");
        tryCompare(dialog, "visible", false, TestSupport.waitMs);
    }

    // OK becoming disabled while the dialog is open holds Enter back again.
    function test_okDisabledAfterOpening() {
        const dialog = openDialog(disabledOkDialog);
        tryVerify(() => named(dialog.item, "field").activeFocus, TestSupport.waitMs);
        keyClick("x");
        verify(dialog.positiveButton.enabled);
        keyClick(Qt.Key_Backspace);
        verify(!dialog.positiveButton.enabled);
        keyClick(Qt.Key_Return);
        compare(accepts, 0);
        verify(dialog.opened);
    }
}
