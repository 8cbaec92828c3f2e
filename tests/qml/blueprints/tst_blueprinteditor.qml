import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import blueprints
import TarvikTest 1.0

// The blueprint editor's own rules against the server's catalogue and blueprints: the canvas's
// click that opens the palette, the palette's search and its own nested node, the property
// settings dialog's limits, the help record's layout, the save dialog's order by dragging, an
// unchanged publication that keeps unsaved edits, and the list's literal search.
TestCase {
    id: testCase

    name: "BlueprintEditor"
    when: windowShown
    visible: true
    width: 1200
    height: 800

    readonly property real safeInteger: 9007199254740991
    property string blueprintUid: ""
    property string otherUid: ""

    Component {
        id: displayComponent

        BlueprintDisplay {
        }
    }

    Component {
        id: editorComponent

        BlueprintEditor {
            anchors.fill: parent
        }
    }

    BlueprintNodesDialog {
        id: palette
    }

    SignalSpy {
        id: menuSpy

        signalName: "openNodesMenu"
    }

    SignalSpy {
        id: pickSpy

        target: palette
        signalName: "addNode"
    }

    property var display: null
    property var answers: []

    function findByName(item, objectName) {
        if (!item)
            return null;
        if (item.objectName === objectName)
            return item;
        const children = item.children || [];
        for (let i = 0; i < children.length; ++i) {
            const found = findByName(children[i], objectName);
            if (found)
                return found;
        }
        return null;
    }

    function findAll(item, objectName, found) {
        if (!item)
            return found;
        if (item.objectName === objectName && item.visible)
            found.push(item);
        const children = item.children || [];
        for (let i = 0; i < children.length; ++i)
            findAll(children[i], objectName, found);
        return found;
    }

    function rowOf(uid) {
        return actionsListModel.getByUid(uid);
    }

    // A new blueprint of the server; its uid.
    function addBlueprint() {
        let added = "";
        actionsListModel.add(function(uids) { added = uids[0]; });
        tryVerify(() => added !== "" && rowOf(added).uid === added, TestSupport.waitMs);
        return added;
    }

    function saveAndWait(blueprint, order) {
        let answer = null;
        actionsListModel.change(blueprint, order, function(message) { answer = message; });
        tryVerify(() => answer !== null, TestSupport.waitMs);
        compare(answer, "");
    }

    // The first catalogue type with a property whose declared limits pass the test; with the
    // property's name.
    function typeWithProperty(test) {
        const catalogue = actionsListModel.availableNodesBlueprint.nodes;
        const probe = display.blueprintModel;
        for (let i = 0; i < catalogue.length; ++i) {
            probe.addNode(catalogue[i].type, 0, 0);
            const row = probe.rowCount() - 1;
            const values = probe.data(probe.index(row, 0), Qt.UserRole + 9);
            probe.removeNode(row);
            for (let j = 0; j < values.length; ++j) {
                if (values[j].name && test(values[j].definition))
                    return { "type": catalogue[i].type, "property": values[j].name };
            }
        }
        return null;
    }

    function valueOf(row, property) {
        const model = display.blueprintModel;
        const values = model.data(model.index(row, 0), Qt.UserRole + 9);
        for (let j = 0; j < values.length; ++j) {
            if (values[j].name === property)
                return values[j];
        }
        return null;
    }

    function openSettings(row, property) {
        const model = display.blueprintModel;
        display.propertyDialog.show(String(model.data(model.index(row, 0), Qt.UserRole + 1)), "Проверка",
                                    valueOf(row, property));
        tryCompare(display.propertyDialog, "opened", true, TestSupport.waitMs);
        return display.propertyDialog.item;
    }

    function clickItem(item) {
        mouseClick(item, item.width / 2, item.height / 2);
    }

    function initTestCase() {
        blueprintUid = addBlueprint();
        otherUid = addBlueprint();
    }

    function init() {
        display = createTemporaryObject(displayComponent, testCase, { "uid": blueprintUid });
        tryVerify(() => display.nodesView.loaded, TestSupport.waitMs);
        menuSpy.target = display;
        menuSpy.clear();
        pickSpy.clear();
    }

    function cleanup() {
        for (const dialog of [palette, display.propertyDialog, display.saveDialog, display.nodeHelpDialog]) {
            if (dialog.opened)
                dialog.close();
        }
        tryVerify(() => !display.propertyDialog.visible && !palette.visible, TestSupport.waitMs);
    }

    // Whole window pixels only: the half-pixel steps of scale 0.5 are driven by the screen test.
    function test_clickOpensPalette_data() {
        return [
            { tag: "scale 1, 15 away", scale: 1, distance: 15, opens: true },
            { tag: "scale 1, 16 away", scale: 1, distance: 16, opens: false },
            { tag: "scale 2, 7 away diagonally", scale: 2, distance: 5.5, diagonal: true, opens: true },
            { tag: "scale 2, 8 away diagonally", scale: 2, distance: 6, diagonal: true, opens: false }
        ];
    }

    function test_clickOpensPalette(data) {
        display.grid.scale = data.scale;
        const area = findByName(display, "canvasBackground");
        const dy = data.diagonal ? data.distance : 0;
        mousePress(area, 100, 200);
        mouseRelease(area, 100 + data.distance, 200 + dy);
        compare(menuSpy.count, data.opens ? 1 : 0);
        if (data.opens)
            compare(menuSpy.signalArguments[0][0], blueprintUid);
        // Every release is remembered, and new nodes go there.
        compare(display.lastClick, Qt.point(100 + data.distance, 200 + dy));
    }

    function test_nodesLandAtTheLastClick() {
        const type = actionsListModel.availableNodesBlueprint.nodes[0].type;
        const model = display.blueprintModel;
        display.addNode(type);
        compare(model.data(model.index(model.rowCount() - 1, 0), Qt.UserRole + 6), 0);
        const area = findByName(display, "canvasBackground");
        tryVerify(() => display.tileAt(0) !== null, TestSupport.waitMs);
        // Beside the first tile, which takes the clicks on itself.
        mouseClick(area, 523, 477);
        display.addNode(type);
        const row = model.rowCount() - 1;
        // Not snapped: the node's corner is where the canvas was clicked.
        compare(model.data(model.index(row, 0), Qt.UserRole + 6), 523);
        compare(model.data(model.index(row, 0), Qt.UserRole + 7), 477);
        tryVerify(() => display.tileAt(row) !== null, TestSupport.waitMs);
    }

    function paletteNames(objectName) {
        return findAll(palette.contentItem, objectName, []).map(item => item.text !== undefined && item.text !== ""
                                                                ? item.text : item.nodeName);
    }

    function test_paletteSearch_data() {
        return [
            { tag: "bracket and a lower-case letter", text: "(и", expected: ["AND (И)", "OR (Или)"] },
            { tag: "lower case finds the capital", text: "+ сложение", expected: ["+ Сложение"] }
        ];
    }

    function test_paletteSearch(data) {
        palette.selfUid = "";
        palette.open();
        tryCompare(palette, "opened", true, TestSupport.waitMs);
        clickItem(findByName(palette.header, "listButton"));
        palette.searchField.text = data.text;
        tryCompare(palette.swipeView, "currentIndex", 2, TestSupport.waitMs);
        tryVerify(() => findAll(palette.contentItem, "nodeRow", []).length > 0, TestSupport.waitMs);
        const names = findAll(palette.contentItem, "nodeRow", []).map(row => row.text);
        for (const name of data.expected)
            verify(names.indexOf(name) >= 0, name + " among " + JSON.stringify(names));
        for (const name of names)
            verify(name.toLowerCase().indexOf(data.text.toLowerCase()) >= 0, name);
        clickItem(findByName(palette.header, "tableButton"));
    }

    // The previews in the palette's table are the nodes' own cards, disabled: every field row
    // with its ports and captions, the card's face in the palette's colour, no shadow.
    function test_paletteTablePreviews() {
        palette.selfUid = "";
        palette.open();
        tryCompare(palette, "opened", true, TestSupport.waitMs);
        verify(palette.tableMode);
        palette.searchField.text = "+ сложение";
        tryCompare(palette.swipeView, "currentIndex", 2, TestSupport.waitMs);
        let cell = null;
        tryVerify(() => (cell = findAll(palette.contentItem, "nodeCell", []).filter(
                             item => item.nodeName === "+ Сложение")[0]) !== undefined, TestSupport.waitMs);
        const cardOf = item => {
            if (item.fieldRepeater !== undefined && item.getInput !== undefined)
                return item;
            for (let i = 0; i < item.children.length; ++i) {
                const found = cardOf(item.children[i]);
                if (found)
                    return found;
            }
            return null;
        };
        // The preview and its rows are made over a few turns, later under load: each check
        // looks at the card as it stands then.
        const fields = cell.model.fields;
        const whole = card => {
            if (!card || card.enabled || card.fieldRepeater.count !== fields.length)
                return false;
            for (let i = 0; i < fields.length; ++i) {
                const row = card.rowAt(i);
                if (!row)
                    return false;
                for (const side of ["input", "output"]) {
                    if (fields[i][side] === "")
                        continue;
                    const port = side === "input" ? card.getInput(fields[i].input)
                                                  : card.getOutput(fields[i].output);
                    const caption = row.captionBeside(side);
                    if (port === null || !caption || !caption.visible)
                        return false;
                }
            }
            return true;
        };
        let card = null;
        tryVerify(() => whole(card = cardOf(cell)), TestSupport.waitMs,
                  "the preview is a disabled card with every row, port and caption");
        compare(card.rowAt(fields.length - 1).captionBeside("output").text, "Сумма");
        // Once the search page has slid in and the preview has faded in (its loader's frame).
        tryVerify(() => palette.swipeView.currentItem && palette.swipeView.currentItem.objectName === "searchPage"
                  && palette.swipeView.currentItem.parent.x === 0, TestSupport.waitMs);
        tryCompare(card.parent.parent, "opacity", 1, TestSupport.waitMs);
        waitForRendering(palette.contentItem, TestSupport.waitMs);
        TestSupport.screenshot(palette.contentItem, "BlueprintNodesDialogPreviews");
        palette.close();
        tryCompare(palette, "visible", false, TestSupport.waitMs);
    }

    function test_paletteRefusesTheOwnNestedNode() {
        const nested = actionsListModel.availableNodesBlueprint.nodes.filter(
                    node => node.type.indexOf("nested_action/") === 0);
        verify(nested.length >= 2, "the catalogue runs the blueprints as nodes");
        const own = nested[0].type.substring("nested_action/".length);
        palette.selfUid = own;
        palette.open();
        tryCompare(palette, "opened", true, TestSupport.waitMs);
        clickItem(findByName(palette.header, "listButton"));
        // Every nested node by its category.
        const model = display.blueprintModel;
        model.addNode(nested[0].type, 0, 0);
        const category = model.data(model.index(model.rowCount() - 1, 0), Qt.UserRole + 4);
        const categoryList = findByName(palette.contentItem, "categoryList");
        categoryList.positionViewAtIndex(actionsListModel.availableNodesCategories.indexOf(category),
                                         ListView.Contain);
        let row = null;
        tryVerify(() => (row = findAll(palette.contentItem, "categoryRow", []).filter(
                             item => item.text === category)[0]) !== undefined, TestSupport.waitMs,
                  "a row for the category " + category);
        clickItem(row);
        tryCompare(palette.swipeView, "currentIndex", 1, TestSupport.waitMs);
        // Until the node page has slid in.
        tryVerify(() => palette.swipeView.currentItem && palette.swipeView.currentItem.objectName === "nodePage"
                  && palette.swipeView.currentItem.parent.x === 0, TestSupport.waitMs);
        tryVerify(() => findAll(palette.contentItem, "nodeRow", []).length >= nested.length, TestSupport.waitMs);
        const rows = findAll(palette.contentItem, "nodeRow", []);
        const ownRow = rows.filter(item => item.nodeType === nested[0].type)[0];
        const otherRow = rows.filter(item => item.nodeType === nested[1].type)[0];
        verify(!ownRow.enabled);
        verify(otherRow.enabled);
        const page = palette.swipeView.currentItem;
        const show = item => {
            page.contentY = Math.max(0, Math.min(item.mapToItem(page.contentItem, 0, 0).y,
                                                 page.contentHeight - page.height));
        };
        show(ownRow);
        clickItem(ownRow);
        compare(pickSpy.count, 0);
        // Another blueprint's nested node is picked once, and the palette starts afresh.
        show(otherRow);
        clickItem(otherRow);
        compare(pickSpy.count, 1);
        compare(pickSpy.signalArguments[0][0], nested[1].type);
        tryCompare(palette, "visible", false, TestSupport.waitMs);
        compare(palette.searchField.text, "");
        compare(palette.swipeView.currentIndex, 0);
        // Closed, it keeps the list mode: back to the table for the next test.
        verify(!palette.tableMode);
        findByName(palette.header, "tableButton").checked = true;
    }

    function test_integerLimitsProposeZeroAndTen() {
        const found = typeWithProperty(limits => limits.type === "integer"
                                       && Number(limits.min) === -safeInteger && Number(limits.max) === safeInteger);
        verify(found, "the catalogue has an unbounded integer property");
        display.blueprintModel.addNode(found.type, 0, 0);
        const row = display.blueprintModel.rowCount() - 1;
        const content = openSettings(row, found.property);
        const editor = content.limitsEditor;
        verify(!editor.minimumRow.checked);
        verify(!editor.maximumRow.checked);
        clickItem(editor.minimumRow);
        clickItem(editor.maximumRow);
        verify(editor.minimumRow.checked && editor.maximumRow.checked);
        compare(editor.minimumInput.value, 0);
        compare(editor.maximumInput.value, 10);
        TestSupport.screenshot(display.propertyDialog.contentItem, "TileFieldPropertySettingsDialogLimits");
        clickItem(display.propertyDialog.positiveButton);
        tryCompare(display.propertyDialog, "visible", false, TestSupport.waitMs);
        const limits = valueOf(row, found.property).userLimits;
        compare(Number(limits.min), 0);
        compare(Number(limits.max), 10);
    }

    function test_minimumAboveMaximumHoldsOk() {
        const found = typeWithProperty(limits => limits.type === "integer");
        display.blueprintModel.addNode(found.type, 0, 0);
        const row = display.blueprintModel.rowCount() - 1;
        const content = openSettings(row, found.property);
        const editor = content.limitsEditor;
        if (!editor.minimumRow.checked)
            clickItem(editor.minimumRow);
        if (!editor.maximumRow.checked)
            clickItem(editor.maximumRow);
        editor.maximumInput.value = 5;
        editor.minimumInput.value = 5;
        verify(display.propertyDialog.positiveButton.enabled, "equal bounds pass");
        editor.minimumInput.value = 6;
        verify(!display.propertyDialog.positiveButton.enabled, "a minimum above the maximum");
        // Unchecked, the declared bound applies and the pair is fine again.
        clickItem(editor.maximumRow.box);
        verify(!editor.maximumRow.checked);
        verify(display.propertyDialog.positiveButton.enabled);
    }

    function test_invalidExpressionHoldsOk() {
        const found = typeWithProperty(limits => limits.type === "string");
        verify(found, "the catalogue has a text property");
        display.blueprintModel.addNode(found.type, 0, 0);
        const row = display.blueprintModel.rowCount() - 1;
        const content = openSettings(row, found.property);
        const editor = content.limitsEditor;
        verify(!editor.patternRow.checked);
        clickItem(editor.patternRow);
        editor.patternInput.text = "[0-9";
        verify(!display.propertyDialog.positiveButton.enabled);
        editor.patternInput.text = "[0-9]+";
        verify(display.propertyDialog.positiveButton.enabled);
        clickItem(display.propertyDialog.positiveButton);
        tryCompare(display.propertyDialog, "visible", false, TestSupport.waitMs);
        compare(valueOf(row, found.property).userLimits.regex, "[0-9]+");
    }

    function test_unchosenKindStaysUnknown() {
        display.propertyDialog.show("", "Объект", {
            "name": "target", "definition": { "type": "entity", "entityType": "unknown" },
            "userLimits": { "type": "entity", "entityType": "unknown" }, "userDescription": "",
            "exposed": false, "control": 0 });
        tryCompare(display.propertyDialog, "opened", true, TestSupport.waitMs);
        const editor = display.propertyDialog.item.limitsEditor;
        verify(editor.kindPicker.enabled);
        compare(editor.values().entityType, "unknown");
        compare(editor.values().filter, []);
    }

    function test_controlNoneHidesTheWarning() {
        const found = typeWithProperty(limits => limits.type === "integer");
        const model = display.blueprintModel;
        model.addNode(found.type, 0, 0);
        const row = model.rowCount() - 1;
        model.setNodePropertySettings(row, found.property, false, "", valueOf(row, found.property).userLimits, 1);
        const content = openSettings(row, found.property);
        verify(content.controlsMenu.visible);
        compare(content.controlsMenu.selectedIndex, 1);
        verify(findByName(content, "controlWarning").visible);
        content.controlsMenu.itemSelected(0);
        verify(!content.controlsMenu.visible);
        verify(!findByName(content, "controlWarning").visible);
        clickItem(display.propertyDialog.positiveButton);
        tryCompare(display.propertyDialog, "visible", false, TestSupport.waitMs);
        compare(valueOf(row, found.property).control, 0);
    }

    function test_helpOfAnUnknownType() {
        display.nodeHelpDialog.nodeType = "no/such_type";
        display.nodeHelpDialog.open();
        tryCompare(display.nodeHelpDialog, "opened", true, TestSupport.waitMs);
        const content = display.nodeHelpDialog.item;
        compare(display.nodeHelpDialog.title, "Справка");
        verify(!findByName(content, "nodeName").visible);
        for (const heading of ["propertiesHeading", "inputsHeading", "outputsHeading"])
            verify(!findByName(content, heading).visible, heading);
        display.nodeHelpDialog.close();
    }

    function test_helpMarksInputsThatNeedAConnection() {
        // A type with an input without default and one with a default.
        const catalogue = actionsListModel.availableNodesBlueprint.nodes;
        let help = null;
        for (let i = 0; i < catalogue.length && !help; ++i) {
            const candidate = actionsListModel.getHelpForNodeType(catalogue[i].type);
            const inputs = candidate.inputs || [];
            if (inputs.some(input => input.defaultIsVoid) && inputs.some(input => !input.defaultIsVoid))
                help = candidate;
        }
        verify(help, "a node type with both kinds of input");
        display.nodeHelpDialog.nodeType = help.type;
        display.nodeHelpDialog.open();
        tryCompare(display.nodeHelpDialog, "opened", true, TestSupport.waitMs);
        const content = display.nodeHelpDialog.item;
        compare(findByName(content, "nodeName").text, help.name);
        const notes = findAll(content, "requiresConnection", []);
        compare(notes.length, help.inputs.filter(input => input.defaultIsVoid).length);
        verify(findByName(content, "inputsHeading").visible);
        display.nodeHelpDialog.close();
    }

    function test_saveDialogOrderIsStored() {
        const found = typeWithProperty(limits => limits.type === "integer");
        const fresh = addBlueprint();
        display = createTemporaryObject(displayComponent, testCase, { "uid": fresh });
        const model = display.blueprintModel;
        tryCompare(model, "name", rowOf(fresh).name, TestSupport.waitMs);
        for (let i = 0; i < 3; ++i) {
            model.addNode(found.type, 32 + 320 * i, 32);
            model.setNodePropertySettings(model.rowCount() - 1, found.property, true, "Параметр " + (i + 1),
                                          valueOf(model.rowCount() - 1, found.property).userLimits, 0);
        }
        const uids = [];
        for (let i = 0; i < model.rowCount(); ++i)
            uids.push(model.data(model.index(i, 0), Qt.UserRole + 1));
        display.save();
        tryCompare(display.saveDialog, "opened", true, TestSupport.waitMs);
        const content = display.saveDialog.item;
        compare(content.orderModel.count, 3);
        // The last row is dragged to the top by its handle.
        const list = content.orderList;
        const last = list.itemAtIndex(2);
        const first = list.itemAtIndex(0);
        const start = last.mapToItem(testCase, last.width - 30, last.height / 2);
        const end = first.mapToItem(testCase, first.width - 30, 4);
        mousePress(testCase, start.x, start.y);
        for (let i = 1; i <= 10; ++i)
            mouseMove(testCase, start.x, start.y + (end.y - start.y) * i / 10, 20);
        mouseRelease(testCase, end.x, end.y);
        compare(content.orderModel.get(0).text, "Параметр 3");
        compare(content.orderModel.get(1).text, "Параметр 1");
        compare(content.orderModel.get(2).text, "Параметр 2");
        content.nameField.text = "Порядок";
        clickItem(display.saveDialog.positiveButton);
        tryVerify(() => rowOf(fresh).name === "Порядок", TestSupport.waitMs);
        const stored = rowOf(fresh).nodes;
        compare(stored.length, 3);
        compare(stored[0].uid, uids[2]);
        compare(stored[1].uid, uids[0]);
        compare(stored[2].uid, uids[1]);
        // The canvas takes the published blueprint's order for what it saves and offers next,
        // its tiles staying where they are.
        tryVerify(() => String(model.blueprint.nodes[0].uid) === String(uids[2]), TestSupport.waitMs);
        compare(model.exposedNodes().map(node => node.properties[0]), ["Параметр 3", "Параметр 1", "Параметр 2"]);
        for (let i = 0; i < 3; ++i)
            compare(model.data(model.index(i, 0), Qt.UserRole + 1), uids[i]);
    }

    function test_unchangedPublicationKeepsEdits() {
        const model = display.blueprintModel;
        const before = model.rowCount();
        model.addNode(actionsListModel.availableNodesBlueprint.nodes[0].type, 64, 64);
        verify(model.modified);
        // Another blueprint saved: the list publishes again with this one unchanged.
        const other = rowOf(otherUid);
        saveAndWait({ "name": other.name + " 2", "uid": otherUid, "system": false, "nodes": other.nodes }, []);
        // The publication that carries it carries this one too.
        tryVerify(() => rowOf(otherUid).name === other.name + " 2", TestSupport.waitMs);
        compare(model.rowCount(), before + 1);
        compare(model.data(model.index(before, 0), Qt.UserRole + 6), 64);
    }

    function test_listSearchIsLiteral_data() {
        return [
            { tag: "dot is a dot", text: "a.b", expected: ["Насос A.B"] },
            { tag: "case ignored", text: "НАСОС a", expected: ["Насос A.B", "Насос AxB"] },
            { tag: "asterisk is an asterisk", text: "a*b", expected: [] },
            { tag: "empty lists all", text: "", expected: null }
        ];
    }

    function test_listSearchIsLiteral(data) {
        if (rowOf(blueprintUid).name !== "Насос A.B")
            saveAndWait({ "name": "Насос A.B", "uid": blueprintUid, "system": false, "nodes": [] }, []);
        if (rowOf(otherUid).name !== "Насос AxB")
            saveAndWait({ "name": "Насос AxB", "uid": otherUid, "system": false, "nodes": [] }, []);
        tryVerify(() => rowOf(blueprintUid).name === "Насос A.B" && rowOf(otherUid).name === "Насос AxB", TestSupport.waitMs);
        const editor = createTemporaryObject(editorComponent, testCase);
        TestSupport.testModel(editor.sortModel);
        editor.searchField.text = data.text;
        compare(editor.filterString, data.text);
        const names = [];
        for (let i = 0; i < editor.sortModel.count; ++i)
            names.push(editor.sortModel.data(editor.sortModel.index(i, 0), Qt.UserRole + 2));
        if (data.expected === null)
            compare(names.length, actionsListModel.rowCount());
        else
            compare(names, data.expected);
    }
}
