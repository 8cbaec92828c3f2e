import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import blueprints
import TarvikTest 1.0

// The ports' looks, the port information dialog, the connection curve, the row's type colours
// and editor choice, and the value editors on the live site's list models.
TestCase {
    id: testCase

    name: "FieldEditors"
    when: windowShown
    visible: true
    width: 900
    height: 800

    Item {
        id: host

        anchors.fill: parent

        TileFieldIODialog {
            id: ioInfoDialog
        }
        TileFieldListEditDialog {
            id: listEditDialog
        }

        TileFieldInput {
            id: input

            x: 40
            y: 40
        }

        Item {
            id: curveEnds

            x: 300
            y: 300

            Item {
                id: start

                x: 10
                y: 20
            }
            Item {
                id: end

                x: 200
                y: 20
            }
            BlueprintConnection {
                id: curve

                sourceNode: start
                destinationNode: end
                sourceOffset: Qt.point(5, 5)
                destinationOffset: Qt.point(0, 0)
            }
        }

        TileFieldBase {
            id: row

            x: 500
            y: 40
            width: 256
        }

        // A row of its own per case, for editors that must be made from a stored value.
        Component {
            id: rowComponent

            TileFieldBase {
                x: 500
                y: 300
                width: 256
            }
        }

        TileFieldEntity {
            id: entity

            x: 40
            y: 500
            width: 300
        }

        TileFieldBool {
            id: boolEditor

            x: 40
            y: 600
            width: 200
        }

        TileFieldEnum {
            id: enumEditor

            x: 560
            y: 600
            width: 200
        }

        TileFieldString {
            id: stringEditor

            x: 300
            y: 600
            width: 200
        }
    }

    SignalSpy {
        id: spy
    }

    function typeText(text) {
        for (let i = 0; i < text.length; ++i)
            keyClick(text[i]);
    }

    function cleanup() {
        spy.clear();
        spy.target = null;
        if (ioInfoDialog.visible) {
            ioInfoDialog.close();
            tryCompare(ioInfoDialog, "visible", false, TestSupport.waitMs);
        }
    }

    function colour(name, shade) {
        return Material.color(name, shade);
    }

    function test_inputLook_data() {
        return [
            {tag: "required, unconnected", needs: true, voidOk: false, connected: false, size: 24, ring: true, ringColour: Material.Red, width: 4},
            {tag: "required, connected", needs: true, voidOk: false, connected: true, size: 12, ring: false},
            {tag: "can be void, unconnected", needs: false, voidOk: true, connected: false, size: 24, ring: true, ringColour: Material.DeepPurple, width: 4},
            {tag: "can be void, connected", needs: false, voidOk: true, connected: true, size: 12, ring: true, ringColour: Material.DeepPurple, width: 1},
            {tag: "both flags", needs: true, voidOk: true, connected: false, size: 24, ring: true, ringColour: Material.DeepPurple, width: 4},
            {tag: "neither, unconnected", needs: false, voidOk: false, connected: false, size: 24, ring: false},
            {tag: "neither, connected", needs: false, voidOk: false, connected: true, size: 12, ring: false}
        ];
    }

    function test_inputLook(data) {
        input.needsConnection = data.needs;
        input.canBeVoid = data.voidOk;
        input.connected = data.connected;
        tryCompare(input.ring.parent, "width", data.size, TestSupport.waitMs);
        compare(input.ring.visible, data.ring);
        if (data.ring) {
            compare(input.ring.border.color, colour(data.ringColour, Material.Shade500));
            tryCompare(input.ring.border, "width", data.width, TestSupport.waitMs);
        }
        compare(input.disconnectDragable.visible, data.connected);
    }

    function test_ioDialog_data() {
        return [
            {tag: "input of any type", isInput: true, field: {"description": "Вход", "input": "in", "output": "", "inputTypes": [], "requiresInput": false, "canBeVoid": false},
             title: "Информация о входе", name: "in", types: "Любые", note: ""},
            {tag: "required input", isInput: true, field: {"description": "", "input": "a", "inputTypes": ["integer", "double"], "requiresInput": true, "canBeVoid": true},
             title: "Информация о входе", name: "a", types: "integer, double", note: "Требует подключения"},
            {tag: "output that runs without signal", isInput: false, field: {"description": "", "output": "o", "outputTypes": ["bool"], "requiresInput": false, "canBeVoid": true},
             title: "Информация о выходе", name: "o", types: "bool", note: "Продолжает работу при отсутствии сигнала"}
        ];
    }

    function test_ioDialog(data) {
        ioInfoDialog.show(data.isInput, data.field);
        tryCompare(ioInfoDialog, "opened", true, TestSupport.waitMs);
        compare(ioInfoDialog.title, data.title);
        const typesRow = findChild(ioInfoDialog.item, "typesRow");
        compare(typesRow.valueText, data.types);
        compare(typesRow.subText, data.note);
        compare(typesRow.parent.children[1].valueText, data.name);
        compare(ioInfoDialog.footer.height, 0);
    }

    function test_curve() {
        compare(curve.srcPos, Qt.point(15, 25));
        compare(curve.destPos, Qt.point(200, 20));
        compare(curve.control1, Qt.point(107.5, 25));
        compare(curve.control2, Qt.point(107.5, 20));
        // The end follows its item without a call.
        end.x = -100;
        end.y = 80;
        compare(curve.destPos, Qt.point(-100, 80));
        compare(curve.control1.x, 15 + (-100 - 15) / 2);
        curve.destinationNode = null;
        compare(curve.destPos, Qt.point(0, 0));
        curve.destinationNode = end;
        end.x = 200;
        end.y = 20;
    }

    function test_portColours_data() {
        return [
            {tag: "four types", types: ["integer", "double", "bool", "string"], colour: Material.Grey, shade: Material.Shade200},
            {tag: "double", types: ["double"], colour: Material.Blue, shade: Material.Shade200},
            {tag: "integer", types: ["integer"], colour: Material.Blue, shade: Material.Shade100},
            {tag: "enum", types: ["enum"], colour: Material.Blue, shade: Material.Shade100},
            {tag: "bool", types: ["bool"], colour: Material.Orange, shade: Material.Shade100},
            {tag: "string", types: ["string"], colour: Material.Yellow, shade: Material.Shade300},
            {tag: "list", types: ["list"], colour: Material.DeepPurple, shade: Material.Shade100},
            {tag: "entity", types: ["entity"], colour: Material.Teal, shade: Material.Shade100},
            {tag: "integer and double", types: ["integer", "double"], colour: Material.Blue, shade: Material.Shade200},
            {tag: "integer, bool and string", types: ["integer", "bool", "string"], colour: Material.Orange, shade: Material.Shade100},
            {tag: "any", types: [], colour: Material.Grey, shade: Material.Shade200},
            {tag: "other pair", types: ["string", "bool"], colour: Material.Grey, shade: Material.Shade200}
        ];
    }

    function test_portColours(data) {
        compare(row.colorForTypes(data.types), colour(data.colour, data.shade));
    }

    function test_editorChoice_data() {
        return [
            {tag: "no property", property: "", type: "integer", hint: "", editor: ""},
            {tag: "void", property: "p", type: "void", hint: "", editor: ""},
            {tag: "enum", property: "p", type: "enum", hint: "", editor: "TileFieldEnum"},
            {tag: "integer", property: "p", type: "integer", hint: "", editor: "TileFieldNumber"},
            {tag: "interval", property: "p", type: "integer", hint: "interval_ms", editor: "MillisecondIntervalSelector"},
            {tag: "string", property: "p", type: "string", hint: "", editor: "TileFieldString"},
            {tag: "date", property: "p", type: "string", hint: "string_date", editor: "DatePicker"},
            {tag: "time", property: "p", type: "string", hint: "string_time", editor: "TimePicker"},
            {tag: "list", property: "p", type: "list", hint: "", editor: "TileFieldList"},
            {tag: "entity", property: "p", type: "entity", hint: "", editor: "TileFieldEntity"},
            {tag: "bool", property: "p", type: "bool", hint: "", editor: "TileFieldBool"},
            {tag: "unknown", property: "p", type: "matrix", hint: "", editor: "TileFieldDefault"}
        ];
    }

    function test_editorChoice(data) {
        row.tileModel = {"connectedInputs": {}, "connectedOutputs": {}};
        row.valueModel = {"value": data.type === "string" ? "" : 0, "definition": {"inputHint": data.hint},
                          "userLimits": {}, "displayValue": "", "userDescription": ""};
        row.fieldModel = {"input": "", "output": "", "property": data.property, "type": data.type,
                          "description": "Поле", "inputTypes": [], "outputTypes": []};
        if (data.editor === "") {
            compare(row.editor.item, null);
        } else {
            verify(row.editor.item !== null);
            verify(String(row.editor.item).indexOf(data.editor) === 0, String(row.editor.item));
        }
        // A row makes no port it does not show.
        compare(row.inputItem, null);
        compare(row.outputItem, null);
        // A row without settings has no button at all.
        compare(row.settingsButton !== null && row.settingsButton.visible,
                data.property !== "" && data.type !== "void");
    }

    // A row without a property names its ports beside them, left of the output's and right of
    // the input's, in the primary colour while connected; the second caption of a row with both
    // is made only there.
    function test_captions_data() {
        return [
            {tag: "input", input: "a", output: "", property: "", description: "Слагаемое",
             inputText: "Слагаемое", outputText: null},
            {tag: "output, connected", input: "", output: "r", property: "", description: "Сумма",
             connectedOutputs: {"r": 2}, inputText: null, outputText: "Сумма"},
            {tag: "input and output, by their names", input: "a", output: "r", property: "", description: "",
             connectedInputs: {"a": 1}, inputText: "a", outputText: "r"},
            {tag: "property", input: "a", output: "", property: "a", description: "Поле",
             inputText: null, outputText: null}
        ];
    }

    function test_captions(data) {
        row.valueModel = {"value": 0, "definition": {}, "userLimits": {}, "displayValue": "", "userDescription": ""};
        row.fieldModel = {"input": data.input, "output": data.output, "property": data.property,
                          "type": data.property !== "" ? "integer" : "", "description": data.description,
                          "inputTypes": [], "outputTypes": []};
        row.tileModel = {"connectedInputs": data.connectedInputs || {}, "connectedOutputs": data.connectedOutputs || {}};
        const sides = [
            {side: "input", text: data.inputText, connected: !!(data.connectedInputs && data.connectedInputs[data.input]),
             alignment: Text.AlignLeft},
            {side: "output", text: data.outputText, connected: !!(data.connectedOutputs && data.connectedOutputs[data.output]),
             alignment: Text.AlignRight}
        ];
        let shown = 0;
        for (const side of sides) {
            const caption = row.captionBeside(side.side);
            if (side.text === null) {
                compare(caption, null, side.side);
                continue;
            }
            ++shown;
            verify(caption !== null, side.side);
            verify(caption.visible, side.side);
            compare(caption.text, side.text);
            compare(caption.horizontalAlignment, side.alignment);
            compare(caption.color, side.connected ? row.Material.primaryTextColor : row.Material.secondaryTextColor);
            // Clear of the ports on the row's edges, centred on them.
            const box = caption.mapToItem(row, 0, 0, caption.width, caption.height);
            compare(box.x, side.side === "input" ? 24 : 8);
            compare(box.x + box.width, row.width - (side.side === "input" ? 8 : 24));
            const port = side.side === "input" ? row.inputItem : row.outputItem;
            verify(port !== null);
            const centre = port.mapToItem(row, port.width / 2, port.height / 2);
            verify(Math.abs(box.y + box.height / 2 - centre.y) <= 0.5, side.side + " centred on its port");
            verify(row.height >= caption.implicitHeight);
        }
        // The texts of a property row are its editor's.
        compare(shown > 0, data.property === "");
    }

    // A property fed by a wire cannot be edited; its settings stay at hand.
    function test_connectedPropertyIsDisabled() {
        row.valueModel = {"value": 3, "definition": {}, "userLimits": {}, "displayValue": "", "userDescription": ""};
        row.fieldModel = {"input": "p", "output": "", "property": "p", "type": "integer",
                          "description": "Поле", "inputTypes": ["integer"], "outputTypes": []};
        row.tileModel = {"connectedInputs": {"p": 1}, "connectedOutputs": {}};
        verify(!row.editor.enabled);
        verify(row.inputItem.connected);
        verify(row.settingsButton.enabled);
        row.tileModel = {"connectedInputs": {}, "connectedOutputs": {}};
        verify(row.editor.enabled);
        verify(!row.inputItem.connected);
    }

    function test_boolEditor() {
        boolEditor.fieldValue = true;
        compare(boolEditor.selectedText, "Да");
        spy.target = boolEditor;
        spy.signalName = "propertyValueChanged";
        mouseClick(boolEditor);
        tryCompare(boolEditor.popup, "opened", true, TestSupport.waitMs);
        mouseClick(boolEditor.list.itemAtIndex(0));
        compare(spy.count, 1);
        compare(spy.signalArguments[0][0], false);
    }

    // A node's time stored in another form the server's time node reads opens as that time;
    // a stored text that is no time opens marked, and the time typed then is what the row
    // reports, in the form stored, at every keystroke and at Enter.
    function test_storedTimeForms_data() {
        return [
            {tag: "hours and minutes", stored: "12:30", shown: "12:30:00"},
            {tag: "with seconds", stored: "12:30:15", shown: "12:30:15"},
            {tag: "with milliseconds", stored: "12:30:15.500", shown: "12:30:15"},
            {tag: "no time", stored: "полдень", shown: ""}
        ];
    }

    function test_storedTimeForms(data) {
        const row = createTemporaryObject(rowComponent, host, {
            "tileModel": {"connectedInputs": {}, "connectedOutputs": {}},
            "valueModel": {"value": data.stored, "definition": {"inputHint": "string_time"},
                           "userLimits": {}, "displayValue": "", "userDescription": ""},
            "fieldModel": {"input": "", "output": "", "property": "p", "type": "string",
                           "description": "Время", "inputTypes": [], "outputTypes": []}
        });
        verify(row);
        const field = row.editor.item;
        verify(field !== null);
        verify(String(field).indexOf("TimePicker") === 0, String(field));
        compare(field.text, data.shown);
        compare(field.hasError, data.shown === "");
        spy.target = row;
        spy.signalName = "propertyValueChanged";
        mouseClick(field.textInput);
        field.textInput.selectAll();
        keyClick(Qt.Key_Delete);
        typeText("124500");
        compare(field.text, "12:45:00");
        verify(!field.hasError);
        verify(spy.count > 0);
        for (let i = 0; i < spy.count; ++i)
            verify(spy.signalArguments[i][1] !== "", "reported an empty time at " + i);
        compare(spy.signalArguments[spy.count - 1][0], "p");
        compare(spy.signalArguments[spy.count - 1][1], "12:45:00");
        keyClick(Qt.Key_Return);
        compare(field.text, "12:45:00");
        compare(spy.signalArguments[spy.count - 1][1], "12:45:00");
        field.focus = false;
    }

    // Text that does not match is not reported; an expression that does not compile
    // restricts nothing.
    function test_stringEditor_data() {
        return [
            {tag: "matching", regex: "^[0-9]+$", typed: "12", reported: true},
            {tag: "not matching", regex: "^[0-9]+$", typed: "1a", reported: false, kept: "1"},
            {tag: "broken expression", regex: "(", typed: "x(", reported: true}
        ];
    }

    function test_stringEditor(data) {
        stringEditor.fieldValue = "";
        stringEditor.definition = {"type": "string", "regex": data.regex};
        spy.target = stringEditor;
        spy.signalName = "propertyValueChanged";
        mouseClick(stringEditor);
        typeText(data.typed);
        keyClick(Qt.Key_Return);
        if (data.reported) {
            compare(spy.count, 1);
            compare(spy.signalArguments[0][0], data.typed);
        } else {
            // The validator refuses what cannot become a match.
            compare(spy.count === 0 || spy.signalArguments[0][0] === data.kept, true);
            verify(stringEditor.text !== data.typed);
        }
        stringEditor.focus = false;
    }

    // Chosen from the server's zones as a user does; "<Не выбрано>" reports the empty text.
    function test_entityPicker() {
        spy.target = entity;
        spy.signalName = "propertyValueChanged";
        entity.fieldValue = "";
        entity.definition = {"type": "entity", "entityType": "zone"};
        TestSupport.testModel(entity.sortModel);
        verify(zonesListModel.rowCount() > 0);
        tryVerify(() => entity.count > 0, TestSupport.waitMs);
        compare(entity.count, zonesListModel.rowCount());
        verify(!entity.hasError);

        mouseClick(entity);
        tryCompare(entity.popup, "opened", true, TestSupport.waitMs);
        const first = entity.list.itemAtIndex(0);
        verify(first !== null);
        mouseClick(first);
        compare(spy.count, 1);
        const uid = spy.signalArguments[0][0];
        verify(uid.length > 30, uid);
        tryCompare(entity.popup, "visible", false, TestSupport.waitMs);

        // The host stores it; the picker shows it and reports nothing by itself.
        entity.fieldValue = uid;
        compare(entity.selectedIndex, 0);
        verify(!entity.hasError);
        compare(spy.count, 1);

        // A reference that leaves the list keeps its value and shows the error.
        entity.fieldValue = "{00000000-0000-0000-0000-0000000000aa}";
        compare(entity.selectedIndex, -1);
        verify(entity.hasError);
        compare(spy.count, 1);

        entity.fieldValue = uid;
        compare(entity.selectedIndex, 0);
        mouseClick(entity);
        tryCompare(entity.popup, "opened", true, TestSupport.waitMs);
        const header = entity.list.headerItem;
        verify(header !== null);
        compare(header.text, "<Не выбрано>");
        mouseClick(header);
        compare(spy.count, 2);
        compare(spy.signalArguments[1][0], "");
        compare(entity.selectedIndex, -1);
    }

    // A filter of the definition narrows devices to the listed driver urls.
    function test_entityFilter() {
        entity.fieldValue = "";
        entity.definition = {"type": "entity", "entityType": "zone", "filter": ["no such zone"]};
        tryCompare(entity, "count", 0, TestSupport.waitMs);
        entity.definition = {"type": "entity", "entityType": "zone"};
        tryVerify(() => entity.count > 0, TestSupport.waitMs);
    }

    // An editable enumeration without items opens the list editor at once, already holding
    // one empty item; Cancel reports nothing, OK reports the items as new limits.
    function test_editableEnumOpensListEditor() {
        enumEditor.definition = {"type": "enum", "items": []};
        enumEditor.editable = true;
        spy.target = enumEditor;
        spy.signalName = "enumListChanged";
        mouseClick(enumEditor);
        tryCompare(listEditDialog, "opened", true, TestSupport.waitMs);
        compare(listEditDialog.type, "string");
        compare(listEditDialog.list, [""]);
        verify(!listEditDialog.typeSelectorEnabled);
        mouseClick(listEditDialog.negativeButton);
        tryCompare(listEditDialog, "visible", false, TestSupport.waitMs);
        compare(spy.count, 0);

        mouseClick(enumEditor);
        tryCompare(listEditDialog, "opened", true, TestSupport.waitMs);
        mouseClick(listEditDialog.positiveButton);
        tryCompare(listEditDialog, "visible", false, TestSupport.waitMs);
        compare(spy.count, 1);
        compare(spy.signalArguments[0][0], {"type": "enum", "items": [""]});

        // Not editable and without items: nothing opens (opening is immediate).
        enumEditor.editable = false;
        mouseClick(enumEditor);
        verify(!listEditDialog.visible);
        enumEditor.focus = false;
    }

    function test_passwordHint() {
        stringEditor.definition = {"type": "string", "inputHint": "password"};
        compare(stringEditor.echoMode, TextInput.PasswordEchoOnEdit);
        stringEditor.definition = {"type": "string", "maxLength": 2147483647};
        compare(stringEditor.echoMode, TextInput.Normal);
        compare(stringEditor.characterLimit, -1);
        stringEditor.definition = {"type": "string", "maxLength": 5};
        compare(stringEditor.characterLimit, 5);
    }
}
