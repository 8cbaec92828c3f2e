import QtQuick
import QtTest
import VuraroduRozovedo 1.0 as EM
import TarvikTest 1.0

// The shared context menu: entries from strings or maps, "<Text error>" for a map without text,
// disabled and divided entries, the chosen index reported once, and fresh entries per opening.
TestCase {
    id: testCase
    name: "GlobalDialogs"
    when: windowShown
    visible: true
    width: 500
    height: 500

    property var chosen: []

    Item {
        id: anchorItem
        x: 50
        y: 50
        width: 100
        height: 40
    }

    function init() {
        chosen = [];
    }

    function cleanup() {
        EM.GlobalDialogs.globalContextMenu.close();
        tryCompare(EM.GlobalDialogs.globalContextMenu, "visible", false, TestSupport.waitMs);
    }

    function openMenu(items) {
        EM.GlobalDialogs.openContextMenu(anchorItem, items, function(index) {
            testCase.chosen = testCase.chosen.concat([index]);
        });
        const menu = EM.GlobalDialogs.globalContextMenu;
        tryCompare(menu, "opened", true, TestSupport.waitMs);
        compare(menu.count, items.length);
        return menu;
    }

    function test_entries() {
        const menu = openMenu(["Plain", { divider: true }, { text: "Off", enabled: false },
                               { text: "Divided", divider: true }]);
        compare(menu.itemAt(0).text, "Plain");
        compare(menu.itemAt(1).text, "<Text error>");
        compare(menu.itemAt(2).text, "Off");
        compare([0, 1, 2, 3].map(i => menu.itemAt(i).enabled), [true, true, false, true]);
        compare([0, 1, 2, 3].map(i => menu.itemAt(i).showDivider), [false, true, false, true]);
        // A disabled entry cannot be chosen.
        mouseClick(menu.itemAt(2));
        compare(chosen, []);
        mouseClick(menu.itemAt(3));
        tryCompare(menu, "visible", false, TestSupport.waitMs);
        compare(chosen, [3]);
    }

    function test_reopenStartsFromNewEntries() {
        let menu = openMenu(["One", "Two", "Three"]);
        mouseClick(menu.itemAt(1));
        tryCompare(menu, "visible", false, TestSupport.waitMs);
        menu = openMenu(["Alone"]);
        compare(menu.itemAt(0).text, "Alone");
        mouseClick(menu.itemAt(0));
        tryCompare(menu, "visible", false, TestSupport.waitMs);
        compare(chosen, [1, 0]);
    }

    // Closing without a choice calls nothing; the entries stay until the next opening.
    function test_closeWithoutChoice() {
        const menu = openMenu(["One", "Two"]);
        menu.close();
        tryCompare(menu, "visible", false, TestSupport.waitMs);
        compare(chosen, []);
        compare(menu.menuItems.length, 2);
    }
}
