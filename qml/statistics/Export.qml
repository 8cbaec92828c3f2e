import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import SortFilterProxyModel 0.2
import controls

// The device statistics export form: the period, the file format, one device type and the
// devices of that type to export, chosen from a tree of plan parts and zones.
Column {
    id: form

    readonly property bool hasSelected: partsLoader.item ? partsLoader.item.selectedCount > 0 : false
    // A date in error is no period to export.
    readonly property bool datesValid: !fromPicker.hasError && !toPicker.hasError
    readonly property alias selectedType: typePicker.selectedItem
    property alias selectedFormat: formatField.selectedIndex
    property bool exportEdgesOnly: false
    property alias from: fromPicker.selectedDate
    property alias to: toPicker.selectedDate
    readonly property alias typePicker: typePicker
    readonly property alias formatField: formatField

    function getSelectedDevices() {
        return partsLoader.item ? partsLoader.item.getDevices() : [];
    }

    spacing: 16

    SortFilterProxyModel {
        id: sortedTypes

        sourceModel: deviceTypesListModel
        sorters: RoleSorter { roleName: "sortOrder" }
    }
    // The types in order, to find the lamps' type among them.
    SortFilterProxyModel {
        id: lampTypes

        sourceModel: deviceTypesListModel
        filters: ValueFilter { roleName: "url"; value: "Lamp.qml" }
    }

    EM.DatePicker {
        id: fromPicker

        objectName: "exportFrom"
        width: parent.width
        label: qsTr("От")
        // A first day after the last is no period: told here, never asked of the server.
        notAfter: toPicker.formatError ? null : toPicker.selectedDate
        rangeErrorText: qsTr("Начало периода позже его конца")
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
    }
    EM.DatePicker {
        id: toPicker

        objectName: "exportTo"
        width: parent.width
        label: qsTr("До")
        notBefore: fromPicker.formatError ? null : fromPicker.selectedDate
        rangeErrorText: qsTr("Конец периода раньше его начала")
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
    }
    EM.MenuField {
        id: formatField

        objectName: "exportFormat"
        width: parent.width
        label: qsTr("Формат файла")
        model: [qsTr("CSV-таблица (*.csv)"), qsTr("Excel-таблица (*.xlsx)")]
        selectedIndex: 1
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
    }
    ItemPicker {
        id: typePicker

        objectName: "exportTypePicker"
        width: parent.width
        label: qsTr("Тип устройства")
        model: sortedTypes
        textRole: "name"
        selectorRole: "url"
        monitoredRoles: ["url", "name"]
        canSelectNothing: false
        // A picker that may not be empty settles on the first type when there are no lamps.
        selector: lampTypes.count > 0 ? "Lamp.qml" : ""
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
    }
    FluidControls.CaptionLabel {
        width: parent.width
        leftPadding: 16
        level: 2
        color: Material.secondaryTextColor
        wrapMode: Text.Wrap
        text: qsTr("Устройства для экспорта")
    }
    FluidControls.ListItem {
        objectName: "noDevicesItem"
        width: parent.width
        visible: typedDevices.count === 0
        enabled: false
        leftPadding: 16
        rightPadding: 16
        icon.source: FluidControls.Utils.iconUrl("content/block")
        text: qsTr("В системе нет устройств выбранного типа")
    }

    SortFilterProxyModel {
        id: typedDevices

        sourceModel: devicesListModel
        filters: [
            ValueFilter {
                roleName: "url"
                value: typePicker.selector
            },
            ZoneAccessFilter { roleName: "zoneUid" }
        ]
    }

    Loader {
        id: partsLoader

        width: parent.width
        active: typedDevices.count > 0 && typePicker.selector !== ""
        visible: active

        sourceComponent: DevicesExportExpandableList {
            objectName: "exportPartsList"
            width: partsLoader.width
            // A new type builds the tree anew: the former type's choice goes with it.
            deviceTypes: [typePicker.selector]
            leftPadding: 16
            rightPadding: 12
        }
    }
}
