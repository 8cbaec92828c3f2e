import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtTest
import VuraroduRozovedo 1.0 as EM
import TarvikTest 1.0

// The colour picker's two steps and its pop-up kept inside the window; the icon list against
// the Material Icons font; the icon pop-up's placement.
Item {
    id: root

    width: 800
    height: 600

    property int callbacks: 0
    property var lastColor

    Component {
        id: colorDialogComponent

        EM.ColorPickerDialog {}
    }

    Component {
        id: iconDialogComponent

        EM.IconPickerDialog {}
    }

    Controls.Button {
        id: cornerButton

        x: root.width - width
        y: root.height - height
        text: "Цвет"
    }

    Controls.Button {
        id: leftButton

        x: 20
        y: 20
        text: "Цвет"
    }

    TestCase {
        name: "ColorPicker"
        when: windowShown

        function test_blueShade700() {
            callbacks = 0;
            const dialog = createTemporaryObject(colorDialogComponent, root);
            dialog.pickColor(leftButton, leftButton.width, leftButton.height / 2, function(color) {
                ++callbacks;
                lastColor = color;
            });
            tryCompare(dialog, "opened", true, TestSupport.waitMs);
            const picker = dialog.picker;
            compare(picker.state, "color");
            compare(picker.selectedColor, -1);
            compare(picker.selectedShade, -1);
            // Six columns: four rows of hues, then three of shades.
            compare(picker.colorGrid.columns, 6);
            compare(picker.colorGrid.height, 4 * 48);
            for (let i = 0; i < 19; ++i)
                compare(findChild(picker, "hue" + i).checked, false);
            const point = leftButton.mapToItem(dialog.parent, leftButton.width, leftButton.height / 2);
            compare(dialog.x, point.x);
            compare(dialog.y, point.y);
            mouseClick(findChild(picker, "hue5"));
            compare(picker.selectedColor, Material.Blue);
            compare(picker.state, "shade");
            compare(callbacks, 0);
            tryCompare(picker.colorGrid, "visible", false, TestSupport.waitMs);
            compare(picker.shadeGrid.height, 3 * 48);
            verify(TestSupport.screenshot(root, "controls-color-picker"));
            mouseClick(findChild(picker, "shade7"));
            tryCompare(dialog, "visible", false, TestSupport.waitMs);
            compare(callbacks, 1);
            verify(Qt.colorEqual(lastColor, Material.color(Material.Blue, Material.Shade700)));
            verify(Qt.colorEqual(dialog.color, Material.color(Material.Blue, Material.Shade700)));
            // Reopening starts at the hues again, nothing marked.
            dialog.pickColor(leftButton, 0, 0, function() { ++callbacks; });
            tryCompare(dialog, "opened", true, TestSupport.waitMs);
            compare(picker.state, "color");
            compare(findChild(picker, "hue5").checked, false);
            keyClick(Qt.Key_Escape);
            tryCompare(dialog, "visible", false, TestSupport.waitMs);
            compare(callbacks, 1);
        }

        function test_keptInsideTheWindow() {
            const dialog = createTemporaryObject(colorDialogComponent, root);
            dialog.pickColor(cornerButton, cornerButton.width, cornerButton.height / 2, function() {});
            tryCompare(dialog, "opened", true, TestSupport.waitMs);
            compare(dialog.x, root.width - dialog.width);
            compare(dialog.y, root.height - dialog.height);
            dialog.close();
        }

        function test_columnsFollowWidth_data() {
            return [
                { tag: "240", width: 240, columns: 5 },
                { tag: "287", width: 287, columns: 5 },
                { tag: "288", width: 288, columns: 6 }
            ];
        }

        function test_columnsFollowWidth(data) {
            const picker = createTemporaryQmlObject(
                "import VuraroduRozovedo 1.0 as EM; EM.ColorPicker { width: " + data.width + " }", root);
            compare(picker.colorGrid.columns, data.columns);
            compare(picker.shadeGrid.columns, data.columns);
        }
    }

    TestCase {
        name: "IconPicker"
        when: windowShown

        function test_iconRows() {
            const model = EM.MaterialIconsListModel;
            compare(model.count, 973);
            compare(model.get(0).text, "Нет иконки");
            compare(model.get(0).icon, "");
            compare(model.get(1).icon, "alert/add_alert");
            compare(model.get(1).text, "add_alert");
            compare(model.get(972).icon, "toggle/star_half");
            const seen = {};
            const missing = [];
            let events = 0;
            for (let i = 1; i < model.count; ++i) {
                const row = model.get(i);
                verify(!seen.hasOwnProperty(row.icon), "twice: " + row.icon);
                seen[row.icon] = true;
                compare(row.icon.split("/")[1], row.text);
                if (!TestSupport.hasMaterialIcon(row.icon))
                    missing.push(row.icon);
                if (row.icon === "action/event") {
                    ++events;
                    compare(row.text, "event");
                }
            }
            compare(missing, []);
            compare(events, 1);
        }

        function test_categoryOrderAndCounts() {
            const model = EM.MaterialIconsListModel;
            const order = [];
            const counts = {};
            let previous = "";
            for (let i = 1; i < model.count; ++i) {
                const parts = model.get(i).icon.split("/");
                if (order.length === 0 || order[order.length - 1] !== parts[0]) {
                    order.push(parts[0]);
                    previous = "";
                }
                counts[parts[0]] = (counts[parts[0]] || 0) + 1;
                // "_" after digits and letters.
                const key = parts[1].replace(/_/g, "~");
                verify(previous < key, previous + " before " + key);
                previous = key;
            }
            compare(order, ["alert", "hardware", "action", "av", "communication", "content", "device",
                            "editor", "file", "image", "maps", "navigation", "notification", "places",
                            "social", "toggle"]);
            compare([counts.alert, counts.hardware, counts.action, counts.av, counts.communication,
                     counts.content, counts.device, counts.editor, counts.file, counts.image,
                     counts.maps, counts.navigation, counts.notification, counts.places,
                     counts.social, counts.toggle],
                    [4, 48, 215, 81, 50, 41, 90, 68, 14, 155, 68, 27, 54, 19, 30, 8]);
        }

        function test_iconDialogInsideTheWindow() {
            const dialog = createTemporaryObject(iconDialogComponent, root, { implicitHeight: 200 });
            let called = 0;
            dialog.pickIcon(cornerButton, cornerButton.width, cornerButton.height, function() { ++called; });
            tryCompare(dialog, "opened", true, TestSupport.waitMs);
            compare(dialog.x, root.width - dialog.width);
            compare(dialog.y, root.height - dialog.height);
            dialog.pickIcon(null, 0, 0, function() {});
            compare(dialog.x, Math.floor((root.width - dialog.width) / 2));
            dialog.close();
            compare(called, 0);
        }
    }
}
