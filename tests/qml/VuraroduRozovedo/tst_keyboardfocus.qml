import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtTest
import Fluid.Controls as FluidControls
import VuraroduRozovedo 1.0 as EM
import TarvikTest 1.0

// The keyboard's place kept in sight: Tab and Shift+Tab through fields taller than their
// view, in one flickable, in a flickable inside another and in a dialog, each field brought
// whole into view with the margin while a click moves nothing; the ring on flat, raised and
// icon buttons and on option rows, light and dark; the searchable list walked by Up, Down and
// Enter.
Item {
    id: root

    width: 800
    height: 600

    // Twelve fields of 56 px and more in a view of 300 px.
    Component {
        id: columnComponent

        Flickable {
            property alias fields: fields

            width: 320
            height: 300
            clip: true
            contentWidth: width
            contentHeight: column.height

            Column {
                id: column

                width: parent.width
                spacing: 8

                Repeater {
                    id: fields

                    model: 12

                    EM.TextField {
                        required property int index

                        objectName: "field " + index
                        width: 300
                        label: "Field " + index
                    }
                }
            }
        }
    }

    // A box above, a list of fields in a view of its own, and fields below, in an outer view.
    Component {
        id: nestedComponent

        Flickable {
            property alias inner: inner
            property alias innerFields: innerFields
            property alias outerFields: outerFields

            width: 340
            height: 300
            clip: true
            contentWidth: width
            contentHeight: outerColumn.height

            Column {
                id: outerColumn

                width: parent.width
                spacing: 8

                Rectangle {
                    width: 300
                    height: 260
                    color: "lightsteelblue"
                }

                Flickable {
                    id: inner

                    width: 320
                    height: 200
                    clip: true
                    contentWidth: width
                    contentHeight: innerColumn.height

                    Column {
                        id: innerColumn

                        width: parent.width
                        spacing: 8

                        Repeater {
                            id: innerFields

                            model: 8

                            EM.TextField {
                                required property int index

                                width: 300
                                label: "Inner " + index
                            }
                        }
                    }
                }

                Repeater {
                    id: outerFields

                    model: 4

                    EM.TextField {
                        required property int index

                        width: 300
                        label: "Outer " + index
                    }
                }
            }
        }
    }

    // A canvas far larger than its view, and a small box beside it.
    Component {
        id: canvasComponent

        Flickable {
            property alias canvas: canvas
            property alias box: box

            width: 300
            height: 300
            clip: true
            contentWidth: 2400
            contentHeight: 1200

            Rectangle {
                id: canvas

                width: 1000
                height: 1000
                color: "beige"
                activeFocusOnTab: true
            }
            Rectangle {
                id: box

                x: 2000
                width: 40
                height: 40
                color: "teal"
                activeFocusOnTab: true
            }
        }
    }

    // A page with a button near its top and a field far below it.
    Component {
        id: buttonPageComponent

        Flickable {
            property alias button: button
            property alias field: field

            width: 320
            height: 300
            clip: true
            contentWidth: width
            contentHeight: pageColumn.height

            Column {
                id: pageColumn

                width: parent.width
                spacing: 8

                Rectangle { width: 300; height: 100; color: "lightsteelblue" }
                Controls.Button { id: button; text: "Save" }
                Rectangle { width: 300; height: 800; color: "beige" }
                EM.TextField { id: field; width: 300; label: "Below" }
            }
        }
    }

    Component {
        id: dialogComponent

        EM.Dialog {
            title: "Many fields"

            Column {
                property alias fields: dialogFields

                width: 360
                spacing: 8

                Repeater {
                    id: dialogFields

                    model: 14

                    EM.TextField {
                        required property int index

                        width: 360
                        label: "Dialog field " + index
                    }
                }
            }
        }
    }

    // Each control twice, side by side: the first to be reached by the keys, the second as
    // it looks without the keyboard.
    Component {
        id: buttonsComponent

        Controls.Pane {
            property alias flatButton: flatButton
            property alias flatTwin: flatTwin
            property alias raisedButton: raisedButton
            property alias raisedTwin: raisedTwin
            property alias iconButton: iconButton
            property alias iconTwin: iconTwin
            property alias optionRow: optionRow
            property alias optionTwin: optionTwin
            property alias start: start
            property int theme: Material.Light

            Material.theme: theme
            width: 600
            height: 400
            padding: 20

            Column {
                spacing: 16

                EM.TextField {
                    id: start

                    width: 200
                    label: "Start"
                }
                Row {
                    spacing: 40
                    Controls.Button { id: flatButton; flat: true; highlighted: true; text: "Save" }
                    Controls.Button { id: flatTwin; flat: true; highlighted: true; text: "Save"; focusPolicy: Qt.NoFocus }
                }
                Row {
                    spacing: 40
                    Controls.Button { id: raisedButton; text: "Apply" }
                    Controls.Button { id: raisedTwin; text: "Apply"; focusPolicy: Qt.NoFocus }
                }
                Row {
                    spacing: 40
                    Controls.ToolButton {
                        id: iconButton
                        display: Controls.AbstractButton.IconOnly
                        text: "Menu"
                        icon.source: FluidControls.Utils.iconUrl("navigation/more_vert")
                    }
                    Controls.ToolButton {
                        id: iconTwin
                        display: Controls.AbstractButton.IconOnly
                        text: "Menu"
                        icon.source: FluidControls.Utils.iconUrl("navigation/more_vert")
                        focusPolicy: Qt.NoFocus
                    }
                }
                Row {
                    spacing: 40
                    EM.CheckBox { id: optionRow; width: 200; text: "Sunday"; leftCheckbox: true }
                    EM.CheckBox { id: optionTwin; width: 200; text: "Sunday"; leftCheckbox: true; focusPolicy: Qt.NoFocus }
                }
            }
        }
    }

    Component {
        id: searchComponent

        EM.MenuFieldWithSearch {
            width: 300
            label: "Type"
        }
    }

    TestCase {
        id: testCase

        name: "KeyboardFocus"
        when: windowShown

        // The item's rectangle in the view's coordinates.
        function placeIn(item, view) {
            return item.mapToItem(view, 0, 0, item.width, item.height);
        }

        // The item lies whole inside the view, with the margin wherever the view could have
        // moved further.
        function wholeIn(item, view) {
            const place = placeIn(item, view);
            const margin = 8 - 0.5;
            const topRoom = view.contentY <= view.originY + 0.5 ? -0.5 : margin;
            const bottomEnd = view.originY + view.contentHeight - view.height;
            const bottomRoom = view.contentY >= bottomEnd - 0.5 ? -0.5 : margin;
            return place.y >= topRoom && place.y + place.height <= view.height - bottomRoom;
        }

        function focusedIndex(repeater) {
            for (let i = 0; i < repeater.count; ++i) {
                if (repeater.itemAt(i).activeFocus)
                    return i;
            }
            return -1;
        }

        function tab(backward) {
            keyClick(Qt.Key_Tab, backward ? Qt.ShiftModifier : Qt.NoModifier);
        }

        function test_tabWalksFieldsIntoView() {
            const view = createTemporaryObject(columnComponent, root);
            verify(view);
            waitForRendering(view, TestSupport.waitMs);
            mouseClick(view.fields.itemAt(0));
            tryVerify(() => view.fields.itemAt(0).activeFocus, TestSupport.waitMs);
            const last = view.fields.count - 1;
            for (let i = 1; i <= last; ++i) {
                tab(false);
                compare(focusedIndex(view.fields), i);
                tryVerify(() => wholeIn(view.fields.itemAt(i), view), TestSupport.waitMs,
                          "field " + i + " at " + JSON.stringify(placeIn(view.fields.itemAt(i), view)));
            }
            // The last one below the fold: the view moved to its end.
            verify(view.contentY > 0);
            for (let i = last - 1; i >= 0; --i) {
                tab(true);
                compare(focusedIndex(view.fields), i);
                tryVerify(() => wholeIn(view.fields.itemAt(i), view), TestSupport.waitMs,
                          "field " + i + " on the way back at "
                          + JSON.stringify(placeIn(view.fields.itemAt(i), view)));
            }
            compare(view.contentY, 0);
        }

        // A field half out of view that the mouse gives the keyboard stays where it is: the
        // view moves under the keys only.
        function test_clickMovesNothing() {
            const view = createTemporaryObject(columnComponent, root);
            verify(view);
            waitForRendering(view, TestSupport.waitMs);
            const field = view.fields.itemAt(4);
            // The field's upper half above the view's top.
            view.contentY = field.y + field.height / 2;
            waitForRendering(view, TestSupport.waitMs);
            const before = view.contentY;
            mouseClick(field, field.width / 2, field.height * 3 / 4);
            tryVerify(() => field.activeFocus, TestSupport.waitMs);
            waitForRendering(view, TestSupport.waitMs);
            compare(view.contentY, before);
        }

        function test_nestedViewsEachBringTheFieldIn() {
            const outer = createTemporaryObject(nestedComponent, root);
            verify(outer);
            waitForRendering(outer, TestSupport.waitMs);
            const inner = outer.inner;
            const fields = outer.innerFields;
            // Into the inner list from above: its first field comes up from below the fold of
            // the outer view.
            outer.contentY = 0;
            fields.itemAt(0).forceActiveFocus(Qt.TabFocusReason);
            for (let i = 0; i < fields.count; ++i) {
                if (i > 0)
                    tab(false);
                compare(focusedIndex(fields), i);
                const field = fields.itemAt(i);
                tryVerify(() => wholeIn(field, inner), TestSupport.waitMs,
                          "inner field " + i + " in its list at " + JSON.stringify(placeIn(field, inner)));
                const seen = placeIn(field, outer);
                verify(seen.y >= -0.5 && seen.y + seen.height <= outer.height + 0.5,
                       "inner field " + i + " in the outer view at " + JSON.stringify(seen));
            }
            verify(inner.contentY > 0);
            // On to the outer fields below the list, and back into the list's last field.
            tab(false);
            compare(focusedIndex(outer.outerFields), 0);
            tryVerify(() => wholeIn(outer.outerFields.itemAt(0), outer), TestSupport.waitMs);
            tab(true);
            const lastField = fields.itemAt(fields.count - 1);
            verify(lastField.activeFocus);
            tryVerify(() => wholeIn(lastField, inner), TestSupport.waitMs);
            const seen = placeIn(lastField, outer);
            verify(seen.y >= -0.5 && seen.y + seen.height <= outer.height + 0.5, JSON.stringify(seen));
            // Back up to the first: the box above the list stays out of the way.
            for (let i = fields.count - 2; i >= 0; --i)
                tab(true);
            verify(fields.itemAt(0).activeFocus);
            tryVerify(() => wholeIn(fields.itemAt(0), inner), TestSupport.waitMs);
            tryCompare(inner, "contentY", 0, TestSupport.waitMs);
            const first = placeIn(fields.itemAt(0), outer);
            verify(first.y >= -0.5 && first.y + first.height <= outer.height + 0.5, JSON.stringify(first));
        }

        // A canvas panned by the operator stays so when the keys reach it while a part of it
        // shows; once wholly out of view it comes in at its start, and a small item beside it
        // is brought in whole.
        function test_largeItemKeepsItsPan() {
            const view = createTemporaryObject(canvasComponent, root);
            verify(view);
            waitForRendering(view, TestSupport.waitMs);
            view.contentX = 400;
            view.contentY = 300;
            view.canvas.forceActiveFocus(Qt.TabFocusReason);
            waitForRendering(view, TestSupport.waitMs);
            compare(view.contentX, 400);
            compare(view.contentY, 300);
            view.box.forceActiveFocus(Qt.TabFocusReason);
            tryCompare(view, "contentX", 2000 + 40 + 8 - 300, TestSupport.waitMs);
            compare(view.contentY, 0);
            view.canvas.forceActiveFocus(Qt.BacktabFocusReason);
            tryCompare(view, "contentX", 0, TestSupport.waitMs);
            compare(view.contentY, 0);
        }

        // A button clicked, the page wheeled away from it, and the button disabled and
        // enabled again (its page busy reading a device meanwhile): the keyboard comes back to
        // it with no move of the operator's, and the page stays where the operator left it.
        // The program's own move back to it, after another item had the keyboard, shows it.
        function test_keyboardGivenBackMovesNothing() {
            const view = createTemporaryObject(buttonPageComponent, root);
            verify(view);
            waitForRendering(view, TestSupport.waitMs);
            const button = view.button;
            mouseClick(button);
            tryVerify(() => button.activeFocus, TestSupport.waitMs);
            for (let i = 0; i < 4 && placeIn(button, view).y + button.height > 0; ++i) {
                mouseWheel(view, view.width / 2, view.height / 2, 0, -120);
                tryVerify(() => !view.moving, TestSupport.waitMs);
            }
            verify(placeIn(button, view).y + button.height <= 0,
                   "the wheel left the button at " + JSON.stringify(placeIn(button, view)));
            const left = view.contentY;
            button.enabled = false;
            verify(!button.activeFocus);
            button.enabled = true;
            verify(button.activeFocus, "the keyboard did not come back to the button");
            waitForRendering(view, TestSupport.waitMs);
            wait(50);
            compare(view.contentY, left);

            view.field.forceActiveFocus();
            tryVerify(() => view.field.activeFocus, TestSupport.waitMs);
            view.contentY = left;
            button.forceActiveFocus();
            tryVerify(() => wholeIn(button, view), TestSupport.waitMs,
                      "the button at " + JSON.stringify(placeIn(button, view)));
        }

        function test_dialogBringsTheFieldIn() {
            const dialog = createTemporaryObject(dialogComponent, root);
            verify(dialog);
            dialog.open();
            tryCompare(dialog, "opened", true, TestSupport.waitMs);
            verify(dialog.flickable.contentHeight > dialog.flickable.height);
            const items = dialog.item.fields;
            mouseClick(items.itemAt(0));
            tryVerify(() => items.itemAt(0).activeFocus, TestSupport.waitMs);
            for (let i = 1; i < items.count; ++i) {
                tab(false);
                compare(focusedIndex(items), i);
                tryVerify(() => wholeIn(items.itemAt(i), dialog.flickable), TestSupport.waitMs,
                          "dialog field " + i + " at " + JSON.stringify(placeIn(items.itemAt(i), dialog.flickable)));
            }
            verify(dialog.flickable.contentY > 0);
            for (let i = items.count - 2; i >= 0; --i) {
                tab(true);
                tryVerify(() => wholeIn(items.itemAt(i), dialog.flickable), TestSupport.waitMs,
                          "dialog field " + i + " on the way back");
            }
            compare(dialog.flickable.contentY, 0);
        }

        function test_markSeen_data() {
            return [
                { tag: "flat, light", theme: Material.Light, control: "flatButton", twin: "flatTwin", tabs: 1 },
                { tag: "raised, light", theme: Material.Light, control: "raisedButton", twin: "raisedTwin", tabs: 2 },
                { tag: "icon, light", theme: Material.Light, control: "iconButton", twin: "iconTwin", tabs: 3 },
                { tag: "option row, light", theme: Material.Light, control: "optionRow", twin: "optionTwin", tabs: 4 },
                { tag: "flat, dark", theme: Material.Dark, control: "flatButton", twin: "flatTwin", tabs: 1 },
                { tag: "raised, dark", theme: Material.Dark, control: "raisedButton", twin: "raisedTwin", tabs: 2 },
                { tag: "icon, dark", theme: Material.Dark, control: "iconButton", twin: "iconTwin", tabs: 3 },
                { tag: "option row, dark", theme: Material.Dark, control: "optionRow", twin: "optionTwin", tabs: 4 }
            ];
        }

        // What the keys reached differs from its untouched twin by far more than Material's
        // own faint ripple (about 30 levels of a channel); once the keyboard leaves, and after
        // a click, the two look alike again.
        function test_markSeen(data) {
            const pane = createTemporaryObject(buttonsComponent, root, { theme: data.theme });
            verify(pane);
            waitForRendering(pane, TestSupport.waitMs);
            const control = pane[data.control];
            const twin = pane[data.twin];
            mouseClick(pane.start);
            tryVerify(() => pane.start.activeFocus, TestSupport.waitMs);
            for (let i = 0; i < data.tabs; ++i)
                tab(false);
            verify(control.activeFocus);
            verify(control.visualFocus);
            tryVerify(() => TestSupport.maxColourDifference(control, twin) > 120, TestSupport.waitMs,
                      "the mark differs by " + TestSupport.maxColourDifference(control, twin));
            verify(TestSupport.screenshot(pane, "keyboard-mark-" + data.tag.replace(/[ ,]+/g, "-")));
            mouseClick(pane.start);
            tryVerify(() => pane.start.activeFocus, TestSupport.waitMs);
            tryVerify(() => TestSupport.maxColourDifference(control, twin) < 40, TestSupport.waitMs,
                      "without the keyboard they differ by " + TestSupport.maxColourDifference(control, twin));
            // The mouse gives no mark: Material shows that press itself.
            mouseClick(control);
            tryVerify(() => control.activeFocus, TestSupport.waitMs);
            verify(!control.visualFocus);
            const ring = Array.from(control.children).find(child => child.objectName === "keyboardFocusRing");
            verify(ring, "the keys made no ring");
            verify(!ring.visible);
        }

        function entries(count) {
            const list = [];
            for (let i = 0; i < count; ++i)
                list.push("Entry " + i);
            return list;
        }

        function currentRing(field) {
            const row = field.list.currentItem;
            if (!row)
                return null;
            for (let i = 0; i < row.children.length; ++i) {
                if (row.children[i].objectName === "listKeyboardRing")
                    return row.children[i];
            }
            return null;
        }

        function test_searchListWalkedByKeys() {
            const field = createTemporaryObject(searchComponent, root, { model: entries(20), y: 40 });
            verify(field);
            const start = createTemporaryObject(searchComponent, root, { model: [], y: 0, width: 100 });
            verify(start);
            start.forceActiveFocus();
            // Tab opens the list window, which takes the keyboard.
            tab(false);
            tryCompare(field.popup, "opened", true, TestSupport.waitMs);
            tryVerify(() => field.popup.activeFocus, TestSupport.waitMs);
            compare(field.list.currentIndex, 0);
            keyClick(Qt.Key_Up);
            compare(field.list.currentIndex, 0);
            const ring = currentRing(field);
            verify(ring, "no ring on the current row");
            verify(ring.visible);
            for (let i = 1; i <= 3; ++i) {
                keyClick(Qt.Key_Down);
                compare(field.list.currentIndex, i);
            }
            verify(currentRing(field) && currentRing(field).visible);
            // Enter picks the row as a click would and closes the window.
            keyClick(Qt.Key_Return);
            tryCompare(field.popup, "visible", false, TestSupport.waitMs);
            compare(field.selectedIndex, 3);
            compare(field.selectedText, "Entry 3");

            // Down to the end of a list longer than its window: the current row stays in view
            // and the walk stops at the last row.
            field.forceActiveFocus();
            tryCompare(field.popup, "opened", true, TestSupport.waitMs);
            tryVerify(() => field.popup.activeFocus, TestSupport.waitMs);
            compare(field.list.currentIndex, 3);
            for (let i = 4; i < 22; ++i) {
                keyClick(Qt.Key_Down);
                const at = Math.min(i, 19);
                compare(field.list.currentIndex, at);
                const row = field.list.itemAtIndex(at);
                verify(row, "row " + at + " is not made");
                const place = row.mapToItem(field.list, 0, 0, row.width, row.height);
                verify(place.y >= -0.5 && place.y + place.height <= field.list.height + 0.5,
                       "row " + at + " at " + JSON.stringify(place));
            }
            keyClick(Qt.Key_Enter);
            tryCompare(field.popup, "visible", false, TestSupport.waitMs);
            compare(field.selectedText, "Entry 19");

            // Typed into the search field, the first entry found is the current one, and Enter
            // takes it.
            field.forceActiveFocus();
            tryCompare(field.popup, "opened", true, TestSupport.waitMs);
            tryVerify(() => field.popup.activeFocus, TestSupport.waitMs);
            const search = field.popupFooterItem.searchField;
            tab(false);
            tryVerify(() => search.activeFocus, TestSupport.waitMs);
            keyClick(Qt.Key_1);
            keyClick(Qt.Key_2);
            tryCompare(field.list, "count", 1, TestSupport.waitMs);
            tryCompare(field.list, "currentIndex", 0, TestSupport.waitMs);
            keyClick(Qt.Key_Return);
            tryCompare(field.popup, "visible", false, TestSupport.waitMs);
            compare(field.selectedText, "Entry 12");
        }
    }
}
