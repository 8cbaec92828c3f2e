import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import Fluid.Core as FluidCore
import VuraroduRozovedo as EM
import Frontend 1.0
import Backend 1.0
import Errors 1.0
import controls 1.0

// The server's BACnet/IP server and the BACnet objects through which it shows zones, buttons
// and device values. Every edit lands in the shared BacnetMappingListModel at once and stays
// local until onSave() (or a confirmed reset, which saves at once). The readings the page
// makes by itself (on creation, when shown again, on reconnection) and the save's own reading
// take what another station saved into every setting and object not edited here and keep the
// unsaved edits; the page says when the server's mapping changed in what is edited here, with
// a button that takes the server's, and the save says when it writes an edit over another
// station's change. The host's refresh takes the server's mapping in any case. `saved()`
// follows only the server's acceptance, never the sending, and only where its BACnet/IP device
// then serves the mapping: one it took but cannot serve is said as an error, and the page
// shows why beside the settings; that, a map not read back and a refused or unanswered save
// end in `failed()`. Saving and the reset wait for the connected server's first mapping, and
// saving refuses a settings number out of its range, or a device name or location longer than
// the BACnet device serves, which stays in its field, marked, as an edit of the page. The
// object dialog's OK waits for an object id that is one and a description the device serves.
Column {
    id: page

    readonly property alias objectDialog: objectDialog
    readonly property alias interfaceField: interfaceField
    readonly property alias languageField: languageField

    // The host offers saving only once the connected server's mapping has been read: before,
    // the page holds the defaults or another server's mapping.
    readonly property bool saveEnabled: BacnetMappingListModel.received
    // The edits live in the shared model, which outlives the page; a number typed out of its
    // range stays in its field alone, and is an edit all the same.
    readonly property bool hasUnsavedEdits: BacnetMappingListModel.hasEdits || keepsTypedNumber
    // A number typed out of its range stays in its field alone, outside the model.
    readonly property bool keepsTypedNumber: portField.keepsTypedText || deviceIdField.keepsTypedText
                                             || apduTimeoutField.keepsTypedText
                                             || apduRetriesField.keepsTypedText

    // The edits go at once, the copy back to the server's map as last read: a change of
    // connection right after it finds no edits left. The server is read again for its latest.
    function discardEdits() {
        BacnetMappingListModel.takeServerMapping();
        showModel();
        BacnetMappingListModel.reload();
    }

    // The model's settings in their fields, over what was typed there: where the user asks
    // for the server's settings. A reading by itself leaves a typed or kept text alone.
    function showModel() {
        portField.setValue(BacnetMappingListModel.port);
        deviceIdField.setValue(BacnetMappingListModel.deviceId);
        apduTimeoutField.setValue(BacnetMappingListModel.apduTimeout);
        apduRetriesField.setValue(BacnetMappingListModel.apduRetries);
        deviceNameField.text = BacnetMappingListModel.deviceName;
        natField.text = BacnetMappingListModel.natGlobalIPv4;
        broadcastField.text = BacnetMappingListModel.broadcastIPv4;
        locationField.text = BacnetMappingListModel.location;
    }

    // A reading's text for a text field, but not over what the user is typing there: the
    // field shows it once the user leaves it.
    function showRead(field, text) {
        if (!field.activeFocus && field.text !== text)
            field.text = text;
    }

    signal saved()
    // The save ended without the mapping kept; the reason was said where it came from.
    signal failed(string message)

    // A number typed past its field's range stays marked in the field and is no value to
    // send: the server would refuse it, or, clamped, take another one than the operator typed.
    // A text longer than the device serves stays in its field, marked, and Save names it: the
    // server would refuse it rather than serve it otherwise.
    function onSave() {
        if (portField.hasError || deviceIdField.hasError || apduTimeoutField.hasError
                || apduRetriesField.hasError) {
            Errors.logError("bacnet_settings_error",
                            qsTr("Настройки BACnet содержат ошибки, невозможно сохранить"));
            return false;
        }
        // An address the device cannot use: the server would refuse it, or listen deaf to
        // broadcasts.
        const unusable = [natField, broadcastField].filter(field => field.hasError)
                                                     .map(field => "«" + field.label + "»");
        if (unusable.length > 0) {
            Errors.logError("bacnet_settings_error",
                            qsTr("Настройки BACnet не сохранены: устройство BACnet не может использовать адрес в поле %1")
                            .arg(unusable.join(", ")));
            return false;
        }
        const tooLong = [deviceNameField, locationField].filter(field => field.hasError)
                                                         .map(field => "«" + field.label + "»");
        if (tooLong.length > 0) {
            Errors.logError("bacnet_settings_error",
                            qsTr("Настройки BACnet не сохранены: устройство BACnet не передаст текст длиннее %1 байт UTF-8 в поле %2")
                            .arg(BacnetMappingListModel.servedTextBytes).arg(tooLong.join(", ")));
            return false;
        }
        return BacnetMappingListModel.save();
    }

    function servesText(text) {
        return BacnetMappingListModel.utf8Bytes(text) <= BacnetMappingListModel.servedTextBytes;
    }

    function tooLongText(text) {
        return qsTr("Не более %1 байт UTF-8, сейчас %2").arg(BacnetMappingListModel.servedTextBytes)
                                                         .arg(BacnetMappingListModel.utf8Bytes(text));
    }

    function refresh() {
        showModel();
        BacnetMappingListModel.reload();
    }

    // A reading the page makes by itself: unsaved edits stay.
    function reread() {
        BacnetMappingListModel.refresh();
    }

    function objectTypeName(objectType) {
        switch (objectType) {
        case Bacnet.ObjectNone: return qsTr("Отключен");
        case Bacnet.ObjectAnalogInput: return qsTr("Аналоговый вход");
        case Bacnet.ObjectAnalogOutput: return qsTr("Аналоговый выход");
        case Bacnet.ObjectAnalogValue: return qsTr("Аналоговое значение");
        case Bacnet.ObjectIntegerValue: return qsTr("Целочисленное значение");
        case Bacnet.ObjectEnumValue: return qsTr("Значение со многими состояниями");
        case Bacnet.ObjectEnumInput: return qsTr("Вход со многими состояниями");
        case Bacnet.ObjectBinaryInput: return qsTr("Двоичный вход");
        case Bacnet.ObjectBinaryOutput: return qsTr("Двоичный выход");
        case Bacnet.ObjectBinaryValue: return qsTr("Двоичное значение");
        case Bacnet.ObjectStringValue: return qsTr("Строковое значение");
        default: return "";
        }
    }

    function shortNameAndInstance(objectType, instance) {
        const prefixes = {};
        prefixes[Bacnet.ObjectAnalogInput] = "AI: ";
        prefixes[Bacnet.ObjectAnalogOutput] = "AO: ";
        prefixes[Bacnet.ObjectAnalogValue] = "AV: ";
        prefixes[Bacnet.ObjectIntegerValue] = "IV: ";
        prefixes[Bacnet.ObjectEnumValue] = "MV: ";
        prefixes[Bacnet.ObjectEnumInput] = "MI: ";
        prefixes[Bacnet.ObjectBinaryInput] = "BI: ";
        prefixes[Bacnet.ObjectBinaryOutput] = "BO: ";
        prefixes[Bacnet.ObjectBinaryValue] = "BV: ";
        prefixes[Bacnet.ObjectStringValue] = "CSV: ";
        if (objectType === Bacnet.ObjectNone)
            return "OFF";
        const prefix = prefixes[objectType];
        return prefix === undefined ? "" : prefix + instance;
    }

    // The object types an entry of that type may take, in the dialog's order.
    function offeredObjectTypes(entryType) {
        switch (entryType) {
        case Bacnet.EntryZonePower: return [Bacnet.ObjectNone, Bacnet.ObjectAnalogValue];
        case Bacnet.EntryZoneMode: return [Bacnet.ObjectNone, Bacnet.ObjectEnumValue];
        case Bacnet.EntryButton: return [Bacnet.ObjectNone, Bacnet.ObjectBinaryValue];
        case Bacnet.EntryDevicePropertyValue:
        case Bacnet.EntryDeviceArrayValue:
            return [Bacnet.ObjectNone, Bacnet.ObjectAnalogInput, Bacnet.ObjectIntegerValue,
                    Bacnet.ObjectBinaryInput, Bacnet.ObjectEnumInput, Bacnet.ObjectStringValue];
        default: return [];
        }
    }

    function storeInterface() {
        BacnetMappingListModel.interfaceName = interfaceField.selectedInterface;
    }

    function editEntry(row) {
        entryObserver.itemIndex = row;
        objectDialog.open();
    }

    function confirmReset() {
        if (!BacnetMappingListModel.received)
            return;
        openConfirmationDialog(qsTr("Сбросить все пользовательские настройки объектов BACnet?"),
                               qsTr("Сбросить"), qsTr("Отмена"),
                               function () { BacnetMappingListModel.resetEntries(); });
    }

    objectName: "bacnetSettings"
    spacing: 16

    Component.onCompleted: reread()
    onVisibleChanged: {
        if (visible)
            reread();
    }

    // The server publishes no mapping: while the page is shown it reads the mapping again now
    // and then, so that another station's save reaches the fields not edited here. No reading
    // puts its values over what the user is typing (see the fields' handlers below); the
    // timer rests meanwhile all the same.
    Timer {
        objectName: "bacnetRereadTimer"
        interval: 3000
        repeat: true
        running: page.visible && BacnetMappingListModel.received && !page.keepsTypedNumber
        onTriggered: page.reread()
    }

    // Names the fields of a clash as every editor does.
    FieldMerge {
        id: fieldNames
        editor: "BACnet settings"

        active: false
        labels: ({ "enabled": qsTr("BACnet включен"), "deviceName": qsTr("Название устройства"),
                   "deviceId": qsTr("ID устройства"), "interfaceName": qsTr("Сетевой интерфейс"),
                   "port": qsTr("UDP порт"), "natGlobalIPv4": qsTr("Внешний IPv4"),
                   "broadcastIPv4": qsTr("Широковещательный IPv4"), "apduTimeout": qsTr("Время ожидания APDU, мс"),
                   "apduRetries": qsTr("Количество повторов отправки"), "location": qsTr("Местоположение"),
                   "allowTimeChange": qsTr("Разрешить изменение времени через BACnet"), "locale": qsTr("Язык"),
                   "entries": qsTr("Объекты BACnet") })
    }

    Connections {
        target: Backend

        function onStatusChanged() {
            if (Backend.status === Backend.Connected)
                page.reread();
        }
    }

    // The fields follow the model, but a reading that lands while the user types in a field
    // (or has emptied it, or left a number out of range in it) leaves that text alone: the
    // characters typed next would join the read value. The discard, the refresh and
    // "Загрузить с сервера" put the model's values over such texts.
    Connections {
        target: BacnetMappingListModel

        function onSaved() { page.saved(); }
        function onSavedNotServed(error) {
            Errors.logError("bacnet_not_serving",
                            qsTr("Настройки BACnet сохранены, но не действуют. %1").arg(error));
            page.failed("");
        }
        function onSavedNotReadBack() {
            Errors.logError("bacnet_not_read_back",
                            qsTr("Настройки BACnet сохранены, но сервер не ответил на их чтение: действуют ли они, неизвестно. Обновите страницу позже"));
            page.failed("");
        }
        function onSaveRefused() { page.failed(""); }
        function onSavedOverOtherStation(clashes) {
            if (typeof snackbar !== "undefined" && snackbar)
                snackbar.open(qsTr("Настройки BACnet: сохранено вместо изменений другой станции (%1)")
                              .arg(fieldNames.labelsOf(clashes)), 8000);
        }
        function onPortChanged() { portField.takeValue(BacnetMappingListModel.port); }
        function onDeviceIdChanged() { deviceIdField.takeValue(BacnetMappingListModel.deviceId); }
        function onDeviceNameChanged() { page.showRead(deviceNameField, BacnetMappingListModel.deviceName); }
        function onNatGlobalIPv4Changed() { page.showRead(natField, BacnetMappingListModel.natGlobalIPv4); }
        function onBroadcastIPv4Changed() { page.showRead(broadcastField, BacnetMappingListModel.broadcastIPv4); }
        function onApduTimeoutChanged() { apduTimeoutField.takeValue(BacnetMappingListModel.apduTimeout); }
        function onApduRetriesChanged() { apduRetriesField.takeValue(BacnetMappingListModel.apduRetries); }
        function onLocationChanged() { page.showRead(locationField, BacnetMappingListModel.location); }
        function onAllowTimeChangeChanged() { timeChangeBox.checked = BacnetMappingListModel.allowTimeChange; }
        function onLocaleChanged() { languageField.followLocale(); }
    }

    EM.ModelItemObserver {
        id: entryObserver

        sourceModel: BacnetMappingListModel
        itemIndex: -1
    }

    Row {
        id: serverChangedNote

        objectName: "bacnetServerChanged"
        width: page.width
        spacing: 16
        visible: BacnetMappingListModel.serverChanged

        FluidControls.Icon {
            id: serverChangedIcon

            anchors.verticalCenter: parent.verticalCenter
            name: "alert/warning"
            color: Material.color(Material.Orange, Material.Shade700)
        }
        Controls.Label {
            objectName: "bacnetServerChangedText"
            width: parent.width - serverChangedIcon.width - takeServerButton.width - 2 * parent.spacing
            anchors.verticalCenter: parent.verticalCenter
            wrapMode: Text.Wrap
            text: qsTr("Настройки BACnet изменены на другой станции в том, что вы правите (%1). Ваши изменения остались; сохранение запишет их вместо изменений другой станции.")
                  .arg(fieldNames.labelsOf(BacnetMappingListModel.clashes))
        }
        Controls.Button {
            id: takeServerButton

            objectName: "bacnetTakeServer"
            anchors.verticalCenter: parent.verticalCenter
            flat: true
            highlighted: true
            text: qsTr("Загрузить с сервера")
            onClicked: {
                BacnetMappingListModel.takeServerMapping();
                page.showModel();
            }
        }
    }

    Row {
        id: notServingNote

        objectName: "bacnetNotServing"
        width: page.width
        spacing: 16
        visible: BacnetMappingListModel.serverError !== ""

        FluidControls.Icon {
            id: notServingIcon

            anchors.verticalCenter: parent.verticalCenter
            name: "alert/error"
            color: Material.color(Material.Red, Material.Shade500)
        }
        Controls.Label {
            objectName: "bacnetNotServingText"
            width: parent.width - notServingIcon.width - parent.spacing
            anchors.verticalCenter: parent.verticalCenter
            wrapMode: Text.Wrap
            color: Material.color(Material.Red, Material.Shade500)
            text: BacnetMappingListModel.serverError
        }
    }

    EM.CheckBox {
        id: enabledBox

        objectName: "bacnetEnabled"
        width: page.width
        text: qsTr("BACnet включен")
        onCheckedChanged: BacnetMappingListModel.enabled = checked

        // A Connections object has an "enabled" of its own, so this one follows the model here.
        Binding on checked {
            value: BacnetMappingListModel.enabled
            restoreMode: Binding.RestoreNone
        }
    }

    BacnetInterfacesMenu {
        id: interfaceField

        objectName: "bacnetInterface"
        width: page.width
        helperText: qsTr("Задает имя сетевого интерфейса на котором слушает BACnet")
        allowEmpty: false
        initialInterface: BacnetMappingListModel.interfaceName
        allInterfaces: BacnetMappingListModel.availableInterfaces
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        // Later: the menu chooses while it takes in a new stored interface, which this write
        // would change again underneath it.
        onSelectedInterfaceChanged: Qt.callLater(page.storeInterface)
    }

    EM.Spinbox {
        id: portField

        objectName: "bacnetPort"
        width: page.width
        label: qsTr("UDP порт")
        helperText: qsTr("По умолчанию 47808")
        minimumValue: 1
        maximumValue: 65535
        clampsTyped: false
        value: BacnetMappingListModel.port
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        onValueChanged: BacnetMappingListModel.port = value
        // The binding gives the first value and goes: it would put each reading over a kept
        // typed text. The readings come through the model's handlers.
        Component.onCompleted: value = BacnetMappingListModel.port
    }

    EM.Spinbox {
        id: deviceIdField

        objectName: "bacnetDeviceId"
        width: page.width
        label: qsTr("ID устройства")
        minimumValue: 0
        maximumValue: 4194302
        clampsTyped: false
        value: BacnetMappingListModel.deviceId
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        onValueChanged: BacnetMappingListModel.deviceId = value
        // The binding gives the first value and goes: it would put each reading over a kept
        // typed text. The readings come through the model's handlers.
        Component.onCompleted: value = BacnetMappingListModel.deviceId
    }

    EM.TextField {
        id: deviceNameField

        objectName: "bacnetDeviceName"
        width: page.width
        label: qsTr("Название устройства")
        helperText: qsTr("Видимое для BACnet название")
        hasError: !page.servesText(text)
        errorText: page.tooLongText(text)
        text: BacnetMappingListModel.deviceName
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        onTextChanged: BacnetMappingListModel.deviceName = text
        // The binding gives the first text and goes: it would put each reading over the
        // typed text. The readings come through the model's handlers.
        Component.onCompleted: text = BacnetMappingListModel.deviceName
        onActiveFocusChanged: {
            if (!activeFocus)
                page.showRead(deviceNameField, BacnetMappingListModel.deviceName);
        }
    }

    EM.TextField {
        id: natField

        objectName: "bacnetNatIPv4"
        width: page.width
        label: qsTr("Внешний IPv4")
        helperText: qsTr("Для устройств за NAT. Оставьте пустым для значения по умолчанию")
        hasError: !BacnetMappingListModel.usableAddress("nat_global_ipv4", text)
        errorText: qsTr("IPv4-адрес или имя хоста, например 203.0.113.5")
        text: BacnetMappingListModel.natGlobalIPv4
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        onTextChanged: BacnetMappingListModel.natGlobalIPv4 = text
        // The binding gives the first text and goes: it would put each reading over the
        // typed text. The readings come through the model's handlers.
        Component.onCompleted: text = BacnetMappingListModel.natGlobalIPv4
        onActiveFocusChanged: {
            if (!activeFocus)
                page.showRead(natField, BacnetMappingListModel.natGlobalIPv4);
        }
    }

    EM.TextField {
        id: broadcastField

        objectName: "bacnetBroadcastIPv4"
        width: page.width
        label: qsTr("Широковещательный IPv4")
        helperText: qsTr("Оставьте пустым для значения по умолчанию")
        hasError: !BacnetMappingListModel.usableAddress("broadcast_ipv4", text)
        errorText: qsTr("IPv4-адрес, например 192.168.1.255")
        text: BacnetMappingListModel.broadcastIPv4
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        onTextChanged: BacnetMappingListModel.broadcastIPv4 = text
        // The binding gives the first text and goes: it would put each reading over the
        // typed text. The readings come through the model's handlers.
        Component.onCompleted: text = BacnetMappingListModel.broadcastIPv4
        onActiveFocusChanged: {
            if (!activeFocus)
                page.showRead(broadcastField, BacnetMappingListModel.broadcastIPv4);
        }
    }

    EM.Spinbox {
        id: apduTimeoutField

        objectName: "bacnetApduTimeout"
        width: page.width
        label: qsTr("Время ожидания APDU, мс")
        helperText: qsTr("По умолчанию 2000 мс")
        minimumValue: 0
        maximumValue: 65535
        clampsTyped: false
        value: BacnetMappingListModel.apduTimeout
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        onValueChanged: BacnetMappingListModel.apduTimeout = value
        // The binding gives the first value and goes: it would put each reading over a kept
        // typed text. The readings come through the model's handlers.
        Component.onCompleted: value = BacnetMappingListModel.apduTimeout
    }

    EM.Spinbox {
        id: apduRetriesField

        objectName: "bacnetApduRetries"
        width: page.width
        label: qsTr("Количество повторов отправки")
        helperText: qsTr("По умолчанию 3")
        minimumValue: 0
        maximumValue: 255
        clampsTyped: false
        value: BacnetMappingListModel.apduRetries
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        onValueChanged: BacnetMappingListModel.apduRetries = value
        // The binding gives the first value and goes: it would put each reading over a kept
        // typed text. The readings come through the model's handlers.
        Component.onCompleted: value = BacnetMappingListModel.apduRetries
    }

    EM.TextField {
        id: locationField

        objectName: "bacnetLocation"
        width: page.width
        label: qsTr("Местоположение")
        helperText: qsTr("Справочная информация, отображается в свойствах устройства BACnet")
        hasError: !page.servesText(text)
        errorText: page.tooLongText(text)
        text: BacnetMappingListModel.location
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        onTextChanged: BacnetMappingListModel.location = text
        // The binding gives the first text and goes: it would put each reading over the
        // typed text. The readings come through the model's handlers.
        Component.onCompleted: text = BacnetMappingListModel.location
        onActiveFocusChanged: {
            if (!activeFocus)
                page.showRead(locationField, BacnetMappingListModel.location);
        }
    }

    EM.CheckBox {
        id: timeChangeBox

        objectName: "bacnetAllowTimeChange"
        width: page.width
        text: qsTr("Разрешить изменение времени через BACnet")
        checked: BacnetMappingListModel.allowTimeChange
        onCheckedChanged: BacnetMappingListModel.allowTimeChange = checked
    }

    EM.MenuField {
        id: languageField

        function followLocale() {
            selectedIndex = String(BacnetMappingListModel.locale).startsWith("ru") ? 0 : 1;
        }

        objectName: "bacnetLanguage"
        width: page.width
        label: qsTr("Язык")
        textRole: "text"
        model: [{ "text": "Русский", "locale": "ru_RU" }, { "text": "English", "locale": "en_GB" }]
        selectedIndex: String(BacnetMappingListModel.locale).startsWith("ru") ? 0 : 1
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        // Only a choice of the user writes: a locale the menu merely shows ("en_US" as
        // "English") stays as the server has it.
        onItemSelected: index => BacnetMappingListModel.locale = model[index].locale
    }

    Item {
        width: page.width
        height: resetButton.implicitHeight

        Controls.Button {
            id: resetButton

            objectName: "bacnetReset"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            flat: true
            highlighted: true
            text: qsTr("Сбросить настройки объектов")
            enabled: BacnetMappingListModel.received
            onClicked: page.confirmReset()
        }
    }

    Column {
        width: page.width

        Repeater {
            model: BacnetMappingListModel

            delegate: FluidControls.ListItem {
                id: entryRow

                required property var model
                required property int index

                objectName: "bacnetRow " + index
                width: page.width
                showDivider: true
                text: model.name
                subText: page.objectTypeName(model.objectType) + " ["
                         + page.shortNameAndInstance(model.objectType, model.instanceId) + "]"
                subTextColor: model.duplicate ? Material.color(Material.Red, Material.Shade500)
                                              : Material.secondaryTextColor
                onClicked: page.editEntry(index)
            }
        }
    }

    EM.Dialog {
        id: objectDialog

        objectName: "bacnetObjectDialog"
        title: qsTr("Настройка объекта")
        // An id that is none, or a description longer than the device serves, stays in its
        // field, marked, until it is mended: OK waits for it.
        positiveButton.enabled: item ? !item.instanceField.hasError && !item.descriptionField.hasError
                                       && !(item.multiplierField.visible && item.multiplierField.hasError)
                                     : false
        implicitWidth: 512
        // The content takes the dialog's width, so the dialog cannot size itself from it.
        width: parent ? Math.min(implicitWidth, parent.width - FluidCore.Device.gridUnit) : implicitWidth

        Column {
            id: form

            // The entry as the dialog opened on it: a reading that comes meanwhile leaves the
            // fields as the user edits them.
            property var entry: null
            readonly property bool deviceEntry: entry !== null && entry !== undefined
                                                && (entry.type === Bacnet.EntryDevicePropertyValue
                                                    || entry.type === Bacnet.EntryDeviceArrayValue)
            readonly property alias descriptionField: descriptionField
            readonly property alias typeField: typeField
            readonly property alias instanceField: instanceField
            readonly property alias multiplierField: multiplierField

            function aboutToShow() {
                entry = entryObserver.item;
                typesModel.clear();
                if (!entry)
                    return;
                const offered = page.offeredObjectTypes(entry.type);
                let selected = -1;
                for (let i = 0; i < offered.length; ++i) {
                    typesModel.append({ "text": page.objectTypeName(offered[i]), "value": offered[i] });
                    if (offered[i] === entry.objectType)
                        selected = i;
                }
                typeField.selectedIndex = selected;
                descriptionField.text = entry.description;
                instanceField.setValue(entry.instanceId);
                multiplierField.value = entry.multiplier;
            }

            function accept() {
                const row = typeField.selectedIndex;
                if (row < 0 || row >= typesModel.count)
                    return;
                const values = {
                    "objectType": typesModel.get(row).value,
                    "description": descriptionField.text,
                    "instanceId": instanceField.value
                };
                if (multiplierField.visible)
                    values.multiplier = multiplierField.value;
                // The entry the dialog opened on, wherever a reading meanwhile put it.
                const entryRow = BacnetMappingListModel.rowOfKey(String(entry.key));
                if (entryRow < 0) {
                    snackbar.open(qsTr("Объект изменился на сервере, изменение не применено"));
                    return;
                }
                BacnetMappingListModel.setEntry(entryRow, values);
            }

            width: objectDialog.availableWidth
            spacing: 16

            ListModel {
                id: typesModel
            }

            // The server names the object: shown as a field that takes no input.
            EM.TextField {
                objectName: "bacnetObjectName"
                width: parent.width
                label: qsTr("Название")
                readOnly: true
                enabled: false
                text: form.entry ? form.entry.name : ""
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }

            EM.TextField {
                id: descriptionField

                objectName: "bacnetObjectDescription"
                width: parent.width
                label: qsTr("Описание")
                hasError: !page.servesText(text)
                errorText: page.tooLongText(text)
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }

            EM.MenuField {
                id: typeField

                objectName: "bacnetObjectType"
                width: parent.width
                label: qsTr("Тип")
                textRole: "text"
                model: typesModel
                selectedIndex: -1
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }

            EM.Spinbox {
                id: instanceField

                objectName: "bacnetObjectInstance"
                width: parent.width
                label: qsTr("ID")
                minimumValue: 0
                maximumValue: 4194302
                clampsTyped: false
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }

            EM.Spinbox {
                id: multiplierField

                objectName: "bacnetObjectMultiplier"
                width: parent.width
                visible: form.deviceEntry
                label: qsTr("Множитель")
                decimals: 16
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
        }
    }
}
