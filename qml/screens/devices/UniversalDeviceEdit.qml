import QtQuick
import VuraroduRozovedo as EM
import blueprints
import screens

// The parameter form of a device type or of a device function: one editor per declaration,
// the values in one map keyed by identificator, editors shown by each declaration's visibility
// rule, and the identificators of the editors in error in `errors`. The form sends nothing;
// whoever holds it reads `deviceData`, and puts another station's value in with takeValue().
// The list and choice editors open the host's `listEditDialog`.
Column {
    id: form

    property var parameters: []
    property var deviceData: ({})
    property var errors: []
    readonly property bool hasErrors: errors.length > 0
    property var hiddenFields: []
    // Identificators of the parameters that must be given: a gateway's network address or
    // serial port, which the server refuses a gateway without. Their network address and
    // serial port editors are in error while they are empty.
    property var requiredFields: []
    // Counts the values taken in without notifying `deviceData`.
    property int shownRevision: 0

    // A list parameter was taken from its dialog over another station's change of it, which
    // the dialog named: the holder's merge counts it as a clash of that parameter.
    signal listTakenOverAnotherStation(string identificator)

    // The form is emptied before new values and declarations go in, so that no editor ever
    // sees old declarations with new values or the reverse. The errors of the old editors go
    // with them: the new ones report theirs as they are made.
    function setDefaultParameters(deviceParameters) {
        parameters = [];
        errors = [];
        const values = {};
        const declarations = deviceParameters ? deviceParameters : [];
        for (let i = 0; i < declarations.length; ++i)
            values[declarations[i].identificator] = declarations[i].defaultValue;
        deviceData = values;
        parameters = declarations;
    }

    function setDeviceParameters(deviceParameters, data) {
        parameters = [];
        errors = [];
        const declarations = deviceParameters ? deviceParameters : [];
        if (data === undefined || data === null)
            data = {};
        for (let i = 0; i < declarations.length; ++i) {
            if (!(declarations[i].identificator in data))
                data[declarations[i].identificator] = declarations[i].defaultValue;
        }
        deviceData = data;
        parameters = declarations;
    }

    // Another station's value of a parameter that is not edited here: its editor shows it,
    // and keeps its item (an open menu stays open, a pick in it is taken). An editor whose
    // shown value an edit of the operator may have cut from `currentValue` (typed text, a
    // number, an interval) is handed the value by its show(). The other editors are left
    // alone (a notified `deviceData` would give each its stored value again, over text typed
    // and not yet finished); only the visibility rules are evaluated again.
    function takeValue(identificator, value) {
        deviceData[identificator] = value;
        for (let i = 0; i < editors.count; ++i) {
            const editor = editors.itemAt(i);
            if (!editor || editor.identificator !== identificator)
                continue;
            editor.currentValue = value;
            if (editor.item && typeof editor.item.show === "function")
                editor.item.show(value);
            editor.currentValue = Qt.binding(() => form.deviceData ? form.deviceData[editor.identificator] : undefined);
        }
        ++shownRevision;
    }

    // The values as the editors show them: `deviceData`, and the text of a text editor that
    // has not yet reported it (it does when its editing finishes).
    function shownData() {
        const shown = {};
        for (const key in deviceData)
            shown[key] = deviceData[key];
        for (let i = 0; i < editors.count; ++i) {
            const editor = editors.itemAt(i);
            if (editor && editor.item && editor.item.reportsWhenFinished === true)
                shown[editor.identificator] = editor.item.text;
        }
        return shown;
    }

    function registerError(id) {
        if (errors.indexOf(id) >= 0)
            return;
        const next = errors.slice();
        next.push(id);
        errors = next;
    }

    function removeError(id) {
        const index = errors.indexOf(id);
        if (index < 0)
            return;
        const next = errors.slice();
        next.splice(index, 1);
        errors = next;
    }

    // Whether the text is a gateway's network address as the server connects to it: a host,
    // optionally followed by ":" and a port. A host of digits and dots is an IPv4 address of
    // four numbers 0 to 255; any other is a host name or a bracketed IPv6 address. Empty is
    // no address: a form that needs one says so in `requiredFields`.
    function isNetworkAddress(text) {
        const value = String(text === undefined || text === null ? "" : text).trim();
        if (value === "")
            return true;
        const match = /^(\[[0-9A-Fa-f:.]+\]|[^:\[\]\s\/]+)(?::([0-9]{1,5}))?$/.exec(value);
        if (!match)
            return false;
        if (match[2] !== undefined) {
            const port = parseInt(match[2], 10);
            if (port < 1 || port > 65535)
                return false;
        }
        const host = match[1];
        if (host.charAt(0) === "[")
            return true;
        if (/^[0-9.]+$/.test(host)) {
            const part = "(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])";
            return new RegExp("^" + part + "\\." + part + "\\." + part + "\\." + part + "$").test(host);
        }
        const label = "[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?";
        return host.length <= 253 && new RegExp("^" + label + "(\\." + label + ")*$").test(host);
    }

    // Whether the declaration's editor is shown for these values. Equality is the script's
    // loose one on purpose: a stored 1 and a typed "1" are the same choice.
    function isShown(declaration, data, hidden) {
        if (hidden && Array.from(hidden).indexOf(declaration.identificator) >= 0)
            return false;
        const rule = declaration.visibility ? declaration.visibility : {};
        const property = rule.property !== undefined && rule.property !== null ? rule.property : "";
        const op = rule.op !== undefined && rule.op !== null ? String(rule.op) : "true";
        const value = rule.value !== undefined ? rule.value : 0;
        const compared = data ? data[property] : undefined;
        switch (op) {
        case "true":
            return true;
        case "false":
            return false;
        case "==":
        case "=":
            return compared == value;
        case "!=":
            return compared != value;
        case "<":
            return Number(compared) < Number(value);
        case ">":
            return Number(compared) > Number(value);
        case "<=":
            return Number(compared) <= Number(value);
        case ">=":
            return Number(compared) >= Number(value);
        default:
            return true;
        }
    }

    spacing: 16

    Repeater {
        id: editors

        model: form.parameters

        delegate: Loader {
            id: editorLoader

            required property var modelData
            readonly property string identificator: modelData.identificator
            readonly property var definition: modelData.definition ? modelData.definition : ({})
            // Set by takeValue() while its editor takes another station's value.
            property var currentValue: form.deviceData ? form.deviceData[identificator] : undefined
            readonly property bool shown: {
                form.shownRevision;
                return form.isShown(modelData, form.deviceData, form.hiddenFields);
            }
            // A hidden editor's value is not sent: only a shown one must be given.
            readonly property bool mustBeGiven: shown && !!form.requiredFields
                                                && Array.from(form.requiredFields).indexOf(identificator) >= 0

            function editorFor(declaration) {
                const definition = declaration.definition ? declaration.definition : {};
                const type = definition.type !== undefined && definition.type !== null ? String(definition.type) : "";
                if (type === "" || type === "void")
                    return null;
                console.log("Parameter definition:", JSON.stringify(definition));
                if (definition.inputHint === "serial_port")
                    return serialPortEditor;
                if (definition.inputHint === "interval_ms")
                    return intervalEditor;
                // The gateways' address of the peer they connect to.
                if (type === "string" && declaration.identificator === "networkAddress")
                    return networkAddressEditor;
                switch (type) {
                case "enum":
                    return enumEditor;
                case "integer":
                case "double":
                    return numberEditor;
                case "string":
                    return stringEditor;
                case "list":
                    return listEditor;
                case "entity":
                    return entityEditor;
                case "bool":
                    return boolEditor;
                default:
                    return defaultEditor;
                }
            }

            // Without notification: bindings on the values see it at the next notified change.
            function write(value) {
                form.deviceData[identificator] = value;
            }
            // With notification: visibility rules and shown values are evaluated again.
            function writeAndNotify(value) {
                form.deviceData[identificator] = value;
                form.deviceData = form.deviceData;
            }
            function reportError(hasError) {
                if (hasError)
                    form.registerError(identificator);
                else
                    form.removeError(identificator);
            }

            objectName: "parameter " + identificator
            width: form.width
            visible: shown
            baselineOffset: item ? item.baselineOffset : 0
            sourceComponent: editorFor(modelData)

            Component {
                id: serialPortEditor

                SerialPortMenu {
                    width: editorLoader.width
                    label: editorLoader.modelData.description
                    emptyPortName: qsTr("Не выбран")
                    initialPort: editorLoader.currentValue !== undefined && editorLoader.currentValue !== null
                                 ? String(editorLoader.currentValue) : ""
                    hasError: editorLoader.mustBeGiven && selectedPort === ""
                    errorText: qsTr("Выберите порт, через который работает шлюз")
                    EM.MaterialStyle.containerStyle: form.EM.MaterialStyle.containerStyle
                    onItemSelected: index => editorLoader.write(portAt(index))
                    onHasErrorChanged: editorLoader.reportError(hasError)
                    Component.onCompleted: editorLoader.reportError(hasError)
                }
            }

            Component {
                id: intervalEditor

                EM.MillisecondIntervalSelector {
                    function show(shown) { milliseconds = Number(shown) || 0; }

                    width: editorLoader.width
                    label: editorLoader.modelData.description
                    minMs: editorLoader.definition.min !== undefined ? Number(editorLoader.definition.min) : 0
                    maxMs: editorLoader.definition.max !== undefined ? Number(editorLoader.definition.max)
                                                                     : Number.MAX_SAFE_INTEGER
                    milliseconds: Number(editorLoader.currentValue) || 0
                    // The form's owner refuses to save while an editor is in error.
                    clampsTyped: false
                    unitField.implicitWidth: Math.ceil(0.6 * form.width)
                    EM.MaterialStyle.containerStyle: form.EM.MaterialStyle.containerStyle
                    onMillisecondsChanged: editorLoader.write(milliseconds)
                    onHasErrorChanged: editorLoader.reportError(hasError)
                    Component.onCompleted: editorLoader.reportError(hasError)
                }
            }

            Component {
                id: enumEditor

                TileFieldEnum {
                    width: editorLoader.width
                    fieldValue: editorLoader.currentValue
                    definition: editorLoader.definition
                    description: editorLoader.modelData.description
                    EM.MaterialStyle.containerStyle: form.EM.MaterialStyle.containerStyle
                    onPropertyValueChanged: value => editorLoader.writeAndNotify(value)
                }
            }

            Component {
                id: numberEditor

                TileFieldNumber {
                    function show(shown) { value = Number(shown) || 0; }

                    width: editorLoader.width
                    fieldValue: editorLoader.currentValue
                    definition: editorLoader.definition
                    description: editorLoader.modelData.description
                    EM.MaterialStyle.containerStyle: form.EM.MaterialStyle.containerStyle
                    onPropertyValueChanged: value => editorLoader.write(value)
                    onHasErrorChanged: editorLoader.reportError(hasError)
                    Component.onCompleted: editorLoader.reportError(hasError)
                }
            }

            Component {
                id: stringEditor

                TileFieldString {
                    readonly property bool reportsWhenFinished: true

                    function show(shown) { text = shown === undefined || shown === null ? "" : String(shown); }

                    width: editorLoader.width
                    fieldValue: editorLoader.currentValue
                    definition: editorLoader.definition
                    description: editorLoader.modelData.description
                    EM.MaterialStyle.containerStyle: form.EM.MaterialStyle.containerStyle
                    onPropertyValueChanged: value => editorLoader.write(value)
                    onHasErrorChanged: editorLoader.reportError(hasError)
                    Component.onCompleted: editorLoader.reportError(hasError)
                }
            }

            Component {
                id: networkAddressEditor

                TileFieldString {
                    readonly property bool reportsWhenFinished: true
                    readonly property bool missing: editorLoader.mustBeGiven && text.trim() === ""

                    function show(shown) { text = shown === undefined || shown === null ? "" : String(shown); }

                    objectName: "networkAddressEditor"
                    width: editorLoader.width
                    fieldValue: editorLoader.currentValue
                    definition: editorLoader.definition
                    description: editorLoader.modelData.description
                    // Marked, never refused key by key: the field shows what was typed and
                    // says what is wrong with it.
                    hasError: (characterLimit > 0 && length > characterLimit) || !acceptableInput
                              || !form.isNetworkAddress(text) || missing
                    errorText: missing ? qsTr("Укажите сетевой адрес, к которому подключается шлюз")
                                       : qsTr("IPv4-адрес или имя узла, после двоеточия может идти порт от 1 до 65535")
                    EM.MaterialStyle.containerStyle: form.EM.MaterialStyle.containerStyle
                    onPropertyValueChanged: value => editorLoader.write(value)
                    onHasErrorChanged: editorLoader.reportError(hasError)
                    Component.onCompleted: editorLoader.reportError(hasError)
                }
            }

            Component {
                id: listEditor

                TileFieldList {
                    // A secret list arrives as the server's mask text, which stands for the
                    // stored list unchanged: it is shown as it is and is no length error.
                    readonly property bool masked: editorLoader.definition.inputHint === "password"
                                                   && typeof editorLoader.currentValue === "string"

                    width: editorLoader.width
                    fieldValue: masked ? [] : editorLoader.currentValue
                    displayValue: masked ? editorLoader.currentValue
                                         : JSON.stringify(editorLoader.currentValue === undefined
                                                          ? null : editorLoader.currentValue)
                    hasError: !masked && (length < minLength || (maxLength >= 0 && length > maxLength))
                    definition: editorLoader.definition
                    description: editorLoader.modelData.description
                    EM.MaterialStyle.containerStyle: form.EM.MaterialStyle.containerStyle
                    onPropertyValueChanged: value => editorLoader.writeAndNotify(value)
                    onTakenOverAnotherStation: form.listTakenOverAnotherStation(editorLoader.identificator)
                    onHasErrorChanged: editorLoader.reportError(hasError)
                    Component.onCompleted: editorLoader.reportError(hasError)
                }
            }

            Component {
                id: entityEditor

                TileFieldEntity {
                    width: editorLoader.width
                    fieldValue: editorLoader.currentValue
                    definition: editorLoader.definition
                    description: editorLoader.modelData.description
                    EM.MaterialStyle.containerStyle: form.EM.MaterialStyle.containerStyle
                    onPropertyValueChanged: value => editorLoader.writeAndNotify(value)
                }
            }

            Component {
                id: boolEditor

                TileFieldBool {
                    width: editorLoader.width
                    fieldValue: editorLoader.currentValue
                    description: editorLoader.modelData.description
                    EM.MaterialStyle.containerStyle: form.EM.MaterialStyle.containerStyle
                    onPropertyValueChanged: value => editorLoader.writeAndNotify(value)
                }
            }

            Component {
                id: defaultEditor

                TileFieldDefault {
                    width: editorLoader.width
                    fieldValue: editorLoader.currentValue
                    definition: editorLoader.definition
                    description: editorLoader.modelData.description
                    EM.MaterialStyle.containerStyle: form.EM.MaterialStyle.containerStyle
                }
            }
        }
    }
}
