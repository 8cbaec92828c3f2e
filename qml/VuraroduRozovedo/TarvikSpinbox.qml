import QtQuick
import QtQuick.Controls.Material
import VuraroduRozovedo

// A numeric text field: every keystroke that makes a number of minimumValue..maximumValue
// commits it to value; the field shows the typed text while it has the focus and the formatted
// value otherwise. "." is the decimal point in every language. A typed text that is no number
// of the range is never committed: value goes back to what it held when the edit began (a
// prefix on the way to a number, "1" on the way to "150" with 100 as the least, is no value the
// operator meant, nor is the limit in place of a number past it), and the field keeps the text
// and its error, focus or not, until the text is mended or `setValue` shows another value.
// While it is shown so it counts in `errorTally`, the tally of the page that saves it, which
// refuses to save meanwhile. `clampsTyped` puts a typed number past the limits at the limit
// instead, for a field whose owner checks nothing.
TextField {
    id: spinbox

    property real value: minimumValue > 0 ? minimumValue : 0
    property int decimals: 0
    property double minimumValue: Number.MIN_SAFE_INTEGER
    property double maximumValue: Number.MAX_SAFE_INTEGER
    property bool clampsTyped: false
    // The tally of the page that saves this field (an object with an int `fieldsInError`), or
    // null.
    property var errorTally: null
    readonly property real typedNumber: parseFloat(text)
    // A value committed by a keystroke, which the typed text already shows.
    property bool committingTyped: false
    // Whether the field holds a typed text that is no number of the range, for as long as
    // it is to stay (set by keystrokes and values only, never by a binding on the text).
    property bool keepsTypedText: false

    // The value and its text, whatever the field held. The owner's echo of a keystroke's own
    // commit (a model that tells its new value back) leaves the typed text alone.
    function setValue(number) {
        if (committingTyped && number === value)
            return;
        keepsTypedText = false;
        value = number;
        text = format(number);
    }

    // A value read from the server: as `setValue`, except over what the user is typing. A field
    // that has the focus, or keeps a typed text (an emptied one too), keeps its text: the value
    // is taken all the same, and is what a text that is no number goes back to, and what the
    // field shows once the user leaves it on a number of the range.
    function takeValue(number) {
        // The owner's echo of a keystroke's own commit is no reading.
        if (committingTyped && number === value)
            return;
        if (!textInput.activeFocus && !keepsTypedText) {
            setValue(number);
            return;
        }
        d.valueBeforeEdit = number;
        if (number === value)
            return;
        // As a keystroke's commit: the typed text stays.
        committingTyped = true;
        value = number;
        committingTyped = false;
    }

    function format(number) {
        if (number === Math.floor(number))
            return String(number);
        const fixed = Number(number).toFixed(decimals);
        if (fixed.indexOf(".") < 0)
            return fixed;
        return fixed.replace(/0+$/, "").replace(/\.$/, "");
    }

    // The validator's bounds are the widest ones: with a positive lower bound the user could
    // not empty the field. The range is kept by clamping and shown by the error state.
    validator: DoubleValidator {
        decimals: spinbox.decimals
        bottom: Number.MIN_SAFE_INTEGER
        top: Number.MAX_SAFE_INTEGER
        notation: DoubleValidator.StandardNotation
        locale: "en_GB"
    }
    inputMethodHints: Qt.ImhFormattedNumbersOnly
    hasError: !(acceptableInput && !isNaN(typedNumber) && typedNumber >= minimumValue
                && typedNumber <= maximumValue)
    errorText: {
        const lowerBound = minimumValue > Number.MIN_SAFE_INTEGER;
        const upperBound = maximumValue < Number.MAX_SAFE_INTEGER;
        if (!lowerBound && !upperBound)
            return qsTr("Числовое значение");
        let message = qsTr("Значение");
        if (lowerBound)
            message += " " + qsTr("от") + " " + String(minimumValue);
        if (upperBound)
            message += " " + qsTr("до") + " " + String(maximumValue);
        return message;
    }

    FieldErrorTally {
        tally: spinbox.errorTally
        owner: spinbox
        inError: spinbox.hasError
    }

    Connections {
        target: spinbox.textInput

        function onTextEdited() {
            let number = parseFloat(spinbox.text);
            // The number itself: the error binding may not have seen this keystroke yet.
            if (!spinbox.clampsTyped)
                spinbox.keepsTypedText = isNaN(number) || number > spinbox.maximumValue
                        || number < spinbox.minimumValue;
            if (spinbox.keepsTypedText) {
                spinbox.commitTyped(d.valueBeforeEdit);
                return;
            }
            if (spinbox.text === "")
                return;
            if (isNaN(number) || number === spinbox.value)
                return;
            if (number > spinbox.maximumValue)
                number = spinbox.maximumValue;
            else if (number < spinbox.minimumValue)
                number = spinbox.minimumValue;
            spinbox.commitTyped(number);
        }

        function onActiveFocusChanged() {
            if (spinbox.textInput.activeFocus)
                d.valueBeforeEdit = spinbox.value;
        }

        // A number of the range ends the edit: a later wrong text goes back to it.
        function onEditingFinished() {
            if (!spinbox.keepsTypedText)
                d.valueBeforeEdit = spinbox.value;
        }
    }

    function commitTyped(number) {
        if (number === value)
            return;
        committingTyped = true;
        value = number;
        committingTyped = false;
    }

    QtObject {
        id: d

        // What value held when the text input took the focus, when the last edit ended on a
        // number of the range, or when a value came from outside.
        property real valueBeforeEdit: 0
    }

    Binding {
        target: spinbox.textInput
        property: "text"
        value: spinbox.format(spinbox.value)
        when: !spinbox.textInput.activeFocus && !spinbox.keepsTypedText
        restoreMode: Binding.RestoreBinding
    }

    // A value set from outside replaces a typed text the field kept for its error.
    onValueChanged: {
        if (committingTyped)
            return;
        d.valueBeforeEdit = value;
        if (keepsTypedText) {
            keepsTypedText = false;
            text = format(value);
        }
    }

    Component.onCompleted: {
        d.valueBeforeEdit = value;
        text = format(value);
    }
}
