import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import controls 1.0
import TarvikTest 1.0

// The connection form: Enter walks from field to field and, in a non-empty password field,
// accepts the four texts as typed, whatever the others hold.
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
            { tag: "only password", fields: ["", "", "", "x"], accepts: true },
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
