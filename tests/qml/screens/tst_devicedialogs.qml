import QtQuick
import QtQuick.Controls
import QtTest
import SortFilterProxyModel 0.2
import blueprints
import controls
import scripts
import TarvikTest 1.0

// The device add and edit dialogs on the live site's models: what the add dialog sends for a
// typed address list, when its button is disabled, what it keeps between openings; what the
// edit dialog shows and sends for one device, for several of a type, and for one that is gone.
TestCase {
    id: testCase

    name: "DeviceDialogs"
    when: windowShown
    visible: true
    width: 1000
    height: 900

    // The end devices' model, with every add request recorded on the way.
    QtObject {
        id: recordingDevices

        property var added: []

        function addDevice(devices, callback, answer) {
            added.push(Clone.clone(devices));
            devicesListModel.addDevice(devices, callback, answer);
        }
        function uidsRead() {
            return devicesListModel.uidsRead();
        }
        function takenOf(devices, before) {
            return devicesListModel.takenOf(devices, before);
        }
    }

    TileFieldListEditDialog {
        id: listEditDialog
    }

    DeviceAddDialog {
        id: addDialog

        devicesModel: recordingDevices
    }

    DeviceEditDialog {
        id: editDialog
    }

    SortFilterProxyModel {
        id: daliGateways

        sourceModel: hostDevicesListModel
        filters: ValueFilter { roleName: "url"; value: "DaliRouter.qml" }
    }

    SortFilterProxyModel {
        id: demoGateways

        sourceModel: hostDevicesListModel
        filters: ValueFilter { roleName: "url"; value: "DemoRouter.qml" }
    }

    SortFilterProxyModel {
        id: daliLamps

        sourceModel: devicesListModel
        filters: ValueFilter { roleName: "url"; value: "DaliLamp.qml" }
        sorters: RoleSorter { roleName: "sort" }
    }

    SortFilterProxyModel {
        id: meters

        sourceModel: devicesListModel
        filters: ValueFilter { roleName: "url"; value: "ElectricMeter.qml" }
        sorters: RoleSorter { roleName: "sort" }
    }

    SortFilterProxyModel {
        id: zones

        sourceModel: zonesListModel
        sorters: RoleSorter { roleName: "sort" }
    }

    function screen() { return addDialog.item; }

    function typeText(text) {
        const field = screen().addressField;
        field.textInput.forceActiveFocus();
        field.textInput.selectAll();
        keyClick(Qt.Key_Delete);
        typeKeys(text);
    }

    function typeKeys(text) {
        for (let i = 0; i < text.length; ++i)
            keyClick(text[i] === " " ? Qt.Key_Space : text[i]);
    }

    function waitForType(url) {
        // The type's form loads its model from the server: slow on a loaded machine. Until the
        // gateway's type list has come, the picker settles on its first entry instead: the
        // choice is made again until it holds.
        tryVerify(function() {
            if (screen().typePicker.selector !== url)
                screen().typePicker.selector = url;
            return screen().model && screen().model.url === url;
        }, TestSupport.waitMs);
    }

    function openAdd(zoneUid) {
        addDialog.openDialog(zoneUid);
        tryVerify(function() { return addDialog.opened && addDialog.item; }, TestSupport.waitMs);
    }

    function closeDialogs() {
        if (addDialog.opened)
            addDialog.reject();
        if (editDialog.opened)
            editDialog.reject();
        tryVerify(function() { return !addDialog.visible && !editDialog.visible; }, TestSupport.waitMs);
    }

    // A DALI gateway makes the site offer a type addressed 0 to 63.
    function initTestCase() {
        hostDevicesListModel.addDevice({"url": "DaliRouter.qml",
                                        "data": {"name": "DALI", "networkAddress": "127.0.0.1:9"}},
                                       function(uids) {});
        tryCompare(daliGateways, "count", 1, TestSupport.waitMs);
        tryVerify(function() { return zones.count > 1; }, TestSupport.waitMs);
    }

    function cleanup() {
        closeDialogs();
    }

    function test_1_addressListAddsInOneRequest() {
        const zoneUid = zones.get(0, "uid");
        const gateway = daliGateways.get(0, "uid");
        openAdd(zoneUid);
        screen().radioPicker.selector = gateway;
        screen().typePicker.selector = "DaliLamp.qml";
        waitForType("DaliLamp.qml");
        verify(screen().addressField.visible);
        compare(screen().addressField.intMax, 63);

        // Texts that stand for no address keep "Добавить" disabled.
        const refused = ["5-3", "70", "5-", "64"];
        for (let i = 0; i < refused.length; ++i) {
            typeText(refused[i]);
            compare(screen().addressField.text, refused[i]);
            verify(!addDialog.positiveButton.enabled, refused[i]);
        }

        typeText("1-3, 5");
        verify(addDialog.positiveButton.enabled);
        compare(addDialog.positiveButton.text, "Добавить");
        recordingDevices.added = [];
        mouseClick(addDialog.positiveButton);
        tryVerify(function() { return !addDialog.visible; }, TestSupport.waitMs);

        compare(recordingDevices.added.length, 1);
        const devices = recordingDevices.added[0];
        compare(devices.map(function(device) { return device.address; }), [1, 2, 3, 5]);
        for (let i = 0; i < devices.length; ++i) {
            compare(devices[i].url, "DaliLamp.qml");
            compare(devices[i].zoneUid, zoneUid);
            compare(devices[i].radioUid, gateway);
            compare(devices[i].version, 1);
            compare(devices[i].data, {"fadeSpeed": 7, "minLevel": 0, "maxLevel": 254});
        }
        // Each device has a map of its own.
        verify(devices[0].data !== devices[1].data);
        tryCompare(daliLamps, "count", 4, TestSupport.waitMs);
        const addresses = [];
        for (let i = 0; i < daliLamps.count; ++i) {
            addresses.push(daliLamps.get(i, "address"));
            compare(daliLamps.get(i, "zoneUid"), zoneUid);
            compare(daliLamps.get(i, "radioUid"), gateway);
        }
        addresses.sort(function(a, b) { return a - b; });
        compare(addresses, [1, 2, 3, 5]);
    }

    // The form is rebuilt for a new type: errors of the old editors do not keep the button off.
    function test_2_typeChangeAfterError() {
        openAdd(zones.get(0, "uid"));
        screen().radioPicker.selector = daliGateways.get(0, "uid");
        screen().typePicker.selector = "DaliLamp.qml";
        waitForType("DaliLamp.qml");
        typeText("7");
        verify(addDialog.positiveButton.enabled);
        const fade = findChild(screen().propertiesEdit, "parameter fadeSpeed").item;
        fade.textInput.forceActiveFocus();
        fade.textInput.selectAll();
        typeKeys("99");
        verify(fade.hasError);
        verify(!addDialog.positiveButton.enabled);

        screen().typePicker.selector = "Dali1LightSensor.qml";
        waitForType("Dali1LightSensor.qml");
        compare(screen().propertiesEdit.errors, []);
        verify(addDialog.positiveButton.enabled);
    }

    // Cancelled and opened again for another zone: the type and the values stay, the address
    // text goes, and the devices go to the new zone.
    function test_3_keepsInputBetweenOpenings() {
        openAdd(zones.get(0, "uid"));
        screen().radioPicker.selector = daliGateways.get(0, "uid");
        screen().typePicker.selector = "DaliLamp.qml";
        waitForType("DaliLamp.qml");
        const fade = findChild(screen().propertiesEdit, "parameter fadeSpeed").item;
        fade.textInput.forceActiveFocus();
        fade.textInput.selectAll();
        typeKeys("3");
        typeText("20");
        mouseClick(addDialog.negativeButton);
        tryVerify(function() { return !addDialog.visible; }, TestSupport.waitMs);

        const otherZone = zones.get(1, "uid");
        openAdd(otherZone);
        compare(screen().model.url, "DaliLamp.qml");
        compare(screen().addressField.text, "");
        compare(screen().propertiesEdit.deviceData.fadeSpeed, 3);
        verify(!addDialog.positiveButton.enabled);
        typeText("20");
        recordingDevices.added = [];
        mouseClick(addDialog.positiveButton);
        tryVerify(function() { return !addDialog.visible; }, TestSupport.waitMs);
        compare(recordingDevices.added.length, 1);
        compare(recordingDevices.added[0].length, 1);
        compare(recordingDevices.added[0][0].zoneUid, otherZone);
        compare(recordingDevices.added[0][0].data.fadeSpeed, 3);
        tryCompare(daliLamps, "count", 5, TestSupport.waitMs);
    }

    function test_4_editOneDevice() {
        const uid = daliLamps.get(0, "uid");
        editDialog.openDialog(uid);
        tryVerify(function() { return editDialog.opened && editDialog.item; }, TestSupport.waitMs);
        const row = devicesListModel.getByUid(uid);
        compare(editDialog.title, row.prettyString);
        const number = findChild(editDialog.item, "editAddressNumber");
        verify(number.visible);
        compare(number.value, row.address);
        compare(number.minimumValue, 0);
        compare(number.maximumValue, 63);
        verify(!findChild(editDialog.item, "editAddressText").visible);
        // The type's function without parameters is one button named after it.
        const blink = findChild(editDialog.item, "function blink");
        verify(blink);
        compare(blink.text, "Моргнуть 3 раза");

        number.textInput.forceActiveFocus();
        number.textInput.selectAll();
        typeKeys("64");
        verify(editDialog.item.hasErrors);
        verify(!editDialog.positiveButton.enabled);
        number.textInput.selectAll();
        typeKeys("40");
        verify(editDialog.positiveButton.enabled);
        mouseClick(editDialog.positiveButton);
        tryVerify(function() { return !editDialog.visible; }, TestSupport.waitMs);
        tryVerify(function() { return devicesListModel.getByUid(uid).address === 40; }, TestSupport.waitMs);
    }

    // Several meters of one type: the type's name with the count, no address field, the address
    // extension neither shown nor sent, so each meter keeps its own.
    function test_5_editSeveralOfOneType() {
        const gateway = demoGateways.get(0, "uid");
        const zoneUid = zones.get(0, "uid");
        devicesListModel.addDevice([{"url": "ElectricMeter.qml", "zoneUid": zoneUid, "address": 40,
                                     "radioUid": gateway, "data": {"rsAddress": 41}}],
                                   function(uids) {});
        tryCompare(meters, "count", 2, TestSupport.waitMs);
        const uids = [meters.get(0, "uid"), meters.get(1, "uid")];
        const rsAddresses = [meters.get(0, "data").rsAddress, meters.get(1, "data").rsAddress];
        verify(rsAddresses[0] !== rsAddresses[1]);

        editDialog.openDialog(uids);
        tryVerify(function() { return editDialog.opened && editDialog.item; }, TestSupport.waitMs);
        verify(editDialog.title.endsWith(" (2 шт.)"), editDialog.title);
        verify(!findChild(editDialog.item, "editAddressNumber").visible);
        verify(!findChild(editDialog.item, "editAddressText").visible);
        const form = findChild(editDialog.item, "editPropertiesEdit");
        verify(!findChild(form, "parameter rsAddress").visible);
        verify(findChild(form, "parameter pollingInterval").visible);
        // Typed as an operator types it: the form sends the fields edited in it.
        const name = findChild(form, "parameter name").item;
        verify(name && name.visible);
        name.textInput.forceActiveFocus();
        name.textInput.selectAll();
        keyClick(Qt.Key_Delete);
        typeKeys("Shop meter");
        mouseClick(editDialog.positiveButton);
        tryVerify(function() { return !editDialog.visible; }, TestSupport.waitMs);

        for (let i = 0; i < 2; ++i) {
            tryVerify(function() { return devicesListModel.getByUid(uids[i]).data.name === "Shop meter"; }, TestSupport.waitMs);
            const row = devicesListModel.getByUid(uids[i]);
            compare(row.radioUid, gateway);
            compare(row.data.rsAddress, rsAddresses[i]);
        }
    }

    // A device that is gone: the title stays, nothing is shown and nothing is sent.
    function test_6_vanishedDevice() {
        const before = editDialog.title;
        const changes = [];
        const original = editDialog.devicesModel;
        editDialog.devicesModel = {
            "getByUid": function(uid) { return original.getByUid(uid); },
            "changeDevice": function(list) { changes.push(list); }
        };
        editDialog.openDialog("{00000000-0000-0000-0000-00000000beef}");
        tryVerify(function() { return editDialog.opened && editDialog.item; }, TestSupport.waitMs);
        compare(editDialog.title, before);
        compare(editDialog.proxyData, undefined);
        verify(!findChild(editDialog.item, "editRadioPicker").visible);
        verify(!findChild(editDialog.item, "editAddressNumber").visible);
        compare(findChild(editDialog.item, "editPropertiesEdit").parameters.length, 0);
        mouseClick(editDialog.positiveButton);
        tryVerify(function() { return !editDialog.visible; }, TestSupport.waitMs);
        editDialog.devicesModel = original;
        compare(changes.length, 0);
    }

    function test_7_wrongArgument() {
        ignoreWarning(/Wrong type of uid 42/);
        editDialog.openDialog(42);
        wait(50);
        verify(!editDialog.visible);
    }

    function test_8_stateTexts_data() {
        const doubles = [];
        for (let i = 0; i < 25; ++i)
            doubles.push(i + 0.5);
        return [
            {tag: "bool true", declaration: {"type": "bool"}, value: true, text: "Да"},
            {tag: "bool other", declaration: {"type": "bool"}, value: 1, text: "Нет"},
            {tag: "choice", declaration: {"type": "choice", "items": ["a", "b", "c"]}, value: 2, text: "c"},
            {tag: "3 doubles", declaration: {"type": "array", "element": {"type": "double"}},
             value: [0.1, 1.123456789012345, 2], text: "0.1,\n1.12345678901,\n2"},
            {tag: "25 doubles", declaration: {"type": "array", "element": {"type": "double"}},
             value: doubles,
             text: doubles.slice(0, 10).join(", ") + "\n" + doubles.slice(10, 20).join(", ") + "\n"
                   + doubles.slice(20).join(", ") + "\n"},
            {tag: "bools", declaration: {"type": "array", "element": {"type": "bool"}},
             value: [true, false], text: "Да,\nНет"},
            {tag: "texts", declaration: {"type": "array", "element": {"type": "string"}},
             value: ["x"], text: "\"x\""},
            {tag: "map", declaration: {"type": "string"}, value: {"a": [1]},
             text: "{\n \"a\": [\n  1\n ]\n}"}
        ];
    }

    function test_8_stateTexts(data) {
        editDialog.openDialog(daliLamps.get(0, "uid"));
        tryVerify(function() { return editDialog.opened && editDialog.item; }, TestSupport.waitMs);
        compare(editDialog.item.stateText(data.declaration, data.value), data.text);
    }
}
