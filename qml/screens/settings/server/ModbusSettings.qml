import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import Fluid.Core as FluidCore
import SortFilterProxyModel 0.2
import VuraroduRozovedo as EM
import ModbusMappingListModel 1.0
import Backend 1.0
import Errors 1.0
import FrontendSettings 1.0
import controls 1.0

// The server's Modbus TCP server and its register map. Every edit lands in the shared
// ModbusMappingListModel at once and stays local until onSave(). The readings the page makes
// by itself (on creation, when shown again, on reconnection) and the save's own reading take
// what another station saved into every field and entry not edited here and keep the unsaved
// edits; the page says when the server's map changed in what is edited here, with a button
// that takes the server's, and the save says when it writes an edit over another station's
// change. The host's refresh takes the server's map in any case. `saved()` follows only the server's
// acceptance, never the sending, and only where its Modbus TCP server then serves the map: a
// map it took but cannot listen for is said as an error, and the page shows why beside the
// settings; that, a map not read back and a refused or unanswered save end in `failed()`.
// An address, port or unit id that is none stays in its field, marked, and saving waits for
// it; such a text is an edit of the page as any other. Saving waits for the connected server's
// first map.
Column {
    id: page

    readonly property alias entryDialog: entryDialog
    readonly property alias entries: sortedEntries
    readonly property alias addressField: addressField
    readonly property alias portField: portField
    readonly property alias deviceIdField: deviceIdField
    // The host offers saving only once the connected server's map has been read: before,
    // the page holds the defaults or another server's map.
    readonly property bool saveEnabled: ModbusMappingListModel.received
    // The edits live in the shared model, which outlives the page; a number typed out of its
    // range stays in its field alone, and is an edit all the same.
    readonly property bool hasUnsavedEdits: ModbusMappingListModel.hasEdits || keepsTypedNumber
    readonly property bool keepsTypedNumber: portField.keepsTypedText || deviceIdField.keepsTypedText

    // The edits go at once, the copy back to the server's map as last read: a change of
    // connection right after it finds no edits left. The server is read again for its latest.
    function discardEdits() {
        ModbusMappingListModel.takeServerMapping();
        showModel();
        ModbusMappingListModel.reload();
    }

    // The model's settings in their fields, over what was typed there: where the user asks
    // for the server's map. A reading by itself leaves a typed or kept text alone.
    function showModel() {
        addressField.text = ModbusMappingListModel.address;
        portField.setValue(ModbusMappingListModel.port);
        deviceIdField.setValue(ModbusMappingListModel.deviceId);
    }

    // A reading's text for the address field, but not over what the user is typing there:
    // the field shows it once the user leaves it.
    function showReadAddress() {
        if (!addressField.activeFocus && addressField.text !== ModbusMappingListModel.address)
            addressField.text = ModbusMappingListModel.address;
    }

    signal saved()
    // The save ended without the map kept in effect; the page has said why.
    signal failed(string message)

    // The register as the Modbus tables number it: the table's digit and five digits.
    function formatRegisterAddress(modelType, address) {
        let prefix = "?";
        if (modelType === ModbusMappingListModel.TypeZone)
            prefix = "4";
        else if (modelType === ModbusMappingListModel.TypeProperty)
            prefix = "3";
        else if (modelType === ModbusMappingListModel.TypeButton)
            prefix = "0";
        return prefix + ("00000" + address).slice(-5);
    }

    function onSave() {
        if (!ModbusMappingListModel.received)
            return false;
        if (ModbusMappingListModel.hasInvalid || addressField.hasError || portField.hasError
                || deviceIdField.hasError) {
            Errors.logError("modbus_settings_error",
                            qsTr("Настройки Modbus содержат ошибки, невозможно сохранить"));
            return false;
        }
        return ModbusMappingListModel.save();
    }

    function refresh() {
        showModel();
        ModbusMappingListModel.reload();
    }

    // A reading the page makes by itself: unsaved edits stay.
    function reread() {
        ModbusMappingListModel.update();
    }

    // The type of an "array" parameter's elements; empty for any other parameter.
    function elementType(parameter) {
        return parameter && parameter.type === "array" && parameter.element && parameter.element.type
                ? String(parameter.element.type) : "";
    }

    // The state parameter of the device type that the entry reads; null when unknown.
    function parameterOf(device, identificator) {
        if (!device || !device.typeInfo || !device.typeInfo.state)
            return null;
        const state = Array.from(device.typeInfo.state);
        for (let i = 0; i < state.length; ++i) {
            if (String(state[i].identificator) === identificator)
                return state[i];
        }
        return null;
    }

    function targetModel(type) {
        if (type === ModbusMappingListModel.TypeZone)
            return zonesListModel;
        if (type === ModbusMappingListModel.TypeButton)
            return buttonsListModel;
        return devicesListModel;
    }

    // The row's text from the zone, button or device it binds (a map of its roles, or null).
    function entryText(type, target) {
        if (!target || Object.keys(target).length === 0)
            return qsTr("<Нет данных>");
        if (type === ModbusMappingListModel.TypeZone)
            return qsTr("Зона") + ": " + target.title;
        if (type === ModbusMappingListModel.TypeButton)
            return qsTr("Кнопка") + ": " + target.name;
        return String(target.prettyString);
    }

    function entrySubText(entry, target) {
        if (entry.type === ModbusMappingListModel.TypeZone)
            return qsTr("[Режим: uint8 | Мощность: uint8]") + ": uint16";
        if (entry.type === ModbusMappingListModel.TypeButton)
            return qsTr("Флаг: 1 бит");
        if (!target || Object.keys(target).length === 0)
            return qsTr("<Нет данных>");
        const parameter = parameterOf(target, String(entry.property));
        if (!parameter)
            return "";
        let text = String(parameter.description);
        if (parameter.type === "array")
            text += " [" + entry.arrayIndex + "]";
        return text + ": " + entry.castString;
    }

    // The map's rows in the order shown, for the spreadsheet.
    function exportRows() {
        const rows = [];
        for (let row = 0; row < sortedEntries.count; ++row) {
            const entry = sortedEntries.get(row);
            const target = targetModel(entry.type).getByUid(String(entry.uid));
            let start = entry.address;
            let end = entry.address + entry.span - 1;
            let type = "1 bit";
            let name = entryText(entry.type, target);
            if (entry.type === ModbusMappingListModel.TypeZone) {
                start += 400000;
                end += 400000;
                type = "uint16";
            } else if (entry.type === ModbusMappingListModel.TypeProperty) {
                start += 300000;
                end += 300000;
                type = String(entry.castString);
                name += "; ";
                const parameter = parameterOf(target, String(entry.property));
                if (parameter) {
                    name += parameter.description;
                    if (parameter.type === "array")
                        name += " [" + entry.arrayIndex + "]";
                }
            }
            rows.push({ "start": start, "end": end, "type": type, "name": name });
        }
        return rows;
    }

    function exportMap() {
        const path = ModbusMappingListModel.exportToExcelFile(exportRows());
        if (path === "") {
            snackbar.open(qsTr("Не удалось сохранить карту Modbus"));
        } else if (FrontendSettings.kioskModeEnabled) {
            snackbar.open(qsTr("Карта Modbus сохранена в '%1'").arg(path));
        } else {
            snackbar.open(qsTr("Карта Modbus сохранена в '%1'").arg(path), 4000, qsTr("Открыть"),
                          function () {
                              // "file:///" and the path without its own leading slash: a Unix
                              // path would otherwise make a URL of the host-less path "//tmp/…".
                              EM.QmlFileDialogHelper.openFileExternally(
                                          "file:///" + path.replace(/^\/+/, ""));
                          });
        }
    }

    function editEntry(sortedRow) {
        editObserver.itemIndex = sortedEntries.mapToSource(sortedRow);
        entryDialog.open();
    }

    function addEntry() {
        editObserver.itemIndex = -1;
        entryDialog.open();
    }

    objectName: "modbusSettings"
    spacing: 16

    Component.onCompleted: reread()
    onVisibleChanged: {
        if (visible)
            reread();
    }

    // The server publishes no map: while the page is shown it reads the map again now and
    // then, so that another station's save reaches the fields not edited here. No reading puts
    // its values over what the user is typing (see the fields' handlers below); the timer
    // rests meanwhile all the same.
    Timer {
        objectName: "modbusRereadTimer"
        interval: 3000
        repeat: true
        running: page.visible && ModbusMappingListModel.received && !page.keepsTypedNumber
        onTriggered: page.reread()
    }

    // Names the fields of a clash as every editor does.
    FieldMerge {
        id: fieldNames
        editor: "Modbus map"

        active: false
        labels: ({ "enabled": qsTr("Modbus включен"), "bindAddress": qsTr("IP-адрес"), "port": qsTr("TCP порт"),
                   "deviceId": qsTr("ID устройства"), "items": qsTr("Карта регистров") })
    }

    Connections {
        target: Backend

        function onStatusChanged() {
            if (Backend.status === Backend.Connected)
                page.reread();
        }
    }

    Connections {
        target: ModbusMappingListModel

        function onSaved() { page.saved(); }
        function onSavedOverOtherStation(clashes) {
            if (typeof snackbar !== "undefined" && snackbar)
                snackbar.open(qsTr("Карта Modbus: сохранено вместо изменений другой станции (%1)")
                              .arg(fieldNames.labelsOf(clashes)), 8000);
        }
        function onNotSaved(reason) {
            Errors.logError("modbus_not_saved", reason);
            page.failed("");
        }
        function onSavedNotServed(error) {
            Errors.logError("modbus_not_listening",
                            qsTr("Настройки Modbus сохранены, но не действуют. %1").arg(error));
            page.failed("");
        }
        function onSavedNotReadBack() {
            Errors.logError("modbus_not_read_back",
                            qsTr("Настройки Modbus сохранены, но сервер не ответил на их чтение: действуют ли они, неизвестно. Обновите страницу позже"));
            page.failed("");
        }
        // The reason is in the server's error report.
        function onSaveRefused() { page.failed(""); }
        // The fields follow the model, but a reading that lands while the user types in a
        // field (or has emptied it) leaves that text alone: the digits typed next would join
        // the read number ("7" put back into an emptied field made "78" of a typed "8").
        // The discard, the refresh and "Загрузить с сервера" drop the kept texts first.
        function onAddressChanged() { page.showReadAddress(); }
        function onPortChanged() { portField.takeValue(ModbusMappingListModel.port); }
        function onDeviceIdChanged() { deviceIdField.takeValue(ModbusMappingListModel.deviceId); }
    }

    EM.ModelItemObserver {
        id: editObserver

        sourceModel: ModbusMappingListModel
        itemIndex: -1
    }

    SortFilterProxyModel {
        id: sortedEntries

        sourceModel: ModbusMappingListModel
        sorters: [
            RoleSorter { roleName: "type"; sortOrder: Qt.DescendingOrder },
            RoleSorter { roleName: "address" }
        ]
    }

    Row {
        id: serverChangedNote

        objectName: "modbusServerChanged"
        width: page.width
        spacing: 16
        visible: ModbusMappingListModel.serverChanged

        FluidControls.Icon {
            id: serverChangedIcon

            anchors.verticalCenter: parent.verticalCenter
            name: "alert/warning"
            color: Material.color(Material.Orange, Material.Shade700)
        }
        Controls.Label {
            objectName: "modbusServerChangedText"
            width: parent.width - serverChangedIcon.width - takeServerButton.width - 2 * parent.spacing
            anchors.verticalCenter: parent.verticalCenter
            wrapMode: Text.Wrap
            text: qsTr("Карта Modbus изменена на другой станции в том, что вы правите (%1). Ваши изменения остались; сохранение запишет их вместо изменений другой станции.")
                  .arg(fieldNames.labelsOf(ModbusMappingListModel.clashes))
        }
        Controls.Button {
            id: takeServerButton

            objectName: "modbusTakeServer"
            anchors.verticalCenter: parent.verticalCenter
            flat: true
            highlighted: true
            text: qsTr("Загрузить с сервера")
            onClicked: {
                ModbusMappingListModel.takeServerMapping();
                page.showModel();
            }
        }
    }

    Row {
        id: notListeningNote

        objectName: "modbusNotListening"
        width: page.width
        spacing: 16
        visible: ModbusMappingListModel.serverError !== ""

        FluidControls.Icon {
            id: notListeningIcon

            anchors.verticalCenter: parent.verticalCenter
            name: "alert/error"
            color: Material.color(Material.Red, Material.Shade500)
        }
        Controls.Label {
            objectName: "modbusNotListeningText"
            width: parent.width - notListeningIcon.width - parent.spacing
            anchors.verticalCenter: parent.verticalCenter
            wrapMode: Text.Wrap
            color: Material.color(Material.Red, Material.Shade500)
            text: ModbusMappingListModel.serverError
        }
    }

    EM.CheckBox {
        id: enabledBox

        objectName: "modbusEnabled"
        width: page.width
        text: qsTr("Modbus включен")
        onCheckedChanged: ModbusMappingListModel.enabled = checked

        // A Connections object has an "enabled" of its own, so this one follows the model here.
        Binding on checked {
            value: ModbusMappingListModel.enabled
            restoreMode: Binding.RestoreNone
        }
    }

    EM.TextField {
        id: addressField

        objectName: "modbusAddress"
        width: page.width
        label: qsTr("IP-адрес")
        helperText: qsTr("Позволяет ограничить Modbus сервер только для определенных сетевых интерфейсов")
        text: ModbusMappingListModel.address
        // No validator: one would drop the keys that make the text no address ("999" would
        // read "99"), where the field is to show what was typed and say what is wrong.
        hasError: !ModbusMappingListModel.usableAddress(text)
        errorText: qsTr("IPv4-адрес (четыре числа от 0 до 255 через точку) или IPv6-адрес")
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        onTextChanged: ModbusMappingListModel.address = text
        // The binding gives the first text and goes: it would put each reading over the typed
        // text. The readings come through the model's handlers.
        Component.onCompleted: text = ModbusMappingListModel.address
        onActiveFocusChanged: {
            if (!activeFocus)
                page.showReadAddress();
        }
    }

    EM.Spinbox {
        id: portField

        objectName: "modbusPort"
        width: page.width
        label: qsTr("TCP порт")
        helperText: qsTr("По умолчанию 502")
        minimumValue: 1
        maximumValue: 65535
        clampsTyped: false
        value: ModbusMappingListModel.port
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        onValueChanged: ModbusMappingListModel.port = value
        // The binding gives the first value and goes: it would put each reading over a kept
        // typed text. The readings come through the model's handlers.
        Component.onCompleted: value = ModbusMappingListModel.port
    }

    EM.Spinbox {
        id: deviceIdField

        objectName: "modbusDeviceId"
        width: page.width
        label: qsTr("ID устройства")
        minimumValue: 0
        maximumValue: 255
        clampsTyped: false
        value: ModbusMappingListModel.deviceId
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        onValueChanged: ModbusMappingListModel.deviceId = value
        // The binding gives the first value and goes: it would put each reading over a kept
        // typed text. The readings come through the model's handlers.
        Component.onCompleted: value = ModbusMappingListModel.deviceId
    }

    Column {
        width: page.width

        Item {
            width: parent.width
            height: exportButton.implicitHeight

            Controls.Button {
                id: exportButton

                objectName: "modbusExport"
                anchors.right: parent.right
                anchors.rightMargin: 24
                flat: true
                highlighted: true
                icon.source: FluidControls.Utils.iconUrl("editor/insert_drive_file")
                text: qsTr("Сохранить карту как .xlsx файл")
                onClicked: page.exportMap()
            }
        }

        Repeater {
            model: sortedEntries

            delegate: FluidControls.ListItem {
                id: entryRow

                required property var model
                required property int index
                readonly property bool valid: model.isValid
                readonly property color registerColor: valid ? Material.primaryTextColor
                                                             : Material.color(Material.Red, Material.Shade500)

                objectName: "modbusRow " + index
                width: page.width
                showDivider: true
                text: page.entryText(model.type, rowTarget.item)
                subText: page.entrySubText(model, rowTarget.item)
                onClicked: page.editEntry(index)

                EM.ModelItemObserver {
                    id: rowTarget

                    sourceModel: page.targetModel(entryRow.model.type)
                    followRoleName: "uid"
                    followValue: entryRow.model.uid
                    roles: entryRow.model.type === ModbusMappingListModel.TypeProperty
                           ? ["prettyString", "typeInfo"]
                           : entryRow.model.type === ModbusMappingListModel.TypeZone ? ["title"] : ["name"]
                }

                leftItem: Column {
                    width: 64

                    Controls.Label {
                        objectName: "modbusFirstRegister"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        color: entryRow.registerColor
                        text: page.formatRegisterAddress(entryRow.model.type, entryRow.model.address)
                    }
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 2
                        height: 8
                        visible: entryRow.model.span > 1
                        color: entryRow.valid ? Material.secondaryTextColor
                                              : Material.color(Material.Red, Material.Shade500)
                    }
                    Controls.Label {
                        objectName: "modbusLastRegister"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        visible: entryRow.model.span > 1
                        color: entryRow.registerColor
                        text: page.formatRegisterAddress(entryRow.model.type,
                                                         entryRow.model.address + entryRow.model.span - 1)
                    }
                }

                rightItem: FluidControls.ToolButton {
                    objectName: "modbusRemove"
                    icon.source: FluidControls.Utils.iconUrl("action/delete")
                    onClicked: ModbusMappingListModel.remove(sortedEntries.mapToSource(entryRow.index))
                }
            }
        }

        Controls.Button {
            objectName: "modbusAdd"
            anchors.horizontalCenter: parent.horizontalCenter
            flat: true
            highlighted: true
            icon.source: FluidControls.Utils.iconUrl("content/add")
            text: qsTr("Добавить")
            onClicked: page.addEntry()
        }
    }

    EM.Dialog {
        id: entryDialog

        objectName: "modbusEntryDialog"
        title: qsTr("Настройка регистра")
        // A register or an element index that is none stays in its field, marked, until it is
        // mended: OK waits for it.
        positiveButton.enabled: item ? !item.startField.hasError
                                       && !(item.arrayIndexField.visible && item.arrayIndexField.hasError)
                                       && !(item.multiplierField.visible && item.multiplierField.hasError)
                                     : false
        implicitWidth: 512
        // The content takes the dialog's width, so the dialog cannot size itself from it.
        width: parent ? Math.min(implicitWidth, parent.width - FluidCore.Device.gridUnit) : implicitWidth

        Column {
            id: form

            readonly property int binding: bindingField.selectedIndex
            readonly property int entryType: binding === 0 ? ModbusMappingListModel.TypeZone
                                           : binding === 1 ? ModbusMappingListModel.TypeProperty
                                                           : ModbusMappingListModel.TypeButton
            // The parameters of the chosen device's type that a register can carry.
            readonly property var parameters: {
                const device = targetObserver.item;
                if (binding !== 1 || !device || !device.typeInfo || !device.typeInfo.state)
                    return [];
                const numeric = ["int", "double", "bool"];
                return Array.from(device.typeInfo.state).filter(function (parameter) {
                    return numeric.indexOf(parameter.type) >= 0
                            || numeric.indexOf(page.elementType(parameter)) >= 0;
                });
            }
            readonly property var parameter: parameterField.selectedIndex >= 0
                                             && parameterField.selectedIndex < parameters.length
                                             ? parameters[parameterField.selectedIndex] : null
            readonly property bool boolParameter: parameter !== null
                                                  && (parameter.type === "bool"
                                                      || page.elementType(parameter) === "bool")
            readonly property alias startField: startField
            readonly property alias bindingField: bindingField
            readonly property alias targetField: targetField
            readonly property alias parameterField: parameterField
            readonly property alias castField: castField
            readonly property alias multiplierField: multiplierField
            readonly property alias arrayIndexField: arrayIndexField

            // The entry as the dialog opened on it, which the edit is for: a reading that comes
            // meanwhile may move it to another row.
            property var openedEntry: null

            function aboutToShow() {
                const entry = editObserver.item;
                openedEntry = entry ? entry : null;
                if (!entry) {
                    startField.value = ModbusMappingListModel.nextUnusedAddress();
                    return;
                }
                startField.value = entry.address;
                bindingField.selectedIndex = entry.type === ModbusMappingListModel.TypeZone ? 0
                                           : entry.type === ModbusMappingListModel.TypeProperty ? 1 : 2;
                const row = targetObserver.indexByField("uid", String(entry.uid));
                if (row >= 0)
                    targetField.selectedIndex = row;
                if (entry.type !== ModbusMappingListModel.TypeProperty)
                    return;
                for (let i = 0; i < parameters.length; ++i) {
                    if (String(parameters[i].identificator) === String(entry.property)) {
                        parameterField.selectedIndex = i;
                        break;
                    }
                }
                castField.selectedIndex = entry.cast;
                arrayIndexField.value = entry.arrayIndex;
                multiplierField.value = entry.multiplier;
            }

            function accept() {
                const target = targetObserver.item;
                if (!target)
                    return;
                let properties = {};
                if (entryType === ModbusMappingListModel.TypeProperty) {
                    if (!parameter)
                        return;
                    properties = {
                        "property": String(parameter.identificator),
                        "cast": boolParameter ? ModbusMappingListModel.CastToUInt16 : castField.selectedIndex,
                        "arrayIndex": arrayIndexField.value,
                        "multiplier": multiplierField.value
                    };
                }
                const uid = String(target.uid);
                console.log("Modbus register", startField.value, entryType, uid, JSON.stringify(properties));
                if (!openedEntry) {
                    ModbusMappingListModel.add(startField.value, entryType, uid, properties);
                    return;
                }
                const row = ModbusMappingListModel.rowOfEntry(openedEntry);
                if (row < 0) {
                    snackbar.open(qsTr("Запись карты изменилась на сервере, изменение не применено"));
                    return;
                }
                ModbusMappingListModel.change(row, startField.value, entryType, uid, properties);
            }

            width: entryDialog.availableWidth
            spacing: 16

            EM.Spinbox {
                id: startField

                objectName: "modbusStartRegister"
                width: parent.width
                label: qsTr("Начальный регистр")
                minimumValue: 0
                maximumValue: 65535
                clampsTyped: false
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }

            EM.MenuField {
                id: bindingField

                objectName: "modbusBinding"
                width: parent.width
                label: qsTr("Привязка")
                model: [qsTr("Зона"), qsTr("Устройство"), qsTr("Кнопка")]
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }

            EM.MenuFieldWithSearch {
                id: targetField

                objectName: "modbusTarget"
                width: parent.width
                label: bindingField.selectedText
                textRole: form.binding === 1 ? "prettyString" : form.binding === 0 ? "title" : "name"
                model: form.binding === 0 ? sortedZones : form.binding === 1 ? sortedDevices : sortedButtons
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                onModelChanged: selectedIndex = 0
                onCountChanged: {
                    if (selectedIndex < 0 || selectedIndex >= count)
                        selectedIndex = 0;
                }
            }

            SortFilterProxyModel {
                id: sortedZones

                sourceModel: zonesListModel
                sorters: RoleSorter { roleName: "sort" }
            }
            SortFilterProxyModel {
                id: sortedDevices

                sourceModel: devicesListModel
                sorters: RoleSorter { roleName: "sort" }
            }
            SortFilterProxyModel {
                id: sortedButtons

                sourceModel: buttonsListModel
                sorters: RoleSorter { roleName: "sort" }
            }

            EM.ModelItemObserver {
                id: targetObserver

                sourceModel: targetField.model
                itemIndex: targetField.selectedIndex
                roles: ["typeInfo", "uid"]
            }

            EM.MenuField {
                id: parameterField

                objectName: "modbusParameter"
                width: parent.width
                visible: form.binding === 1
                label: qsTr("Свойство")
                textRole: "description"
                model: form.parameters
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                onModelChanged: {
                    if (selectedIndex >= form.parameters.length)
                        selectedIndex = 0;
                }
            }

            Column {
                width: parent.width
                spacing: 16
                visible: form.entryType === ModbusMappingListModel.TypeProperty && form.parameter !== null

                EM.MenuField {
                    id: castField

                    objectName: "modbusCast"
                    width: parent.width
                    visible: !form.boolParameter
                    label: qsTr("Преобразовать к типу")
                    model: ["float64", "float32", "int64", "int32", "uint32", "int16", "uint16"]
                    selectedIndex: ModbusMappingListModel.CastToInt16
                    EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                }

                EM.Spinbox {
                    id: multiplierField

                    objectName: "modbusMultiplier"
                    width: parent.width
                    visible: !form.boolParameter
                    label: qsTr("Множитель")
                    decimals: 16
                    value: 1
                    EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                }

                EM.Spinbox {
                    id: arrayIndexField

                    objectName: "modbusArrayIndex"
                    width: parent.width
                    visible: form.parameter !== null && form.parameter.type === "array"
                    label: qsTr("Индекс элемента массива")
                    minimumValue: 0
                    clampsTyped: false
                    EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                }
            }

            Controls.Label {
                width: parent.width
                textFormat: Text.RichText
                horizontalAlignment: Text.AlignJustify
                wrapMode: Text.Wrap
                color: Material.secondaryTextColor
                text: {
                    let paragraph = "";
                    if (form.binding === 0)
                        paragraph = qsTr("Режим работы зоны и ее мощность записываются в один регистр хранения:")
                                + "<ul><li>" + qsTr("Первый байт - режим зоны: 0x00 - автоматический режим; 0xFF - ручной режим.")
                                + "</li><li>" + qsTr("Второй байт - мощность зоны в процентах от 0 до 100.")
                                + "</li></ul>";
                    else if (form.binding === 1)
                        paragraph = qsTr("Свойство устройства записывается в регистры ввода, количество занятых регистров зависит от типа свойства.");
                    else
                        paragraph = qsTr("Состояние кнопки записывается в один регистр флагов:")
                                + "<ul><li>" + qsTr("Если кнопка залипающая, то регистр содержит ее текущее состояние.")
                                + "</li><li>" + qsTr("Если кнопка не залипающая, то регистр содержит 0, запись в него 1 приведет к однократному нажатию на кнопку.")
                                + "</li></ul>";
                    return qsTr("Все значения записываются в регистры как Big-Endian (порядок байт в регистре и порядок регистров).")
                            + "<br>" + paragraph;
                }
            }
        }
    }
}
