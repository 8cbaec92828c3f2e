import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import VuraroduRozovedo 1.0 as EM
import controls 1.0
import TarvikTest 1.0

// The record pickers: which row they hold as the model changes under them (late rows, removed
// rows, duplicates, moves), when a picker that may not be empty settles on row 0, what choosing
// a row writes, and when selectedItem refreshes; the search picker's choice from a filtered
// list; the icon picker's leading icon, "no icon" row and search.
TestCase {
    id: testCase
    name: "Pickers"
    when: windowShown
    visible: true
    width: 800
    height: 600

    Component {
        id: pickerComponent

        ItemPicker {
            x: 20
            y: 20
            width: 300
            label: "Устройство"
            textRole: "name"
            selectorRole: "uid"
        }
    }

    Component {
        id: searchPickerComponent

        ItemPickerWithSearch {
            x: 20
            y: 20
            width: 300
            label: "Тип"
            textRole: "name"
            selectorRole: "uid"
        }
    }

    Component {
        id: iconPickerComponent

        MaterialIconPicker {
            x: 20
            y: 20
            width: 300
        }
    }

    SignalSpy {
        id: selectorSpy
        signalName: "selectorChanged"
    }

    SignalSpy {
        id: itemSpy
        signalName: "selectedItemChanged"
    }

    // Rows of {uid, name, note}; emptied rather than empty from the start so that the model
    // knows its roles.
    function makeModel(rows) {
        const model = createTemporaryQmlObject(
                "import QtQuick; ListModel { ListElement { uid: ''; name: ''; note: '' } }", testCase);
        model.clear();
        for (const row of rows)
            model.append({ uid: row[0], name: row[1], note: row.length > 2 ? row[2] : "" });
        return model;
    }

    function makePicker(component, properties) {
        const picker = createTemporaryObject(component, testCase, properties);
        verify(picker);
        selectorSpy.target = picker;
        selectorSpy.clear();
        itemSpy.target = picker;
        itemSpy.clear();
        return picker;
    }

    function test_optionalPickerWaitsForItsRow() {
        const model = makeModel([["u1", "Лампа"], ["u2", "Реле"]]);
        const picker = makePicker(pickerComponent, { model: model, selector: "u9" });
        wait(0);
        compare(picker.selectedIndex, -1);
        compare(picker.selectedItem, null);
        compare(picker.selectedText, "");
        compare(picker.selector, "u9");
        model.append({ uid: "u9", name: "Датчик", note: "" });
        tryCompare(picker, "selectedIndex", 2, TestSupport.waitMs);
        tryCompare(picker, "selectedText", "Датчик", TestSupport.waitMs);
        compare(picker.selectedItem.name, "Датчик");
        compare(selectorSpy.count, 0);
    }

    function test_requiredPickerSettlesOnFirstRow_data() {
        return [
            { tag: "stored value missing", selector: "u9", expected: "u1", index: 0 },
            { tag: "empty stored value", selector: "", expected: "u1", index: 0 },
            { tag: "stored value present", selector: "u2", expected: "u2", index: 1 }
        ];
    }

    function test_requiredPickerSettlesOnFirstRow(data) {
        const model = makeModel([]);
        const picker = makePicker(pickerComponent,
                                  { model: model, selector: data.selector, canSelectNothing: false });
        wait(0);
        // Nothing to settle on yet.
        compare(picker.selectedIndex, -1);
        compare(picker.selector, data.selector);
        model.append({ uid: "u1", name: "Лампа", note: "" });
        model.append({ uid: "u2", name: "Реле", note: "" });
        tryCompare(picker, "selector", data.expected, TestSupport.waitMs);
        tryCompare(picker, "selectedIndex", data.index, TestSupport.waitMs);
    }

    function test_selectedRowRemoved_data() {
        return [
            { tag: "optional, a twin remains", twin: true, canSelectNothing: true,
              selector: "u2", index: 2, text: "Реле 2" },
            { tag: "optional, none remains", twin: false, canSelectNothing: true,
              selector: "u2", index: -1, text: "" },
            { tag: "required, a twin remains", twin: true, canSelectNothing: false,
              selector: "u2", index: 2, text: "Реле 2" },
            { tag: "required, none remains", twin: false, canSelectNothing: false,
              selector: "u1", index: 0, text: "Лампа" }
        ];
    }

    function test_selectedRowRemoved(data) {
        const rows = [["u1", "Лампа"], ["u2", "Реле"], ["u3", "Датчик"]];
        if (data.twin)
            rows.push(["u2", "Реле 2"]);
        const model = makeModel(rows);
        const picker = makePicker(pickerComponent, { model: model, selector: "u2",
                                                     canSelectNothing: data.canSelectNothing });
        tryCompare(picker, "selectedIndex", 1, TestSupport.waitMs);
        model.remove(1);
        tryCompare(picker, "selector", data.selector, TestSupport.waitMs);
        tryCompare(picker, "selectedIndex", data.index, TestSupport.waitMs);
        tryCompare(picker, "selectedText", data.text, TestSupport.waitMs);
        if (data.index < 0)
            compare(picker.selectedItem, null);
        else
            compare(picker.selectedItem.name, data.text);
    }

    function test_firstOfTwinsInModelOrder() {
        const model = makeModel([["u1", "Лампа"], ["u2", "Реле"], ["u2", "Реле 2"]]);
        const picker = makePicker(pickerComponent, { model: model, selector: "u2" });
        tryCompare(picker, "selectedIndex", 1, TestSupport.waitMs);
        compare(picker.selectedText, "Реле");
    }

    function test_followsRowAcrossMoves() {
        const model = makeModel([["u1", "Лампа"], ["u2", "Реле"], ["u3", "Датчик"]]);
        const picker = makePicker(pickerComponent, { model: model, selector: "u3" });
        tryCompare(picker, "selectedIndex", 2, TestSupport.waitMs);
        model.move(2, 0, 1);
        tryCompare(picker, "selectedIndex", 0, TestSupport.waitMs);
        compare(picker.selectedText, "Датчик");
        model.move(0, 2, 1);
        tryCompare(picker, "selectedIndex", 2, TestSupport.waitMs);
        compare(picker.selectedText, "Датчик");
        compare(picker.selectedItem.uid, "u3");
        compare(selectorSpy.count, 0);
    }

    function test_choosingRows() {
        const model = makeModel([["u1", "Лампа"], ["u2", "Реле"], ["u3", "Датчик"]]);
        const picker = makePicker(pickerComponent, { model: model, selector: "u1" });
        tryCompare(picker, "selectedIndex", 0, TestSupport.waitMs);
        mouseClick(picker);
        tryCompare(picker.popup, "opened", true, TestSupport.waitMs);
        mouseClick(picker.list.itemAtIndex(2));
        tryCompare(picker.popup, "visible", false, TestSupport.waitMs);
        compare(picker.selector, "u3");
        compare(picker.selectedIndex, 2);
        compare(picker.selectedItem.name, "Датчик");
        compare(selectorSpy.count, 1);
        // The selected row again writes nothing.
        mouseClick(picker);
        tryCompare(picker.popup, "opened", true, TestSupport.waitMs);
        mouseClick(picker.list.itemAtIndex(2));
        tryCompare(picker.popup, "visible", false, TestSupport.waitMs);
        compare(selectorSpy.count, 1);
        // Arrow keys choose like clicks, and the index keeps following the row afterwards.
        verify(picker.activeFocus);
        keyClick(Qt.Key_Up);
        compare(picker.selector, "u2");
        compare(selectorSpy.count, 2);
        model.move(1, 0, 1);
        tryCompare(picker, "selectedIndex", 0, TestSupport.waitMs);
    }

    function test_monitoredRoles_data() {
        return [
            { tag: "any role", monitored: [], role: "note", refreshes: true },
            { tag: "monitored role", monitored: ["name"], role: "name", refreshes: true },
            { tag: "other role", monitored: ["name"], role: "note", refreshes: false }
        ];
    }

    function test_monitoredRoles(data) {
        const model = makeModel([["u1", "Лампа", "a"], ["u2", "Реле", "b"]]);
        const picker = makePicker(pickerComponent,
                                  { model: model, selector: "u2", monitoredRoles: data.monitored });
        tryCompare(picker, "selectedIndex", 1, TestSupport.waitMs);
        compare(picker.selectedItem.note, "b");
        itemSpy.clear();
        model.setProperty(1, data.role, "changed");
        // Another row's change never refreshes it.
        model.setProperty(0, "name", "other");
        wait(0);
        compare(itemSpy.count, data.refreshes ? 1 : 0);
        compare(picker.selectedItem[data.role] === "changed", data.refreshes);
    }

    function test_searchPickerChoosesFromFilteredRows() {
        const model = makeModel([["u1", "Alpha"], ["u2", "Beta"], ["u3", "Gamma (x)"]]);
        const picker = makePicker(searchPickerComponent, { model: model, selector: "u1" });
        tryCompare(picker, "selectedIndex", 0, TestSupport.waitMs);
        mouseClick(picker);
        tryCompare(picker.popup, "opened", true, TestSupport.waitMs);
        const search = picker.popupFooterItem.searchField;
        mouseClick(search);
        // Taken literally: the brackets are no pattern.
        for (const key of "a (x")
            keyClick(key);
        tryCompare(picker.delegateModel, "count", 1, TestSupport.waitMs);
        tryVerify(() => picker.list.itemAtIndex(0) && picker.list.itemAtIndex(0).text === "Gamma (x)", TestSupport.waitMs);
        waitForRendering(picker.list, TestSupport.waitMs);
        mouseClick(picker.list.itemAtIndex(0));
        tryCompare(picker.popup, "visible", false, TestSupport.waitMs);
        compare(picker.selector, "u3");
        compare(picker.selectedIndex, 2);
        compare(picker.selectedText, "Gamma (x)");
    }

    function test_iconPicker_data() {
        return [
            { tag: "listed icon", icon: "alert/warning", text: "warning", leading: true },
            { tag: "unlisted icon", icon: "action/not_in_the_set", text: "", leading: true },
            { tag: "no icon", icon: "", text: "Нет иконки", leading: false }
        ];
    }

    function test_iconPicker(data) {
        if (data.tag === "unlisted icon")
            ignoreWarning('No Material icon named "action/not_in_the_set"');
        const picker = makePicker(iconPickerComponent, { selectedIcon: data.icon });
        compare(picker.selectedText, data.text);
        compare(picker.selectedIcon, data.icon);
        compare(picker.selectedIndex >= 0, data.text !== "");
        const leading = findChild(picker, "selectedIconImage");
        compare(leading.visible, data.leading);
        compare(picker.leftPadding, data.leading ? 52 : 16);
        if (data.leading)
            compare(String(leading.source), "image://materialicons/" + data.icon);
    }

    function test_iconPickerChoices() {
        const picker = makePicker(iconPickerComponent, { selectedIcon: "alert/warning" });
        mouseClick(picker);
        tryCompare(picker.popup, "opened", true, TestSupport.waitMs);
        // "No icon" is the first row; choosing it clears the icon.
        picker.list.positionViewAtBeginning();
        mouseClick(picker.list.itemAtIndex(0));
        tryCompare(picker.popup, "visible", false, TestSupport.waitMs);
        compare(picker.selectedIcon, "");
        compare(picker.selectedIndex, 0);
        compare(findChild(picker, "selectedIconImage").visible, false);

        // A search matches the category too, and never the row without an icon.
        mouseClick(picker);
        tryCompare(picker.popup, "opened", true, TestSupport.waitMs);
        const search = picker.popupFooterItem.searchField;
        mouseClick(search);
        for (const key of "alert/")
            keyClick(key);
        tryCompare(picker.delegateModel, "count", 4, TestSupport.waitMs);
        for (let i = 0; i < picker.delegateModel.count; ++i) {
            const row = picker.list.itemAtIndex(i);
            verify(row.subText.startsWith("alert/"), row.subText);
        }
        // The chosen row's index is among all rows, not among the found ones.
        mouseClick(picker.list.itemAtIndex(3));
        tryCompare(picker.popup, "visible", false, TestSupport.waitMs);
        compare(picker.selectedIcon, "alert/warning");
        compare(picker.selectedIndex, 4);
        compare(picker.selectedText, "warning");
        compare(findChild(picker, "selectedIconImage").visible, true);
    }
}
