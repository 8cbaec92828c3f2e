import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import SortFilterProxyModel 0.2
import Fluid.Core as FluidCore
import VuraroduRozovedo as EM
import Faults 1.0
import controls
import screens
import scripts

// Edits one device, or several devices of one type at once: gateway, address (one device
// only), parameters; runs the type's functions and shows the device's fault and live working
// data. The content is built anew from the current row at each opening; what another station
// saves meanwhile reaches every field not edited here (of the first device where there are
// several), and OK sends only the fields edited here, which the model puts onto each device
// as the server last published it. The host declares the `listEditDialog` that the form's
// list editors open.
EM.Dialog {
    id: dialog

    property var uids: [""]
    property var proxyData
    property var devicesModel: devicesListModel
    property var typesModel: deviceTypesListModel
    // The parameters that must be given, by type url: a gateway's address it connects
    // through.
    property var requiredByType: ({})

    function openDialog(uid) {
        if (typeof uid === "string") {
            uids = [uid];
        } else if (uid !== null && typeof uid === "object" && uid.length !== undefined) {
            uids = Array.from(uid);
        } else {
            console.warn("Wrong type of uid", JSON.stringify(uid));
            return;
        }
        open();
    }

    title: qsTr("Редактирование устройства")
    closesOnAnswer: true
    implicitWidth: 520
    // The dialog's own width follows its content; these forms take the width they are given.
    width: parent ? Math.min(implicitWidth, parent.width - FluidCore.Device.gridUnit) : implicitWidth
    // Nor while the connection is down: the dialog keeps the edits until it is back.
    positiveButton.enabled: !item || (!item.hasErrors && item.connected)
    positiveButton.objectName: "deviceEditOkButton"

    // The snapshot belongs to one showing: the next content starts without a stale row.
    onClosed: proxyData = undefined

    Column {
        id: content

        readonly property bool several: dialog.uids.length > 1
        // The connection is up: OK waits for it, the edits kept.
        readonly property bool connected: merge.connected
        readonly property var row: dialog.proxyData
        readonly property bool hasRow: !!row
        function present(device) {
            return !!device && device.uid !== undefined;
        }
        readonly property var type: hasRow && dialog.typesModel ? dialog.typesModel.getByUrl(row.url) : undefined
        readonly property var typeInfo: hasRow && row.typeInfo ? row.typeInfo : ({})
        readonly property var addressDefinition: type && type.addressDefinition
                                                 ? type.addressDefinition
                                                 : (typeInfo.addressDefinition ? typeInfo.addressDefinition : ({}))
        readonly property string addressType: addressDefinition.type !== undefined
                                              ? String(addressDefinition.type) : ""
        readonly property var addressExtensions: type && type.addressExtensions
                                                 ? Array.from(type.addressExtensions)
                                                 : (typeInfo.addressExtensions ? Array.from(typeInfo.addressExtensions) : [])
        readonly property var radioWhitelist: type && type.radioWhitelist
                                              ? Array.from(type.radioWhitelist)
                                              : (typeInfo.radioWhitelist ? Array.from(typeInfo.radioWhitelist) : [])
        readonly property var functions: type && type.functions ? Array.from(type.functions) : []
        readonly property var stateDeclarations: !several && typeInfo.state ? Array.from(typeInfo.state) : []
        readonly property var liveState: stateObserver.item && stateObserver.item.state
                                         ? stateObserver.item.state : ({})
        readonly property bool hasErrors: (addressFieldNumber.visible && addressFieldNumber.hasError)
                                          || propertiesEdit.hasErrors

        function aboutToShow() {
            const found = dialog.devicesModel.getByUid(dialog.uids[0]);
            if (!found || found.uid === undefined) {
                dialog.proxyData = undefined;
                return;
            }
            dialog.proxyData = found;
            if (several) {
                const name = found.typeInfo && found.typeInfo.name !== undefined ? String(found.typeInfo.name) : "";
                dialog.title = name + " " + qsTr("(%1 шт.)").arg(dialog.uids.length);
            } else {
                dialog.title = found.prettyString !== undefined ? String(found.prettyString) : "";
            }
            const typeNow = dialog.typesModel ? dialog.typesModel.getByUrl(found.url) : undefined;
            if (typeNow)
                propertiesEdit.setDeviceParameters(typeNow.parameters, Clone.clone(found.data ? found.data : {}));
            radioPicker.selector = found.radioUid !== undefined && found.radioUid !== null
                    ? String(found.radioUid) : "";
            merge.start();
        }

        // The device's name as the server holds it now; several devices go by the title.
        function currentName() {
            if (several)
                return dialog.title;
            const found = dialog.devicesModel.getByUid(dialog.uids[0]);
            return found && found.prettyString !== undefined ? String(found.prettyString) : dialog.title;
        }

        // The device's fields as the form shows them: the gateway, the address of one device,
        // the parameters.
        function recordOf(device) {
            if (!device || device.uid === undefined)
                return {};
            const record = {
                "radioUid": device.radioUid !== undefined && device.radioUid !== null ? String(device.radioUid) : "",
                "data": Clone.clone(device.data ? device.data : {})
            };
            if (!several) {
                const address = device.address !== undefined && device.address !== null ? device.address : "";
                record.address = addressType === "integer" ? Number(address) || 0
                               : addressType === "string" ? String(address) : null;
            }
            return record;
        }

        function shownFields() {
            const shown = { "radioUid": radioPicker.selector, "data": propertiesEdit.shownData() };
            if (!several)
                shown.address = addressType === "integer" ? addressFieldNumber.value
                              : addressType === "string" ? addressFieldText.text : null;
            return shown;
        }

        function takeIn(values) {
            if (values.radioUid !== undefined)
                radioPicker.selector = String(values.radioUid);
            if (values.address !== undefined && addressType === "integer")
                addressFieldNumber.value = Number(values.address);
            else if (values.address !== undefined && addressType === "string")
                addressFieldText.text = String(values.address);
            if (values.data === undefined)
                return;
            for (const key in values.data)
                propertiesEdit.takeValue(key, values.data[key]);
        }

        // A device that is gone has no record to start from: nothing is sent.
        function accept(answer) {
            if (!hasRow)
                return false;
            // A device gone from the server's list meanwhile has no row for the change to go
            // onto: the form keeps its edits and says why.
            // An empty list while the connection is down tells nothing of the device: no
            // change goes then.
            if (dialog.uids.some(uid => !present(dialog.devicesModel.getByUid(uid)))) {
                if (typeof answer === "function")
                    answer(merge.connected ? qsTr("Не сохранено: устройство удалено на сервере")
                                           : qsTr("Не сохранено: связи с сервером нет, изменения не отправлены"));
                return false;
            }
            const base = merge.changes();
            if (base.radioUid !== undefined) {
                const selected = radioPicker.selectedItem;
                base.radioUid = selected && selected.uid !== undefined ? String(selected.uid) : "";
                console.log("Device gateway:", JSON.stringify(base.radioUid));
            }
            if (several && base.data !== undefined) {
                for (let i = 0; i < addressExtensions.length; ++i)
                    delete base.data[addressExtensions[i]];
            }
            if (Object.keys(base).length === 0)
                return false;
            const changes = [];
            for (let i = 0; i < dialog.uids.length; ++i) {
                const change = Clone.clone(base);
                change.uid = dialog.uids[i];
                changes.push(change);
            }
            return dialog.devicesModel.changeDevice(changes, merge.answering(answer));
        }

        // The text of a state value by its declared type.
        function stateText(declaration, value) {
            const yes = qsTr("Да");
            const no = qsTr("Нет");
            switch (declaration.type) {
            case "bool":
                return value === true ? yes : no;
            case "choice": {
                const items = declaration.items ? declaration.items : [];
                const item = items[Number(value)];
                return item === undefined || item === null ? "" : String(item);
            }
            case "array": {
                const elements = value && value.length !== undefined ? Array.from(value) : [];
                const elementType = declaration.element && declaration.element.type ? declaration.element.type : "";
                const texts = elements.map(function(element) {
                    if (elementType === "double")
                        return String(Math.round(element * 100000000000) / 100000000000);
                    if (elementType === "bool")
                        return element ? yes : no;
                    return JSON.stringify(element);
                });
                if (texts.length > 10) {
                    let text = "";
                    for (let i = 0; i < texts.length; i += 10)
                        text += texts.slice(i, i + 10).join(", ") + "\n";
                    return text;
                }
                return texts.join(",\n");
            }
            default:
                return value === undefined ? "" : JSON.stringify(value, null, 1);
            }
        }

        spacing: 16

        FieldMerge {
            id: merge
            editor: dialog.devicesModel === hostDevicesListModel ? "gateway form" : "device form"

            // Null once another station removed the (first) device: the merge then holds its
            // fields as the server last held them, and the form says it is gone.
            server: content.present(rowObserver.item) ? content.recordOf(rowObserver.item) : null
            fields: content.shownFields
            // One device by the name the device list holds as the notice is given: another
            // station may have renamed it in the very save that clashes here, and a binding on
            // the followed row could still hold the name from before it.
            subjectOf: () => qsTr("Устройство «%1»").arg(content.currentName())
            labels: {
                const names = { "radioUid": qsTr("Шлюз"), "address": qsTr("Адрес устройства") };
                for (let i = 0; i < propertiesEdit.parameters.length; ++i) {
                    const parameter = propertiesEdit.parameters[i];
                    names["data." + parameter.identificator] = String(parameter.description);
                }
                return names;
            }
            onTakeIn: values => content.takeIn(values)
        }

        // The first device as the server last published it.
        EM.ModelItemObserver {
            id: rowObserver

            sourceModel: content.hasRow ? dialog.devicesModel : null
            followRoleName: "uid"
            followValue: dialog.uids.length > 0 ? dialog.uids[0] : ""
            roles: ["uid", "address", "radioUid", "data", "prettyString"]
            // The title names one device as the list names it now: another station may
            // rename it while the form is open.
            onItemChanged: {
                if (dialog.visible && content.hasRow && !content.several && content.present(item))
                    dialog.title = content.currentName()
            }
        }

        EM.ModelItemObserver {
            id: stateObserver

            // Only a device that is there has live data to follow.
            sourceModel: content.hasRow ? dialog.devicesModel : null
            followRoleName: "uid"
            followValue: dialog.uids.length > 0 ? dialog.uids[0] : ""
            roles: ["uid", "state"]
        }

        Label {
            objectName: "unknownDeviceLabel"
            width: content.width
            visible: merge.gone
            wrapMode: Text.Wrap
            color: Material.color(Material.Red, Material.Shade600)
            text: qsTr("Устройства нет на сервере: оно удалено на другой станции. Изменения не будут сохранены.")
        }

        SortFilterProxyModel {
            id: radios

            sourceModel: hostDevicesListModel
            sorters: RoleSorter { roleName: "sort" }
            filters: ValueSetFilter {
                roleName: "url"
                values: content.radioWhitelist
                enabled: content.hasRow
            }
        }

        ItemPicker {
            id: radioPicker

            objectName: "editRadioPicker"
            width: content.width
            label: qsTr("Шлюз")
            model: radios
            textRole: "prettyString"
            selectorRole: "uid"
            monitoredRoles: ["uid", "prettyString"]
            canSelectNothing: true
            visible: content.hasRow && !!content.row.hasRadio
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        }

        EM.Spinbox {
            id: addressFieldNumber

            objectName: "editAddressNumber"
            width: content.width
            label: qsTr("Адрес устройства")
            minimumValue: content.addressDefinition.min !== undefined ? Number(content.addressDefinition.min) : 0
            maximumValue: content.addressDefinition.max !== undefined ? Number(content.addressDefinition.max) : 65535
            value: content.hasRow && content.row.address !== undefined && content.row.address !== null
                   ? Number(content.row.address) : 0
            visible: content.hasRow && !content.several && content.addressType === "integer"
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        }

        EM.TextField {
            id: addressFieldText

            objectName: "editAddressText"
            width: content.width
            label: qsTr("Адрес устройства")
            text: content.hasRow && content.row.address !== undefined && content.row.address !== null
                  ? String(content.row.address) : ""
            visible: content.hasRow && !content.several && content.addressType === "string"
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        }

        FluidControls.CaptionLabel {
            width: content.width
            level: 2
            leftPadding: 16
            color: Material.accentColor
            text: qsTr("Настройки")
        }

        UniversalDeviceEdit {
            id: propertiesEdit

            objectName: "editPropertiesEdit"
            width: content.width
            hiddenFields: content.several ? content.addressExtensions : []
            requiredFields: content.hasRow && dialog.requiredByType && dialog.requiredByType[String(content.row.url)]
                            ? dialog.requiredByType[String(content.row.url)] : []
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            // The list's dialog named the clash; the form's save says it wrote over it.
            onListTakenOverAnotherStation: identificator => merge.keepClashes(["data." + identificator])
        }

        FluidControls.CaptionLabel {
            width: content.width
            level: 2
            leftPadding: 16
            color: Material.accentColor
            text: qsTr("Функции")
            visible: content.functions.length > 0
        }

        Repeater {
            model: content.functions

            delegate: Column {
                id: functionColumn

                required property var modelData
                readonly property bool hasParameters: !!modelData.parameters && modelData.parameters.length > 0

                width: content.width
                spacing: 16

                FluidControls.CaptionLabel {
                    width: functionColumn.width
                    level: 2
                    leftPadding: 16
                    color: Material.secondaryTextColor
                    text: functionColumn.modelData.description
                    visible: functionColumn.hasParameters
                }

                UniversalDeviceEdit {
                    id: functionForm

                    width: functionColumn.width
                    EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                    Component.onCompleted: setDefaultParameters(functionColumn.modelData.parameters)
                }

                Button {
                    objectName: "function " + functionColumn.modelData.identificator
                    width: functionColumn.width
                    text: functionColumn.hasParameters ? qsTr("Выполнить")
                                                       : functionColumn.modelData.description
                    onClicked: dialog.devicesModel.callDeviceFunction(
                                   Array.from(dialog.uids), functionColumn.modelData.identificator,
                                   Clone.clone(functionForm.deviceData))
                }
            }
        }

        FluidControls.CaptionLabel {
            width: content.width
            level: 2
            leftPadding: 16
            color: Material.accentColor
            text: qsTr("Рабочие данные")
            visible: content.stateDeclarations.length > 0
        }

        Column {
            width: content.width
            spacing: 16

            EM.TextField {
                objectName: "editFaultLine"
                width: parent.width
                readOnly: true
                visible: content.hasRow && !content.several && content.row.faultCode !== undefined
                         && content.row.faultCode !== Fault.FaultNone
                text: visible ? String(content.row.faultCodeString) + "; "
                                + Qt.formatDateTime(content.row.faultTime, "yyyy-MM-dd HH:mm:ss") : ""
                textInput.color: Material.color(Material.Red, Material.Shade600)
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }

            Repeater {
                model: content.stateDeclarations

                delegate: EM.MultilineTextField {
                    required property var modelData

                    objectName: "state " + modelData.identificator
                    width: content.width
                    readOnly: true
                    label: modelData.description
                    text: content.stateText(modelData, content.liveState[modelData.identificator])
                    visible: propertiesEdit.isShown(modelData, content.liveState, [])
                    EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                }
            }
        }
    }
}
