import QtQuick
import VuraroduRozovedo as EM

// Text editor within the limits' `maxLength` and `regex`; the text is reported each time
// editing finishes with acceptable text. An expression that does not compile restricts nothing.
// What is typed stays until it is confirmed (Return, or the field left with an acceptable
// text): the value handed in follows the node's row, which another station's save of any of
// the node's settings announces anew, and is shown only while nothing typed is pending.
EM.TextField {
    id: field

    property var fieldValue: ""
    property var definition: ({})
    property string description
    readonly property var expression: compile(definition ? definition.regex : undefined)
    // A text: the same value announced again is no change of it.
    readonly property string storedText: fieldValue === undefined || fieldValue === null ? "" : String(fieldValue)
    // Keys typed since the field last showed the value or reported its text.
    property bool typed: false
    // The text while it is typed and not yet reported, undefined otherwise: an edit of the
    // field all the same, which an owner that merges another station's saves counts as one.
    readonly property var typedText: typed ? text : undefined

    function showStored() {
        typed = false;
        if (text !== storedText)
            text = storedText;
    }

    signal propertyValueChanged(var value)

    function compile(pattern) {
        if (typeof pattern !== "string" || pattern === "")
            return null;
        try {
            return new RegExp(pattern);
        } catch (error) {
            return null;
        }
    }

    label: description
    onStoredTextChanged: {
        if (!typed)
            showStored();
    }
    Component.onCompleted: showStored()
    characterLimit: {
        const limit = definition ? Number(definition.maxLength) : NaN;
        return !isNaN(limit) && limit >= 0 && limit < 2147483647 ? limit : -1;
    }
    validator: expression ? regexValidator : null
    echoMode: definition && definition.inputHint === "password" ? TextInput.PasswordEchoOnEdit
                                                                : TextInput.Normal

    RegularExpressionValidator {
        id: regexValidator

        regularExpression: field.expression ? field.expression : /.*/
    }

    Connections {
        target: field.textInput

        function onTextEdited() {
            field.typed = true;
        }

        // Left or confirmed without a key typed, the field shows the value as it is now; a
        // text that is no value of the field stays as typed, marked.
        function onEditingFinished() {
            if (!field.typed) {
                field.showStored();
                return;
            }
            if (!field.acceptableInput || field.hasError)
                return;
            field.typed = false;
            field.propertyValueChanged(field.text);
        }
    }
}
