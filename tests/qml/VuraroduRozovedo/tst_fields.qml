import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtTest
import Fluid.Core 1.0 as FluidCore
import VuraroduRozovedo 1.0 as EM
import TarvikTest 1.0

// The field family: geometry per container style, colours per theme and state, the character
// limit and counter, the edit menu, the search field's clear button and the multi-line field.
TestCase {
    id: testCase
    name: "Fields"
    when: windowShown
    visible: true
    width: 1000
    height: 700

    Component {
        id: textFieldComponent
        EM.TextField {
            x: 20
            y: 20
            width: 300
            label: "Name"
        }
    }

    Component {
        id: outlinedTextFieldComponent
        EM.TextField {
            x: 20
            y: 20
            width: 300
            label: "Name"
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        }
    }

    Component {
        id: menuFieldComponent
        EM.MenuField {
            x: 20
            y: 20
            width: 300
            label: "Choice"
            model: ["One", "Two"]
        }
    }

    Component {
        id: multilineComponent
        EM.MultilineTextField {
            x: 20
            y: 20
            width: 300
            label: "Notes"
        }
    }

    Component {
        id: searchComponent
        EM.SearchField {
            x: 20
            y: 20
            width: 300
        }
    }

    Component {
        id: themedComponent
        Pane {
            property alias field: field
            width: 400
            height: 160
            EM.TextField {
                id: field
                width: 300
                label: "Name"
            }
        }
    }

    SignalSpy {
        id: acceptedSpy
        signalName: "accepted"
    }

    SignalSpy {
        id: clearSpy
        signalName: "clearButtonClicked"
    }

    function create(component, properties) {
        const item = createTemporaryObject(component, testCase, properties || {});
        verify(item);
        return item;
    }

    function cleanup() {
        EM.GlobalDialogs.globalContextMenu.close();
        tryCompare(EM.GlobalDialogs.globalContextMenu, "visible", false, TestSupport.waitMs);
    }

    function test_geometry_data() {
        return [
            { tag: "filled", outlined: false, helper: "", height: 56, containerTop: 0, contentTop: 24 },
            { tag: "outlined", outlined: true, helper: "", height: 62, containerTop: 6, contentTop: 16 },
            { tag: "filled, helper", outlined: false, helper: "Help", height: 76, containerTop: 0, contentTop: 24 },
            { tag: "outlined, helper", outlined: true, helper: "Help", height: 82, containerTop: 6, contentTop: 16 },
            { tag: "filled, error text", outlined: false, helper: "", error: "Wrong", height: 76, containerTop: 0, contentTop: 24 }
        ];
    }

    function test_geometry(data) {
        const field = create(data.outlined ? outlinedTextFieldComponent : textFieldComponent,
                             { helperText: data.helper });
        if (data.error !== undefined) {
            field.errorText = data.error;
            field.hasError = true;
        }
        // The helper row is a layout: it takes its size at the next polish.
        tryCompare(field, "implicitHeight", data.height, TestSupport.waitMs);
        compare(field.background.y, data.containerTop);
        compare(field.background.height, 56);
        compare(field.background.filled, !data.outlined);
        compare(field.displayContainer.y, data.contentTop);
        compare(field.displayContainer.height, 24);
        compare(field.background.horizontalPadding, data.outlined ? 16 : field.leftPadding);
    }

    // A helper text or error given after creation shows, also on a field whose helper row holds
    // the label alone (the text field's row also holds its counter): the row was hidden without
    // one, and a hidden row's label never counts as shown.
    function test_helperGivenLater_data() {
        return [
            { tag: "helper text", helper: "Help", error: "" },
            { tag: "error text", helper: "", error: "Wrong" }
        ];
    }

    function test_helperGivenLater(data) {
        const field = create(menuFieldComponent);
        tryCompare(field, "implicitHeight", 56, TestSupport.waitMs);
        field.helperText = data.helper;
        if (data.error !== "") {
            field.errorText = data.error;
            field.hasError = true;
        }
        tryCompare(field, "implicitHeight", 76, TestSupport.waitMs);
        field.helperText = "";
        field.hasError = false;
        tryCompare(field, "implicitHeight", 56, TestSupport.waitMs);
    }

    function test_createdWithValue_data() {
        return [
            { tag: "filled", outlined: false, progress: 0 },
            { tag: "outlined", outlined: true, progress: 1 }
        ];
    }

    // A value given at creation floats the label; only the outline opens its gap for it.
    function test_createdWithValue(data) {
        const field = create(data.outlined ? outlinedTextFieldComponent : textFieldComponent,
                             { text: "value" });
        verify(field.floatingLabel);
        compare(field.background.focusAnimationProgress, data.progress);
    }

    function test_implicitWidthFromLabelOnly() {
        const field = create(textFieldComponent, { label: "" });
        compare(field.implicitWidth, 120);
        field.text = "a text far wider than a hundred and twenty pixels of any field";
        compare(field.implicitWidth, 120);
        field.label = "A label far wider than a hundred and twenty pixels";
        verify(field.implicitWidth > 120);
    }

    // The floating label: its box at the container's top, scaled to 0.75 after the 120 ms move.
    function test_floatingLabel_data() {
        return [
            { tag: "filled", outlined: false },
            { tag: "outlined", outlined: true }
        ];
    }

    function test_floatingLabel(data) {
        const field = create(data.outlined ? outlinedTextFieldComponent : textFieldComponent);
        const restingWidth = field.background.placeholderTextWidth;
        verify(restingWidth > 20);
        field.forceActiveFocus();
        verify(field.floatingLabel);
        // Scaled to 0.75 over 120 ms; the outline's gap opens over the same time.
        tryVerify(() => Math.abs(field.background.placeholderTextWidth - 0.75 * restingWidth) < 0.01, 1000);
        if (data.outlined)
            tryCompare(field.background, "focusAnimationProgress", 1, 1000);
        field.focus = false;
        verify(!field.floatingLabel);
        tryVerify(() => Math.abs(field.background.placeholderTextWidth - restingWidth) < 0.01, 1000);
    }

    // Fill, outline and label colours for each theme and state, as the frame is told them.
    function test_colours_data() {
        return [
            { tag: "light normal", dark: false, state: "normal", fill: Qt.rgba(0, 0, 0, 0.05) },
            { tag: "light focused", dark: false, state: "focused", fill: Qt.rgba(0, 0, 0, 0.1) },
            { tag: "light error", dark: false, state: "error", fill: Qt.rgba(0, 0, 0, 0.05) },
            { tag: "light read-only focused", dark: false, state: "readonly", fill: Qt.rgba(0, 0, 0, 0.05) },
            { tag: "dark normal", dark: true, state: "normal", fill: Qt.rgba(1, 1, 1, 0.05) },
            { tag: "dark focused", dark: true, state: "focused", fill: Qt.rgba(1, 1, 1, 0.1) },
            { tag: "dark error", dark: true, state: "error", fill: Qt.rgba(1, 1, 1, 0.05) },
            { tag: "dark read-only focused", dark: true, state: "readonly", fill: Qt.rgba(1, 1, 1, 0.05) }
        ];
    }

    function test_colours(data) {
        const pane = create(themedComponent);
        pane.Material.theme = data.dark ? Material.Dark : Material.Light;
        const field = pane.field;
        const errorColour = data.dark ? "#ef9a9a" : "#f44336";
        compare(field.errorColor, errorColour);
        if (data.state === "focused" || data.state === "readonly") {
            if (data.state === "readonly") {
                field.readOnly = true;
                field.text = "value";
            }
            field.forceActiveFocus();
        }
        if (data.state === "error")
            field.hasError = true;
        compare(field.background.fillColor, data.fill);
        compare(field.background.controlHasActiveFocus, data.state === "focused");
        if (data.state === "error") {
            compare(field.background.outlineColor, errorColour);
            compare(field.background.focusedOutlineColor, errorColour);
        } else {
            compare(field.background.outlineColor, field.Material.hintTextColor);
            compare(field.background.focusedOutlineColor, field.Material.accentColor);
        }
    }

    function test_disabled() {
        const field = create(textFieldComponent, { enabled: false });
        compare(field.opacity, 0.5);
        mouseMove(field, 100, 30);
        compare(field.background.fillColor, Qt.rgba(0, 0, 0, 0.05));
        compare(field.background.outlineColor, field.Material.hintTextColor);
    }

    function test_hover() {
        if (!Qt.styleHints.useHoverEffects)
            skip("the platform uses no hover effects");
        const field = create(textFieldComponent);
        mouseMove(field, 100, 30);
        tryCompare(field.background, "fillColor", Qt.rgba(0, 0, 0, 0.1), TestSupport.waitMs);
        compare(field.background.outlineColor, field.Material.primaryTextColor);
        mouseMove(testCase, 600, 600);
        tryCompare(field.background, "fillColor", Qt.rgba(0, 0, 0, 0.05), TestSupport.waitMs);
    }

    // The counter and the cap: typing stops at the limit, in the secondary colour.
    function test_characterLimit() {
        const field = create(textFieldComponent, { characterLimit: 20 });
        verify(field.characterLimitLabel.visible);
        compare(field.characterLimitLabel.text, "0 / 20");
        compare(field.implicitHeight, 76);
        field.forceActiveFocus();
        for (let i = 0; i < 25; ++i)
            keyClick(Qt.Key_A);
        compare(field.length, 20);
        compare(field.characterLimitLabel.text, "20 / 20");
        verify(!field.hasError);
        tryCompare(field.characterLimitLabel, "color", field.Material.secondaryTextColor, TestSupport.waitMs);
    }

    function test_characterLimitWithoutCounter_data() {
        return [
            { tag: "no limit", limit: -1, typed: 30 },
            { tag: "limit 0", limit: 0, typed: 0 },
            { tag: "limit 1", limit: 1, typed: 1 }
        ];
    }

    function test_characterLimitWithoutCounter(data) {
        const field = create(textFieldComponent, { characterLimit: data.limit });
        compare(field.characterLimitLabel.visible, data.limit > 0);
        field.forceActiveFocus();
        for (let i = 0; i < 30; ++i)
            keyClick(Qt.Key_B);
        compare(field.length, data.typed);
        compare(field.hasError, false);
    }

    function test_validatorError() {
        const field = create(textFieldComponent);
        field.validator = Qt.createQmlObject("import QtQuick; IntValidator { bottom: 1; top: 99 }", field);
        // An integer validator does not accept an empty text.
        verify(field.hasError);
        field.text = "42";
        verify(!field.hasError);
        field.text = "420";
        verify(field.hasError);
    }

    // The label floats on focus, or with text, but a read-only field floats only with text.
    function test_readOnlyLook() {
        const field = create(outlinedTextFieldComponent, { readOnly: true });
        field.forceActiveFocus();
        verify(!field.floatingLabel);
        compare(field.background.placeholderHasText, false);
        compare(field.background.controlHasActiveFocus, false);
        compare(field.background.enabled, false);
        field.text = "value";
        verify(field.floatingLabel);
        compare(field.background.focusAnimationProgress, 1);
    }

    function test_editMenu_data() {
        return [
            { tag: "text, no selection", text: "hello", readOnly: false, select: false,
              enabled: [true, false, false] },
            { tag: "text, selection", text: "hello", readOnly: false, select: true,
              enabled: [true, true, true] },
            { tag: "read-only, selection", text: "hello", readOnly: true, select: true,
              enabled: [true, false, true] }
        ];
    }

    function test_editMenu(data) {
        const field = create(textFieldComponent, { text: data.text, readOnly: data.readOnly });
        if (data.select)
            field.textInput.selectAll();
        mouseClick(field, 200, 30, Qt.RightButton);
        const menu = EM.GlobalDialogs.globalContextMenu;
        tryCompare(menu, "opened", true, TestSupport.waitMs);
        const items = menu.menuItems;
        compare(items.length, 4);
        compare(items.map(entry => entry.text), ["Выделить все", "Вырезать", "Копировать", "Вставить"]);
        compare([items[0].enabled, items[1].enabled, items[2].enabled], data.enabled);
        compare(items[3].enabled, field.textInput.canPaste);
        if (data.readOnly)
            compare(items[3].enabled, false);
        compare(items[0].divider, true);
        compare(menu.count, 4);
        // Choosing "Выделить все" selects the text and closes the menu.
        mouseClick(menu.itemAt(0));
        tryCompare(menu, "visible", false, TestSupport.waitMs);
        compare(field.textInput.selectedText, data.text);
        compare(menu.menuItems.length, 0);
    }

    function test_editMenuCopyPaste() {
        const field = create(textFieldComponent, { text: "copied" });
        field.textInput.selectAll();
        mouseClick(field, 200, 30, Qt.RightButton);
        const menu = EM.GlobalDialogs.globalContextMenu;
        tryCompare(menu, "opened", true, TestSupport.waitMs);
        mouseClick(menu.itemAt(2));
        tryCompare(menu, "visible", false, TestSupport.waitMs);
        field.text = "";
        field.forceActiveFocus();
        mouseClick(field, 200, 30, Qt.RightButton);
        tryCompare(menu, "opened", true, TestSupport.waitMs);
        verify(menu.menuItems[3].enabled);
        mouseClick(menu.itemAt(3));
        tryCompare(field, "text", "copied", TestSupport.waitMs);
    }

    function test_passwordFieldHasNoMenu() {
        const field = create(textFieldComponent, { text: "secret", echoMode: TextInput.Password });
        compare(field.textInput.font.family, "Default");
        mouseClick(field, 200, 30, Qt.RightButton);
        wait(100);
        compare(EM.GlobalDialogs.globalContextMenu.visible, false);
        field.echoMode = TextInput.Normal;
        compare(field.textInput.font.family, "Roboto");
    }

    function test_accepted() {
        const field = create(textFieldComponent);
        const spy = acceptedSpy;
        spy.target = field;
        spy.clear();
        field.validator = Qt.createQmlObject("import QtQuick; IntValidator { bottom: 1; top: 99 }", field);
        field.forceActiveFocus();
        keyClick(Qt.Key_Return);
        compare(spy.count, 0);
        keyClick(Qt.Key_5);
        keyClick(Qt.Key_Return);
        compare(spy.count, 1);
    }

    function test_searchFieldClear() {
        const field = create(searchComponent);
        compare(field.label, "Поиск");
        compare(field.clearButton.enabled, false);
        compare(field.rightPadding, 16);
        compare(field.leftPadding, 52);
        field.forceActiveFocus();
        keyClick(Qt.Key_X);
        compare(field.text, "x");
        tryCompare(field.clearButton, "enabled", true, TestSupport.waitMs);
        compare(field.rightPadding, 52);
        clearSpy.target = field;
        clearSpy.clear();
        mouseClick(field.clearButton);
        compare(clearSpy.count, 1);
        compare(field.text, "");
        verify(!field.activeFocus);
        tryCompare(field.clearButton, "enabled", false, TestSupport.waitMs);
        compare(field.rightPadding, 16);
        // Return drops the focus too, and is still reported.
        field.forceActiveFocus();
        keyClick(Qt.Key_Y);
        acceptedSpy.target = field;
        acceptedSpy.clear();
        keyClick(Qt.Key_Return);
        compare(acceptedSpy.count, 1);
        verify(!field.activeFocus);
    }

    // Past the limit the multi-line field keeps the text and turns to the error colour.
    function test_multilineLimit() {
        const field = create(multilineComponent, { characterLimit: 5, text: "12345" });
        compare(field.characterLimitLabel.text, "5 / 5");
        verify(!field.hasError);
        field.text = "123456";
        compare(field.text, "123456");
        compare(field.characterLimitLabel.text, "6 / 5");
        verify(field.hasError);
        tryCompare(field.characterLimitLabel, "color", field.errorColor, TestSupport.waitMs);
        compare(field.background.outlineColor, field.errorColor);
        field.text = "12345";
        verify(!field.hasError);
    }

    function test_multilineGrowsWithLines() {
        const field = create(multilineComponent);
        acceptedSpy.target = field;
        acceptedSpy.clear();
        const oneLine = field.implicitHeight;
        // One line of 16-pixel text and 8 pixels of padding, + 32.
        compare(oneLine, field.input.implicitHeight + 32);
        verify(field.input.implicitHeight > 24);
        field.forceActiveFocus();
        keyClick(Qt.Key_A);
        keyClick(Qt.Key_Return);
        keyClick(Qt.Key_B);
        compare(field.text, "a\nb");
        compare(acceptedSpy.count, 0);
        // Grows by one line.
        tryCompare(field, "implicitHeight", field.input.implicitHeight + 32, TestSupport.waitMs);
        verify(field.implicitHeight > oneLine + 10);
        tryCompare(field.background, "height", field.implicitHeight, TestSupport.waitMs);

        // And grows over time: its own 80 ms may pass before a loaded machine has typed the
        // line, so the growth is slowed to a minute, far past what typing it takes.
        const slow = create(multilineComponent, { heightAnimationDuration: 60000 });
        compare(slow.implicitHeight, oneLine);
        slow.forceActiveFocus();
        keyClick(Qt.Key_A);
        keyClick(Qt.Key_Return);
        keyClick(Qt.Key_B);
        compare(slow.text, "a\nb");
        verify(slow.implicitHeight < oneLine + 10, "the field grew at once");
    }

    Component {
        id: galleryComponent

        RowLayout {
            id: gallery

            property var samples: []

            spacing: 0

            Repeater {
                model: [Material.Light, Material.Dark]

                Pane {
                    id: themePane

                    required property var modelData

                    Material.theme: modelData
                    padding: 16

                    GridLayout {
                        columns: 2
                        columnSpacing: 16
                        rowSpacing: 8

                        Repeater {
                            model: [
                                { style: EM.MaterialStyle.Filled, state: "normal" },
                                { style: EM.MaterialStyle.Outlined, state: "normal" },
                                { style: EM.MaterialStyle.Filled, state: "focused" },
                                { style: EM.MaterialStyle.Outlined, state: "focused" },
                                { style: EM.MaterialStyle.Filled, state: "error" },
                                { style: EM.MaterialStyle.Outlined, state: "error" },
                                { style: EM.MaterialStyle.Filled, state: "disabled" },
                                { style: EM.MaterialStyle.Outlined, state: "disabled" },
                                { style: EM.MaterialStyle.Filled, state: "read-only" },
                                { style: EM.MaterialStyle.Outlined, state: "read-only" }
                            ]

                            EM.TextField {
                                required property var modelData

                                Layout.preferredWidth: 200
                                EM.MaterialStyle.containerStyle: modelData.style
                                label: (modelData.style === EM.MaterialStyle.Filled ? "Filled, " : "Outlined, ")
                                       + modelData.state
                                helperText: modelData.state === "normal" ? "Helper text" : ""
                                errorText: "Error text"
                                text: modelData.state === "normal" ? "" : "Value"
                                characterLimit: modelData.state === "error" ? 20 : -1
                                hasError: modelData.state === "error"
                                enabled: modelData.state !== "disabled"
                                readOnly: modelData.state === "read-only"
                                floatingLabel: modelData.state === "focused" || length > 0
                                // One window has one focus: the focused look is drawn as told,
                                // once the field is complete, as a real focus would come.
                                Component.onCompleted: {
                                    if (modelData.state === "focused")
                                        background.controlHasActiveFocus = true;
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    function test_screenshot() {
        const gallery = create(galleryComponent);
        waitForRendering(gallery, TestSupport.waitMs);
        wait(300);
        verify(TestSupport.screenshot(gallery, "controls-fields"));
    }
}
