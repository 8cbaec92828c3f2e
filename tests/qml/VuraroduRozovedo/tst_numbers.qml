import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtTest
import VuraroduRozovedo 1.0 as EM
import TarvikTest 1.0

// Numbers typed into the spin box (clamping, or the typed text kept with its error, range
// message, display form), the slider coupled to it, and the interval selectors' units, limits
// (none shown where a side has none) and Russian plurals.
Item {
    id: root

    width: 800
    height: 600

    Component {
        id: spinComponent

        EM.Spinbox {
            width: 240
            label: "Число"
        }
    }

    Component {
        id: sliderComponent

        EM.Slider {
            width: 400
            label: "Прозрачность"
            from: 0
            to: 1
            decimals: 3
        }
    }

    Component {
        id: msComponent

        EM.MillisecondIntervalSelector {
            width: 500
        }
    }

    // Mirrored as the blueprint and instance editors lay it out: the unit after the number.
    Component {
        id: unitAfterNumberComponent

        EM.MillisecondIntervalSelector {
            width: 500
            LayoutMirroring.enabled: true
            LayoutMirroring.childrenInherit: true
        }
    }

    Component {
        id: minutesComponent

        EM.IntervalSelector {
            width: 500
        }
    }

    // The tally of a page that saves its fields.
    Component {
        id: tallyComponent

        QtObject {
            property int fieldsInError: 0
        }
    }

    Controls.Button {
        id: focusSink

        x: 700
        y: 560
        text: "Другое"
    }

    TestCase {
        id: spinCase

        name: "Spinbox"
        when: windowShown

        function typeInto(field, text) {
            field.textInput.forceActiveFocus();
            field.textInput.selectAll();
            keyClick(Qt.Key_Delete);
            for (const ch of text)
                keyClick(ch);
        }

        // Every field marks a typed number past its limits and keeps the value it held, unless
        // its owner asks for clamping: at each limit and one past it, from both sides, and a
        // prefix on the way to a number of the range that is itself out of it. `seen` is every
        // value the owner was told, in order; the page's tally counts each mark.
        function test_typedPastTheLimitsIsMarked_data() {
            return [
                { tag: "at the maximum", typed: "200", value: 200, error: false, seen: [200] },
                { tag: "one past the maximum", typed: "201", value: 150, error: true,
                  seen: [] },
                { tag: "far past the maximum", typed: "2000", value: 150, error: true,
                  seen: [200, 150] },
                { tag: "at the minimum", typed: "100", value: 100, error: false, seen: [100] },
                { tag: "one past the minimum", typed: "99", value: 150, error: true, seen: [] },
                { tag: "below zero", typed: "-100", value: 150, error: true, seen: [] },
                { tag: "a prefix on the way", typed: "120", value: 120, error: false, seen: [120] },
                { tag: "emptied", typed: "", value: 150, error: true, seen: [] }
            ];
        }

        function test_typedPastTheLimitsIsMarked(data) {
            const tally = createTemporaryObject(tallyComponent, root);
            const spin = createTemporaryObject(spinComponent, root,
                                               { minimumValue: 100, maximumValue: 200, value: 150,
                                                 errorTally: tally });
            const seen = [];
            spin.valueChanged.connect(function() { seen.push(spin.value); });
            typeInto(spin, data.typed);
            compare(seen, data.seen);
            compare(spin.value, data.value);
            compare(spin.text, data.typed);
            compare(spin.hasError, data.error);
            compare(tally.fieldsInError, data.error ? 1 : 0);
            focusSink.forceActiveFocus();
            // The mark and the text outlast the focus.
            compare(spin.text, data.typed);
            compare(spin.value, data.value);
            compare(tally.fieldsInError, data.error ? 1 : 0);
            typeInto(spin, "160");
            compare(spin.value, 160);
            verify(!spin.hasError);
            compare(tally.fieldsInError, 0);
        }

        // A field shown no more counts no more; its end takes its count with it.
        function test_tallyFollowsTheField() {
            const tally = createTemporaryObject(tallyComponent, root);
            const spin = createTemporaryObject(spinComponent, root,
                                               { minimumValue: 100, maximumValue: 200, value: 150,
                                                 errorTally: tally });
            typeInto(spin, "201");
            compare(tally.fieldsInError, 1);
            spin.visible = false;
            compare(tally.fieldsInError, 0);
            spin.visible = true;
            compare(tally.fieldsInError, 1);
            spin.destroy();
            tryCompare(tally, "fieldsInError", 0, TestSupport.waitMs);
        }

        // Clamping, for the owner that asks for it.
        function test_clampWhileTyping_data() {
            return [
                { tag: "above the maximum", typed: "150", value: 100, error: true, shown: "100" },
                { tag: "at the maximum", typed: "100", value: 100, error: false, shown: "100" },
                { tag: "below the minimum", typed: "-1", value: 0, error: true, shown: "0" },
                { tag: "at the minimum", typed: "0", value: 0, error: false, shown: "0" },
                { tag: "inside", typed: "42", value: 42, error: false, shown: "42" }
            ];
        }

        function test_clampWhileTyping(data) {
            const spin = createTemporaryObject(spinComponent, root,
                                               { minimumValue: 0, maximumValue: 100, value: 7,
                                                 clampsTyped: true });
            typeInto(spin, data.typed);
            compare(spin.value, data.value);
            compare(spin.text, data.typed);
            compare(spin.hasError, data.error);
            compare(spin.errorText, "Значение от 0 до 100");
            focusSink.forceActiveFocus();
            compare(spin.text, data.shown);
            compare(spin.hasError, false);
        }

        function test_emptiedFieldKeepsValue() {
            const spin = createTemporaryObject(spinComponent, root,
                                               { minimumValue: 1, maximumValue: 65535, value: 502 });
            typeInto(spin, "");
            compare(spin.text, "");
            compare(spin.value, 502);
            verify(spin.hasError);
            // The emptied text stays marked once left, where no number was typed to keep.
            focusSink.forceActiveFocus();
            compare(spin.text, "");
            compare(spin.value, 502);
            verify(spin.hasError);
        }

        // Without clamping a text that is no number of the range is never committed, and the
        // field keeps it and its error after the focus has gone, until a value is set. The
        // value is the one held before the edit, never a number of the range met on the way.
        function test_unclampedKeepsTheTypedText_data() {
            return [
                { tag: "above the maximum", typed: "99999", value: 502 },
                { tag: "one past the maximum", typed: "65536", value: 502 },
                { tag: "below the minimum", typed: "0", value: 502 },
                { tag: "empty", typed: "", value: 502 },
                { tag: "a sign alone", typed: "-", value: 502 }
            ];
        }

        function test_unclampedKeepsTheTypedText(data) {
            const spin = createTemporaryObject(spinComponent, root,
                                               { minimumValue: 1, maximumValue: 65535, value: 502,
                                                 clampsTyped: false });
            typeInto(spin, data.typed);
            // The last number of the range on the way there, never one it was made into.
            compare(spin.value, data.value);
            verify(spin.hasError);
            focusSink.forceActiveFocus();
            compare(spin.text, data.typed);
            verify(spin.hasError);
            compare(spin.value, data.value);
            spin.setValue(600);
            compare(spin.text, "600");
            verify(!spin.hasError);
            typeInto(spin, "1502");
            focusSink.forceActiveFocus();
            compare(spin.value, 1502);
            compare(spin.text, "1502");
        }

        // Typed digit by digit as a person types: the numbers of the range on the way are
        // committed, and a last keystroke past a bound takes the value back to the one held
        // when the edit began. `seen` is every value the owner was told, in order.
        function test_unclampedDigitByDigit_data() {
            return [
                { tag: "port inside", min: 1, max: 65535, typed: "1502", value: 1502, error: false,
                  seen: [1, 15, 150, 1502] },
                { tag: "port at the top", min: 1, max: 65535, typed: "65535", value: 65535,
                  error: false, seen: [6, 65, 655, 6553, 65535] },
                { tag: "port one past the top", min: 1, max: 65535, typed: "65536", value: 502,
                  error: true, seen: [6, 65, 655, 6553, 502] },
                { tag: "port far past the top", min: 1, max: 65535, typed: "99999", value: 502,
                  error: true, seen: [9, 99, 999, 9999, 502] },
                { tag: "port at the bottom", min: 1, max: 65535, typed: "1", value: 1, error: false,
                  seen: [1] },
                { tag: "port one past the bottom", min: 1, max: 65535, typed: "0", value: 502,
                  error: true, seen: [] },
                { tag: "unit id at the top", min: 0, max: 255, typed: "255", value: 255,
                  error: false, seen: [2, 25, 255] },
                { tag: "unit id one past the top", min: 0, max: 255, typed: "256", value: 502,
                  error: true, seen: [2, 25, 502] },
                { tag: "unit id at the bottom", min: 0, max: 255, typed: "0", value: 0,
                  error: false, seen: [0] },
                { tag: "unit id one past the bottom", min: 0, max: 255, typed: "-1", value: 502,
                  error: true, seen: [] }
            ];
        }

        function test_unclampedDigitByDigit(data) {
            const spin = createTemporaryObject(spinComponent, root,
                                               { minimumValue: data.min, maximumValue: data.max,
                                                 value: 502, clampsTyped: false });
            const seen = [];
            spin.valueChanged.connect(function() { seen.push(spin.value); });
            typeInto(spin, data.typed);
            compare(seen, data.seen);
            compare(spin.value, data.value);
            compare(spin.text, data.typed);
            compare(spin.hasError, data.error);
            focusSink.forceActiveFocus();
            compare(spin.value, data.value);
            compare(spin.text, data.typed);
            compare(spin.hasError, data.error);
        }

        // An owner that writes each value into its model and is told it back (the Modbus page)
        // keeps the typed text; a later wrong text goes back to where an edit ended on Enter.
        function test_unclampedOwnerEcho() {
            const spin = createTemporaryObject(spinComponent, root,
                                               { minimumValue: 1, maximumValue: 65535, value: 502,
                                                 clampsTyped: false });
            const model = { port: 502 };
            spin.valueChanged.connect(function() {
                model.port = spin.value;
                spin.setValue(model.port);
            });
            typeInto(spin, "99999");
            compare(model.port, 502);
            compare(spin.text, "99999");
            verify(spin.hasError);
            typeInto(spin, "600");
            keyClick(Qt.Key_Return);
            compare(model.port, 600);
            keyClick(Qt.Key_9);
            keyClick(Qt.Key_9);
            compare(model.port, 60099);
            keyClick(Qt.Key_9);
            compare(spin.text, "600999");
            compare(model.port, 600);
            focusSink.forceActiveFocus();
            compare(spin.text, "600999");
            compare(model.port, 600);
        }

        function test_unclampedValueSetFromOutside() {
            const spin = createTemporaryObject(spinComponent, root,
                                               { minimumValue: 0, maximumValue: 255, value: 1,
                                                 clampsTyped: false });
            typeInto(spin, "256");
            focusSink.forceActiveFocus();
            compare(spin.text, "256");
            // Another value than the one held replaces the kept text at once.
            spin.value = 7;
            compare(spin.text, "7");
            verify(!spin.hasError);
        }

        // A value read from the server while the user types (`takeValue`): the field keeps the
        // text typed, an emptied one too, and takes the value, which a later text that is no
        // number goes back to and which the field shows once left; a field not typed in shows
        // it at once. The reading once put its number into the emptied field, and the digit
        // typed next joined it ("7" and "8" made "78").
        function test_readValueOverTyping_data() {
            return [
                { tag: "emptied, still typed", typed: "", leave: false, then: "8",
                  text: "8", value: 8, left: "8" },
                { tag: "emptied, a number past the top typed next", typed: "", leave: false,
                  then: "300", text: "300", value: 9, left: "300" },
                { tag: "emptied and left", typed: "", leave: true, then: "",
                  text: "", value: 9, left: "" },
                { tag: "the held number typed anew", typed: "7", leave: false, then: "",
                  text: "7", value: 9, left: "9" },
                { tag: "not typed in", typed: null, leave: true, then: "",
                  text: "9", value: 9, left: "9" }
            ];
        }

        function test_readValueOverTyping(data) {
            const spin = createTemporaryObject(spinComponent, root,
                                               { minimumValue: 0, maximumValue: 255, value: 7,
                                                 clampsTyped: false });
            if (data.typed !== null)
                typeInto(spin, data.typed);
            if (data.leave)
                focusSink.forceActiveFocus();
            spin.takeValue(9);
            compare(spin.value, 9);
            compare(spin.text, data.typed === null ? "9" : data.typed);
            if (data.then !== "") {
                if (data.leave)
                    spin.textInput.forceActiveFocus();
                spin.textInput.cursorPosition = spin.text.length;
                for (const ch of data.then)
                    keyClick(ch);
            }
            compare(spin.text, data.text);
            compare(spin.value, data.value);
            focusSink.forceActiveFocus();
            compare(spin.text, data.left);
            compare(spin.value, data.value);
        }

        // An owner that tells each commit back as a reading (`takeValue`, as the server pages'
        // models do): a keystroke past the top still takes the value back to the one held
        // before the edit, not to the last number typed on the way.
        function test_readingOwnerEcho() {
            const spin = createTemporaryObject(spinComponent, root,
                                               { minimumValue: 1, maximumValue: 65535, value: 502,
                                                 clampsTyped: false });
            const model = { port: 502 };
            spin.valueChanged.connect(function() {
                model.port = spin.value;
                spin.takeValue(model.port);
            });
            typeInto(spin, "99999");
            compare(spin.text, "99999");
            compare(spin.value, 502);
            compare(model.port, 502);
            focusSink.forceActiveFocus();
            compare(spin.text, "99999");
            compare(model.port, 502);
        }

        function test_rejectedCharacters() {
            const spin = createTemporaryObject(spinComponent, root, { decimals: 2 });
            typeInto(spin, "1a.2.345e");
            compare(spin.text, "1.23");
            compare(spin.value, 1.23);
        }

        function test_rangeMessage_data() {
            return [
                { tag: "both limits", min: 0, max: 65535, text: "Значение от 0 до 65535" },
                { tag: "lower only", min: 1, max: Number.MAX_SAFE_INTEGER, text: "Значение от 1" },
                { tag: "upper only", min: Number.MIN_SAFE_INTEGER, max: 10, text: "Значение до 10" },
                { tag: "default limits", min: Number.MIN_SAFE_INTEGER, max: Number.MAX_SAFE_INTEGER,
                  text: "Числовое значение" }
            ];
        }

        function test_rangeMessage(data) {
            const spin = createTemporaryObject(spinComponent, root,
                                               { minimumValue: data.min, maximumValue: data.max });
            compare(spin.errorText, data.text);
        }

        function test_startValue_data() {
            return [
                { tag: "positive minimum", min: 5, value: 5 },
                { tag: "negative minimum", min: -5, value: 0 }
            ];
        }

        function test_startValue(data) {
            const spin = createTemporaryObject(spinComponent, root, { minimumValue: data.min });
            compare(spin.value, data.value);
            compare(spin.text, String(data.value));
        }

        function test_format_data() {
            return [
                { tag: "3 decimals cut", decimals: 3, value: 0.4372, text: "0.437" },
                { tag: "no trailing zeros", decimals: 3, value: 0.5, text: "0.5" },
                { tag: "whole number", decimals: 3, value: 1, text: "1" },
                { tag: "no trailing point", decimals: 2, value: 2.0001, text: "2" },
                { tag: "float noise", decimals: 9, value: 0.30000000000000004, text: "0.3" },
                { tag: "no decimals rounds", decimals: 0, value: 2.5, text: "3" },
                { tag: "negative tie away from zero", decimals: 0, value: -2.5, text: "-3" }
            ];
        }

        function test_format(data) {
            const spin = createTemporaryObject(spinComponent, root, { decimals: data.decimals });
            spin.value = data.value;
            compare(spin.text, data.text);
        }

        function test_sliderCoupling() {
            const slider = createTemporaryObject(sliderComponent, root, { y: 100 });
            compare(slider.slider.from, 0);
            compare(slider.slider.to, 1);
            const handle = slider.slider;
            mouseClick(handle, handle.leftPadding + handle.availableWidth / 2, handle.height / 2);
            verify(Math.abs(slider.value - 0.5) < 0.02, "value " + slider.value);
            verify(Math.abs(parseFloat(slider.spinbox.text) - 0.5) < 0.02, slider.spinbox.text);
            // Typing moves the handle, also after the user has dragged it.
            typeInto(slider.spinbox, "0.25");
            compare(slider.value, 0.25);
            compare(slider.slider.value, 0.25);
        }

        // A number typed past the slider's end is marked and moves neither the value nor the
        // handle; the page's tally counts it.
        function test_sliderMarksPastItsEnd_data() {
            return [
                { tag: "at the end", typed: "1", value: 1, error: false },
                { tag: "past the end", typed: "1.5", value: 0.25, error: true },
                { tag: "at the start", typed: "0", value: 0, error: false },
                { tag: "before the start", typed: "-0.5", value: 0.25, error: true }
            ];
        }

        function test_sliderMarksPastItsEnd(data) {
            const tally = createTemporaryObject(tallyComponent, root);
            const slider = createTemporaryObject(sliderComponent, root,
                                                 { y: 100, value: 0.25, errorTally: tally });
            typeInto(slider.spinbox, data.typed);
            focusSink.forceActiveFocus();
            compare(slider.value, data.value);
            compare(slider.slider.value, data.value);
            compare(slider.hasError, data.error);
            compare(slider.spinbox.text, data.typed);
            compare(tally.fieldsInError, data.error ? 1 : 0);
        }
    }

    TestCase {
        name: "IntervalSelectors"
        when: windowShown

        function typeInto(field, text) {
            field.textInput.forceActiveFocus();
            field.textInput.selectAll();
            keyClick(Qt.Key_Delete);
            for (const ch of text)
                keyClick(ch);
        }

        function test_millisecondsShown_data() {
            return [
                { tag: "seconds", ms: 90000, number: 90, unit: 1 },
                { tag: "hours", ms: 7200000, number: 2, unit: 3 },
                { tag: "days", ms: 2 * 86400000, number: 2, unit: 4 },
                { tag: "milliseconds", ms: 1500, number: 1500, unit: 0 },
                { tag: "fraction floored", ms: 1500.9, number: 1500, unit: 0 },
                { tag: "minutes", ms: 180000, number: 3, unit: 2 }
            ];
        }

        function test_millisecondsShown(data) {
            const selector = createTemporaryObject(msComponent, root, { milliseconds: data.ms });
            compare(selector.valueField.value, data.number);
            compare(selector.unitField.selectedIndex, data.unit);
            compare(selector.unitField.selectedText, selector.unitNames[data.unit]);
            compare(selector.valueField.text, String(data.number));
        }

        // After the number the unit agrees with it; before it, it reads as a heading.
        function test_unitAfterTheNumber_data() {
            return [
                { tag: "1000 ms is 1 second", ms: 1000, number: 1, unit: "секунда" },
                { tag: "1500 ms", ms: 1500, number: 1500, unit: "миллисекунд" },
                { tag: "1 ms", ms: 1, number: 1, unit: "миллисекунда" },
                { tag: "2 ms", ms: 2, number: 2, unit: "миллисекунды" },
                { tag: "4 s", ms: 4000, number: 4, unit: "секунды" },
                { tag: "5 s", ms: 5000, number: 5, unit: "секунд" },
                { tag: "11 s", ms: 11000, number: 11, unit: "секунд" },
                { tag: "14 s", ms: 14000, number: 14, unit: "секунд" },
                { tag: "21 s", ms: 21000, number: 21, unit: "секунда" },
                { tag: "22 min", ms: 22 * 60000, number: 22, unit: "минуты" },
                { tag: "111 min", ms: 111 * 60000, number: 111, unit: "минут" },
                { tag: "1 h", ms: 3600000, number: 1, unit: "час" },
                { tag: "3 h", ms: 3 * 3600000, number: 3, unit: "часа" },
                { tag: "1 day", ms: 86400000, number: 1, unit: "день" },
                { tag: "2 days", ms: 2 * 86400000, number: 2, unit: "дня" },
                { tag: "25 days", ms: 25 * 86400000, number: 25, unit: "дней" },
                { tag: "0 is shown in days", ms: 0, number: 0, unit: "дней" }
            ];
        }

        function test_unitAfterTheNumber(data) {
            const after = createTemporaryObject(unitAfterNumberComponent, root, { milliseconds: data.ms });
            compare(after.valueField.value, data.number);
            compare(after.unitField.selectedText, data.unit);
            const before = createTemporaryObject(msComponent, root, { milliseconds: data.ms });
            compare(before.unitField.selectedText,
                    ["Миллисекунды", "Секунды", "Минуты", "Часы", "Дни"][before.unitField.selectedIndex]);
        }

        // A number typed after the unit changes its form, and keeps the unit chosen.
        function test_unitAgreesWithTheTypedNumber() {
            const selector = createTemporaryObject(unitAfterNumberComponent, root, { milliseconds: 1000 });
            compare(selector.unitField.selectedText, "секунда");
            typeInto(selector.valueField, "2");
            compare(selector.unitField.selectedIndex, 1);
            tryCompare(selector.unitField, "selectedText", "секунды", TestSupport.waitMs);
            compare(selector.milliseconds, 2000);
            typeInto(selector.valueField, "5");
            tryCompare(selector.unitField, "selectedText", "секунд", TestSupport.waitMs);
            compare(selector.milliseconds, 5000);
        }

        function test_offeredUnits_data() {
            return [
                { tag: "below a second", maxMs: 999, units: 1 },
                { tag: "one second", maxMs: 1000, units: 2 },
                { tag: "5000", maxMs: 5000, units: 2 },
                { tag: "one minute", maxMs: 60000, units: 3 },
                { tag: "one hour", maxMs: 3600000, units: 4 },
                { tag: "just under a day", maxMs: 86399999, units: 4 },
                { tag: "one day", maxMs: 86400000, units: 5 }
            ];
        }

        function test_offeredUnits(data) {
            const selector = createTemporaryObject(msComponent, root, { maxMs: data.maxMs });
            compare(selector.unitField.count, data.units);
        }

        function test_limitsFollowTheUnit() {
            const selector = createTemporaryObject(msComponent, root,
                                                   { maxMs: 5000, minMs: 1500, milliseconds: 2000 });
            compare(selector.unitField.selectedIndex, 1);
            compare(selector.valueField.maximumValue, 5);
            compare(selector.valueField.minimumValue, 2);
            selector.milliseconds = 1700;
            compare(selector.unitField.selectedIndex, 0);
            compare(selector.valueField.maximumValue, 5000);
            compare(selector.valueField.minimumValue, 1500);
            // Zero, which every unit divides, stays within the offered units.
            selector.milliseconds = 0;
            verify(selector.unitField.selectedIndex < selector.unitField.count);
            compare(selector.milliseconds, 0);
        }

        // A limit that is no whole number of the unit shown bounds the field at the whole
        // numbers within it: 90000 ms shown in minutes end at 1, so a typed "2" (120000 ms) is
        // marked and nothing is sent, where rounding the limit outwards took it. At the bound
        // and one past it, each side, in seconds, minutes and hours.
        function test_limitNotAWholeNumberOfTheUnit_data() {
            const none = Number.MAX_SAFE_INTEGER;
            return [
                { tag: "90000 ms as minutes, 2 past the top", minMs: 0, maxMs: 90000, ms: 60000,
                  unit: 2, typed: "2", marked: true, sent: 60000, text: "Значение от 0 до 1" },
                { tag: "90000 ms as minutes, 1 at the top", minMs: 0, maxMs: 90000, ms: 60000,
                  unit: 2, typed: "1", marked: false, sent: 60000, text: "Значение от 0 до 1" },
                { tag: "150000 ms as minutes, 2 at the top", minMs: 0, maxMs: 150000, ms: 60000,
                  unit: 2, typed: "2", marked: false, sent: 120000, text: "Значение от 0 до 2" },
                { tag: "150000 ms as minutes, 3 past the top", minMs: 0, maxMs: 150000, ms: 60000,
                  unit: 2, typed: "3", marked: true, sent: 60000, text: "Значение от 0 до 2" },
                { tag: "1500 ms as seconds, 2 past the top", minMs: 0, maxMs: 1500, ms: 1000,
                  unit: 1, typed: "2", marked: true, sent: 1000, text: "Значение от 0 до 1" },
                { tag: "5400000 ms as hours, 2 past the top", minMs: 0, maxMs: 5400000,
                  ms: 3600000, unit: 3, typed: "2", marked: true, sent: 3600000,
                  text: "Значение от 0 до 1" },
                { tag: "90000 ms least as minutes, 1 before the bottom", minMs: 90000, maxMs: none,
                  ms: 180000, unit: 2, typed: "1", marked: true, sent: 180000,
                  text: "Значение от 2" },
                { tag: "90000 ms least as minutes, 2 at the bottom", minMs: 90000, maxMs: none,
                  ms: 180000, unit: 2, typed: "2", marked: false, sent: 120000,
                  text: "Значение от 2" },
                { tag: "1500 ms least as seconds, 1 before the bottom", minMs: 1500, maxMs: none,
                  ms: 3000, unit: 1, typed: "1", marked: true, sent: 3000, text: "Значение от 2" }
            ];
        }

        function test_limitNotAWholeNumberOfTheUnit(data) {
            const selector = createTemporaryObject(msComponent, root,
                                                   { minMs: data.minMs, maxMs: data.maxMs,
                                                     milliseconds: data.ms });
            compare(selector.unitField.selectedIndex, data.unit);
            const sent = [];
            selector.millisecondsChanged.connect(() => sent.push(selector.milliseconds));
            typeInto(selector.valueField, data.typed);
            focusSink.forceActiveFocus();
            compare(selector.valueField.text, data.typed);
            compare(selector.hasError, data.marked);
            compare(selector.milliseconds, data.sent);
            compare(sent, data.sent === data.ms ? [] : [data.sent]);
            compare(selector.unitField.selectedIndex, data.unit);
            // The bounds it names are those it keeps.
            compare(selector.valueField.errorText, data.text);
        }

        function test_typedNumber() {
            const selector = createTemporaryObject(msComponent, root, { milliseconds: 60000 });
            compare(selector.unitField.selectedIndex, 2);
            typeInto(selector.valueField, "3");
            compare(selector.milliseconds, 180000);
            compare(selector.unitField.selectedIndex, 2);
        }

        // A side without a limit of its own shows none, in any unit, rather than the largest
        // safe number divided down ("до 9007199254740" seconds).
        function test_unboundedSideShowsNoBound_data() {
            return [
                { tag: "no maximum", minMs: 1000, maxMs: Number.MAX_SAFE_INTEGER, ms: 15000,
                  text: "Значение от 1" },
                { tag: "neither", minMs: Number.MIN_SAFE_INTEGER, maxMs: Number.MAX_SAFE_INTEGER,
                  ms: 15000, text: "Числовое значение" },
                { tag: "an hour", minMs: 1000, maxMs: 3600000, ms: 15000, text: "Значение от 1 до 3600" }
            ];
        }

        function test_unboundedSideShowsNoBound(data) {
            const selector = createTemporaryObject(msComponent, root,
                                                   { minMs: data.minMs, maxMs: data.maxMs,
                                                     milliseconds: data.ms });
            compare(selector.unitField.selectedIndex, 1);
            compare(selector.valueField.errorText, data.text);
        }

        function test_typedAboveMaximum_data() {
            return [
                { tag: "marked", clamps: false, ms: 3000 },
                { tag: "clamped on request", clamps: true, ms: 5000 }
            ];
        }

        function test_typedAboveMaximum(data) {
            const selector = createTemporaryObject(msComponent, root, { maxMs: 5000, milliseconds: 3000,
                                                                        clampsTyped: data.clamps });
            compare(selector.unitField.selectedIndex, 1);
            typeInto(selector.valueField, "9");
            compare(selector.milliseconds, data.ms);
            verify(selector.hasError);
        }

        function test_unitSwitchRounds() {
            const selector = createTemporaryObject(msComponent, root, { milliseconds: 1500 });
            compare(selector.unitField.selectedIndex, 0);
            mouseClick(selector.unitField);
            tryCompare(selector.unitField.popup, "opened", true, TestSupport.waitMs);
            mouseClick(selector.unitField.list.itemAtIndex(1));
            tryCompare(selector.unitField.popup, "visible", false, TestSupport.waitMs);
            compare(selector.valueField.value, 2);
            compare(selector.milliseconds, 2000);
            compare(selector.valueField.text, "2");
            selector.unitField.selectedIndex = 0;
            selector.unitField.itemSelected(0);
            compare(selector.valueField.value, 2000);
            compare(selector.milliseconds, 2000);
        }

        function test_unitSwitchCappedByMaximum() {
            const selector = createTemporaryObject(msComponent, root,
                                                   { maxMs: 89999, milliseconds: 89999 });
            compare(selector.unitField.selectedIndex, 0);
            selector.unitField.selectedIndex = 1;
            selector.unitField.itemSelected(1);
            // 89999 ms round to 90 s, which would pass the maximum: 89 s are taken.
            compare(selector.valueField.value, 89);
            compare(selector.milliseconds, 89000);
            selector.unitField.selectedIndex = 2;
            selector.unitField.itemSelected(2);
            compare(selector.valueField.value, 1);
            compare(selector.milliseconds, 60000);
        }

        function test_plural_data() {
            return [
                { tag: "1", n: 1, m: "Минута", h: "Час", d: "День" },
                { tag: "2", n: 2, m: "Минуты", h: "Часа", d: "Дня" },
                { tag: "4", n: 4, m: "Минуты", h: "Часа", d: "Дня" },
                { tag: "5", n: 5, m: "Минут", h: "Часов", d: "Дней" },
                { tag: "11", n: 11, m: "Минут", h: "Часов", d: "Дней" },
                { tag: "20", n: 20, m: "Минут", h: "Часов", d: "Дней" },
                { tag: "21", n: 21, m: "Минута", h: "Час", d: "День" },
                { tag: "22", n: 22, m: "Минуты", h: "Часа", d: "Дня" },
                { tag: "100", n: 100, m: "Минут", h: "Часов", d: "Дней" },
                { tag: "101", n: 101, m: "Минута", h: "Час", d: "День" },
                { tag: "111", n: 111, m: "Минут", h: "Часов", d: "Дней" },
                { tag: "0", n: 0, m: "Минут", h: "Часов", d: "Дней" }
            ];
        }

        function test_plural(data) {
            const selector = createTemporaryObject(minutesComponent, root);
            compare(selector.l10nFunction(data.n, "m"), data.m);
            compare(selector.l10nFunction(data.n, "h"), data.h);
            compare(selector.l10nFunction(data.n, "d"), data.d);
            compare(selector.l10nFunction(data.n, "x"), "x");
        }

        function test_setInterval_data() {
            return [
                { tag: "days", minutes: 2880, number: 2, unit: 2, name: "Дня" },
                { tag: "minutes", minutes: 90, number: 90, unit: 0, name: "Минут" },
                { tag: "hours", minutes: 120, number: 2, unit: 1, name: "Часа" },
                { tag: "one day", minutes: 1440, number: 1, unit: 2, name: "День" },
                { tag: "21 minutes", minutes: 21, number: 21, unit: 0, name: "Минута" }
            ];
        }

        function test_setInterval(data) {
            const selector = createTemporaryObject(minutesComponent, root);
            selector.setInterval(data.minutes);
            compare(selector.valueField.value, data.number);
            compare(selector.unitField.selectedIndex, data.unit);
            compare(selector.unitField.selectedText, data.name);
            compare(selector.intervalMinutes, data.minutes);
        }

        function test_unitKeptWhileRenaming() {
            const selector = createTemporaryObject(minutesComponent, root);
            selector.setInterval(120);
            typeInto(selector.valueField, "5");
            compare(selector.unitField.selectedIndex, 1);
            compare(selector.unitField.selectedText, "Часов");
            compare(selector.l10nModel, ["Минут", "Часов", "Дней"]);
            compare(selector.intervalMinutes, 300);
        }

        function test_screenshot() {
            const column = createTemporaryQmlObject(
                "import QtQuick; import QtQuick.Layouts; import VuraroduRozovedo 1.0 as EM;"
                + "Rectangle { color: 'white'; width: 560; height: 600;"
                + " ColumnLayout { x: 16; y: 16; width: 520; spacing: 16;"
                + "  EM.Spinbox { label: 'Адрес'; minimumValue: 0; maximumValue: 65535; value: 502; Layout.fillWidth: true }"
                + "  EM.Spinbox { label: 'Порог'; minimumValue: 0; maximumValue: 100; value: 100; Layout.fillWidth: true }"
                + "  EM.Slider { label: 'Прозрачность'; from: 0; to: 1; decimals: 3; value: 0.75; Layout.fillWidth: true }"
                + "  EM.MillisecondIntervalSelector { milliseconds: 90000; label: 'Период опроса'; unitField.implicitWidth: 200; Layout.fillWidth: true }"
                + "  EM.MillisecondIntervalSelector { milliseconds: 1000; LayoutMirroring.enabled: true; LayoutMirroring.childrenInherit: true;"
                + "   unitField.implicitWidth: 200; unitField.label: ''; valueField.label: 'Задержка'; Layout.fillWidth: true }"
                + "  EM.IntervalSelector { Layout.fillWidth: true; unitField.implicitWidth: 160; Component.onCompleted: setInterval(2880) } } }",
                root);
            waitForRendering(column, TestSupport.waitMs);
            verify(TestSupport.screenshot(column, "controls-numbers"));
        }
    }
}
