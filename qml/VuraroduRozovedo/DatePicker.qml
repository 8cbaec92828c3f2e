import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo

// A text field for a date typed as "yyyy-MM-dd", with the dashes put in while typing, and a
// calendar button. selectedDate follows every keystroke that completes a real day; any other
// text is the field's error, is left as typed and leaves selectedDate alone, so that nothing
// half typed is taken for another day. Its time of day is never changed.
TextField {
    id: field

    property var selectedDate: new Date()
    // The program's language, read again when it changes: a field may outlive a switch.
    property var locale: {
        Qt.uiLanguage;
        return Qt.locale();
    }
    readonly property string dateFormat: "yyyy-MM-dd"
    readonly property var formatRegex: /^(\d{4})-(\d{2})-(\d{2})$/
    // The text names a real day in the field's one form.
    readonly property bool dateValid: parseDate(text) !== null

    // Year, month (0 to 11) and day of a text in the form, or null: a month or a day outside
    // the calendar is no date, not one carried into the next month.
    function parseDate(value) {
        const match = formatRegex.exec(value);
        if (!match)
            return null;
        const year = parseInt(match[1], 10);
        const month = parseInt(match[2], 10) - 1;
        const day = parseInt(match[3], 10);
        if (month < 0 || month > 11 || day < 1)
            return null;
        const probe = new Date(2000, 0, 1);
        probe.setFullYear(year, month, day);
        if (probe.getFullYear() !== year || probe.getMonth() !== month || probe.getDate() !== day)
            return null;
        return { "year": year, "month": month, "day": day };
    }

    function updateSelectedDate() {
        const parsed = parseDate(text);
        if (!parsed)
            return;
        const current = selectedDate;
        if (current.getFullYear() === parsed.year && current.getMonth() === parsed.month
                && current.getDate() === parsed.day)
            return;
        // setFullYear leaves the time of day alone.
        const date = new Date(current.getTime());
        date.setFullYear(parsed.year, parsed.month, parsed.day);
        selectedDate = date;
    }

    // A wrong text stays for the operator to mend.
    function formatDate() {
        updateSelectedDate();
        if (!dateValid)
            return;
        const formatted = Qt.formatDate(selectedDate, dateFormat);
        if (text !== formatted)
            text = formatted;
    }

    // The first and the last day the field takes (their time of day aside), or null: a real
    // day outside them is the field's error, told with rangeErrorText.
    property var notBefore: null
    property var notAfter: null
    property string rangeErrorText: ""
    readonly property bool outOfRange: dateValid
                                       && ((!!notBefore && dayNumber(selectedDate) < dayNumber(notBefore))
                                           || (!!notAfter && dayNumber(selectedDate) > dayNumber(notAfter)))

    // A calendar day as one number, its time of day aside.
    function dayNumber(date) {
        return new Date(date.getFullYear(), date.getMonth(), date.getDate()).getTime();
    }

    // For a user that sets errors of its own: this field's error and its text.
    readonly property bool formatError: !acceptableInput || !dateValid
    readonly property string formatErrorText: qsTr("Дата в виде ГГГГ-ММ-ДД")

    hasError: formatError || outOfRange
    errorText: formatError ? formatErrorText : rangeErrorText
    // The tally of the page that saves this field (an object with an int `fieldsInError`), or
    // null: the field's error counts there while it lasts.
    property var errorTally: null

    FieldErrorTally {
        tally: field.errorTally
        owner: field
        inError: field.hasError
    }

    validator: RegularExpressionValidator {
        regularExpression: /\d{0,4}(?:-?\d{0,2})(?:-?\d{0,2})/
    }
    rightPadding: 52

    onSelectedDateChanged: {
        if (textInput.activeFocus)
            return;
        const formatted = Qt.formatDate(selectedDate, dateFormat);
        if (text !== formatted)
            text = formatted;
    }

    Connections {
        target: field.textInput

        function onTextChanged() {
            field.updateSelectedDate();
        }

        // Puts in the dashes: after a four-digit year, and after a two-digit month.
        function onTextEdited() {
            let fixed = field.text.replace(/^(\d{4})(\d)/, "$1-$2");
            fixed = fixed.replace(/-(\d{2})(\d)/, "-$1-$2");
            if (fixed !== field.text) {
                field.text = fixed;
                field.textInput.cursorPosition = fixed.length;
            }
        }

        function onEditingFinished() {
            field.formatDate();
        }
    }

    Item {
        anchors.right: field.background.right
        anchors.rightMargin: 12
        anchors.verticalCenter: field.background.verticalCenter
        width: 24
        height: 24

        Controls.ToolButton {
            id: calendarButton

            objectName: "calendarButton"
            anchors.centerIn: parent
            icon.source: FluidControls.Utils.iconUrl("action/event")
            enabled: !field.readOnly
            onClicked: {
                field.updateSelectedDate();
                GlobalDialogs.getDateDialog(Controls.Overlay.overlay, field.selectedDate, function(date) {
                    field.selectedDate = date;
                    field.text = Qt.formatDate(date, field.dateFormat);
                }, field.locale);
            }
        }
    }

    Component.onCompleted: text = Qt.formatDate(selectedDate, dateFormat)
}
