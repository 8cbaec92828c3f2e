import QtQuick
import QtQuick.Controls
import QtQml.Models
import QtTest
import controls 1.0
import controls.actionInstanceEditor 1.0
import TarvikTest 1.0

// The action sequence editor on the demonstration site's blueprints and zones: the empty
// list, adding and removing cards, zones per card, zones passing through when not shown,
// the edited sequence surviving a republished blueprint table; and one card over a fixed row:
// the editor per type and input hint, the interval bounds, what an edit reports, and the
// stacking of a narrow card's grid.
TestCase {
    id: testCase
    name: "ActionInstanceEditor"
    when: windowShown
    visible: true
    width: 900
    height: 900

    Component {
        id: editorComponent

        ActionInstanceEditor {
            width: 600
            height: contentHeight + 24
        }
    }

    // Records what a card asks of its sequence model.
    QtObject {
        id: fakeSequence

        property var calls: []

        function setPropertyValue(index, name, value) { calls.push(["value", index, name, value]); }
        function setPropertyControl(index, name, control) { calls.push(["control", index, name, control]); }
        function setBlueprint(index, uid) { calls.push(["blueprint", index, uid]); }
        function setZones(index, zones) { calls.push(["zones", index, Array.from(zones)]); }
        function remove(index) { calls.push(["remove", index]); }
    }

    Component {
        id: cardComponent

        ActionDelegate {
            width: 600
            index: 3
            actionModel: fakeSequence
            editor: QtObject {
                property bool showZoneSelector: false
                // The editor's tally of fields in error, which time fields count in.
                property int fieldsInError: 0
            }
        }
    }

    // The rows of the site's blueprints and zones, read through their roles.
    Instantiator {
        id: blueprintRows

        model: actionsListModel
        delegate: QtObject {
            required property string uid
            required property string name
        }
    }

    Instantiator {
        id: zoneRecords

        model: zonesListModel
        delegate: QtObject {
            required property string uid
        }
    }

    function blueprintUid(name) {
        for (let row = 0; row < blueprintRows.count; ++row) {
            if (blueprintRows.objectAt(row).name === name)
                return blueprintRows.objectAt(row).uid;
        }
        return "";
    }

    function firstZones(count) {
        const uids = [];
        for (let row = 0; row < zoneRecords.count && uids.length < count; ++row)
            uids.push(zoneRecords.objectAt(row).uid);
        return uids;
    }

    function createEditor(properties) {
        const editor = createTemporaryObject(editorComponent, testCase, properties || {});
        verify(editor);
        return editor;
    }

    function cards(editor) {
        const found = [];
        for (let i = 0; i < editor.contentItem.children.length; ++i) {
            const child = editor.contentItem.children[i];
            if (child.actionPicker !== undefined)
                found.push(child);
        }
        found.sort((a, b) => a.y - b.y);
        return found;
    }

    function zoneRows(selector) {
        const rows = [];
        for (let i = 0; i < selector.contentItem.children.length; ++i) {
            const child = selector.contentItem.children[i];
            if (child.objectName === "zoneRow")
                rows.push(child);
        }
        rows.sort((a, b) => a.y - b.y);
        return rows;
    }

    function test_emptyThenAdd() {
        const editor = createEditor({ actions: [] });
        compare(editor.count, 0);
        compare(editor.editedActions.length, 0);
        verify(findChild(editor, "noActionsLabel").visible);

        mouseClick(findChild(editor, "addActionButton"));
        tryCompare(editor, "count", 1, TestSupport.waitMs);
        tryVerify(() => !findChild(editor, "noActionsLabel").visible, TestSupport.waitMs);
        const added = editor.editedActions[0];
        compare(String(added.blueprint), blueprintUid("Установить мощность"));
        compare(added.zones.length, 0);
        verify(added.properties.length > 0);
    }

    function test_twoCardsRemoveTheFirst() {
        const editor = createEditor({ actions: [], showZoneSelector: true });
        mouseClick(findChild(editor, "addActionButton"));
        mouseClick(findChild(editor, "addActionButton"));
        tryCompare(editor, "count", 2, TestSupport.waitMs);
        tryVerify(() => cards(editor).length === 2, TestSupport.waitMs);

        // Two zones on the second card, none on the first.
        const selector = cards(editor)[1].zonesSelector;
        tryVerify(() => zoneRows(selector).length >= 2, TestSupport.waitMs);
        mouseClick(zoneRows(selector)[0]);
        mouseClick(zoneRows(selector)[1]);
        compare(editor.editedActions[0].zones.length, 0);
        compare(Array.from(editor.editedActions[1].zones).sort(), selector.getSelectedUids().sort());
        compare(editor.editedActions[1].zones.length, 2);

        mouseClick(findChild(cards(editor)[0], "removeActionButton"));
        tryCompare(editor, "count", 1, TestSupport.waitMs);
        compare(editor.editedActions.length, 1);
        compare(editor.editedActions[0].zones.length, 2);
        // The remaining card shows the zones it holds.
        tryVerify(() => cards(editor)[0].zonesSelector.getSelectedUids().length === 2, TestSupport.waitMs);
    }

    function test_zonesPassThroughWithoutTheSelector() {
        const zones = firstZones(2);
        const uid = blueprintUid("Установить мощность");
        const editor = createEditor({
            actions: [{ "blueprint": uid, "properties": [], "zones": zones }],
            showZoneSelector: false
        });
        tryCompare(editor, "count", 1, TestSupport.waitMs);
        verify(!cards(editor)[0].zonesSelector.visible);
        compare(Array.from(editor.editedActions[0].zones).sort(), zones.slice().sort());
    }

    // A republished blueprint table brings the edited sequence in line, keeping the edits.
    function test_republishedBlueprintsKeepTheEdits() {
        const uid = blueprintUid("Установить мощность");
        const editor = createEditor({ showZoneSelector: true });
        const known = editor.sequenceModel.blueprints;
        editor.sequenceModel.blueprints = [];
        editor.actions = [{ "blueprint": uid, "properties": [], "zones": [] }];
        compare(editor.editedActions[0].properties.length, 0);

        const zones = firstZones(1);
        editor.sequenceModel.setZones(0, zones);
        editor.sequenceModel.blueprints = known;
        compare(Array.from(editor.editedActions[0].zones), zones);
        verify(editor.editedActions[0].properties.length > 0);
    }

    function test_cardEditorByHintThenType_data() {
        return [
            { tag: "enum", type: "enum", definition: { items: ["a", "b"] }, value: 0, editor: "TileFieldEnum" },
            { tag: "integer", type: "integer", definition: {}, value: 3, editor: "TileFieldNumber" },
            { tag: "double", type: "double", definition: {}, value: 1.5, editor: "TileFieldNumber" },
            { tag: "string", type: "string", definition: {}, value: "x", editor: "TileFieldString" },
            { tag: "list", type: "list", definition: { listType: "integer" }, value: [1], editor: "TileFieldList" },
            { tag: "bool", type: "bool", definition: {}, value: true, editor: "TileFieldBool" },
            { tag: "other", type: "matrix", definition: {}, value: { a: 1 }, editor: "TileFieldDefault" },
            { tag: "interval", type: "integer", definition: { inputHint: "interval_ms" }, value: 5000, editor: "MillisecondIntervalSelector" },
            { tag: "date", type: "string", definition: { inputHint: "string_date" }, value: "2024-05-01", editor: "DatePicker" },
            { tag: "time", type: "string", definition: { inputHint: "string_time" }, value: "08:30:00", editor: "TimePicker" }
        ];
    }

    function cardFor(type, definition, value, control) {
        const card = createTemporaryObject(cardComponent, testCase, {
            controlSelectorEnabled: control !== undefined,
            model: {
                "blueprint": "{00000000-0000-0000-0000-000000000000}",
                "zones": [],
                "properties": [{ "name": "p", "description": "Параметр", "type": type }],
                "values": [{ "value": value, "definition": definition, "control": control || 0,
                             "displayValue": "" }]
            }
        });
        verify(card);
        fakeSequence.calls = [];
        return card;
    }

    function test_cardEditorByHintThenType(data) {
        const card = cardFor(data.type, data.definition, data.value);
        const loader = findChild(card, "valueEditor");
        verify(loader.visible);
        tryVerify(() => loader.item !== null, TestSupport.waitMs);
        verify(String(loader.item).startsWith(data.editor), String(loader.item));
    }

    function test_voidParameterHasNoEditor() {
        const card = cardFor("void", {}, null);
        const loader = findChild(card, "valueEditor");
        verify(!loader.visible);
        compare(loader.item, null);
    }

    function test_intervalBounds_data() {
        return [
            { tag: "no limits", definition: { inputHint: "interval_ms" }, min: 0, max: 9007199254740991 },
            { tag: "min 1000", definition: { inputHint: "interval_ms", min: 1000 }, min: 1000, max: 9007199254740991 },
            { tag: "both", definition: { inputHint: "interval_ms", min: 10, max: 60000 }, min: 10, max: 60000 }
        ];
    }

    function test_intervalBounds(data) {
        const card = cardFor("integer", data.definition, 5000);
        const interval = findChild(card, "valueEditor").item;
        compare(interval.minMs, data.min);
        compare(interval.maxMs, data.max);
        compare(interval.milliseconds, 5000);
    }

    function test_editReportsToTheModel() {
        const card = cardFor("integer", { min: 0, max: 100 }, 10);
        const field = findChild(card, "valueEditor").item;
        field.value = 42;
        compare(fakeSequence.calls.length, 1);
        compare(fakeSequence.calls[0], ["value", 3, "p", 42]);
        mouseClick(findChild(card, "removeActionButton"));
        compare(fakeSequence.calls[1], ["remove", 3]);
    }

    // Types as a person does: a click into the field, its text selected and deleted, then
    // one key per character.
    function typeIntoField(field, text) {
        mouseClick(field.textInput);
        field.textInput.selectAll();
        keyClick(Qt.Key_Delete);
        for (const ch of text)
            keyClick(ch);
    }

    // A number typed past the limits, in the number field or the interval's, stays as typed
    // and marked, counts in the editor's tally (which refuses the save) and never reaches the
    // sequence as the limit in its place; the limit itself is taken, from either side.
    function test_typedNumbersPastTheLimitsAreMarked_data() {
        const number = { min: 0, max: 100 };
        // 5000 ms shows as 5 seconds: the field's limits are 1 and 60 seconds.
        const interval = { inputHint: "interval_ms", min: 10, max: 60000 };
        return [
            { tag: "number at the top", definition: number, typed: "100", error: false, sent: 100 },
            { tag: "number past the top", definition: number, typed: "101", error: true },
            { tag: "number at the bottom", definition: number, typed: "0", error: false, sent: 0 },
            { tag: "number past the bottom", definition: number, typed: "-1", error: true },
            { tag: "interval at the top", definition: interval, typed: "60", error: false, sent: 60000 },
            { tag: "interval past the top", definition: interval, typed: "61", error: true },
            { tag: "interval at the bottom", definition: interval, typed: "1", error: false, sent: 1000 },
            { tag: "interval past the bottom", definition: interval, typed: "0", error: true }
        ];
    }

    function test_typedNumbersPastTheLimitsAreMarked(data) {
        const card = cardFor("integer", data.definition, data.definition.inputHint ? 5000 : 10);
        const editor = findChild(card, "valueEditor").item;
        const field = editor.valueField !== undefined ? editor.valueField : editor;
        typeIntoField(field, data.typed);
        compare(field.text, data.typed);
        compare(field.hasError, data.error);
        compare(card.editor.fieldsInError, data.error ? 1 : 0);
        const sent = fakeSequence.calls.filter(call => call[0] === "value").map(call => call[3]);
        if (data.error) {
            // Nothing past or at the limit was made of the typed number.
            for (const value of sent)
                verify(value !== 100 && value !== 0 && value !== 60000 && value !== 1000,
                       JSON.stringify(sent));
        } else {
            compare(sent[sent.length - 1], data.sent);
        }
        // Leaving the field keeps the text and its mark.
        keyClick(Qt.Key_Tab);
        compare(field.text, data.typed);
        compare(field.hasError, data.error);
    }

    // A time stored in another form the server's time node reads opens as that time; a
    // stored text that is no time opens marked, and the time typed then reaches the sequence
    // in the form stored, and stays at Enter.
    function test_storedTimeForms_data() {
        return [
            { tag: "hours and minutes", stored: "12:30", shown: "12:30:00" },
            { tag: "with seconds", stored: "12:30:15", shown: "12:30:15" },
            { tag: "with milliseconds", stored: "12:30:15.500", shown: "12:30:15" },
            { tag: "no time", stored: "полдень", shown: "" }
        ];
    }

    function test_storedTimeForms(data) {
        const card = cardFor("string", { inputHint: "string_time" }, data.stored);
        const loader = findChild(card, "valueEditor");
        tryVerify(() => loader.item !== null, TestSupport.waitMs);
        const field = loader.item;
        compare(field.text, data.shown);
        compare(field.hasError, data.shown === "");
        typeIntoField(field, "124500");
        compare(field.text, "12:45:00");
        verify(!field.hasError);
        verify(fakeSequence.calls.length > 0);
        compare(fakeSequence.calls[fakeSequence.calls.length - 1], ["value", 3, "p", "12:45:00"]);
        for (const call of fakeSequence.calls)
            verify(call[3] !== "", JSON.stringify(fakeSequence.calls));
        keyClick(Qt.Key_Return);
        compare(field.text, "12:45:00");
        compare(fakeSequence.calls[fakeSequence.calls.length - 1], ["value", 3, "p", "12:45:00"]);
    }

    function test_narrowCardStacks() {
        const card = cardFor("integer", {}, 1);
        const grid = findChild(card, "parameterGrid");
        card.width = 432;          // 400 for the grid inside the margins
        compare(grid.width, 400);
        compare(grid.columns, 1);
        card.width = 433;
        compare(grid.columns, 2);
    }

    function controlsMenu(card) {
        const loader = findChild(card, "controlEditor");
        tryVerify(() => loader.item !== null, TestSupport.waitMs);
        return loader.item;
    }

    // The menu is the user's only way to a control kind: it starts on the parameter's own
    // kind without reporting it, and a kind chosen with the mouse reaches the model.
    function test_controlKindMenu_data() {
        return [
            { tag: "slider to 2 buttons", initial: 2, initialText: "Ползунок", chosen: 5, chosenText: "2 Кнопки" },
            { tag: "none to menu", initial: 0, initialText: "Нет", chosen: 10, chosenText: "Меню" },
            { tag: "menu to none", initial: 10, initialText: "Меню", chosen: 0, chosenText: "Нет" },
            { tag: "1 button max to 6 buttons", initial: 4, initialText: "1 Кнопка (Максимум)", chosen: 9, chosenText: "6 Кнопок" }
        ];
    }

    function test_controlKindMenu(data) {
        const card = cardFor("integer", {}, 1, data.initial);
        const menu = controlsMenu(card);
        verify(menu.visible);
        compare(menu.label, "Управление");
        tryCompare(menu, "selectedText", data.initialText, TestSupport.waitMs);
        compare(menu.selectedIndex, data.initial);
        compare(fakeSequence.calls.length, 0);

        mouseClick(menu);
        tryCompare(menu.popup, "opened", true, TestSupport.waitMs);
        menu.list.positionViewAtIndex(data.chosen, ListView.Center);
        waitForRendering(menu.list, TestSupport.waitMs);
        const entry = menu.list.itemAtIndex(data.chosen);
        compare(entry.text, data.chosenText);
        mouseClick(entry);
        tryCompare(menu.popup, "visible", false, TestSupport.waitMs);
        compare(menu.selectedText, data.chosenText);
        compare(fakeSequence.calls, [["control", 3, "p", data.chosen]]);
    }

    // Through the real sequence model: the chosen kind lands in the edited sequence.
    function test_controlKindReachesTheEditedSequence() {
        const editor = createEditor({ actions: [], showControlSelector: true });
        mouseClick(findChild(editor, "addActionButton"));
        tryVerify(() => cards(editor).length === 1, TestSupport.waitMs);
        const menu = controlsMenu(cards(editor)[0]);
        // The sequence names the kind as the records store it.
        const kind = entry => String(entry.control);
        const before = Array.from(editor.editedActions[0].properties, kind);
        tryVerify(() => menu.selectedIndex >= 0, TestSupport.waitMs);
        const chosen = menu.selectedIndex === 10 ? 9 : 10;
        const chosenName = chosen === 10 ? "ControlMenu" : "Control6Buttons";
        mouseClick(menu);
        tryCompare(menu.popup, "opened", true, TestSupport.waitMs);
        menu.list.positionViewAtIndex(chosen, ListView.Center);
        waitForRendering(menu.list, TestSupport.waitMs);
        mouseClick(menu.list.itemAtIndex(chosen));
        tryCompare(menu.popup, "visible", false, TestSupport.waitMs);
        const after = Array.from(editor.editedActions[0].properties, kind);
        const changed = [];
        for (let i = 0; i < after.length; ++i) {
            if (after[i] !== before[i])
                changed.push(after[i]);
        }
        compare(changed, [chosenName]);
    }

    function test_controlKindMenuByKeys() {
        const card = cardFor("integer", {}, 1, 1);
        const menu = controlsMenu(card);
        tryCompare(menu, "selectedText", "Переключатель", TestSupport.waitMs);
        menu.forceActiveFocus();
        tryCompare(menu.popup, "opened", true, TestSupport.waitMs);
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Return);
        tryCompare(menu.popup, "visible", false, TestSupport.waitMs);
        compare(menu.selectedText, "Ползунок");
        compare(fakeSequence.calls, [["control", 3, "p", 2]]);
    }

    function test_controlKindMenuHiddenWithoutTheSelector() {
        const card = cardFor("integer", {}, 1);
        const loader = findChild(card, "controlEditor");
        verify(!loader.visible);
        compare(loader.item, null);
    }

    // A void parameter keeps only its control kind, in the first cell.
    function test_voidParameterKeepsItsControlMenu() {
        const card = cardFor("void", {}, null, 3);
        const menu = controlsMenu(card);
        verify(!findChild(card, "valueEditor").visible);
        verify(menu.visible);
        tryCompare(menu, "selectedText", "1 Кнопка (Минимум)", TestSupport.waitMs);
        const grid = findChild(card, "parameterGrid");
        tryCompare(findChild(card, "controlEditor"), "x", 0, TestSupport.waitMs);
        compare(findChild(card, "controlEditor").width, grid.width);
    }

    function test_narrowCardStacksTheControlMenu_data() {
        return [
            { tag: "400 stacks", cardWidth: 432, stacked: true },
            { tag: "401 side by side", cardWidth: 433, stacked: false }
        ];
    }

    function test_narrowCardStacksTheControlMenu(data) {
        const card = cardFor("integer", {}, 1, 2);
        controlsMenu(card);
        card.width = data.cardWidth;
        const value = findChild(card, "valueEditor");
        const control = findChild(card, "controlEditor");
        if (data.stacked) {
            tryCompare(control, "x", value.x, TestSupport.waitMs);
            verify(control.y >= value.y + value.height, control.y + " below " + (value.y + value.height));
        } else {
            tryCompare(control, "y", value.y, TestSupport.waitMs);
            verify(control.x >= value.x + value.width, control.x + " right of " + (value.x + value.width));
        }
    }
}
