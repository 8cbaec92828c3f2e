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
