import QtQuick
import QtQuick.Controls as Controls
import VuraroduRozovedo as EM

// The address input of the device add screen: integer addresses and ranges ("1-3, 5") within
// the type's address definition, or text addresses separated by commas. `addresses` is the
// list the text stands for. An integer text that stands for no address at all (a reversed
// range, or only addresses outside the definition) is an error like a malformed one, so the
// add dialog cannot close as if devices had been added. The field says how many devices the
// text makes; past `confirmationThreshold` of them the operator confirms that number (a box
// beside the count) before the text counts as valid, so that a slip of a key ("1-1000" for
// "1-100") cannot flood the server. A changed text asks again.
EM.TextField {
    id: field

    required property var addressType
    readonly property string type: addressType && addressType.type !== undefined
                                   && addressType.type !== null ? String(addressType.type) : "void"
    // A definition without a bound is open at that end, as the edit dialog reads it.
    readonly property int intMin: type === "integer" ? boundOf("min", 0) : 0
    readonly property int intMax: type === "integer" ? boundOf("max", 65535) : 0
    readonly property var addresses: getAddresses(text)
    readonly property int deviceCount: type === "integer" && acceptableInput ? addresses.length : 0
    readonly property int confirmationThreshold: 256
    readonly property bool needsConfirmation: deviceCount > confirmationThreshold
    // The text whose number of devices the operator confirmed.
    property string confirmedText: ""
    readonly property bool confirmed: !needsConfirmation || confirmedText === text
    // The text stands for no device, or for more than the threshold unconfirmed; shown as an
    // error only once the operator has typed here or left the field, so that a form just
    // opened does not greet them with one.
    readonly property bool invalid: type === "integer"
                                    && (!acceptableInput || addresses.length === 0 || !confirmed)
    property bool touched: false

    function boundOf(key, fallback) {
        const value = addressType ? addressType[key] : undefined;
        return value === undefined || value === null || isNaN(Number(value)) ? fallback
                                                                              : Number(value);
    }

    // An empty field as a newly opened form has it: without the focus too, which the form
    // would give back to it on opening, so that a pick elsewhere in the form would count as
    // leaving the field and greet the operator with its error.
    function clear() {
        text = "";
        confirmedText = "";
        textInput.focus = false;
        touched = false;
    }

    function getAddresses(source) {
        return type === "integer" ? getAddressesInt(source) : getAddressesStr(source);
    }

    // A bound: surrounding blanks ignored, an empty part 0, anything else not a number -1.
    function readBound(part) {
        const trimmed = String(part).trim();
        if (trimmed === "")
            return 0;
        return /^[0-9]+$/.test(trimmed) ? parseInt(trimmed, 10) : -1;
    }

    function getAddressesInt(source) {
        const result = [];
        const pieces = String(source).split(",");
        for (let i = 0; i < pieces.length; ++i) {
            const parts = pieces[i].split("-");
            if (parts.length > 2)
                continue;
            const left = readBound(parts[0]);
            const right = parts.length === 2 ? readBound(parts[1]) : left;
            if (left < 0 || right < 0)
                continue;
            // Only the part inside the definition is walked: a huge typed bound costs nothing.
            const from = Math.max(left, intMin);
            const to = Math.min(right, intMax);
            for (let address = from; address <= to; ++address)
                result.push(address);
        }
        return result;
    }

    function getAddressesStr(source) {
        return String(source).split(",");
    }

    visible: type === "integer" || type === "string"
    label: qsTr("Адрес устройства")
    helperText: deviceCount > 0 ? qsTr("Будет добавлено устройств: %1").arg(deviceCount) : ""
    errorText: acceptableInput && needsConfirmation
               ? qsTr("Будет добавлено устройств: %1. Подтвердите это число").arg(deviceCount)
               : qsTr("Адреса устройств, перечисленные через ' , ' и ' - '")
    EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
    inputMethodHints: Qt.ImhPreferNumbers
    validator: type === "integer" ? integerValidator : null
    hasError: invalid && touched

    onAddressTypeChanged: console.log("Address definition:", JSON.stringify(addressType))

    helperExtraContent: Controls.CheckBox {
        id: confirmBox

        objectName: "addressCountConfirm"
        visible: field.needsConfirmation
        text: qsTr("Да, %1").arg(field.deviceCount)
        onToggled: {
            field.confirmedText = checked ? field.text : "";
            field.touched = true;
        }

        // A click checks the box itself, which would end a plain binding.
        Binding on checked {
            value: field.confirmed
            restoreMode: Binding.RestoreNone
        }
    }

    Connections {
        target: field.textInput

        function onTextEdited() {
            field.touched = true;
        }
        function onActiveFocusChanged() {
            if (!field.textInput.activeFocus)
                field.touched = true;
        }
    }

    RegularExpressionValidator {
        id: integerValidator

        regularExpression: /[0-9]+(-[0-9]+)?(,\s*[0-9]+(-[0-9]+)?)*/
    }
}
