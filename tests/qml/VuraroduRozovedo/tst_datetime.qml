import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtTest
import Fluid.Controls as FluidControls
import VuraroduRozovedo 1.0 as EM
import TarvikTest 1.0

// Dates and times typed into the fields (parsing with carry, the typing aids, focus rules) and
// the calendar and clock dialogs opened through GlobalDialogs, accepted and cancelled by clicks.
Item {
    id: root

    width: 800
    height: 700

    property int callbacks: 0
    property var lastResult: null

    Component {
        id: dateComponent

        EM.DatePicker {
            width: 240
            label: "Дата"
        }
    }

    Component {
        id: timeComponent

        EM.TimePicker {
            width: 240
            label: "Время"
        }
    }

    // A window with the main window's own primary colour, a light grey, whose popups inherit it.
    Controls.ApplicationWindow {
        id: lightPrimary

        width: 600
        height: 700
        Material.primary: Material.color(Material.Grey, Material.Shade100)
    }

    Controls.Button {
        id: focusSink

        x: 700
        y: 660
        text: "Другое"
    }

    TestCase {
        name: "DatePickerField"
        when: windowShown

        function typeInto(field, text) {
            field.textInput.forceActiveFocus();
            field.textInput.selectAll();
            keyClick(Qt.Key_Delete);
            for (const ch of text)
                keyClick(ch);
        }

        function test_typedDate_data() {
            return [
                { tag: "full date", typed: "2024-05-17", valid: true },
                { tag: "digits only", typed: "20240517", shown: "2024-05-17", valid: true },
                { tag: "leap day", typed: "2024-02-29", valid: true },
                { tag: "last day of the year", typed: "2024-12-31", valid: true },
                { tag: "year only", typed: "2024", valid: false },
                { tag: "one-digit month", typed: "2024-5", valid: false },
                { tag: "one-digit day", typed: "2024-05-7", valid: false },
                { tag: "two-digit first number", typed: "24-05-17", valid: false },
                { tag: "day past the month", typed: "2024-02-30", valid: false },
                { tag: "no leap day", typed: "2023-02-29", valid: false },
                { tag: "month past the year", typed: "2024-13-01", valid: false },
                { tag: "month 0", typed: "2024-00-10", valid: false },
                { tag: "day 0", typed: "2024-05-00", valid: false },
                { tag: "empty", typed: "", valid: false }
            ];
        }

        // A text of the form yyyy-MM-dd naming a real day becomes the date; any other text is
        // the field's error, stays as typed and leaves the date as it was.
        function test_typedDate(data) {
            const start = new Date(2010, 1, 1, 8, 5, 9, 123);
            const field = createTemporaryObject(dateComponent, root, { selectedDate: start });
            compare(field.text, "2010-02-01");
            compare(field.hasError, false);
            typeInto(field, data.typed);
            focusSink.forceActiveFocus();
            const shown = data.shown !== undefined ? data.shown : data.typed;
            compare(field.text, shown);
            compare(field.hasError, !data.valid);
            compare(Qt.formatDate(field.selectedDate, "yyyy-MM-dd"), data.valid ? shown : "2010-02-01");
            if (!data.valid)
                verify(field.errorText !== "");
            // The time of day never changes.
            compare(Qt.formatTime(field.selectedDate, "HH:mm:ss.zzz"), "08:05:09.123");
        }

        function test_dashesWhileTyping() {
            const field = createTemporaryObject(dateComponent, root);
            const shown = [];
            field.textInput.forceActiveFocus();
            field.textInput.selectAll();
            keyClick(Qt.Key_Delete);
            for (const ch of "20240517") {
                keyClick(ch);
                shown.push(field.text);
            }
            compare(shown, ["2", "20", "202", "2024", "2024-0", "2024-05", "2024-05-1", "2024-05-17"]);
            verify(field.textInput.activeFocus);
            compare(Qt.formatDate(field.selectedDate, "yyyy-MM-dd"), "2024-05-17");
        }

        function test_keystrokesWhileFocused() {
            const field = createTemporaryObject(dateComponent, root,
                                                { selectedDate: new Date(2010, 1, 1, 12, 0, 0) });
            typeInto(field, "202");
            // A part of a date changes nothing; the text is left as typed.
            compare(Qt.formatDate(field.selectedDate, "yyyy-MM-dd"), "2010-02-01");
            compare(field.text, "202");
            compare(field.hasError, true);
            typeInto(field, "2024-0");
            keyClick(Qt.Key_Return);
            compare(field.text, "2024-0");
            compare(Qt.formatDate(field.selectedDate, "yyyy-MM-dd"), "2010-02-01");
            // Finishing the date mends the field.
            keyClick("1");
            compare(field.text, "2024-01");
            keyClick("-");
            keyClick("0");
            keyClick("5");
            compare(field.hasError, false);
            compare(Qt.formatDate(field.selectedDate, "yyyy-MM-dd"), "2024-01-05");
            // A date set from outside replaces a wrong text once the field is left.
            typeInto(field, "24-05-17");
            focusSink.forceActiveFocus();
            field.selectedDate = new Date(2020, 6, 8, 12, 0, 0);
            compare(field.text, "2020-07-08");
            compare(field.hasError, false);
        }

        function test_readOnlyDisablesButton() {
            const field = createTemporaryObject(dateComponent, root, { readOnly: true });
            const button = findChild(field, "calendarButton");
            verify(button);
            compare(button.enabled, false);
        }

        function test_calendarDialog() {
            callbacks = 0;
            const field = createTemporaryObject(dateComponent, root,
                                                { selectedDate: new Date(2024, 4, 17, 6, 30, 0) });
            const button = findChild(field, "calendarButton");
            mouseClick(button);
            const dialog = EM.GlobalDialogs.dialogLoader.item;
            verify(dialog);
            tryCompare(dialog, "opened", true, TestSupport.waitMs);
            const picker = dialog.item;
            verify(picker);
            compare(picker.weekNumberVisible, false);
            compare(picker.orientation, FluidControls.DatePicker.Portrait);
            verify(TestSupport.screenshot(root, "controls-date-dialog"));
            // Cancelling changes nothing.
            mouseClick(dialog.negativeButton);
            tryCompare(EM.GlobalDialogs.dialogLoader, "item", null, TestSupport.waitMs);
            compare(field.text, "2024-05-17");

            mouseClick(button);
            const second = EM.GlobalDialogs.dialogLoader.item;
            tryCompare(second, "opened", true, TestSupport.waitMs);
            // Picks the 20th of the month shown.
            const grid = second.item.monthGrid;
            let day = null;
            for (const child of findAll(grid, item => item.text === "20" && item.opacity === 1))
                day = child;
            verify(day);
            mouseClick(day);
            mouseClick(second.positiveButton);
            tryCompare(EM.GlobalDialogs.dialogLoader, "item", null, TestSupport.waitMs);
            compare(field.text, "2024-05-20");
            compare(Qt.formatTime(field.selectedDate, "HH:mm"), "06:30");
        }

        function findAll(item, predicate) {
            let found = [];
            if (predicate(item))
                found.push(item);
            for (let i = 0; i < item.children.length; ++i)
                found = found.concat(findAll(item.children[i], predicate));
            return found;
        }
    }

    TestCase {
        name: "TimePickerField"
        when: windowShown

        function typeInto(field, text) {
            field.textInput.forceActiveFocus();
            field.textInput.selectAll();
            keyClick(Qt.Key_Delete);
            for (const ch of text)
                keyClick(ch);
        }

        // `time`: what selectedTime holds afterwards. A keystroke that completes a time takes
        // it, yet a text that is none puts back the time held before the edit: "23:6" on the
        // way to "23:60" is no time to keep.
        function test_typedTime_data() {
            return [
                { tag: "four digits", typed: "1234", shown: "12:34:00", time: "12:34:00" },
                { tag: "six digits", typed: "123456", shown: "12:34:56", time: "12:34:56" },
                { tag: "single parts", typed: "7:5", shown: "07:05:00", time: "07:05:00" },
                { tag: "last of the day", typed: "235959", shown: "23:59:59", time: "23:59:59" },
                { tag: "midnight", typed: "0000", shown: "00:00:00", time: "00:00:00" },
                { tag: "hour past the day", typed: "24:00", shown: "24:00", time: "08:05:00" },
                { tag: "hour far past", typed: "25:00", shown: "25:00", time: "08:05:00" },
                { tag: "minutes at the hour", typed: "23:60", shown: "23:60", time: "08:05:00" },
                { tag: "minutes past the hour", typed: "23:75", shown: "23:75", time: "08:05:00" },
                { tag: "seconds at the minute", typed: "23:59:60", shown: "23:59:60", time: "08:05:00" },
                { tag: "everything past", typed: "99:99:99", shown: "99:99:99", time: "08:05:00" },
                { tag: "hours only", typed: "7", shown: "7", time: "08:05:00" },
                { tag: "empty", typed: "", shown: "", time: "08:05:00" }
            ];
        }

        // A time within the day's ranges is taken and shown in full; any other text is the
        // field's error, stays as typed and is never carried into another time.
        function test_typedTime(data) {
            const start = new Date(2010, 1, 1, 8, 5, 0, 250);
            const field = createTemporaryObject(timeComponent, root, { selectedTime: start });
            compare(field.text, "08:05:00");
            compare(field.hasError, false);
            typeInto(field, data.typed);
            focusSink.forceActiveFocus();
            const valid = data.shown === data.time;
            compare(field.text, data.shown);
            compare(field.hasError, !valid);
            compare(field.timeValid, valid);
            compare(Qt.formatTime(field.selectedTime, "HH:mm:ss"), data.time);
            // The same calendar day, milliseconds untouched.
            compare(Qt.formatDate(field.selectedTime, "yyyy-MM-dd"), "2010-02-01");
            compare(field.selectedTime.getMilliseconds(), 250);
        }

        function test_colonsWhileTyping() {
            const field = createTemporaryObject(timeComponent, root,
                                                { selectedTime: new Date(2010, 1, 1, 8, 5, 0) });
            typeInto(field, "123");
            compare(field.text, "12:3");
            compare(Qt.formatTime(field.selectedTime, "HH:mm:ss"), "12:03:00");
            keyClick(Qt.Key_Return);
            compare(field.text, "12:03:00");
            typeInto(field, "930");
            // 93 hours are no time: the field says so and keeps the last one.
            compare(field.text, "93:0");
            compare(field.hasError, true);
            compare(Qt.formatTime(field.selectedTime, "HH:mm:ss"), "12:03:00");
            compare(Qt.formatDate(field.selectedTime, "yyyy-MM-dd"), "2010-02-01");
        }

        // The time a wrong text goes back to is the one held when the edit began: the one the
        // field took the focus with, or the one an Enter ended the last edit on.
        function test_wrongTextGoesBackToTheTimeBeforeTheEdit() {
            const field = createTemporaryObject(timeComponent, root,
                                                { selectedTime: new Date(2010, 1, 1, 8, 5, 0) });
            typeInto(field, "23:7");
            compare(Qt.formatTime(field.selectedTime, "HH:mm:ss"), "23:07:00");
            keyClick("5");
            compare(field.text, "23:75");
            compare(field.hasError, true);
            compare(Qt.formatTime(field.selectedTime, "HH:mm:ss"), "08:05:00");
            typeInto(field, "1415");
            keyClick(Qt.Key_Return);
            compare(field.text, "14:15:00");
            typeInto(field, "14:99");
            compare(Qt.formatTime(field.selectedTime, "HH:mm:ss"), "14:15:00");
            // Left with the wrong text, the field keeps it and the time it went back to.
            focusSink.forceActiveFocus();
            compare(field.text, "14:99");
            compare(Qt.formatTime(field.selectedTime, "HH:mm:ss"), "14:15:00");
            // The next edit starts from there.
            typeInto(field, "0");
            compare(Qt.formatTime(field.selectedTime, "HH:mm:ss"), "14:15:00");
            compare(Qt.formatDate(field.selectedTime, "yyyy-MM-dd"), "2010-02-01");
        }

        function test_readOnlyDisablesButton() {
            const field = createTemporaryObject(timeComponent, root, { readOnly: true });
            compare(findChild(field, "clockButton").enabled, false);
        }

        // A field that holds no time (a stored text the reader found in no form) takes the
        // time typed, at each keystroke that completes one and at Enter; a wrong text on the
        // way leaves it with no time, as it began.
        function test_fieldWithoutTimeTakesTheTypedOne() {
            const field = createTemporaryObject(timeComponent, root,
                                                { selectedTime: EM.StoredTime.read("полдень") });
            compare(field.text, "");
            verify(field.hasError);
            const told = [];
            field.selectedTimeChanged.connect(function() {
                told.push(Qt.formatTime(field.selectedTime, "HH:mm:ss"));
            });
            typeInto(field, "124500");
            compare(field.text, "12:45:00");
            verify(!field.hasError);
            compare(told[told.length - 1], "12:45:00");
            verify(told.indexOf("") < 0, JSON.stringify(told));
            keyClick(Qt.Key_Return);
            compare(field.text, "12:45:00");
            compare(Qt.formatTime(field.selectedTime, "HH:mm:ss"), "12:45:00");
            focusSink.forceActiveFocus();
            compare(field.text, "12:45:00");
            verify(!field.hasError);

            const other = createTemporaryObject(timeComponent, root,
                                                { selectedTime: EM.StoredTime.read("") });
            typeInto(other, "7");
            verify(isNaN(other.selectedTime.getTime()));
            typeInto(other, "7:30");
            compare(Qt.formatTime(other.selectedTime, "HH:mm:ss"), "07:30:00");
        }

        // Taken back to a wrong text, a field that began without a time holds none again, not
        // the last time its text completed on the way: "12:4", met while erasing "12:45", is
        // no time the operator chose.
        function test_fieldWithoutTimeGoesBackToNoTime() {
            const field = createTemporaryObject(timeComponent, root,
                                                { selectedTime: EM.StoredTime.read("полдень") });
            verify(isNaN(field.selectedTime.getTime()));
            typeInto(field, "12:45");
            compare(field.text, "12:45");
            compare(Qt.formatTime(field.selectedTime, "HH:mm:ss"), "12:45:00");
            keyClick(Qt.Key_Backspace);
            compare(field.text, "12:4");
            compare(Qt.formatTime(field.selectedTime, "HH:mm:ss"), "12:04:00");
            keyClick(Qt.Key_Backspace);
            compare(field.text, "12:");
            verify(field.hasError);
            verify(isNaN(field.selectedTime.getTime()),
                   "holds " + Qt.formatTime(field.selectedTime, "HH:mm:ss"));
            // Left so, it keeps the text to mend and still no time.
            focusSink.forceActiveFocus();
            compare(field.text, "12:");
            verify(field.hasError);
            verify(isNaN(field.selectedTime.getTime()),
                   "holds " + Qt.formatTime(field.selectedTime, "HH:mm:ss"));
        }

        function test_clockDialogKeepsTheDate() {
            const field = createTemporaryObject(timeComponent, root,
                                                { selectedTime: new Date(2010, 1, 1, 8, 5, 0) });
            mouseClick(findChild(field, "clockButton"));
            const dialog = EM.GlobalDialogs.dialogLoader.item;
            tryCompare(dialog, "opened", true, TestSupport.waitMs);
            const picker = dialog.item;
            compare(picker.selectableModes, [FluidControls.TimeSelector.Hour,
                                             FluidControls.TimeSelector.Minute,
                                             FluidControls.TimeSelector.Second]);
            compare(picker.prefer24Hour, true);
            verify(TestSupport.screenshot(root, "controls-time-dialog"));
            // The hour on the right of the face (3 o'clock), then the minute at the bottom.
            const selector = picker.selector;
            mouseClick(selector, selector.width / 2 + selector.radius * 0.8, selector.height / 2);
            compare(picker.currentMode, FluidControls.TimeSelector.Minute);
            mouseClick(selector, selector.width / 2, selector.height / 2 + selector.radius * 0.8);
            compare(picker.currentMode, FluidControls.TimeSelector.Second);
            mouseClick(dialog.positiveButton);
            tryCompare(EM.GlobalDialogs.dialogLoader, "item", null, TestSupport.waitMs);
            compare(field.text, "03:30:00");
            compare(Qt.formatDate(field.selectedTime, "yyyy-MM-dd"), "2010-02-01");
        }

        // A field without a time takes the one picked on the clock.
        function test_clockDialogOnAFieldWithoutTime() {
            const field = createTemporaryObject(timeComponent, root,
                                                { selectedTime: EM.StoredTime.read("") });
            mouseClick(findChild(field, "clockButton"));
            const dialog = EM.GlobalDialogs.dialogLoader.item;
            tryCompare(dialog, "opened", true, TestSupport.waitMs);
            const selector = dialog.item.selector;
            mouseClick(selector, selector.width / 2 + selector.radius * 0.8, selector.height / 2);
            mouseClick(selector, selector.width / 2, selector.height / 2 + selector.radius * 0.8);
            mouseClick(dialog.positiveButton);
            tryCompare(EM.GlobalDialogs.dialogLoader, "item", null, TestSupport.waitMs);
            compare(field.text, "03:30:00");
            verify(!field.hasError);
            compare(Qt.formatDateTime(field.selectedTime, "yyyy-MM-dd HH:mm:ss"), "2000-01-01 03:30:00");
        }

        function test_hourDialog() {
            callbacks = 0;
            lastResult = null;
            EM.GlobalDialogs.getHourDialog(Controls.Overlay.overlay, new Date(2015, 6, 9, 10, 20, 30),
                                           function(time) { ++callbacks; lastResult = time; });
            const dialog = EM.GlobalDialogs.dialogLoader.item;
            tryCompare(dialog, "opened", true, TestSupport.waitMs);
            const picker = dialog.item;
            compare(picker.selectableModes, [FluidControls.TimeSelector.Hour]);
            compare(picker.currentMode, FluidControls.TimeSelector.Hour);
            compare(findChild(picker, "timePart2").enabled, false);
            compare(findChild(picker, "timePart3").enabled, false);
            // Clicking the minutes in the header does not switch the face.
            mouseClick(findChild(picker, "timePart2"));
            compare(picker.currentMode, FluidControls.TimeSelector.Hour);
            const selector = picker.selector;
            // The bottom of the inner ring of the 24-hour face is 18.
            mouseClick(selector, selector.width / 2, selector.height / 2 + selector.radius * 0.5);
            compare(picker.currentMode, FluidControls.TimeSelector.Hour);
            mouseClick(dialog.positiveButton);
            tryCompare(EM.GlobalDialogs.dialogLoader, "item", null, TestSupport.waitMs);
            compare(callbacks, 1);
            compare(Qt.formatDateTime(lastResult, "yyyy-MM-dd HH:mm:ss"), "2015-07-09 18:20:30");
        }

        function test_cancelCallsNothing() {
            callbacks = 0;
            EM.GlobalDialogs.getTimeDialog(Controls.Overlay.overlay, new Date(), function() { ++callbacks; });
            let dialog = EM.GlobalDialogs.dialogLoader.item;
            tryCompare(dialog, "opened", true, TestSupport.waitMs);
            mouseClick(dialog.negativeButton);
            tryCompare(EM.GlobalDialogs.dialogLoader, "item", null, TestSupport.waitMs);
            EM.GlobalDialogs.getDateDialog(Controls.Overlay.overlay, new Date(), function() { ++callbacks; });
            dialog = EM.GlobalDialogs.dialogLoader.item;
            tryCompare(dialog, "opened", true, TestSupport.waitMs);
            mouseClick(dialog.negativeButton);
            tryCompare(EM.GlobalDialogs.dialogLoader, "item", null, TestSupport.waitMs);
            compare(callbacks, 0);
        }
    }
    // The reader of stored times: every form the server's time node reads, on the day asked
    // for or on 1 January 2000; anything else is no time.
    TestCase {
        name: "StoredTime"

        function test_forms_data() {
            return [
                { tag: "hours and minutes", text: "12:30", time: "12:30:00.000" },
                { tag: "with seconds", text: "12:30:15", time: "12:30:15.000" },
                { tag: "with milliseconds", text: "12:30:15.250", time: "12:30:15.250" },
                { tag: "midnight", text: "00:00", time: "00:00:00.000" },
                { tag: "last of the day", text: "23:59:59.999", time: "23:59:59.999" },
                { tag: "hour past the day", text: "24:00", time: "" },
                { tag: "minutes past the hour", text: "12:60", time: "" },
                { tag: "seconds past the minute", text: "12:30:60", time: "" },
                { tag: "single digit hour", text: "7:30", time: "" },
                { tag: "hours only", text: "12", time: "" },
                { tag: "seconds without minutes", text: "12::15", time: "" },
                { tag: "two millisecond digits", text: "12:30:15.25", time: "" },
                { tag: "date and time", text: "2024-05-01 12:30:00", time: "" },
                { tag: "trailing blank", text: "12:30 ", time: "" },
                { tag: "empty", text: "", time: "" },
                { tag: "not stored", text: undefined, time: "" },
                { tag: "a number", text: 1230, time: "" }
            ];
        }

        function test_forms(data) {
            const time = EM.StoredTime.read(data.text);
            verify(time instanceof Date);
            if (data.time === "") {
                verify(isNaN(time.getTime()), String(time));
                return;
            }
            compare(Qt.formatTime(time, "HH:mm:ss.zzz"), data.time);
            compare(Qt.formatDate(time, "yyyy-MM-dd"), "2000-01-01");
            const onDay = EM.StoredTime.read(data.text, new Date(2010, 1, 1, 8, 5, 7, 250));
            compare(Qt.formatDateTime(onDay, "yyyy-MM-dd HH:mm:ss.zzz"), "2010-02-01 " + data.time);
        }

        function test_noDayGiven() {
            compare(Qt.formatDateTime(EM.StoredTime.read("08:15", new Date(NaN)), "yyyy-MM-dd HH:mm:ss"),
                    "2000-01-01 08:15:00");
        }
    }

    TestCase {
        name: "PickerDialogHeaders"
        when: windowShown

        // The relative luminance of a colour, as the contrast of two colours is reckoned.
        function luminance(color) {
            const channel = value => value <= 0.03928 ? value / 12.92
                                                      : Math.pow((value + 0.055) / 1.055, 2.4);
            return 0.2126 * channel(color.r) + 0.7152 * channel(color.g) + 0.0722 * channel(color.b);
        }
        function contrast(first, second) {
            const a = luminance(first);
            const b = luminance(second);
            return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
        }
        // The header's large white texts stand out from its colour (3:1, as large text needs).
        function checkHeader(label, name) {
            verify(label, name);
            // The first item behind the label that paints a colour.
            let header = label.parent;
            while (header && header.color === undefined)
                header = header.parent;
            verify(header, name);
            verify(contrast(label.color, header.color) >= 3,
                   name + ": " + label.color + " on " + header.color);
        }

        function test_headersShowTheirTexts_data() {
            return [ { tag: "calendar" }, { tag: "clock" } ];
        }

        function test_headersShowTheirTexts(data) {
            lightPrimary.show();
            tryCompare(lightPrimary, "visible", true, TestSupport.waitMs);
            const overlay = lightPrimary.contentItem;
            if (data.tag === "calendar")
                EM.GlobalDialogs.getDateDialog(overlay, new Date(2024, 4, 17), function() {});
            else
                EM.GlobalDialogs.getTimeDialog(overlay, new Date(2024, 4, 17, 8, 5, 0), function() {});
            const dialog = EM.GlobalDialogs.dialogLoader.item;
            verify(dialog);
            tryCompare(dialog, "opened", true, TestSupport.waitMs);
            if (data.tag === "calendar")
                checkHeader(findChild(dialog.item, "selectedDateLabel"), data.tag);
            else
                checkHeader(findChild(dialog.item, "timePart1"), data.tag);
            verify(waitForRendering(lightPrimary.contentItem, TestSupport.waitMs));
            verify(TestSupport.screenshot(lightPrimary.contentItem, "controls-" + data.tag + "-dialog-header"));
        }

        // A failed row leaves no dialog open over the next one.
        function cleanup() {
            const dialog = EM.GlobalDialogs.dialogLoader.item;
            if (dialog)
                dialog.close();
            tryCompare(EM.GlobalDialogs.dialogLoader, "item", null, TestSupport.waitMs);
            lightPrimary.hide();
        }
    }
}
