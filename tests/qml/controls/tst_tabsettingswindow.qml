import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import controls 1.0
import VuraroduRozovedo 1.0 as EM
import TarvikTest 1.0

// The connection form: Enter walks from field to field and, in a non-empty password field,
// accepts the four texts as typed once the form has an address; without one it keeps every
// text, marks the address and takes the keyboard there.
TestCase {
    id: testCase
    name: "TabSettingsWindow"
    when: windowShown
    visible: true
    width: 520
    height: 420

    Component {
        id: formComponent

        Pane {
            property alias form: form

            width: testCase.width
            height: testCase.height

            TabSettingsWindow {
                id: form

                anchors.left: parent.left
                anchors.right: parent.right
            }
        }
    }

    // The form as the connection dialogs hold it: its `accepted` is the dialog's acceptance.
    Component {
        id: dialogComponent

        EM.Dialog {
            id: dialog

            property int saves: 0

            title: "Connection"
            implicitWidth: 420
            positiveButton.enabled: item !== null && item.complete

            TabSettingsWindow {
                function accept() { ++dialog.saves; }
                onAccepted: dialog.accept()
            }
        }
    }

    SignalSpy {
        id: acceptedSpy
        signalName: "accepted"
    }

    function field(form, name) {
        return findChild(form, name);
    }

    // keyClick knows only the ASCII keys.
    function type(text) {
        for (const character of text)
            keyClick(character);
    }

    function test_enterWalksThroughTheFields() {
        const pane = createTemporaryObject(formComponent, testCase);
        const form = pane.form;
        // The hosting dialog's focus scope hands its focus to the name field.
        verify(field(form, "connectionNameField").focus);
        mouseClick(field(form, "connectionNameField"));
        tryVerify(() => field(form, "connectionNameField").activeFocus, TestSupport.waitMs);
        for (const next of ["connectionAddressField", "connectionLoginField",
                            "connectionPasswordField"]) {
            keyClick(Qt.Key_Return);
            verify(field(form, next).activeFocus, next);
        }
    }

    function test_enterInPassword_data() {
        return [
            { tag: "empty password", fields: ["Office", "10.0.0.5:23150", "admin", ""], accepts: false },
            { tag: "all filled", fields: ["Office", "10.0.0.5:23150", "admin", "secret"], accepts: true },
            { tag: "only password", fields: ["", "", "", "x"], accepts: false },
            { tag: "no address", fields: ["Office", "", "admin", "secret"], accepts: false },
            { tag: "blank address", fields: ["Office", "   ", "admin", "secret"], accepts: false },
            { tag: "markup as typed", fields: ["<b>A</b>", " host ", "ad min", "p w"], accepts: true }
        ];
    }

    function test_enterInPassword(data) {
        const pane = createTemporaryObject(formComponent, testCase);
        const form = pane.form;
        acceptedSpy.target = form;
        acceptedSpy.clear();
        const names = ["connectionNameField", "connectionAddressField", "connectionLoginField",
                       "connectionPasswordField"];
        for (let i = 0; i < names.length; ++i) {
            mouseClick(field(form, names[i]));
            tryVerify(() => field(form, names[i]).activeFocus, TestSupport.waitMs);
            type(data.fields[i]);
        }
        compare([form.name, form.address, form.login, form.password], data.fields);
        keyClick(Qt.Key_Enter);
        compare(acceptedSpy.count, data.accepts ? 1 : 0);
        if (data.accepts)
            compare(Array.from(acceptedSpy.signalArguments[0]), data.fields);
        compare([form.name, form.address, form.login, form.password], data.fields);
        const address = field(form, "connectionAddressField");
        const refused = data.fields[3] !== "" && !data.accepts;
        compare(address.hasError, refused);
        if (refused) {
            compare(address.errorText, "Укажите адрес сервера");
            verify(address.activeFocus);
        }
    }

    // In its dialog, Enter in an empty password field does nothing, though OK is on; with a
    // password it saves once.
    function test_enterInPasswordInTheDialog_data() {
        return [
            { tag: "empty password", password: "", saves: 0, key: Qt.Key_Return },
            { tag: "empty password, keypad", password: "", saves: 0, key: Qt.Key_Enter },
            { tag: "password", password: "secret", saves: 1, key: Qt.Key_Return },
            { tag: "password, keypad", password: "secret", saves: 1, key: Qt.Key_Enter }
        ];
    }

    function test_enterInPasswordInTheDialog(data) {
        const dialog = createTemporaryObject(dialogComponent, testCase);
        dialog.open();
        tryCompare(dialog, "opened", true, TestSupport.waitMs);
        const form = dialog.item;
        form.address = "10.0.0.5:23150";
        verify(dialog.positiveButton.enabled);
        // The form scrolls in a dialog as low as this window: the keyboard is put there.
        const password = field(form, "connectionPasswordField");
        password.forceActiveFocus();
        tryVerify(() => password.activeFocus, TestSupport.waitMs);
        type(data.password);
        keyClick(data.key, data.key === Qt.Key_Enter ? Qt.KeypadModifier : Qt.NoModifier);
        compare(dialog.saves, data.saves);
        if (data.saves === 0)
            verify(dialog.opened);
        else
            tryCompare(dialog, "visible", false, TestSupport.waitMs);
    }

    // A fresh form marks nothing; the address is marked while another field holds text and
    // the address is not being typed, and once it was left empty, whatever the other fields.
    function test_missingAddressMarked() {
        const pane = createTemporaryObject(formComponent, testCase);
        const form = pane.form;
        const address = field(form, "connectionAddressField");
        verify(!form.complete);
        verify(!address.hasError);
        mouseClick(field(form, "connectionNameField"));
        tryVerify(() => field(form, "connectionNameField").activeFocus, TestSupport.waitMs);
        type("Office");
        verify(address.hasError);
        compare(address.errorText, "Укажите адрес сервера");
        mouseClick(address);
        tryVerify(() => address.activeFocus, TestSupport.waitMs);
        verify(!address.hasError);
        mouseClick(field(form, "connectionLoginField"));
        tryVerify(() => field(form, "connectionLoginField").activeFocus, TestSupport.waitMs);
        verify(address.hasError);
        // Left once, the address stays marked while it is typed again and still empty.
        mouseClick(address);
        tryVerify(() => address.activeFocus, TestSupport.waitMs);
        verify(address.hasError);
        type("10.0.0.5");
        verify(form.complete);
        verify(!address.hasError);
        compare([form.name, form.address, form.login], ["Office", "10.0.0.5", ""]);
    }

    // Reopened after a save that failed, the form holds the texts and marks what is missing.
    function test_restoreKeepsTheTexts() {
        const pane = createTemporaryObject(formComponent, testCase);
        const form = pane.form;
        form.restore({ "name": "Office", "address": "", "login": "admin", "password": "pw" }, true);
        compare(form.typed(), { "name": "Office", "address": "", "login": "admin", "password": "pw" });
        verify(field(form, "connectionAddressField").hasError);
        verify(field(form, "connectionAddressField").activeFocus);
    }

    function test_screenshot() {
        const pane = createTemporaryObject(formComponent, testCase);
        pane.form.name = "Цех Тарвик";
        pane.form.address = "192.168.1.100";
        pane.form.login = "admin";
        pane.form.password = "secret";
        waitForRendering(pane, TestSupport.waitMs);
        verify(TestSupport.screenshot(pane, "tab-settings-window"));
    }
}
