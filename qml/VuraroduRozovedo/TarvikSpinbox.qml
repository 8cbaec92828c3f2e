import QtQuick
import QtQuick.Controls.Material
import VuraroduRozovedo

// A numeric text field: every accepted keystroke commits the typed number to value, clamped to
// minimumValue..maximumValue; the field shows the typed text while it has the focus and the
// formatted value otherwise. "." is the decimal point in every language.
TextField {
    id: spinbox

    property real value: minimumValue > 0 ? minimumValue : 0
    property int decimals: 0
    property double minimumValue: Number.MIN_SAFE_INTEGER
    property double maximumValue: Number.MAX_SAFE_INTEGER
    readonly property real typedNumber: parseFloat(text)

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
            if (spinbox.text === "")
                return;
            let number = parseFloat(spinbox.text);
            if (isNaN(number) || number === spinbox.value)
                return;
            if (number > spinbox.maximumValue)
                number = spinbox.maximumValue;
            else if (number < spinbox.minimumValue)
                number = spinbox.minimumValue;
            spinbox.value = number;
        }
    }

    Binding {
        target: spinbox.textInput
        property: "text"
        value: spinbox.format(spinbox.value)
        when: !spinbox.textInput.activeFocus
        restoreMode: Binding.RestoreBinding
    }

    Component.onCompleted: text = format(value)
}
