import QtQuick
import QtQuick.Controls
import QtTest
import blueprints
import TarvikTest 1.0

// The list edit dialog as the list and enumeration fields open it: its opening rules, the two
// pages, the validity that guards OK, and what reaches the caller.
TestCase {
    id: testCase

    name: "TileFieldListEditDialog"
    when: windowShown
    visible: true
    width: 900
    height: 800

    Item {
        id: host

        anchors.fill: parent

        TileFieldListEditDialog {
            id: listEditDialog
        }

        TileFieldList {
            id: listField

            width: 300
            description: "Список"
        }
    }

    SignalSpy {
        id: valueSpy

        target: listField
        signalName: "propertyValueChanged"
    }
    SignalSpy {
        id: typeSpy

        target: listField
        signalName: "listTypeChanged"
    }

    property var received: null

    function content() {
        return listEditDialog.item;
    }

    function open(type, editable, data, minimum, maximum) {
        received = null;
        listEditDialog.showEditor(type, editable, data, minimum, maximum, function(list, elementType) {
            received = {"list": list, "type": elementType};
        });
        tryCompare(listEditDialog, "opened", true, TestSupport.waitMs);
        verify(content() !== null);
    }

    function close() {
        listEditDialog.close();
        tryCompare(listEditDialog, "visible", false, TestSupport.waitMs);
    }

    function showTextPage() {
        const tab = content().tabBar.itemAt(1);
        mouseClick(tab);
        tryCompare(content().tabBar, "currentIndex", 1, TestSupport.waitMs);
    }

    function rowCount() {
        const list = content().elementList;
        list.forceLayout();
        return list.count;
    }

    function typeText(text) {
        for (let i = 0; i < text.length; ++i)
            keyClick(text[i]);
    }

    function cleanup() {
        if (listEditDialog.visible)
            close();
        valueSpy.clear();
        typeSpy.clear();
        listField.fieldValue = [];
        listField.definition = undefined;
        listField.canEditType = false;
    }

    function test_openingAString() {
        open("string", false, ["a"], 1, -1);
        compare(content().typeSelector.selectedText, "Строка");
        verify(!content().typeSelector.enabled);
        compare(rowCount(), 1);
        const row = content().elementList.itemAtIndex(0);
        const editor = row.children[0].item;
        compare(editor.label, "Элемент 0");
        compare(editor.text, "a");
        verify(!findChild(row, "deleteButton").enabled);
        verify(listEditDialog.positiveButton.enabled);
        mouseClick(listEditDialog.positiveButton);
        tryCompare(listEditDialog, "visible", false, TestSupport.waitMs);
        compare(received.list, ["a"]);
        compare(received.type, "string");
    }

    function test_lengthBounds_data() {
        return [
            {tag: "five cut to three", data: [1, 2, 3, 4, 5], min: 0, max: 3, rows: 3, list: [1, 2, 3], add: false, del: true},
            {tag: "empty padded to two", data: [], min: 2, max: -1, rows: 2, list: [0, 0], add: true, del: false},
            {tag: "one below the bound", data: [1, 2], min: 0, max: 3, rows: 2, list: [1, 2], add: true, del: true}
        ];
    }

    function test_lengthBounds(data) {
        open("integer", false, data.data, data.min, data.max);
        compare(listEditDialog.list, data.list);
        compare(rowCount(), data.rows);
        const add = findChild(content().elementList.footerItem, "addButton");
        compare(add.enabled, data.add);
        compare(findChild(content().elementList.itemAtIndex(0), "deleteButton").enabled, data.del);
        verify(listEditDialog.positiveButton.enabled);
    }

    // A fresh element lifts the bound: the deletes of a padded list come alive.
    function test_addAndDelete() {
        open("integer", false, [], 2, 3);
        const add = findChild(content().elementList.footerItem, "addButton");
        mouseClick(add);
        compare(listEditDialog.list, [0, 0, 0]);
        tryCompare(content().elementList, "count", 3, TestSupport.waitMs);
        verify(!findChild(content().elementList.footerItem, "addButton").enabled);
        const del = findChild(content().elementList.itemAtIndex(2), "deleteButton");
        verify(del.enabled);
        mouseClick(del);
        compare(listEditDialog.list, [0, 0]);
    }

    function test_textPage_data() {
        return [
            {tag: "range and value", type: "integer", text: "1-3, 7", list: [1, 2, 3, 7], valid: true},
            {tag: "backwards range is no number", type: "integer", text: "3-1", list: [0], valid: true},
            {tag: "value and backwards range", type: "integer", text: "1, 5-3", list: [1, 0], valid: true},
            {tag: "negative value", type: "integer", text: "-5", list: [-5], valid: true},
            {tag: "negative range", type: "integer", text: "-5--3", list: [-5, -4, -3], valid: true},
            {tag: "real range", type: "double", text: "0.5-2", list: [0.5, 1.5], valid: true},
            {tag: "bare texts keep their blanks", type: "string", text: "a, b", list: ["a", " b"], valid: true},
            {tag: "quoted texts", type: "string", text: "\"a\", \"b\"", list: ["a", "b"], valid: true},
            {tag: "booleans", type: "bool", text: "1, 0, true", list: [true, false, true], valid: true},
            {tag: "empty text", type: "integer", text: "", list: [], valid: true},
            {tag: "10000 values expand", type: "integer", text: "1-10000", count: 10000, valid: true},
            {tag: "10001 values stay text", type: "integer", text: "1-10001", list: [0], valid: false,
             error: "Не более 10000 значений"},
            // Past 2^53 a double no longer counts by one: such bounds are refused, not counted.
            {tag: "range at 2^53", type: "integer", text: "9007199254740991-9007199254740992",
             list: [9007199254740991, 9007199254740992], valid: true},
            {tag: "range past 2^53", type: "integer", text: "9007199254740994-9007199254740994",
             list: [0], valid: false,
             error: "Границы диапазона должны лежать в пределах ±9007199254740992"},
            {tag: "range at -2^53", type: "double", text: "-9007199254740992--9007199254740991",
             list: [-9007199254740992, -9007199254740991], valid: true},
            {tag: "range past -2^53", type: "double", text: "-9007199254740994--9007199254740994",
             list: [0], valid: false,
             error: "Границы диапазона должны лежать в пределах ±9007199254740992"},
            {tag: "1e16-1e16", type: "integer", text: "1e16-1e16", list: [0], valid: false,
             error: "Границы диапазона должны лежать в пределах ±9007199254740992"}
        ];
    }

    function test_textPage(data) {
        open(data.type, false, [], 0, -1);
        showTextPage();
        content().textField.text = data.text;
        if (data.count !== undefined)
            compare(listEditDialog.list.length, data.count);
        else
            compare(listEditDialog.list, data.list);
        compare(listEditDialog.isValid, data.valid);
        compare(listEditDialog.positiveButton.enabled, data.valid);
        compare(content().textField.hasError, !data.valid);
        if (data.error !== undefined)
            compare(content().textField.errorText, data.error);
    }

    // Typed as a person would, then shown as rows on the items page.
    function test_typedRangeShowsAsRows() {
        open("integer", false, [], 0, -1);
        showTextPage();
        const field = content().textField;
        mouseClick(field);
        field.input.selectAll();
        keyClick(Qt.Key_Delete);
        typeText("1-3, 7");
        compare(listEditDialog.list, [1, 2, 3, 7]);
        mouseClick(content().tabBar.itemAt(0));
        tryCompare(content().tabBar, "currentIndex", 0, TestSupport.waitMs);
        compare(rowCount(), 4);
        TestSupport.screenshot(listEditDialog.contentItem.parent, "TileFieldListEditDialog");
    }

    function test_negativeValuesSurviveTheTextPage() {
        open("integer", false, [1, -5], 0, -1);
        showTextPage();
        compare(content().textField.text, "1, -5");
        mouseClick(content().tabBar.itemAt(0));
        tryCompare(content().tabBar, "currentIndex", 0, TestSupport.waitMs);
        compare(listEditDialog.list, [1, -5]);
        compare(rowCount(), 2);
    }

    function test_typeChange_data() {
        return [
            {tag: "to texts", index: 4, list: ["1", "2"]},
            {tag: "to booleans", index: 3, list: [true, true]},
            {tag: "to objects", index: 6, list: []},
            {tag: "to nothing", index: 0, list: []}
        ];
    }

    function test_typeChange(data) {
        open("integer", true, [1, 2], 0, -1);
        const selector = content().typeSelector;
        verify(selector.enabled);
        mouseClick(selector);
        tryCompare(selector.popup, "opened", true, TestSupport.waitMs);
        selector.list.positionViewAtIndex(data.index, ListView.Contain);
        const entry = selector.list.itemAtIndex(data.index);
        verify(entry !== null);
        mouseClick(entry);
        compare(listEditDialog.type, listEditDialog.types[data.index].type);
        compare(listEditDialog.list, data.list);
    }

    function test_selectorRule_data() {
        return [
            {tag: "fixed type", type: "integer", editable: false, enabled: false, shown: "Целое число"},
            {tag: "editable type", type: "integer", editable: true, enabled: true, shown: "Целое число"},
            {tag: "void", type: "void", editable: false, enabled: true, shown: "<Не выбран>"},
            {tag: "empty text", type: "", editable: false, enabled: true, shown: "<Не выбран>"},
            {tag: "limits", type: {"type": "integer", "min": 0, "max": 10}, editable: true, enabled: false, shown: "Целое число"},
            // Neither a text nor a map: no type, whatever the last opening had.
            {tag: "a number", type: 5, editable: false, enabled: true, shown: "<Не выбран>"}
        ];
    }

    function test_selectorRule(data) {
        open("string", false, [], 0, -1);
        close();
        open(data.type, data.editable, [], 0, -1);
        compare(content().typeSelector.enabled, data.enabled);
        compare(content().typeSelector.selectedText, data.shown);
        if (data.shown === "<Не выбран>") {
            compare(listEditDialog.type, "void");
            compare(listEditDialog.elementLimits, null);
        }
    }

    function test_elementLimits_data() {
        return [
            {tag: "integer at the top", limits: {"type": "integer", "min": 0, "max": 10}, list: [10], valid: true},
            {tag: "integer one past", limits: {"type": "integer", "min": 0, "max": 10}, list: [11], valid: false},
            {tag: "integer one below", limits: {"type": "integer", "min": 0, "max": 10}, list: [-1], valid: false},
            {tag: "integer without bounds", limits: {"type": "integer"}, list: [123456789], valid: true},
            {tag: "regex matches inside", limits: {"type": "string", "regex": "b"}, list: ["abc"], valid: true},
            {tag: "anchored regex refuses", limits: {"type": "string", "regex": "^[0-9]+$"}, list: ["1a"], valid: false},
            {tag: "anchored regex accepts", limits: {"type": "string", "regex": "^[0-9]+$"}, list: ["12"], valid: true},
            {tag: "broken regex restricts nothing", limits: {"type": "string", "regex": "("}, list: ["x"], valid: true},
            {tag: "text at its longest", limits: {"type": "string", "maxLength": 2}, list: ["ab"], valid: true},
            {tag: "text one too long", limits: {"type": "string", "maxLength": 2}, list: ["abc"], valid: false},
            {tag: "enum last item", limits: {"type": "enum", "items": ["a", "b"]}, list: [1], valid: true},
            {tag: "enum past the items", limits: {"type": "enum", "items": ["a", "b"]}, list: [2], valid: false}
        ];
    }

    function test_elementLimits(data) {
        open(data.limits, false, data.list, 0, -1);
        compare(listEditDialog.isValid, data.valid);
        compare(listEditDialog.positiveButton.enabled, data.valid);
    }

    // An element edited to a value outside the limits disables OK at once.
    function test_elementEditRechecks() {
        open({"type": "integer", "min": 0, "max": 10}, false, [5], 0, -1);
        verify(listEditDialog.positiveButton.enabled);
        const editor = content().elementList.itemAtIndex(0).children[0].item;
        mouseClick(editor);
        editor.textInput.selectAll();
        typeText("11");
        // Past the maximum: marked, never the maximum, nor the "1" typed on the way; OK waits.
        compare(listEditDialog.list, [5]);
        verify(editor.hasError);
        verify(!listEditDialog.positiveButton.enabled);
        editor.textInput.selectAll();
        typeText("10");
        compare(listEditDialog.list, [10]);
        verify(listEditDialog.positiveButton.enabled);
        editor.textInput.selectAll();
        typeText("2.7");
        compare(listEditDialog.list, [2]);
    }

    // The caller's list never changes behind its back; OK reports type, then list.
    function test_listFieldCallback() {
        const original = [1, 2];
        listField.fieldValue = original;
        listField.definition = {"type": "list", "listType": "integer", "minLength": 0, "maxLength": 4};
        listField.canEditType = true;
        mouseClick(listField);
        tryCompare(listEditDialog, "opened", true, TestSupport.waitMs);
        mouseClick(findChild(content().elementList.footerItem, "addButton"));
        compare(listEditDialog.list.length, 3);
        mouseClick(listEditDialog.negativeButton);
        tryCompare(listEditDialog, "visible", false, TestSupport.waitMs);
        compare(valueSpy.count, 0);
        compare(typeSpy.count, 0);
        compare(original, [1, 2]);
        compare(listField.fieldValue, [1, 2]);

        mouseClick(listField);
        tryCompare(listEditDialog, "opened", true, TestSupport.waitMs);
        mouseClick(findChild(content().elementList.footerItem, "addButton"));
        mouseClick(listEditDialog.positiveButton);
        tryCompare(listEditDialog, "visible", false, TestSupport.waitMs);
        compare(typeSpy.count, 1);
        compare(typeSpy.signalArguments[0][0], "integer");
        compare(valueSpy.count, 1);
        compare(valueSpy.signalArguments[0][0].length, 3);
        compare(original, [1, 2]);
    }

    function test_listFieldLook_data() {
        return [
            {tag: "empty list", value: [], definition: undefined, text: "[]", error: false},
            {tag: "below the minimum", value: [1], definition: {"minLength": 2}, text: "[1]", error: true},
            {tag: "no maximum", value: [1, 2, 3], definition: {"maxLength": -1}, text: "[1,2,3]", error: false},
            {tag: "past the maximum", value: [1, 2, 3], definition: {"maxLength": 2}, text: "[1,2,3]", error: true}
        ];
    }

    function test_listFieldLook(data) {
        listField.fieldValue = data.value;
        listField.definition = data.definition;
        compare(listField.text, data.text);
        compare(listField.hasError, data.error);
    }
}
