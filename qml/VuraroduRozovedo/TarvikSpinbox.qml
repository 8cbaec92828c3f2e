import QtQuick
import QtQuick.Controls.Material
import VuraroduRozovedo

// A numeric text field: every accepted keystroke commits the typed number to value, clamped to
// minimumValue..maximumValue; the field shows the typed text while it has the focus and the
// formatted value otherwise. "." is the decimal point in every language. With `clampsTyped`
// false a typed text that is no number of the range is never committed: value keeps what it
// had, and the field keeps the text and its error, focus or not, until the text is mended or
// `setValue` shows another value.
TextField {
    id: spinbox

    property real value: minimumValue > 0 ? minimumValue : 0
    property int decimals: 0
    property double minimumValue: Number.MIN_SAFE_INTEGER
    property double maximumValue: Number.MAX_SAFE_INTEGER
    property bool clampsTyped: true
    readonly property real typedNumber: parseFloat(text)
    // A value committed by a keystroke, which the typed text already shows.
    property bool committingTyped: false
    // Whether the field holds a typed text that is no number of the range, for as long as
    // it is to stay (set by keystrokes and values only, never by a binding on the text).
    property bool keepsTypedText: false

    // The value and its text, whatever the field held.
    function setValue(number) {
        keepsTypedText = false;
        value = number;
        text = format(number);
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

    Connections {
        target: spinbox.textInput

        function onTextEdited() {
            let number = parseFloat(spinbox.text);
            // The number itself: the error binding may not have seen this keystroke yet.
            if (!spinbox.clampsTyped)
                spinbox.keepsTypedText = isNaN(number) || number > spinbox.maximumValue
                        || number < spinbox.minimumValue;
            if (spinbox.text === "")
                return;
            if (isNaN(number) || number === spinbox.value)
                return;
            if (spinbox.keepsTypedText)
                return;
            if (number > spinbox.maximumValue)
                number = spinbox.maximumValue;
            else if (number < spinbox.minimumValue)
                number = spinbox.minimumValue;
            spinbox.committingTyped = true;
            spinbox.value = number;
            spinbox.committingTyped = false;
        }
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
        if (keepsTypedText && !committingTyped) {
            keepsTypedText = false;
            text = format(value);
        }
    }

    Component.onCompleted: text = format(value)
}
