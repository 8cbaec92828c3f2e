import QtQuick
import QtQml.Models
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import SortFilterProxyModel 0.2
import VuraroduRozovedo as EM
import controls
import scripts

// The content of the device add dialog: the gateway, the device type, one or more addresses
// and the type's parameters, turned by accept() into one device object per address. It sends
// nothing itself; its dialog hands the objects to the device model.
Column {
    id: screen
    EditorRegistry.editor: "device add"

    property string zoneUid: ""
    // The parameters that must be given, by type url: a gateway's address it connects
    // through.
    property var requiredByType: ({})
    readonly property alias model: typePicker.selectedItem
    readonly property bool hasErrors: propertiesEdit.hasErrors
                                      || (addressField.visible && addressField.invalid)
    property alias typesModel: typesSource.sourceModel
    readonly property alias radioPicker: radioPicker
    readonly property alias typePicker: typePicker
    readonly property alias addressField: addressField
    readonly property alias propertiesEdit: propertiesEdit
    readonly property bool typeHasRadio: !!(model && model.hasRadio)
    readonly property var selectedRadio: radioPicker.selectedItem

    signal devicesAdded(var devices, string zoneUid, var answer)

    function getDeviceObject(address) {
        const radio = typeHasRadio && selectedRadio ? String(selectedRadio.uid) : "";
        return {
            "url": String(model.url),
            "zoneUid": zoneUid,
            "address": address,
            "data": Clone.clone(propertiesEdit.deviceData),
            "version": 1,
            "radioUid": radio
        };
    }

    // True once devices are sent, whose answer `answer` then hears ("" once taken).
    function accept(answer) {
        const devices = [];
        if (model) {
            if (addressField.visible) {
                const addresses = addressField.addresses;
                for (let i = 0; i < addresses.length; ++i)
                    devices.push(getDeviceObject(addresses[i]));
            } else {
                devices.push(getDeviceObject(null));
            }
        }
        if (devices.length === 0)
            return false;
        devicesAdded(devices, zoneUid, answer);
        return true;
    }

    function aboutToShow() {
        addressField.clear();
    }

    function descriptionText(type) {
        if (!type || type.description === undefined || type.description === null)
            return "";
        const text = String(type.description);
        return text.endsWith(".") ? text : text + ".";
    }

    spacing: 16

    // Earlier input is dropped with the type: the form starts from the new type's defaults. A
    // refreshed row of the same type with the same declarations keeps what was typed.
    property string formKey: ""
    onModelChanged: {
        if (!model)
            return;
        const key = String(model.url) + "\n" + JSON.stringify(model.parameters);
        if (key === formKey)
            return;
        formKey = key;
        propertiesEdit.setDefaultParameters(model.parameters);
    }

    SortFilterProxyModel {
        id: radios

        sourceModel: hostDevicesListModel
        sorters: RoleSorter { roleName: "sort" }
    }

    // The type list narrows to the selected gateway's types. The narrowing follows the
    // selection a turn later: the selection itself depends on the narrowed list.
    SortFilterProxyModel {
        id: typesSource

        property string gatewayUrl: ""

        function updateNarrowing() {
            const radio = screen.typeHasRadio ? screen.selectedRadio : null;
            gatewayUrl = radio && radio.url !== undefined ? String(radio.url) : "";
        }

        sourceModel: deviceTypesListModel
        sorters: RoleSorter { roleName: "sortOrder" }
        filters: ExpressionFilter {
            enabled: typesSource.gatewayUrl !== ""
            expression: model.radioWhitelist !== undefined && model.radioWhitelist !== null
                        && Array.from(model.radioWhitelist).indexOf(typesSource.gatewayUrl) >= 0
        }
    }

    Connections {
        target: screen

        function onTypeHasRadioChanged() { Qt.callLater(typesSource.updateNarrowing); }
        function onSelectedRadioChanged() { Qt.callLater(typesSource.updateNarrowing); }
    }

    ItemPicker {
        id: radioPicker

        objectName: "radioPicker"
        width: screen.width
        label: qsTr("Шлюз")
        model: radios
        textRole: "prettyString"
        selectorRole: "uid"
        monitoredRoles: ["uid", "prettyString", "url"]
        canSelectNothing: false
        visible: screen.typeHasRadio
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
    }

    ItemPickerWithSearch {
        id: typePicker

        objectName: "typePicker"
        width: screen.width
        label: qsTr("Тип устройства")
        model: typesSource
        textRole: "name"
        selectorRole: "url"
        canSelectNothing: false
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        delegate: FluidControls.ListItem {
            id: typeRow

            required property var model

            width: ListView.view ? ListView.view.width : implicitWidth
            text: model.name
            subText: model.subNames && model.subNames.length > 0
                     ? "(" + Array.from(model.subNames).join(", ") + ")" : ""
            textColor: Material.primaryTextColor
            highlighted: typeRow.DelegateModel.itemsIndex === typePicker.selectedIndex
            onClicked: {
                const entry = typeRow.DelegateModel.itemsIndex;
                typePicker.selectedIndex = entry;
                typePicker.popup.close();
                typePicker.itemSelected(entry);
            }
        }
    }

    DeviceAddressField {
        id: addressField

        objectName: "addressField"
        width: screen.width
        addressType: screen.model ? screen.model.addressDefinition : undefined
    }

    FluidControls.BodyLabel {
        x: 16
        width: screen.width - 32
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        text: screen.descriptionText(screen.model)
    }

    FluidControls.ThinDivider {
        width: screen.width
    }

    UniversalDeviceEdit {
        id: propertiesEdit

        objectName: "propertiesEdit"
        width: screen.width
        requiredFields: screen.model && screen.requiredByType && screen.requiredByType[String(screen.model.url)]
                        ? screen.requiredByType[String(screen.model.url)] : []
    }
}
