import QtQuick
import QtQuick.Controls
import QtTest
import controls 1.0
import TarvikTest 1.0

// The zone check list: which rows the owner's selection ticks (late rows, unknown uids), that
// the user's ticks survive rows coming and going, the order of the selection, the signal per
// change of the ticked set, sections, text roles and the dividers of wide rows.
TestCase {
    id: testCase
    name: "ZonesTableView"
    when: windowShown
    visible: true
    width: 800
    height: 700

    // Inserted in another order than the sort key gives: the view shows A1 A2 B1 then X1.
    ListModel {
        id: zones
    }

    function fill() {
        zones.clear();
        zones.append({ uid: "{b1}", name: "B1", sort: "2", partUid: "{part-b}", text: "t-b1", label: "l-b1" });
        zones.append({ uid: "{a2}", name: "A2", sort: "1b", partUid: "{part-a}", text: "t-a2", label: "l-a2" });
        zones.append({ uid: "{a1}", name: "A1", sort: "1a", partUid: "{part-a}", text: "t-a1", label: "l-a1" });
    }

    Component {
        id: viewComponent

        ZonesTableView {
            width: 300
            height: 600
        }
    }

    SignalSpy {
        id: selectionSpy
        signalName: "selectionChanged"
    }

    function createView(properties) {
        const view = createTemporaryObject(viewComponent, testCase, properties || {});
        verify(view);
        view.sortingModel.sourceModel = zones;
        selectionSpy.target = view;
        selectionSpy.clear();
        return view;
    }

    function rows(view) {
        const found = [];
        const children = view.contentItem.children;
        for (let i = 0; i < children.length; ++i) {
            if (children[i].objectName === "zoneRow")
                found.push(children[i]);
        }
        found.sort((a, b) => a.y - b.y);
        return found;
    }

    function rowNamed(view, name) {
        const all = rows(view);
        for (let i = 0; i < all.length; ++i) {
            if (all[i].text === name)
                return all[i];
        }
        return null;
    }

    function headers(view) {
        const found = [];
        const children = view.contentItem.children;
        for (let i = 0; i < children.length; ++i) {
            const title = findChild(children[i], "zoneSectionHeader");
            if (title && children[i].visible)
                found.push(title.text);
        }
        return found;
    }

    function tickedNames(view) {
        return rows(view).filter(row => row.checked).map(row => row.text);
    }

    function init() {
        fill();
    }

    function test_initialSelectionTicksOnlyKnownRows() {
        const view = createView();
        view.initialSelection = ["{a2}", "{nobody}"];
        tryCompare(view, "count", 3, TestSupport.waitMs);
        compare(view.getSelectedUids(), ["{a2}"]);
        tryVerify(() => rows(view).length === 3, TestSupport.waitMs);
        compare(tickedNames(view), ["A2"]);
    }

    function test_lateRowsOfTheInitialSelectionGetTicked() {
        zones.clear();
        const view = createView();
        view.initialSelection = ["{a1}", "{b1}"];
        compare(view.getSelectedUids(), []);
        fill();
        tryCompare(view, "count", 3, TestSupport.waitMs);
        compare(view.getSelectedUids(), ["{a1}", "{b1}"]);
    }

    // Rows arriving or leaving re-apply the initial selection as the user changed it.
    function test_userTicksSurviveRowsComingAndGoing() {
        const view = createView({ initialSelection: ["{a1}"] });
        tryVerify(() => rows(view).length === 3, TestSupport.waitMs);
        compare(view.getSelectedUids(), ["{a1}"]);

        mouseClick(rowNamed(view, "A2"));
        mouseClick(rowNamed(view, "B1"));
        mouseClick(rowNamed(view, "A1"));
        compare(view.getSelectedUids(), ["{a2}", "{b1}"]);

        zones.append({ uid: "{c1}", name: "C1", sort: "3", partUid: "{part-c}", text: "", label: "" });
        tryCompare(view, "count", 4, TestSupport.waitMs);
        compare(view.getSelectedUids(), ["{a2}", "{b1}"]);

        zones.remove(0);   // B1 goes
        tryCompare(view, "count", 3, TestSupport.waitMs);
        compare(view.getSelectedUids(), ["{a2}"]);
        // and comes back ticked, as the user left it
        zones.append({ uid: "{b1}", name: "B1", sort: "2", partUid: "{part-b}", text: "", label: "" });
        tryCompare(view, "count", 4, TestSupport.waitMs);
        compare(view.getSelectedUids(), ["{a2}", "{b1}"]);

        // A new initial selection replaces the user's choice.
        view.initialSelection = ["{c1}"];
        compare(view.getSelectedUids(), ["{c1}"]);
    }

    function test_selectionIsInViewOrder() {
        const view = createView();
        tryVerify(() => rows(view).length === 3, TestSupport.waitMs);
        mouseClick(rowNamed(view, "B1"));
        mouseClick(rowNamed(view, "A2"));
        mouseClick(rowNamed(view, "A1"));
        compare(view.getSelectedUids(), ["{a1}", "{a2}", "{b1}"]);
        compare(rows(view).map(row => row.text), ["A1", "A2", "B1"]);
    }

    function test_selectionChangedOncePerChange() {
        const view = createView();
        tryVerify(() => rows(view).length === 3, TestSupport.waitMs);
        view.updateSelectedUids(["{a1}", "{b1}"]);
        compare(selectionSpy.count, 2);          // two rows added to an empty group
        view.updateSelectedUids(["{a2}"]);
        compare(selectionSpy.count, 4);          // emptied, then one added
        mouseClick(rowNamed(view, "A2"));
        compare(selectionSpy.count, 5);
        compare(view.getSelectedUids(), []);
        // A click on the box itself toggles once as well.
        mouseClick(rowNamed(view, "B1").checkboxItem);
        compare(selectionSpy.count, 6);
        compare(view.getSelectedUids(), ["{b1}"]);
    }

    // Without the plan parts model every section is an unknown part.
    function test_sectionsPerPlanPart() {
        const view = createView();
        tryVerify(() => rows(view).length === 3, TestSupport.waitMs);
        tryCompare(headers(view), "length", 2, TestSupport.waitMs);
        compare(headers(view), ["------", "------"]);
    }

    // Each row with the part of the heading above it, top to bottom, and the number of
    // headings: "A1 {part-a}" where the heading stands for the row's own part.
    function headedRows(view) {
        const children = view.contentItem.children;
        const shown = [];
        for (let i = 0; i < children.length; ++i) {
            const child = children[i];
            if (!child.visible)
                continue;
            if (child.objectName === "zoneRow" || findChild(child, "zoneSectionHeader"))
                shown.push(child);
        }
        // A heading stands just above its first row: at the same y it comes first.
        shown.sort((a, b) => a.y - b.y || (a.objectName === "zoneRow" ? 1 : -1));
        const out = [];
        let heading = "(none)";
        for (let i = 0; i < shown.length; ++i) {
            if (shown[i].objectName !== "zoneRow")
                heading = shown[i].partUid;
            else
                out.push(shown[i].text + " " + shown[i].model.partUid + " under " + heading);
        }
        return out;
    }

    function expectedHeadings(view) {
        return rows(view).map(row => row.text + " " + row.model.partUid + " under "
                              + row.model.partUid);
    }

    function checkHeadings(view, step) {
        tryVerify(() => JSON.stringify(headedRows(view)) === JSON.stringify(expectedHeadings(view)),
                  TestSupport.waitMs, step + ": " + JSON.stringify(headedRows(view)));
    }

    // Three parts, their zones added, moved between parts, renamed and removed while the list
    // is open: each heading stands for the part of the rows below it, also once the view has
    // taken headings back from its cache for other parts.
    function test_headingsNameTheirRowsPart() {
        zones.clear();
        // Ticked rows: the ticks are applied again as rows come and go.
        const view = createView({ initialSelection: ["{a1}", "{c1}", "{c0}"] });
        zones.append({ uid: "{c1}", name: "C1", sort: "c:C1", partUid: "{part-c}" });
        zones.append({ uid: "{a1}", name: "A1", sort: "a:A1", partUid: "{part-a}" });
        zones.append({ uid: "{b1}", name: "B1", sort: "b:B1", partUid: "{part-b}" });
        zones.append({ uid: "{a2}", name: "A2", sort: "a:A2", partUid: "{part-a}" });
        tryVerify(() => rows(view).length === 4, TestSupport.waitMs);
        checkHeadings(view, "opened");
        compare(rows(view).map(row => row.text), ["A1", "A2", "B1", "C1"]);

        // A zone added to the first part and one to the last.
        zones.append({ uid: "{c0}", name: "C0", sort: "c:C0", partUid: "{part-c}" });
        zones.insert(0, { uid: "{a0}", name: "A0", sort: "a:A0", partUid: "{part-a}" });
        tryVerify(() => rows(view).length === 6, TestSupport.waitMs);
        checkHeadings(view, "added");

        // A2 moves from the first part to the second, C1 from the last to the first.
        zones.setProperty(4, "partUid", "{part-b}");
        zones.setProperty(4, "sort", "b:A2");
        checkHeadings(view, "A2 moved");
        zones.setProperty(1, "partUid", "{part-a}");
        zones.setProperty(1, "sort", "a:C1");
        checkHeadings(view, "C1 moved");
        compare(rows(view).map(row => row.text), ["A0", "A1", "C1", "A2", "B1", "C0"]);

        // The last part emptied, then its zone back under a part of its own ahead of the rest.
        zones.remove(5);
        tryVerify(() => rows(view).length === 5, TestSupport.waitMs);
        checkHeadings(view, "removed");
        zones.append({ uid: "{z1}", name: "Z1", sort: "0:Z1", partUid: "{part-z}" });
        tryVerify(() => rows(view).length === 6, TestSupport.waitMs);
        checkHeadings(view, "a part ahead");

        // Renamed: B1 sorts ahead of A2 within its part, and the first part's name sorts last.
        zones.setProperty(3, "name", "AA");
        zones.setProperty(3, "sort", "b:0");
        checkHeadings(view, "renamed");
        for (let i = 0; i < zones.count; ++i) {
            if (zones.get(i).partUid === "{part-a}")
                zones.setProperty(i, "sort", "x:" + zones.get(i).name);
        }
        checkHeadings(view, "part renamed");
        compare(rows(view).map(row => row.text), ["Z1", "AA", "A2", "A0", "A1", "C1"]);
    }

    function test_displayAndSubDisplayRoles() {
        const view = createView({ displayRole: "label", subDisplayRole: "text" });
        tryVerify(() => rows(view).length === 3, TestSupport.waitMs);
        const first = rows(view)[0];
        compare(first.text, "l-a1");
        compare(first.subText, "t-a1");
        view.subDisplayRole = "";
        compare(first.subText, "");
    }

    function test_wideRowsPutTheBoxLeftAndIndentDividers() {
        const view = createView();
        tryVerify(() => rows(view).length === 3, TestSupport.waitMs);
        let all = rows(view);
        verify(!all[0].leftCheckbox);
        compare(all[0].dividerInset, 16);

        view.width = 601;
        all = rows(view);
        verify(all[0].leftCheckbox);
        compare(all[0].dividerInset, 56);   // A1, followed by A2 of the same part
        compare(all[1].dividerInset, 16);   // A2, the last of its part
        compare(all[2].dividerInset, 16);   // B1, the last row
        view.width = 600;
        verify(!rows(view)[0].leftCheckbox);
    }
}
