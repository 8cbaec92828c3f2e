import QtQuick
import QtTest
import screens
import TarvikTest 1.0

// The address field of the device add screen: what a typed text expands to within the type's
// address definition, and when the field is in error.
TestCase {
    id: testCase

    name: "DeviceAddressField"
    when: windowShown
    visible: true
    width: 600
    height: 200

    DeviceAddressField {
        id: field

        width: 500
        addressType: ({"type": "integer", "min": 0, "max": 63})
    }

    function init() {
        field.clear();
    }

    function test_expansion_data() {
        const dali = {"type": "integer", "min": 0, "max": 63};
        const openTop = {"type": "integer", "min": 10};
        const open = {"type": "integer"};
        const text = {"type": "string"};
        return [
            {tag: "list and range", definition: dali, text: "1-3, 5", addresses: [1, 2, 3, 5], error: false},
            {tag: "range past the top", definition: dali, text: "60-70", addresses: [60, 61, 62, 63], error: false},
            {tag: "top bound", definition: dali, text: "63", addresses: [63], error: false},
            {tag: "one past the top", definition: dali, text: "64", addresses: [], error: true},
            {tag: "far past the top", definition: dali, text: "70", addresses: [], error: true},
            {tag: "bottom bound", definition: dali, text: "0", addresses: [0], error: false},
            {tag: "reversed range", definition: dali, text: "5-3", addresses: [], error: true},
            {tag: "repeated address", definition: dali, text: "1,1", addresses: [1, 1], error: false},
            {tag: "input order", definition: dali, text: "3,1-2", addresses: [3, 1, 2], error: false},
            {tag: "one piece out of range", definition: dali, text: "2, 99", addresses: [2], error: false},
            {tag: "range begun", definition: dali, text: "5-", addresses: [], error: true},
            {tag: "list begun", definition: dali, text: "5,", addresses: [5, 0], error: true},
            {tag: "empty", definition: dali, text: "", addresses: [0], error: true},
            {tag: "huge bound costs nothing", definition: dali, text: "62-99999999", addresses: [62, 63], error: false},
            {tag: "no max: top bound", definition: openTop, text: "65535", addresses: [65535], error: false},
            {tag: "no max: one past the top", definition: openTop, text: "65536", addresses: [], error: true},
            {tag: "min only: one below", definition: openTop, text: "9-10", addresses: [10], error: false},
            {tag: "no bounds", definition: open, text: "0-2", addresses: [0, 1, 2], error: false},
            {tag: "texts", definition: text, text: "a,b", addresses: ["a", "b"], error: false},
            {tag: "texts keep blanks", definition: text, text: "a, b", addresses: ["a", " b"], error: false},
            {tag: "empty text address", definition: text, text: "", addresses: [""], error: false}
        ];
    }

    function test_expansion(data) {
        field.addressType = data.definition;
        field.text = data.text;
        compare(field.addresses, data.addresses);
        compare(field.invalid, data.error);
        verify(field.visible);
    }

    function test_bounds_data() {
        return [
            {tag: "both", definition: {"type": "integer", "min": 2, "max": 7}, min: 2, max: 7},
            {tag: "no max", definition: {"type": "integer", "min": 2}, min: 2, max: 65535},
            {tag: "no min", definition: {"type": "integer", "max": 7}, min: 0, max: 7},
            {tag: "text", definition: {"type": "string"}, min: 0, max: 0},
            {tag: "none", definition: undefined, min: 0, max: 0}
        ];
    }

    function test_bounds(data) {
        field.addressType = data.definition;
        compare(field.intMin, data.min);
        compare(field.intMax, data.max);
    }

    function test_hiddenWithoutAddress_data() {
        return [
            {tag: "void", definition: {"type": "void"}, type: "void"},
            {tag: "no definition", definition: undefined, type: "void"},
            {tag: "empty definition", definition: ({}), type: "void"},
            {tag: "other type", definition: {"type": "double"}, type: "double"}
        ];
    }

    function test_hiddenWithoutAddress(data) {
        field.addressType = data.definition;
        compare(field.type, data.type);
        verify(!field.visible);
        verify(!field.invalid);
        verify(!field.hasError);
    }

    // Typing: characters that cannot lead to a match are refused, a begun range is taken in
    // but stays in error.
    function test_typing() {
        field.addressType = {"type": "integer", "min": 0, "max": 63};
        // Nothing typed yet: nothing to add, but no error shown either.
        verify(field.invalid);
        verify(!field.hasError);
        field.textInput.forceActiveFocus();
        keyClick(Qt.Key_1);
        keyClick(Qt.Key_A);
        keyClick(Qt.Key_Minus);
        compare(field.text, "1-");
        verify(field.hasError);
        keyClick(Qt.Key_3);
        compare(field.text, "1-3");
        compare(field.addresses, [1, 2, 3]);
        verify(!field.hasError);
        keyClick(Qt.Key_Space);
        compare(field.text, "1-3");
    }

    function findConfirm() {
        return findChild(field, "addressCountConfirm");
    }

    function test_countShownAndConfirmedPastTheThreshold_data() {
        const open = {"type": "integer"};
        const dali = {"type": "integer", "min": 0, "max": 63};
        return [
            {tag: "one", definition: open, text: "7", count: 1, confirm: false},
            {tag: "a range within the definition", definition: dali, text: "60-70", count: 4, confirm: false},
            {tag: "at the threshold", definition: open, text: "1-256", count: 256, confirm: false},
            {tag: "one past the threshold", definition: open, text: "1-257", count: 257, confirm: true},
            {tag: "a list past the threshold", definition: open, text: "0-255,300", count: 257, confirm: true},
            {tag: "every address of a type without a max", definition: open, text: "0-65535", count: 65536, confirm: true}
        ];
    }

    // What the text makes is said before Add; more than 256 devices wait for the operator's
    // confirmation of the number, which a changed text asks again.
    function test_countShownAndConfirmedPastTheThreshold(data) {
        field.addressType = data.definition;
        field.textInput.forceActiveFocus();
        for (let i = 0; i < data.text.length; ++i)
            keyClick(data.text[i]);
        compare(field.text, data.text);
        compare(field.addresses.length, data.count);
        const box = findConfirm();
        verify(box);
        if (!data.confirm) {
            verify(!field.invalid);
            verify(!field.hasError);
            compare(field.helperText, "Будет добавлено устройств: " + data.count);
            verify(!box.visible);
            return;
        }
        verify(field.invalid, "unconfirmed, the text adds nothing");
        verify(field.hasError);
        tryVerify(() => box.visible && box.width > 0);
        waitForRendering(field);
        verify(TestSupport.screenshot(testCase, "device-address-count"));
        mouseClick(box);
        tryVerify(() => box.checked);
        verify(!field.invalid);
        verify(!field.hasError);
        compare(field.addresses.length, data.count);

        // Another text, another number to confirm.
        field.textInput.forceActiveFocus();
        keyClick(Qt.Key_End);
        keyClick(",");
        keyClick("9");
        verify(field.invalid);
        verify(!box.checked);
    }
}
