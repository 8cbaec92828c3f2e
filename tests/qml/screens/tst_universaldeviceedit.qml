import QtQuick
import QtTest
import blueprints
import screens
import TarvikTest 1.0

// The parameter form: its editors by declaration, values and defaults, visibility rules,
// hidden fields and the errors it collects; and the serial port menu it uses for ports.
TestCase {
    id: testCase

    name: "UniversalDeviceEdit"
    when: windowShown
    visible: true
    width: 700
    height: 900

    // The server's serial ports as the radio model reports them.
    QtObject {
        id: radioDevicesListModel

        property var availableComPorts: []
        property int updates: 0

        function getAvailableComPorts() { return availableComPorts.slice(); }
        function updateAvailablePorts() { ++updates; }
    }

    TileFieldListEditDialog {
        id: listEditDialog
    }

    UniversalDeviceEdit {
        id: form

        width: 600
    }

    Component {
        id: portMenu

        SerialPortMenu {
            width: 400
        }
    }

    readonly property var modeDeclaration: ({
        "identificator": "mode", "description": "Режим", "defaultValue": 1,
        "definition": {"type": "enum", "items": ["Выключен", "Включен"]}
    })

    function declaration(id, type, extra) {
        const result = {"identificator": id, "description": id, "defaultValue": 0,
                        "definition": {"type": type}};
        for (const key in extra)
            result[key] = extra[key];
        return result;
    }

    function editor(id) {
        for (let i = 0; i < form.children.length; ++i) {
            if (form.children[i].objectName === "parameter " + id)
                return form.children[i];
        }
        return null;
    }

    // Chooses an entry of a menu field as a person does: opens it and clicks the row.
    function pick(menu, index) {
        // The form places new editors at its next polish; until then they overlap.
        waitForRendering(form, TestSupport.waitMs);
        tryVerify(function() { return !menu.popup.visible; }, TestSupport.waitMs);
        // A loaded machine can draw frames before the form settles: the menu is clicked once
        // it stands where it stood at the check before, and again if the click did not open
        // it (a popup that opens is visible at once).
        let last = null;
        tryVerify(function() {
            if (menu.popup.visible)
                return menu.popup.opened && menu.list.itemAtIndex(index) !== null;
            const at = menu.mapToItem(null, 0, 0);
            const still = last !== null && last.x === at.x && last.y === at.y;
            last = at;
            if (still)
                mouseClick(menu);
            return false;
        }, TestSupport.waitMs, "the menu does not open");
        mouseClick(menu.list.itemAtIndex(index));
        tryVerify(function() { return !menu.popup.visible; }, TestSupport.waitMs);
    }

    function init() {
        form.hiddenFields = [];
        form.requiredFields = [];
        form.setDefaultParameters([]);
        radioDevicesListModel.availableComPorts = [];
    }

    function test_visibilityRule_data() {
        return [
            {tag: "true", op: "true", value: 0, compared: 5, shown: true},
            {tag: "false", op: "false", value: 0, compared: 5, shown: false},
            {tag: "== equal", op: "==", value: 1, compared: 1, shown: true},
            {tag: "== text form", op: "==", value: 1, compared: "1", shown: true},
            {tag: "== true is 1", op: "==", value: 1, compared: true, shown: true},
            {tag: "== differs", op: "==", value: 1, compared: 0, shown: false},
            {tag: "= equal", op: "=", value: 2, compared: 2, shown: true},
            {tag: "= differs", op: "=", value: 2, compared: 3, shown: false},
            {tag: "!= differs", op: "!=", value: 1, compared: 0, shown: true},
            {tag: "!= equal", op: "!=", value: 1, compared: "1", shown: false},
            {tag: "< below", op: "<", value: 5, compared: 4, shown: true},
            {tag: "< at", op: "<", value: 5, compared: 5, shown: false},
            {tag: "> above", op: ">", value: 5, compared: 6, shown: true},
            {tag: "> at", op: ">", value: 5, compared: 5, shown: false},
            {tag: "<= at", op: "<=", value: 5, compared: 5, shown: true},
            {tag: "<= above", op: "<=", value: 5, compared: 6, shown: false},
            {tag: ">= at", op: ">=", value: 5, compared: 5, shown: true},
            {tag: ">= below", op: ">=", value: 5, compared: 4, shown: false},
            {tag: "ordering of texts is numeric", op: "<", value: "10", compared: "9", shown: true},
            {tag: "unknown op", op: "~", value: 1, compared: 0, shown: true},
            {tag: "no op", op: undefined, value: 1, compared: 0, shown: true},
            {tag: "no value is 0", op: "==", value: undefined, compared: 0, shown: true}
        ];
    }

    function test_visibilityRule(data) {
        const rule = {"property": "level"};
        if (data.op !== undefined)
            rule.op = data.op;
        if (data.value !== undefined)
            rule.value = data.value;
        form.setDeviceParameters([declaration("level", "integer"),
                                  declaration("speed", "integer", {"visibility": rule})],
                                 {"level": data.compared});
        compare(editor("speed").visible, data.shown);
        verify(editor("level").visible);
    }

    function test_editorChoice_data() {
        return [
            {tag: "void", definition: {"type": "void"}, item: ""},
            {tag: "no type", definition: {"type": ""}, item: ""},
            {tag: "integer", definition: {"type": "integer", "min": 0, "max": 9}, item: "TileFieldNumber"},
            {tag: "double", definition: {"type": "double"}, item: "TileFieldNumber"},
            {tag: "string", definition: {"type": "string"}, item: "TileFieldString"},
            {tag: "enum", definition: {"type": "enum", "items": ["a"]}, item: "TileFieldEnum"},
            {tag: "list", definition: {"type": "list", "listType": "integer"}, item: "TileFieldList"},
            {tag: "bool", definition: {"type": "bool"}, item: "TileFieldBool"},
            {tag: "other", definition: {"type": "color"}, item: "TileFieldDefault"},
            {tag: "interval", definition: {"type": "integer", "inputHint": "interval_ms"},
             item: "MillisecondIntervalSelector"},
            {tag: "serial port", definition: {"type": "string", "inputHint": "serial_port"},
             item: "SerialPortMenu"}
        ];
    }

    function test_editorChoice(data) {
        form.setDefaultParameters([{"identificator": "p", "description": "P", "defaultValue": 1,
                                    "definition": data.definition}]);
        const loader = editor("p");
        verify(loader);
        if (data.item === "") {
            compare(loader.item, null);
            return;
        }
        verify(loader.item);
        verify(String(loader.item).indexOf(data.item) === 0, String(loader.item));
    }

    function test_defaultsAndValues() {
        const declarations = [declaration("a", "integer", {"defaultValue": 3}),
                              declaration("b", "string", {"defaultValue": "x"})];
        form.setDefaultParameters(declarations);
        compare(form.deviceData, {"a": 3, "b": "x"});

        // The given map itself takes the missing defaults.
        const stored = {"a": 7};
        form.setDeviceParameters(declarations, stored);
        compare(stored, {"a": 7, "b": "x"});
        verify(form.deviceData === stored);
        compare(editor("a").item.value, 7);

        // An edit lands in the map under the identificator.
        const number = editor("a").item;
        number.textInput.forceActiveFocus();
        number.textInput.selectAll();
        keyClick(Qt.Key_9);
        compare(form.deviceData.a, 9);
    }

    // An enum choice re-evaluates the rules at once: the dependent editor goes with the 0.
    function test_enumChoiceHidesDependent() {
        form.setDefaultParameters([modeDeclaration,
                                   declaration("brightness", "integer",
                                               {"visibility": {"property": "mode", "op": "==", "value": 1}})]);
        verify(editor("brightness").visible);
        pick(editor("mode").item, 0);
        compare(form.deviceData.mode, 0);
        verify(!editor("brightness").visible);
    }

    function test_hiddenFieldsWin() {
        form.hiddenFields = ["name"];
        form.setDefaultParameters([declaration("name", "string",
                                               {"visibility": {"op": "true"}}),
                                   declaration("other", "string")]);
        verify(!editor("name").visible);
        verify(editor("other").visible);
    }

    function test_errors() {
        const limited = {"type": "integer", "min": 0, "max": 10};
        const guarded = declaration("level", "integer", {"definition": limited,
                                    "visibility": {"property": "mode", "op": "==", "value": 1}});
        form.setDeviceParameters([modeDeclaration, guarded], {"mode": 1, "level": 50});
        // Made in error, the editor reports it at once.
        compare(form.errors, ["level"]);
        verify(form.hasErrors);

        // Hidden by its rule, it keeps its value and its error.
        form.deviceData.mode = 0;
        form.deviceData = form.deviceData;
        verify(!editor("level").visible);
        verify(form.hasErrors);

        form.registerError("level");
        compare(form.errors, ["level"]);
        form.removeError("level");
        verify(!form.hasErrors);
        form.removeError("level");
        compare(form.errors, []);
        form.registerError("level");

        // A rebuild leaves no error of editors that are gone.
        form.setDefaultParameters([declaration("other", "string")]);
        compare(form.errors, []);
        verify(!form.hasErrors);
        form.setDeviceParameters([guarded], {"level": 11});
        compare(form.errors, ["level"]);
        form.setDeviceParameters([guarded], {"level": 10});
        compare(form.errors, []);
    }

    // A secret list comes as the server's mask: shown as it is, no length error, and sent back
    // unchanged unless a new list is entered.
    function test_maskedSecretList() {
        const secret = declaration("password", "list", {"definition": {
            "type": "list", "listType": "integer", "minLength": 6, "maxLength": 6,
            "inputHint": "password"}});
        form.setDeviceParameters([secret], {"password": "********"});
        const field = editor("password").item;
        compare(field.text, "********");
        verify(!field.hasError);
        verify(!form.hasErrors);
        compare(form.deviceData.password, "********");

        // A real list is held to its length again.
        form.setDeviceParameters([secret], {"password": [1, 2]});
        verify(form.hasErrors);
    }

    function test_serialPorts_data() {
        return [
            {tag: "stored port missing", ports: ["ttyS0", "ttyUSB0"], initial: "ttyACM3",
             rows: ["Авто", "ttyS0", "ttyUSB0", "ttyACM3 (нет на сервере)"], selected: 3, port: "ttyACM3"},
            {tag: "stored port present", ports: ["ttyS0", "ttyUSB0"], initial: "ttyUSB0",
             rows: ["Авто", "ttyS0", "ttyUSB0"], selected: 2, port: "ttyUSB0"},
            {tag: "nothing", ports: [], initial: "",
             rows: ["Авто"], selected: 0, port: ""},
            {tag: "ports, none stored", ports: ["ttyS0"], initial: "",
             rows: ["Авто", "ttyS0"], selected: 0, port: ""}
        ];
    }

    function test_serialPorts(data) {
        radioDevicesListModel.availableComPorts = data.ports;
        const menu = createTemporaryObject(portMenu, testCase, {"initialPort": data.initial});
        verify(menu);
        const rows = [];
        for (let i = 0; i < menu.model.count; ++i)
            rows.push(menu.model.get(i).text);
        compare(rows, data.rows);
        compare(menu.selectedIndex, data.selected);
        tryCompare(menu, "selectedPort", data.port, TestSupport.waitMs);
        verify(radioDevicesListModel.updates > 0);
    }

    // A selected port that leaves the server keeps its row, marked, while the menu lives.
    function test_serialPortLeaves() {
        radioDevicesListModel.availableComPorts = ["ttyS0", "ttyUSB0"];
        const menu = createTemporaryObject(portMenu, testCase, {"initialPort": "ttyUSB0"});
        compare(menu.count, 3);
        radioDevicesListModel.availableComPorts = ["ttyS0"];
        compare(menu.count, 3);
        compare(menu.model.get(1).text, "ttyS0");
        compare(menu.model.get(2).text, "ttyUSB0 (нет на сервере)");
        tryCompare(menu, "selectedPort", "ttyUSB0", TestSupport.waitMs);
        compare(menu.selectedText, "ttyUSB0 (нет на сервере)");
    }

    function test_serialPortsComeLater_data() {
        return [
            {tag: "stored port not listed", initial: "/dev/ttyS9", ports: ["ttyS0", "ttyS1"],
             before: ["Авто", "/dev/ttyS9 (нет на сервере)"],
             after: ["Авто", "ttyS0", "ttyS1", "/dev/ttyS9 (нет на сервере)"], selected: 3},
            {tag: "stored port listed last", initial: "ttyS1", ports: ["ttyS0", "ttyS1"],
             before: ["Авто", "ttyS1 (нет на сервере)"], after: ["Авто", "ttyS0", "ttyS1"], selected: 2},
            {tag: "stored port listed first", initial: "ttyS0", ports: ["ttyS0", "ttyS1"],
             before: ["Авто", "ttyS0 (нет на сервере)"], after: ["Авто", "ttyS0", "ttyS1"], selected: 1},
            {tag: "none stored", initial: "", ports: ["ttyS0"], before: ["Авто"],
             after: ["Авто", "ttyS0"], selected: 0}
        ];
    }

    // The server's ports come after the menu was made (its first answer, or a port plugged
    // in): the stored port stays selected by its name, where the row it stood in once took
    // the first port the server listed.
    function test_serialPortsComeLater(data) {
        radioDevicesListModel.availableComPorts = [];
        const menu = createTemporaryObject(portMenu, testCase, {"initialPort": data.initial});
        verify(menu);
        const rows = () => {
            const texts = [];
            for (let i = 0; i < menu.model.count; ++i)
                texts.push(menu.model.get(i).text);
            return texts;
        };
        compare(rows(), data.before);
        compare(menu.selectedPort, data.initial);
        radioDevicesListModel.availableComPorts = data.ports;
        compare(rows(), data.after);
        compare(menu.selectedIndex, data.selected);
        compare(menu.selectedPort, data.initial);
        compare(menu.selectedText, data.after[data.selected]);
    }

    // The form's port editor writes the chosen port's name, and the empty text for none.
    function test_serialPortEditorWrites() {
        radioDevicesListModel.availableComPorts = ["ttyS0", "ttyS1"];
        form.setDeviceParameters([declaration("port", "string", {"definition": {"type": "string",
                                                                  "inputHint": "serial_port"}})],
                                 {"port": "ttyS1"});
        const menu = editor("port").item;
        compare(menu.selectedIndex, 2);
        compare(menu.model.get(0).text, "Не выбран");
        pick(menu, 1);
        compare(form.deviceData.port, "ttyS0");
        pick(menu, 0);
        compare(form.deviceData.port, "");
    }

    function test_requiredConnection_data() {
        const address = declaration("networkAddress", "string", {"definition": {"type": "string"}});
        const port = declaration("port", "string", {"definition": {"type": "string",
                                                                   "inputHint": "serial_port"}});
        return [
            {tag: "address required, empty", parameter: address, value: "", required: true,
             hidden: false, error: true},
            {tag: "address required, blanks", parameter: address, value: "  ", required: true,
             hidden: false, error: true},
            {tag: "address required, given", parameter: address, value: "10.0.0.7", required: true,
             hidden: false, error: false},
            {tag: "address not required, empty", parameter: address, value: "", required: false,
             hidden: false, error: false},
            {tag: "address required, hidden", parameter: address, value: "", required: true,
             hidden: true, error: false},
            {tag: "port required, none", parameter: port, value: "", required: true,
             hidden: false, error: true},
            {tag: "port required, chosen", parameter: port, value: "ttyS1", required: true,
             hidden: false, error: false},
            {tag: "port not required, none", parameter: port, value: "", required: false,
             hidden: false, error: false}
        ];
    }

    // A gateway's address or port that must be given is in error while it is empty, and says
    // what is missing; a hidden one is not sent and so need not be given.
    function test_requiredConnection(data) {
        radioDevicesListModel.availableComPorts = ["ttyS0", "ttyS1"];
        const id = data.parameter.identificator;
        form.requiredFields = data.required ? [id] : [];
        form.hiddenFields = data.hidden ? [id] : [];
        const values = {};
        values[id] = data.value;
        form.setDeviceParameters([data.parameter], values);
        const field = editor(id).item;
        verify(field);
        tryCompare(field, "hasError", data.error, TestSupport.waitMs);
        compare(form.hasErrors, data.error);
        if (data.error)
            compare(field.errorText, id === "port" ? "Выберите порт, через который работает шлюз"
                                                   : "Укажите сетевой адрес, к которому подключается шлюз");
    }

    // Chosen or cleared, the port's mark follows the menu.
    function test_requiredPortFollowsTheChoice() {
        radioDevicesListModel.availableComPorts = ["ttyS0"];
        form.requiredFields = ["port"];
        form.setDeviceParameters([declaration("port", "string", {"definition": {"type": "string",
                                                                  "inputHint": "serial_port"}})],
                                 {"port": ""});
        const menu = editor("port").item;
        verify(menu.hasError);
        verify(form.hasErrors);
        pick(menu, 1);
        verify(!menu.hasError);
        verify(!form.hasErrors);
        pick(menu, 0);
        verify(menu.hasError);
        compare(form.errors, ["port"]);
    }

    function test_takeValueKeepsEditor_data() {
        const interval = declaration("timeout", "integer", {"definition": {"type": "integer",
                                                            "inputHint": "interval_ms"}});
        return [
            {tag: "choice", parameter: declaration("parity", "enum", {"definition": {"type": "enum",
                 "items": ["Нет", "Чёт", "Нечет"]}}), value: 0, taken: 2, property: "selectedIndex",
             shown: 2, typed: undefined, opens: true},
            {tag: "yes or no", parameter: declaration("repeat", "bool", {"definition": {"type": "bool"}}),
             value: false, taken: true, property: "selectedIndex", shown: 1, typed: undefined, opens: true},
            {tag: "number", parameter: declaration("speed", "integer"), value: 9600, taken: 19200,
             property: "value", shown: 19200, typed: 4800, opens: false},
            {tag: "text", parameter: declaration("name", "string", {"definition": {"type": "string"}}),
             value: "Шина", taken: "Шина 2", property: "text", shown: "Шина 2", typed: "Шин", opens: false},
            {tag: "network address", parameter: declaration("networkAddress", "string",
                                                            {"definition": {"type": "string"}}),
             value: "10.0.0.1", taken: "10.0.0.2:502", property: "text", shown: "10.0.0.2:502",
             typed: "10.0.0.", opens: false},
            {tag: "interval", parameter: interval, value: 1000, taken: 60000, property: "milliseconds",
             shown: 60000, typed: 2000, opens: false},
            {tag: "serial port", parameter: declaration("port", "string", {"definition": {"type": "string",
                 "inputHint": "serial_port"}}), value: "ttyS0", taken: "ttyS1", property: "selectedPort",
             shown: "ttyS1", typed: undefined, opens: true}
        ];
    }

    // Another station's value goes into the editor it is shown in: the editor keeps its item
    // (an open menu stays open and usable) and shows the value, also where the operator's
    // typing had cut the field from the form's value and come back to it.
    function test_takeValueKeepsEditor(data) {
        radioDevicesListModel.availableComPorts = ["ttyS0", "ttyS1"];
        const id = data.parameter.identificator;
        const values = {};
        values[id] = data.value;
        form.setDeviceParameters([data.parameter], values);
        const loader = editor(id);
        const item = loader.item;
        verify(item);
        if (data.typed !== undefined) {
            const before = item[data.property];
            item[data.property] = data.typed;
            item[data.property] = before;
        }
        if (data.opens) {
            item.popup.open();
            tryCompare(item.popup, "opened", true, TestSupport.waitMs);
        }
        form.takeValue(id, data.taken);
        verify(loader.item === item, "the editor was made anew");
        compare(item[data.property], data.shown);
        compare(form.shownData()[id], data.taken);
        if (data.opens) {
            verify(item.popup.visible);
            item.popup.close();
            tryCompare(item.popup, "visible", false, TestSupport.waitMs);
        }
    }
}
