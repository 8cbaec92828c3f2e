import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtTest
import VuraroduRozovedo 1.0 as EM
import TarvikTest 1.0

// The drop-down field: the watcher of the chosen entry, select(), Up and Down wrapping, the
// list window's height and placement; and the searchable variant's literal, case-insensitive
// filter that the closing window clears.
Item {
    id: root

    width: 800
    height: 600

    ListModel {
        id: devicesModel

        ListElement { name: "Котёл"; uid: 10; icon: "" }
        ListElement { name: "Насос"; uid: 20; icon: "" }
        ListElement { name: "Клапан"; uid: 30; icon: "" }
    }

    Component {
        id: fieldComponent

        EM.MenuField {
            width: 300
            label: "Устройство"
        }
    }

    Component {
        id: searchComponent

        EM.MenuFieldWithSearch {
            width: 300
            label: "Зона"
        }
    }

    // A main window hands the keyboard back to the field when the list window closes.
    Component {
        id: windowComponent

        Controls.ApplicationWindow {
            property alias field: windowField

            width: 800
            height: 600
            visible: true

            EM.MenuFieldWithSearch {
                id: windowField

                y: 100
                width: 300
                label: "Зона"
                model: ["Насос (1)", "Вентилятор", "Котёл"]
            }
        }
    }

    // A row of a tile with a field, as a tile's list holds it.
    Component {
        id: rowComponent

        Item {
            readonly property alias field: rowField

            width: 400
            height: 80

            EM.MenuField {
                id: rowField

                width: 300
                label: "Устройство"
                model: devicesModel
                textRole: "name"
            }
        }
    }

    // Takes the row away and moves the keyboard in one event, as the program's own handlers
    // do: the row's deletion then comes before anything the focus change leaves for later.
    Timer {
        id: takeAway

        property Item row: null
        // Whether the keyboard goes to the row's field (else away from it).
        property bool toField: true
        property bool done: false

        interval: 0
        onTriggered: {
            const field = row.field;
            row.destroy();
            if (toField)
                field.forceActiveFocus();
            else
                root.forceActiveFocus();
            // Runs after whatever the focus change left for later in the same way.
            Qt.callLater(() => { takeAway.done = true; });
        }
    }

    // A modal dialog holding a field of either kind: its list window opens above it.
    Component {
        id: modalDialogComponent

        Controls.Dialog {
            id: dialogItem

            property bool search: false
            readonly property Item field: search ? searchLoader.item : plainLoader.item

            modal: true
            width: 400
            height: 300

            Loader {
                id: plainLoader

                active: !dialogItem.search
                sourceComponent: EM.MenuField {
                    width: 300
                    label: "Устройство"
                    model: 30
                }
            }
            Loader {
                id: searchLoader

                active: !plainLoader.active
                sourceComponent: EM.MenuFieldWithSearch {
                    width: 300
                    label: "Зона"
                    model: 30
                }
            }
        }
    }

    // Keys the field leaves climb to the item around it.
    Item {
        id: holder

        property int escapes: 0
        property int enters: 0

        width: 400
        height: 300
        Keys.onEscapePressed: ++escapes
        Keys.onReturnPressed: ++enters
        Keys.onEnterPressed: ++enters
    }

    SignalSpy {
        id: selectedSpy

        signalName: "itemSelected"
    }

    TestCase {
        id: menuCase

        name: "MenuField"
        when: windowShown

        function createField(properties) {
            const field = createTemporaryObject(fieldComponent, root, properties);
            verify(field);
            selectedSpy.clear();
            selectedSpy.target = field;
            return field;
        }

        // A field whose row is taken away in the event that gives it the keyboard, or takes
        // the keyboard from it while its list window is open, leaves nothing behind to run
        // without it: a call left for later would fail on the missing field and warn, which
        // fails the run.
        function test_focusedFieldTakenAwayAtOnce() {
            for (const toField of [true, false]) {
                const row = rowComponent.createObject(root);
                verify(row);
                const field = row.field;
                waitForRendering(row, TestSupport.waitMs);
                if (!toField) {
                    field.forceActiveFocus();
                    field.popup.open();
                    tryVerify(() => field.popup.opened, TestSupport.waitMs);
                    verify(field.activeFocus);
                }
                takeAway.row = row;
                takeAway.toField = toField;
                takeAway.done = false;
                takeAway.start();
                // The row's reference empties as the row is deleted.
                tryVerify(() => takeAway.done && takeAway.row === null, TestSupport.waitMs);
            }
        }

        function test_watcherFollowsChosenEntry() {
            const model = createTemporaryQmlObject(
                "import QtQuick; ListModel { ListElement { name: 'a'; uid: 1 } ListElement { name: 'b'; uid: 2 } }",
                root);
            const field = createField({ model: model, textRole: "name" });
            compare(field.selectedIndex, 0);
            compare(field.selectedText, "a");
            model.setProperty(0, "name", "renamed");
            compare(field.selectedText, "renamed");
            // Inserting before the chosen entry keeps the index: another row is highlighted
            // while the text stays that of the watched entry.
            model.insert(0, { name: "first", uid: 0 });
            compare(field.selectedIndex, 0);
            compare(field.selectedText, "renamed");
            field.selectedIndex = 1;
            compare(field.selectedText, "renamed");
            field.selectedIndex = 2;
            compare(field.selectedText, "b");
            // -1 and an index past the end keep the last text.
            field.selectedIndex = -1;
            compare(field.selectedText, "b");
            field.selectedIndex = 7;
            compare(field.selectedText, "b");
            compare(selectedSpy.count, 0);
        }

        function test_filledAfterIndexWasSet() {
            // Emptied rather than empty from the start, so that the model knows its roles; two
            // roles, since a model of one role hands its entries over as plain values.
            const model = createTemporaryQmlObject(
                "import QtQuick; ListModel { ListElement { name: 'init'; uid: 0 } }", root);
            model.clear();
            const field = createField({ model: model, textRole: "name", selectedIndex: 1 });
            compare(field.selectedText, "");
            model.append({ name: "x", uid: 1 });
            compare(field.selectedText, "");
            model.append({ name: "y", uid: 2 });
            tryCompare(field, "selectedText", "y", TestSupport.waitMs);
        }

        function test_extractText_data() {
            return [
                { tag: "texts without role", model: ["one", "two"], role: "", expected: "one" },
                { tag: "objects with role", model: [{ t: "obj" }], role: "t", expected: "obj" },
                { tag: "list model without role", model: devicesModel, role: "", expected: "" },
                { tag: "list model with role", model: devicesModel, role: "name", expected: "Котёл" },
                { tag: "zero text", model: [{ t: 0 }], role: "t", expected: "" },
                { tag: "number model", model: 3, role: "", expected: "" }
            ];
        }

        function test_extractText(data) {
            const field = createField({ model: data.model, textRole: data.role });
            compare(field.selectedText, data.expected);
        }

        function test_select() {
            const model = createTemporaryQmlObject(
                "import QtQuick; ListModel { ListElement { name: 'a'; uid: 5 } ListElement { name: 'b'; uid: 7 }"
                + " ListElement { name: 'c'; uid: 7 } }", root);
            const field = createField({ model: model, textRole: "name", selectedIndex: 2 });
            // The chosen entry already has the value: nothing changes, though entry 1 has it too.
            field.select("uid", 7);
            compare(field.selectedIndex, 2);
            // A number equals its decimal text.
            field.select("uid", "5");
            compare(field.selectedIndex, 0);
            compare(field.selectedText, "a");
            field.select("uid", 99);
            compare(field.selectedIndex, -1);
            compare(field.selectedText, "");
            compare(selectedSpy.count, 0);
        }

        function test_keysWrapAround() {
            const field = createField({ model: ["a", "b", "c"] });
            field.forceActiveFocus();
            tryCompare(field.popup, "opened", true, TestSupport.waitMs);
            field.popup.close();
            tryCompare(field.popup, "visible", false, TestSupport.waitMs);
            keyClick(Qt.Key_Up);
            compare(field.selectedIndex, 2);
            compare(selectedSpy.signalArguments[0][0], 2);
            keyClick(Qt.Key_Down);
            compare(field.selectedIndex, 0);
            compare(selectedSpy.signalArguments[1][0], 0);
            keyClick(Qt.Key_Down);
            keyClick(Qt.Key_Down);
            compare(field.selectedIndex, 2);
            // Down on the last entry chooses the first.
            keyClick(Qt.Key_Down);
            compare(field.selectedIndex, 0);
            compare(selectedSpy.count, 5);
            compare(selectedSpy.signalArguments[4][0], 0);
            compare(field.selectedText, "a");
            // From -1 Up goes to the last entry.
            field.selectedIndex = -1;
            keyClick(Qt.Key_Up);
            compare(field.selectedIndex, 2);
        }

        function test_closingKeys_data() {
            return [
                { "tag": "Escape", "key": Qt.Key_Escape, "modifiers": Qt.NoModifier, "counter": "escapes" },
                { "tag": "Return", "key": Qt.Key_Return, "modifiers": Qt.NoModifier, "counter": "enters" },
                { "tag": "keypad Enter", "key": Qt.Key_Enter, "modifiers": Qt.KeypadModifier, "counter": "enters" }
            ];
        }

        // Escape, Return and Enter close an open list and stop there, the choice kept; with the
        // list closed the field leaves them to what is around it (a dialog cancels on Escape
        // and confirms on Enter).
        function test_closingKeys(data) {
            holder.escapes = 0;
            holder.enters = 0;
            const field = createTemporaryObject(fieldComponent, holder, { model: ["a", "b", "c"] });
            verify(field);
            field.forceActiveFocus();
            tryCompare(field.popup, "opened", true, TestSupport.waitMs);
            keyClick(Qt.Key_Down);
            compare(field.selectedIndex, 1);
            keyClick(data.key, data.modifiers);
            tryCompare(field.popup, "visible", false, TestSupport.waitMs);
            compare(holder[data.counter], 0);
            verify(field.activeFocus);
            keyClick(data.key, data.modifiers);
            compare(holder[data.counter], 1);
            compare(field.popup.visible, false);
            compare(field.selectedIndex, 1);
        }

        function test_emptyModel() {
            const field = createField({ model: [] });
            compare(field.floatingLabel, false);
            mouseClick(field);
            compare(field.popup.visible, false);
            verify(field.activeFocus);
            compare(field.floatingLabel, true);
            keyClick(Qt.Key_Down);
            keyClick(Qt.Key_Up);
            compare(selectedSpy.count, 0);
            compare(field.selectedIndex, 0);
        }

        // The wheel scrolls a long list, in a modal dialog's field too: Qt's overlay drops the
        // turns over a list window that is not the modal dialog itself.
        function test_wheelScrollsTheList_data() {
            return [
                { tag: "plain field", search: false, inDialog: false },
                { tag: "plain field in a modal dialog", search: false, inDialog: true },
                { tag: "search field in a modal dialog", search: true, inDialog: true }
            ];
        }

        function test_wheelScrollsTheList(data) {
            let field;
            let dialog = null;
            if (data.inDialog) {
                dialog = createTemporaryObject(modalDialogComponent, root, { search: data.search });
                verify(dialog);
                dialog.open();
                tryCompare(dialog, "opened", true, TestSupport.waitMs);
                tryVerify(() => dialog.field !== null, TestSupport.waitMs);
                field = dialog.field;
            } else {
                field = createField({ model: 30, y: 20 });
            }
            mouseClick(field);
            tryCompare(field.popup, "opened", true, TestSupport.waitMs);
            const list = field.list;
            // The searchable list's wheel glides in short flicks that a loaded machine can end
            // before their first frame: here a turn is one plain step.
            if (data.search)
                field.scrollFix.smooth = false;
            tryVerify(() => list.contentHeight > list.height, TestSupport.waitMs);
            list.contentY = list.originY;
            const top = list.contentY;
            mouseWheel(list, list.width / 2, list.height / 2, 0, -120);
            tryVerify(() => list.contentY > top, TestSupport.waitMs,
                      "the wheel left the list at " + list.contentY);
            field.popup.close();
            tryCompare(field.popup, "visible", false, TestSupport.waitMs);
            if (dialog) {
                dialog.close();
                tryCompare(dialog, "visible", false, TestSupport.waitMs);
            }
        }

        function test_clickChoosesRow() {
            const field = createField({ model: devicesModel, textRole: "name", y: 20 });
            mouseClick(field);
            tryCompare(field.popup, "opened", true, TestSupport.waitMs);
            // Three rows: no scrolling, the window as high as the rows.
            compare(field.popup.height, 168);
            compare(field.scrollbar.policy, Controls.ScrollBar.AlwaysOff);
            const row = field.list.itemAtIndex(2);
            verify(row);
            mouseClick(row);
            tryCompare(field.popup, "visible", false, TestSupport.waitMs);
            compare(field.selectedIndex, 2);
            compare(field.selectedText, "Клапан");
            compare(selectedSpy.count, 1);
            compare(selectedSpy.signalArguments[0][0], 2);
            // The chosen row again: closes and reports it once more.
            mouseClick(field);
            tryCompare(field.popup, "opened", true, TestSupport.waitMs);
            mouseClick(field.list.itemAtIndex(2));
            tryCompare(field.popup, "visible", false, TestSupport.waitMs);
            compare(field.selectedIndex, 2);
            compare(selectedSpy.count, 2);
        }

        function test_placement_data() {
            return [
                { tag: "top of the window", y: 20, below: true },
                // 600 - 86 - 56 = 458 leaves less than twice 248 below the field.
                { tag: "bottom of the window", y: 458, below: false },
                // Two rows make a list of 136 px; twice that fits exactly below at 600 - 56 - 272.
                { tag: "twice fits", y: 272, below: true, rows: 2 },
                { tag: "one pixel short", y: 273, below: false, rows: 2 }
            ];
        }

        function test_placement(data) {
            const entries = [];
            for (let i = 0; i < 10; ++i)
                entries.push("Entry " + i);
            const field = createField({ model: entries, y: data.y, maxVisibleItems: data.rows || 4 });
            const height = (data.rows || 4) * 56 + 24;
            mouseClick(field);
            tryCompare(field.popup, "opened", true, TestSupport.waitMs);
            compare(field.popup.height, height);
            compare(field.scrollbar.policy, Controls.ScrollBar.AlwaysOn);
            const bottom = field.background.y + field.background.height;
            compare(field.popup.y, data.below ? bottom : bottom - height);
            const inWindow = field.mapToItem(root, 0, field.popup.y);
            verify(inWindow.y >= 0 && inWindow.y + field.popup.height <= root.height);
            if (data.tag === "bottom of the window")
                verify(TestSupport.screenshot(root, "controls-menu"));
            field.popup.close();
            tryCompare(field.popup, "visible", false, TestSupport.waitMs);
        }
    }

    TestCase {
        name: "MenuFieldWithSearch"
        when: windowShown

        SignalSpy {
            id: filterSpy

            signalName: "filterChanged"
        }

        SignalSpy {
            id: openedSpy

            signalName: "opened"
        }

        function openSearch(entries) {
            const field = createTemporaryObject(searchComponent, root, { model: entries, y: 500 });
            verify(field);
            selectedSpy.clear();
            selectedSpy.target = field;
            filterSpy.clear();
            filterSpy.target = field;
            mouseClick(field);
            tryCompare(field.popup, "opened", true, TestSupport.waitMs);
            verify(field.popupFooterItem);
            return field;
        }

        function typeSearch(field, text) {
            const search = field.popupFooterItem.searchField;
            mouseClick(search);
            tryVerify(() => search.textInput.activeFocus, TestSupport.waitMs);
            // Key clicks carry Latin-1 text only: other letters are put in as typed text.
            for (const ch of text) {
                if (ch.charCodeAt(0) < 128)
                    keyClick(ch);
                else
                    search.textInput.insert(search.textInput.cursorPosition, ch);
            }
        }

        function visibleTexts(field) {
            const group = field.delegateModel.filterOnGroup;
            const result = [];
            const items = field.delegateModel.items;
            for (let i = 0; i < items.count; ++i) {
                const entry = items.get(i);
                if (group === "items" || entry.inSearch)
                    result.push(entry.model.modelData);
            }
            return result;
        }

        function test_search_data() {
            return [
                { tag: "literal dot", typed: "т.д", expected: ["и т.д."] },
                { tag: "brackets", typed: "(1", expected: ["Насос (1)"] },
                { tag: "lower-case Cyrillic anywhere", typed: "н", expected: ["Насос (1)", "Вентилятор", "тд отдельно"] },
                { tag: "upper-case Cyrillic", typed: "НАС", expected: ["Насос (1)"] },
                { tag: "nothing", typed: "xyz", expected: [] }
            ];
        }

        function test_search(data) {
            const field = openSearch(["Насос (1)", "Вентилятор", "тд отдельно", "и т.д.", "Котёл"]);
            typeSearch(field, data.typed);
            compare(field.delegateModel.filterOnGroup, "search");
            compare(visibleTexts(field), data.expected);
            compare(field.count, data.expected.length);
            compare(field.list.count, data.expected.length);
            compare(filterSpy.signalArguments[filterSpy.count - 1][0], data.typed);
        }

        function test_chooseFromFilteredListAndReopen() {
            const field = openSearch(["Насос (1)", "Вентилятор", "тд отдельно", "и т.д.", "Котёл"]);
            // The window keeps the keyboard while it is open.
            wait(100);
            tryVerify(() => field.popup.activeFocus, TestSupport.waitMs);
            compare(field.popup.visible, true);
            typeSearch(field, "кот");
            compare(field.count, 1);
            // The search field's label finishes floating first.
            wait(200);
            verify(TestSupport.screenshot(root, "controls-menu-search"));
            openedSpy.target = field.popup;
            openedSpy.clear();
            mouseClick(field.list.itemAtIndex(0));
            tryCompare(field.popup, "visible", false, TestSupport.waitMs);
            // The window hands the keyboard back to the field as it finishes closing; that
            // must not open it again.
            wait(300);
            compare(field.popup.visible, false);
            compare(openedSpy.count, 0);
            compare(field.selectedIndex, 4);
            compare(selectedSpy.signalArguments[0][0], 4);
            compare(field.selectedText, "Котёл");
            // Closing cleared the search: reopening shows every entry.
            compare(field.popupFooterItem.searchField.text, "");
            compare(filterSpy.signalArguments[filterSpy.count - 1][0], "");
            compare(field.count, 5);
            mouseClick(field);
            tryCompare(field.popup, "opened", true, TestSupport.waitMs);
            compare(field.list.count, 5);
            compare(field.list.currentIndex, 4);
        }

        function test_choiceInMainWindowStaysClosed() {
            const window = createTemporaryObject(windowComponent, root);
            verify(window);
            window.requestActivate();
            tryVerify(() => window.active, TestSupport.waitMs);
            const field = window.field;
            openedSpy.target = field.popup;
            openedSpy.clear();
            mouseClick(field);
            tryCompare(field.popup, "opened", true, TestSupport.waitMs);
            typeSearch(field, "кот");
            compare(field.count, 1);
            tryVerify(() => field.list.count === 1 && field.list.itemAtIndex(0)?.text === "Котёл", TestSupport.waitMs);
            mouseClick(field.list.itemAtIndex(0));
            tryCompare(field.popup, "visible", false, TestSupport.waitMs);
            compare(field.selectedText, "Котёл");
            // The field has the keyboard again, and its list stays closed.
            tryVerify(() => field.activeFocus, TestSupport.waitMs);
            wait(300);
            compare(field.popup.visible, false);
            compare(openedSpy.count, 1);
            // A click still opens it.
            mouseClick(field);
            tryCompare(field.popup, "opened", true, TestSupport.waitMs);
            compare(openedSpy.count, 2);
        }

        function test_escapeClosesAndClears() {
            const field = openSearch(["a", "b", "ab"]);
            typeSearch(field, "b");
            compare(field.count, 2);
            keyClick(Qt.Key_Escape);
            tryCompare(field.popup, "visible", false, TestSupport.waitMs);
            compare(field.count, 3);
            compare(selectedSpy.count, 0);
        }

        function test_windowWidth() {
            const field = openSearch(["a"]);
            compare(field.popup.width, 480);
            compare(field.popup.x, Math.floor((root.width - 480) / 2));
        }
    }
}
