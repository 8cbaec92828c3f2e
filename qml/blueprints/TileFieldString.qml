import QtQuick
import VuraroduRozovedo as EM

// Text editor within the limits' `maxLength` and `regex`; the text is reported each time
// editing finishes with acceptable text. An expression that does not compile restricts nothing.
EM.TextField {
    id: field

    property var fieldValue: ""
    property var definition: ({})
    property string description
    readonly property var expression: compile(definition ? definition.regex : undefined)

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
    text: fieldValue === undefined || fieldValue === null ? "" : String(fieldValue)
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

        function onEditingFinished() {
            if (field.acceptableInput && !field.hasError)
                field.propertyValueChanged(field.text);
        }
    }
}
