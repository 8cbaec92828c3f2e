import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Templates as T
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM

// One field of a node tile: its input port on the tile's left edge, its output port on the
// right edge, and for a property the editor of its type with a settings button. Every port and
// editor event leaves as a signal naming the field; the tile adds its row index. A property
// fed by a connection cannot be edited.
Item {
    id: row

    property var fieldModel: ({})
    property var tileModel
    property int tileIndex: 0
    property var valueModel: ({})
    // The tally of the canvas that saves the blueprint (see FieldErrorTally), or null.
    property var errorTally: null
    // The ports, captions and settings button exist only where the field has them: a canvas
    // of hundreds of rows would otherwise make and lay out as many hidden ones. Null without.
    readonly property Item inputItem: inputLoader.item
    readonly property Item outputItem: outputLoader.item
    readonly property alias editor: content
    readonly property Item settingsButton: settingsLoader.item
    readonly property string inputName: fieldModel && fieldModel.input ? fieldModel.input : ""
    readonly property string outputName: fieldModel && fieldModel.output ? fieldModel.output : ""
    readonly property string propertyName: fieldModel && fieldModel.property ? fieldModel.property : ""
    readonly property string fieldType: fieldModel && fieldModel.type ? fieldModel.type : ""
    readonly property string caption: fieldModel && fieldModel.description ? fieldModel.description : ""
    readonly property bool inputConnected: count(tileModel ? tileModel.connectedInputs : null, inputName) > 0
    readonly property bool outputConnected: count(tileModel ? tileModel.connectedOutputs : null, outputName) > 0
    readonly property var declared: valueModel && valueModel.definition ? valueModel.definition : ({})
    readonly property var limits: valueModel && valueModel.userLimits ? valueModel.userLimits : ({})
    readonly property var value: valueModel ? valueModel.value : undefined
    readonly property string helper: valueModel && valueModel.userDescription ? valueModel.userDescription : ""
    // The string of the zone's input and output nodes names a field of the zone's devices by
    // the system's name ("power"): the helper line says what the devices call it.
    readonly property bool namesDeviceField: !!tileModel && (tileModel.type === "input" || tileModel.type === "output")
    readonly property string deviceFieldText: {
        if (!namesDeviceField || typeof deviceTypesListModel === "undefined" || !deviceTypesListModel)
            return "";
        const description = deviceTypesListModel.stateDescription(value === undefined || value === null ? "" : String(value));
        return description !== "" ? description : qsTr("Такого поля нет ни у одного типа устройств");
    }
    // A row without a property names its ports beside them.
    readonly property bool inputCaptioned: inputName !== "" && propertyName === ""
    readonly property bool outputCaptioned: outputName !== "" && propertyName === ""
    // The captions' colours by whether their port is connected; a tile passes its own, so
    // that its rows need no style object each.
    property color connectedCaptionColor: Material.primaryTextColor
    property color freeCaptionColor: Material.secondaryTextColor
    // The pointer has been over the row: its item delegate exists from then on.
    property bool infoShaded: false
    // Where the ports sit: 4 above the editor's baseline, or the middle without an editor.
    readonly property real portCenterY: content.item ? content.y + content.item.baselineOffset - 4
                                                     : height / 2

    signal connectionDragStarted(Item outputItem, Item dragable)
    signal connectionDragFinished()
    signal connectionRequest(int sourceIndex, string sourceOutput, int destIndex, string destInput)
    signal disconnectDragStarted(int tileIndex, string inputName, Item dragable)
    signal propertyValueChanged(string propertyName, var value)
    // The text being typed into the property's field and not yet confirmed; undefined once
    // none is.
    signal propertyTyped(string propertyName, var value)
    // The property's list was taken from its dialog over another station's change of it,
    // which the dialog named.
    signal propertyTakenOverAnotherStation(string propertyName)
    signal propertyLimitsChanged(string propertyName, var limits)
    signal openPropertyDialog(string description, var valueModel)

    // A name without an entry counts as no connection.
    function count(counters, name) {
        if (!counters || name === "")
            return 0;
        const number = counters[name];
        return number === undefined || number === null ? 0 : Number(number);
    }

    // The caption beside the input's port ("input") or the output's ("output"); null without.
    function captionBeside(side) {
        if (side === "input")
            return inputCaptioned ? captionLabel : null;
        if (!outputCaptioned)
            return null;
        return inputCaptioned ? outputCaption.item : captionLabel;
    }

    function showInfo() {
        ioInfoDialog.show(row.inputName !== "", row.fieldModel);
    }

    function emitValue(value) {
        row.propertyValueChanged(row.propertyName, value);
    }

    // The port colour by the data types the port takes or gives.
    function colorForTypes(types) {
        const list = types ? Array.from(types) : [];
        if (list.length > 3)
            return PortPalette.anyType;
        if (list.length === 1) {
            switch (list[0]) {
            case "double":
                return PortPalette.doubleType;
            case "integer":
            case "enum":
                return PortPalette.integerType;
            case "bool":
                return PortPalette.boolType;
            case "string":
                return PortPalette.stringType;
            case "list":
                return PortPalette.listType;
            case "entity":
                return PortPalette.entityType;
            default:
                return PortPalette.anyType;
            }
        }
        if (list.length >= 2) {
            if (list.indexOf("integer") >= 0 && list.indexOf("double") >= 0)
                return PortPalette.doubleType;
            if (list.indexOf("integer") >= 0 && list.indexOf("bool") >= 0)
                return PortPalette.boolType;
        }
        return PortPalette.anyType;
    }

    // The editor of each kind of field, by the kind's name: the one list of the kinds a tile
    // has, which the tests walk. A type none of them takes is shown as its value.
    readonly property var editors: ({
        "deviceField": deviceFieldEditor,
        "enum": enumEditor,
        "interval": intervalEditor,
        "number": numberEditor,
        "date": dateEditor,
        "time": timeEditor,
        "string": stringEditor,
        "list": listEditor,
        "entity": entityEditor,
        "bool": boolEditor
    })

    // The kind of editor (a name of `editors`) for a property of that type and input hint on
    // a node of that type; "" for none, "value" for a type without an editor of its own.
    function editorKind(nodeType, property, type, hint) {
        if (property === "" || type === "" || type === "void")
            return "";
        if ((nodeType === "input" || nodeType === "output") && type === "string" && hint === "")
            return "deviceField";
        switch (type) {
        case "integer":
        case "double":
            return hint === "interval_ms" ? "interval" : "number";
        case "string":
            return hint === "string_date" ? "date" : hint === "string_time" ? "time" : "string";
        case "enum":
        case "list":
        case "entity":
        case "bool":
            return type;
        default:
            return "value";
        }
    }

    // The editor for the property's type and its input hint; null for none.
    function editorFor(property, type, hint) {
        const kind = editorKind(tileModel ? tileModel.type : "", property, type, hint);
        return kind === "" ? null : editors[kind] !== undefined ? editors[kind] : defaultEditor;
    }

    width: parent ? parent.width : 256
    implicitHeight: Math.max(content.item ? content.item.implicitHeight + 8 : 0, 24,
                             captionLabel.shown ? captionLabel.implicitHeight : 0,
                             outputCaption.item ? outputCaption.item.implicitHeight : 0)
    height: implicitHeight

    // A row without a property opens the information dialog on a click. Its item delegate,
    // whose hover and press shading is all it shows, is made when the pointer first comes
    // over the row: a canvas of hundreds of rows would otherwise make as many at once. Until
    // then the plain area below takes the click.
    MouseArea {
        id: infoHover

        anchors.fill: parent
        visible: row.propertyName === ""
        hoverEnabled: true
        onContainsMouseChanged: if (containsMouse) row.infoShaded = true
        onClicked: row.showInfo()
    }

    Loader {
        id: infoArea

        anchors.fill: parent
        active: infoHover.visible && row.infoShaded
        sourceComponent: Controls.ItemDelegate {
            onClicked: row.showInfo()
        }
    }

    // The caption of a row without a property, beside its port: by the input, or by the output
    // where there is no input; a row with both has the output's in a second label, made only
    // there. Plain labels in the row's caption font: the style's own adds bindings a canvas of
    // hundreds of rows would pay for.
    component Caption: T.Label {
        font.pixelSize: 12
        font.weight: Font.Normal
        wrapMode: Text.Wrap
        elide: Text.ElideRight
    }

    Caption {
        id: captionLabel

        readonly property bool byInput: row.inputCaptioned
        readonly property bool shown: row.inputCaptioned || row.outputCaptioned

        anchors.left: parent.left
        anchors.leftMargin: byInput ? 16 + 8 : 8
        anchors.right: parent.right
        anchors.rightMargin: byInput ? 8 : 16 + 8
        anchors.verticalCenter: inputLoader.verticalCenter
        visible: shown
        horizontalAlignment: byInput ? Text.AlignLeft : Text.AlignRight
        text: !shown ? "" : row.caption !== "" ? row.caption : byInput ? row.inputName : row.outputName
        color: (byInput ? row.inputConnected : row.outputConnected) ? row.connectedCaptionColor
                                                                    : row.freeCaptionColor
    }

    Loader {
        id: outputCaption

        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.rightMargin: 16 + 8
        anchors.verticalCenter: outputLoader.verticalCenter
        active: row.inputCaptioned && row.outputCaptioned
        sourceComponent: Caption {
            horizontalAlignment: Text.AlignRight
            text: row.caption !== "" ? row.caption : row.outputName
            color: row.outputConnected ? row.connectedCaptionColor : row.freeCaptionColor
        }
    }

    Loader {
        id: content

        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: settingsLoader.active ? settingsLoader.left : parent.right
        anchors.rightMargin: settingsLoader.active ? 0 : 16
        anchors.top: parent.top
        baselineOffset: item ? item.baselineOffset : 0
        enabled: !row.inputConnected
        sourceComponent: row.editorFor(row.propertyName, row.fieldType,
                                       row.declared.inputHint !== undefined ? String(row.declared.inputHint) : "")
    }

    Loader {
        id: settingsLoader

        anchors.right: parent.right
        y: row.portCenterY - height / 2
        active: row.propertyName !== "" && row.fieldType !== "void"
        sourceComponent: FluidControls.ToolButton {
            icon.source: FluidControls.Utils.iconUrl("action/settings")
            icon.color: Material.secondaryTextColor
            onClicked: row.openPropertyDialog(row.caption, row.valueModel)
        }
    }

    Loader {
        id: inputLoader

        z: 2
        x: -width / 2
        y: row.portCenterY - height / 2
        active: row.inputName !== ""
        sourceComponent: TileFieldInput {
            tileIndex: row.tileIndex
            connected: row.inputConnected
            needsConnection: !!(row.fieldModel && row.fieldModel.requiresInput)
            canBeVoid: !!(row.fieldModel && row.fieldModel.canBeVoid)
            color: row.colorForTypes(row.fieldModel ? row.fieldModel.inputTypes : [])
            onConnectionRequest: (sourceIndex, sourceOutput) =>
                                 row.connectionRequest(sourceIndex, sourceOutput, row.tileIndex, row.inputName)
            onDisconnectDragStarted: dragable => row.disconnectDragStarted(row.tileIndex, row.inputName, dragable)
            onConnectionDragFinished: row.connectionDragFinished()
        }
    }

    Loader {
        id: outputLoader

        z: 2
        x: row.width - width / 2
        y: row.portCenterY - height / 2
        active: row.outputName !== ""
        sourceComponent: TileFieldOutput {
            id: output

            tileIndex: row.tileIndex
            connected: row.outputConnected
            outputName: row.outputName
            color: row.colorForTypes(row.fieldModel ? row.fieldModel.outputTypes : [])
            onConnectionDragStarted: dragable => row.connectionDragStarted(output, dragable)
            onConnectionDragFinished: row.connectionDragFinished()
        }
    }

    Component {
        id: enumEditor

        TileFieldEnum {
            fieldValue: row.value
            definition: row.limits
            description: row.caption
            helperText: row.helper
            editable: !row.declared.items || row.declared.items.length === 0
            onPropertyValueChanged: value => row.emitValue(value)
            onEnumListChanged: limits => row.propertyLimitsChanged(row.propertyName, limits)
        }
    }

    Component {
        id: numberEditor

        TileFieldNumber {
            fieldValue: row.value
            definition: row.limits
            description: row.caption
            helperText: row.helper
            errorTally: row.errorTally
            onPropertyValueChanged: value => row.emitValue(value)
        }
    }

    Component {
        id: stringEditor

        TileFieldString {
            fieldValue: row.value
            definition: row.limits
            description: row.caption
            helperText: row.helper !== "" ? row.helper : row.deviceFieldText
            onPropertyValueChanged: value => row.emitValue(value)
            onTypedTextChanged: row.propertyTyped(row.propertyName, typedText)
            Component.onDestruction: {
                if (typedText !== undefined)
                    row.propertyTyped(row.propertyName, undefined);
            }
        }
    }

    // The device field a zone's input or output node reads or writes, chosen by what the
    // devices call it: the system's name ("power") is what the node keeps, never what it
    // shows. A name no device type has stays offered as it is, and the helper says so.
    Component {
        id: deviceFieldEditor

        EM.MenuField {
            readonly property string name: row.value === undefined || row.value === null ? "" : String(row.value)
            readonly property var fields: {
                const known = typeof deviceTypesListModel !== "undefined" && deviceTypesListModel
                        ? Array.from(deviceTypesListModel.stateFields) : [];
                if (name !== "" && !known.some(field => field.identificator === name))
                    known.push({ "identificator": name, "description": name });
                return known;
            }

            objectName: "deviceFieldEditor"
            label: row.caption
            helperText: row.helper !== "" ? row.helper
                                          : row.deviceFieldText !== "" && row.deviceFieldText !== selectedText
                                            ? row.deviceFieldText : ""
            model: fields.map(field => field.description)
            selectedIndex: fields.findIndex(field => field.identificator === name)
            popup.modal: true
            popup.dim: false
            onItemSelected: index => {
                selectedIndex = Qt.binding(() => fields.findIndex(field => field.identificator === name));
                if (index >= 0 && index < fields.length && fields[index].identificator !== name)
                    row.emitValue(fields[index].identificator);
            }
        }
    }

    Component {
        id: listEditor

        TileFieldList {
            fieldValue: row.value
            definition: row.limits
            displayValue: row.valueModel && row.valueModel.displayValue ? row.valueModel.displayValue : ""
            description: row.caption
            helperText: row.helper
            canEditType: row.declared.listType === "void"
            onPropertyValueChanged: value => row.emitValue(value)
            onTakenOverAnotherStation: row.propertyTakenOverAnotherStation(row.propertyName)
            onListTypeChanged: type => row.propertyLimitsChanged(row.propertyName, {
                "type": "list",
                "listType": type,
                "minLength": row.limits.minLength,
                "maxLength": row.limits.maxLength
            })
        }
    }

    Component {
        id: entityEditor

        TileFieldEntity {
            fieldValue: row.value
            definition: row.limits
            description: row.caption
            helperText: row.helper
            onPropertyValueChanged: value => row.emitValue(value)
        }
    }

    Component {
        id: boolEditor

        TileFieldBool {
            fieldValue: row.value
            description: row.caption
            helperText: row.helper
            onPropertyValueChanged: value => row.emitValue(value)
        }
    }

    Component {
        id: dateEditor

        EM.DatePicker {
            label: row.caption
            helperText: row.helper
            errorTally: row.errorTally
            selectedDate: Date.fromLocaleString(Qt.locale("C"), String(row.value), "yyyy-MM-dd")
            onSelectedDateChanged: row.emitValue(Qt.formatDate(selectedDate, dateFormat))
        }
    }

    Component {
        id: timeEditor

        EM.TimePicker {
            label: row.caption
            helperText: row.helper
            errorTally: row.errorTally
            locale: Qt.locale()
            // Stored in any form the server's time node reads.
            selectedTime: EM.StoredTime.read(row.value)
            // The time held, as the server's time node reads it: the text may still be
            // half typed or in another form.
            onSelectedTimeChanged: row.emitValue(Qt.formatTime(selectedTime, "HH:mm:ss"))
        }
    }

    Component {
        id: intervalEditor

        EM.MillisecondIntervalSelector {
            LayoutMirroring.enabled: true
            LayoutMirroring.childrenInherit: true
            minMs: row.limits.min !== undefined ? Number(row.limits.min) : 0
            maxMs: row.limits.max !== undefined ? Number(row.limits.max) : 9007199254740991
            unitNames: [qsTr("мс"), qsTr("с"), qsTr("м"), qsTr("ч"), qsTr("д")]
            // A number past the limits stays as typed and marked, and the owner's tally
            // refuses the save; it is never put at the limit in its place.
            clampsTyped: false
            errorTally: row.errorTally
            milliseconds: Number(row.value) || 0
            unitField.implicitWidth: 90
            unitField.label: ""
            unitField.helperText: ""
            valueField.label: row.caption
            valueField.helperText: row.helper
            onMillisecondsChanged: row.emitValue(milliseconds)
        }
    }

    Component {
        id: defaultEditor

        TileFieldDefault {
            fieldValue: row.value
            definition: row.declared
            description: row.caption
        }
    }
}
