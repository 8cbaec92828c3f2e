import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo

// A text field for a time of day typed as "HH:mm:ss" (the seconds may be left out), with the
// colons put in while typing, and a clock button. selectedTime follows every keystroke that
// completes a time within the day's ranges and stays on its calendar day; any other text is
// the field's error, is left as typed and puts selectedTime back to the time it held when the
// edit began, so that neither an impossible time nor a half-typed one ("23:7" on the way to
// "23:75") is taken for another one. Callers store Qt.formatTime(selectedTime, "HH:mm:ss"),
// never the text, and refuse to save while hasError holds.
TextField {
    id: field

    property var selectedTime: new Date()
    property var locale: Qt.locale("ru_RU")
    readonly property var formatRegex: /^(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?$/
    // The text names a time of day in the field's form.
    readonly property bool timeValid: parseTime(text) !== null

    // Hours, minutes and seconds of a text in the form, or null: a part past its range is no
    // time, not one carried into the next unit.
    function parseTime(value) {
        const match = formatRegex.exec(value);
        if (!match)
            return null;
        const hours = parseInt(match[1], 10);
        const minutes = parseInt(match[2], 10);
        const seconds = match[3] !== undefined ? parseInt(match[3], 10) : 0;
        if (hours > 23 || minutes > 59 || seconds > 59)
            return null;
        return { "hours": hours, "minutes": minutes, "seconds": seconds };
    }

    function updateSelectedTime() {
        const parsed = parseTime(text);
        if (parsed) {
            setTime(parsed.hours, parsed.minutes, parsed.seconds);
        } else if (textInput.activeFocus && d.timeBeforeEdit) {
            // Only the operator's edit has a time to go back to: a text set from outside
            // leaves the time alone.
            const before = d.timeBeforeEdit;
            if (holdsTime(before))
                setTime(before.getHours(), before.getMinutes(), before.getSeconds());
            else if (holdsTime(selectedTime))
                selectedTime = new Date(NaN);
        }
    }

    function holdsTime(time) {
        return time instanceof Date && !isNaN(time.getTime());
    }

    // That time of day on the calendar day held, milliseconds untouched; nothing changes when
    // it is the one held already. A field that holds no time (a stored text in no form of
    // time) takes the time on a day without a change of clocks, as the stored texts are read.
    function setTime(hours, minutes, seconds) {
        const current = selectedTime;
        const held = holdsTime(current);
        if (held && current.getHours() === hours && current.getMinutes() === minutes
                && current.getSeconds() === seconds)
            return;
        const time = held ? new Date(current.getTime()) : new Date(2000, 0, 1);
        time.setHours(hours, minutes, seconds);
        selectedTime = time;
    }

    // A wrong text stays for the operator to mend; a time ends the edit, and is what a later
    // wrong text goes back to.
    function formatTime() {
        updateSelectedTime();
        if (!timeValid)
            return;
        d.timeBeforeEdit = new Date(selectedTime.getTime());
        const formatted = Qt.formatTime(selectedTime, "HH:mm:ss");
        if (text !== formatted)
            text = formatted;
    }

    // For a user that sets errors of its own: this field's error and its text.
    readonly property bool formatError: !acceptableInput || !timeValid
    readonly property string formatErrorText: qsTr("Время в виде ЧЧ:ММ:СС")

    hasError: formatError
    errorText: formatErrorText
    // The tally of the page that saves this field (an object with an int `fieldsInError`), or
    // null: the field's error counts there while it lasts.
    property var errorTally: null

    FieldErrorTally {
        tally: field.errorTally
        owner: field
        inError: field.hasError
    }

    validator: RegularExpressionValidator {
        regularExpression: /(?:[0-9]{0,2})?(?:\:?[0-9]{0,2})?(?:\:?[0-9]{0,2})?/
    }
    inputMethodHints: Qt.ImhTime
    rightPadding: 52

    onSelectedTimeChanged: {
        if (textInput.activeFocus)
            return;
        const formatted = Qt.formatTime(selectedTime, "HH:mm:ss");
        if (text !== formatted)
            text = formatted;
    }

    QtObject {
        id: d

        // What selectedTime held when the text input took the focus, or when the last edit
        // ended on a time.
        property var timeBeforeEdit: null
    }

    Connections {
        target: field.textInput

        function onActiveFocusChanged() {
            if (field.textInput.activeFocus)
                d.timeBeforeEdit = new Date(field.selectedTime.getTime());
        }

        function onTextChanged() {
            field.updateSelectedTime();
        }

        // A colon between the second and the third of three digits in a row.
        function onTextEdited() {
            const fixed = field.text.replace(/(\d\d)(\d)/, "$1:$2");
            if (fixed !== field.text) {
                field.text = fixed;
                field.textInput.cursorPosition = fixed.length;
            }
        }

        function onEditingFinished() {
            field.formatTime();
        }
    }

    Item {
        anchors.right: field.background.right
        anchors.rightMargin: 12
        anchors.verticalCenter: field.background.verticalCenter
        width: 24
        height: 24

        Controls.ToolButton {
            objectName: "clockButton"
            anchors.centerIn: parent
            icon.source: FluidControls.Utils.iconUrl("action/alarm")
            enabled: !field.readOnly
            onClicked: {
                field.formatTime();
                // A field without a time offers the clock on the day stored texts are read on.
                const shown = field.holdsTime(field.selectedTime) ? field.selectedTime
                                                                  : new Date(2000, 0, 1);
                GlobalDialogs.getTimeDialog(Controls.Overlay.overlay, shown, function(time) {
                    d.timeBeforeEdit = new Date(time.getTime());
                    field.selectedTime = time;
                    field.text = Qt.formatTime(time, "HH:mm:ss");
                });
            }
        }
    }

    Component.onCompleted: text = Qt.formatTime(selectedTime, "HH:mm:ss")
}
