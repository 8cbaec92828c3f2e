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
            editor: QtObject { property bool showZoneSelector: false }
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
        tryCompare(editor, "count", 1);
        tryVerify(() => !findChild(editor, "noActionsLabel").visible);
        const added = editor.editedActions[0];
        compare(String(added.blueprint), blueprintUid("Установить мощность"));
        compare(added.zones.length, 0);
        verify(added.properties.length > 0);
    }

    function test_twoCardsRemoveTheFirst() {
        const editor = createEditor({ actions: [], showZoneSelector: true });
        mouseClick(findChild(editor, "addActionButton"));
        mouseClick(findChild(editor, "addActionButton"));
        tryCompare(editor, "count", 2);
        tryVerify(() => cards(editor).length === 2);

        // Two zones on the second card, none on the first.
        const selector = cards(editor)[1].zonesSelector;
        tryVerify(() => zoneRows(selector).length >= 2);
        mouseClick(zoneRows(selector)[0]);
        mouseClick(zoneRows(selector)[1]);
        compare(editor.editedActions[0].zones.length, 0);
        compare(Array.from(editor.editedActions[1].zones).sort(), selector.getSelectedUids().sort());
        compare(editor.editedActions[1].zones.length, 2);

        mouseClick(findChild(cards(editor)[0], "removeActionButton"));
        tryCompare(editor, "count", 1);
        compare(editor.editedActions.length, 1);
        compare(editor.editedActions[0].zones.length, 2);
        // The remaining card shows the zones it holds.
        tryVerify(() => cards(editor)[0].zonesSelector.getSelectedUids().length === 2);
    }

    function test_zonesPassThroughWithoutTheSelector() {
        const zones = firstZones(2);
        const uid = blueprintUid("Установить мощность");
        const editor = createEditor({
            actions: [{ "blueprint": uid, "properties": [], "zones": zones }],
            showZoneSelector: false
        });
        tryCompare(editor, "count", 1);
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

    function cardFor(type, definition, value) {
        const card = createTemporaryObject(cardComponent, testCase, {
            model: {
                "blueprint": "{00000000-0000-0000-0000-000000000000}",
                "zones": [],
                "properties": [{ "name": "p", "description": "Параметр", "type": type }],
                "values": [{ "value": value, "definition": definition, "control": 0, "displayValue": "" }]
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
        tryVerify(() => loader.item !== null);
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

    function test_narrowCardStacks() {
        const card = cardFor("integer", {}, 1);
        const grid = findChild(card, "parameterGrid");
        card.width = 432;          // 400 for the grid inside the margins
        compare(grid.width, 400);
        compare(grid.columns, 1);
        card.width = 433;
        compare(grid.columns, 2);
    }
}
