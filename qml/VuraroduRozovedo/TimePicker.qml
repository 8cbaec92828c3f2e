import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo

// A text field for a time of day typed as "HH:mm:ss" (the seconds may be left out), with the
// colons put in while typing, and a clock button. selectedTime follows every keystroke that
// completes a time within the day's ranges and stays on its calendar day; any other text is
// the field's error, is left as typed and leaves selectedTime alone, so that no impossible
// time is taken for another one.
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
        if (!parsed)
            return;
        const current = selectedTime;
        if (current.getHours() === parsed.hours && current.getMinutes() === parsed.minutes
                && current.getSeconds() === parsed.seconds)
            return;
        const time = new Date(current.getTime());
        time.setHours(parsed.hours, parsed.minutes, parsed.seconds);
        selectedTime = time;
    }

    // A wrong text stays for the operator to mend.
    function formatTime() {
        updateSelectedTime();
        if (!timeValid)
            return;
        const formatted = Qt.formatTime(selectedTime, "HH:mm:ss");
        if (text !== formatted)
            text = formatted;
    }

    // For a user that sets errors of its own: this field's error and its text.
    readonly property bool formatError: !acceptableInput || !timeValid
    readonly property string formatErrorText: qsTr("Время в виде ЧЧ:ММ:СС")

    hasError: formatError
    errorText: formatErrorText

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

    Connections {
        target: field.textInput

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
                GlobalDialogs.getTimeDialog(Controls.Overlay.overlay, field.selectedTime, function(time) {
                    field.selectedTime = time;
                    field.text = Qt.formatTime(time, "HH:mm:ss");
                });
            }
        }
    }

    Component.onCompleted: text = Qt.formatTime(selectedTime, "HH:mm:ss")
}
