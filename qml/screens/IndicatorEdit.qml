import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import SortFilterProxyModel 0.2
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import controls 1.0

// The form of a plan indicator, shown in a dialog: it reads the indicator once, keeps every
// edit in its own controls and sends the one change in accept(), the value source included
// while the type is "text", so that switching the type back keeps it. What another station
// saves meanwhile reaches every field not edited here, and accept() sends only the fields
// edited here (the value source as one: its device and parameter).
ColumnLayout {
    id: form

    property string uid
    property string partUid
    property var model: typeof indicatorsListModel !== "undefined" ? indicatorsListModel.getByUid(uid) : ({})
    // False for a uid the client does not hold: the form then says so and sends nothing.
    readonly property bool known: !!model && model.uid !== undefined
    property string label: model.label !== undefined ? String(model.label) : ""
    property color textColor: model.textColor !== undefined ? model.textColor : "black"
    property color iconColor: model.iconColor !== undefined ? model.iconColor : "black"
    readonly property string storedProperty: model.valueProperty !== undefined ? String(model.valueProperty) : ""
    readonly property alias typeField: typeField
    readonly property alias labelField: labelField
    readonly property alias alignmentField: alignmentField
    readonly property alias valuePropertyEdit: valuePropertyEdit
    readonly property alias deviceSelector: deviceSelector
    readonly property alias propertySelector: propertySelector
    readonly property alias opacitySpinbox: opacitySpinbox
    // A number past its field's limits stays marked, and the dialog's OK waits until it is mended.
    readonly property bool hasError: opacitySpinbox.hasError
    // The connection is up: OK waits for it, the edits kept.
    readonly property bool connected: merge.connected
    readonly property alias iconMenuField: iconMenuField
    readonly property alias colorPicker: colorPicker

    function accept(answer) {
        if (!known)
            return false;
        const changes = merge.changes();
        if (Object.keys(changes).length === 0)
            return false;
        const answered = merge.answering(answer);
        if (changes.value !== undefined) {
            const source = JSON.parse(changes.value);
            changes.valueDevice = source[0];
            changes.valueProperty = source[1];
            delete changes.value;
        }
        changes.uid = uid;
        return indicatorsListModel.changeIndicator(changes, answered);
    }

    // A colour as one text whatever the form it came in.
    function colorText(color) {
        return String(Qt.darker(color, 1));
    }

    function recordOf(indicator) {
        if (!indicator || indicator.uid === undefined)
            return {};
        const device = indicator.valueDevice !== undefined && indicator.valueDevice !== null
                ? String(indicator.valueDevice) : "";
        const property = device !== "" && indicator.valueProperty !== undefined
                ? String(indicator.valueProperty) : "";
        return {
            "indicatorType": indicator.indicatorType !== undefined ? Number(indicator.indicatorType) : 0,
            "label": indicator.label !== undefined ? String(indicator.label) : "",
            "icon": indicator.icon !== undefined ? String(indicator.icon) : "",
            "textColor": colorText(indicator.textColor !== undefined ? indicator.textColor : "black"),
            "iconColor": colorText(indicator.iconColor !== undefined ? indicator.iconColor : "black"),
            "value": JSON.stringify([device, property]),
            "horizontalAlignment": indicator.horizontalAlignment !== undefined ? Number(indicator.horizontalAlignment) : 0,
            "defaultOpacity": indicator.defaultOpacity !== undefined ? Number(indicator.defaultOpacity) : 1
        };
    }

    function shownFields() {
        return {
            "indicatorType": typeField.selectedIndex,
            "label": labelField.text,
            "icon": iconMenuField.selectedIcon,
            "textColor": colorText(textColor),
            "iconColor": colorText(iconColor),
            "value": JSON.stringify([deviceSelector.selectedDevice,
                                     deviceSelector.selectedDevice !== "" ? propertySelector.selectedName : ""]),
            "horizontalAlignment": alignmentField.selectedIndex,
            "defaultOpacity": opacitySpinbox.value
        };
    }

    function takeIn(values) {
        if (values.indicatorType !== undefined)
            typeField.selectedIndex = values.indicatorType;
        if (values.label !== undefined)
            labelField.text = values.label;
        if (values.icon !== undefined)
            iconMenuField.selectedIcon = values.icon;
        if (values.textColor !== undefined)
            textColor = values.textColor;
        if (values.iconColor !== undefined)
            iconColor = values.iconColor;
        if (values.horizontalAlignment !== undefined)
            alignmentField.selectedIndex = values.horizontalAlignment;
        if (values.defaultOpacity !== undefined)
            opacitySpinbox.value = values.defaultOpacity;
        if (values.value !== undefined) {
            const source = JSON.parse(values.value);
            takenProperty = source[1];
            deviceSelector.selector = source[0];
            propertySelector.findSelectedItem();
        }
    }

    // The parameter another station chose, which the parameter menu moves to.
    property string takenProperty: storedProperty

    spacing: 16

    // The parameter menu finds the stored parameter later: the form begins from the record.
    Component.onCompleted: {
        if (known)
            merge.startFrom(recordOf(model));
    }

    FieldMerge {
        id: merge
        editor: "indicator form"

        // Null once another station removed the indicator: the merge then holds its fields as the
        // server last held them, and the form says it is gone.
        server: {
            const item = liveIndicator.item;
            return !!item && item.uid !== undefined ? form.recordOf(item) : null;
        }
        fields: form.shownFields
        // By the label the server holds now: another station may have renamed the indicator.
        subjectOf: record => qsTr("Индикатор «%1»").arg(record.label !== undefined ? record.label
                                                        : form.known ? String(form.model.label) : "")
        labels: ({ "indicatorType": qsTr("Тип отображения"), "label": qsTr("Описание индикатора"),
                   "icon": qsTr("Иконка"), "textColor": qsTr("Цвет текста"), "iconColor": qsTr("Цвет иконки"),
                   "value": qsTr("Отображать параметр"), "horizontalAlignment": qsTr("Горзонтальное выравнивание"),
                   "defaultOpacity": qsTr("Видимость") })
        onTakeIn: values => form.takeIn(values)
    }

    // The indicator as the server last published it.
    EM.ModelItemObserver {
        id: liveIndicator

        sourceModel: form.known ? indicatorsListModel : null
        followRoleName: "uid"
        followValue: form.known ? String(form.model.uid) : ""
        roles: ["uid", "indicatorType", "label", "icon", "textColor", "iconColor", "valueDevice",
                "valueProperty", "horizontalAlignment", "defaultOpacity"]
    }

    NotConnectedNote {
        merge: merge
    }

    FluidControls.BodyLabel {
        objectName: "unknownItemLabel"
        Layout.fillWidth: true
        // Wraps to the form's width instead of widening it.
        Layout.preferredWidth: 0
        visible: !form.known || merge.gone
        wrapMode: Text.Wrap
        color: Material.color(Material.Red, Material.Shade600)
        text: qsTr("Индикатора нет на сервере: он удалён или ещё не получен. Изменения не будут сохранены.")
    }

    EM.MenuField {
        id: typeField

        objectName: "typeField"
        Layout.fillWidth: true
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        label: qsTr("Тип отображения")
        textRole: "text"
        model: [{ "text": qsTr("Текст") }, { "text": qsTr("Значение") }]
        selectedIndex: form.model.indicatorType !== undefined ? Number(form.model.indicatorType) : 0
    }

    EM.TextField {
        id: labelField

        objectName: "labelField"
        Layout.fillWidth: true
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        label: qsTr("Описание индикатора")
        text: form.label
    }

    EM.MenuField {
        id: alignmentField

        objectName: "alignmentField"
        Layout.fillWidth: true
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        label: qsTr("Горзонтальное выравнивание")
        textRole: "text"
        iconNameRole: "icon"
        model: [
            { "text": qsTr("По левому краю"), "icon": "editor/format_align_left" },
            { "text": qsTr("По правому краю"), "icon": "editor/format_align_right" },
            { "text": qsTr("По центру"), "icon": "editor/format_align_center" },
            { "text": qsTr("По ширине"), "icon": "editor/format_align_justify" }
        ]
        selectedIndex: form.model.horizontalAlignment !== undefined ? Number(form.model.horizontalAlignment) : 0
    }

    ColumnLayout {
        id: valuePropertyEdit

        objectName: "valuePropertyEdit"
        Layout.fillWidth: true
        spacing: 16
        visible: typeField.selectedIndex === 1

        ItemPicker {
            id: deviceSelector

            readonly property string selectedDevice: selectedItem && selectedItem.uid !== undefined
                                                     ? String(selectedItem.uid) : ""
            readonly property var stateEntries: selectedItem && selectedItem.typeInfo
                                                && selectedItem.typeInfo.state
                                                ? Array.from(selectedItem.typeInfo.state) : []

            objectName: "deviceSelector"
            Layout.fillWidth: true
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            label: qsTr("Отображать устройство")
            model: sortedDevices
            textRole: "prettyString"
            selectorRole: "uid"
            monitoredRoles: ["uid", "typeInfo", "state"]
            selector: form.model.valueDevice !== undefined && form.model.valueDevice !== null
                      ? String(form.model.valueDevice) : ""

            SortFilterProxyModel {
                id: sortedDevices

                sourceModel: typeof devicesListModel !== "undefined" ? devicesListModel : null
                sortRoleName: "sort"
            }
        }

        EM.MenuField {
            id: propertySelector

            readonly property var entry: selectedIndex >= 0 && selectedIndex < deviceSelector.stateEntries.length
                                         ? deviceSelector.stateEntries[selectedIndex] : null
            readonly property string selectedName: deviceSelector.selectedDevice !== "" && entry
                                                   && entry.identificator !== undefined
                                                   ? String(entry.identificator) : ""

            // Moves to the stored parameter when the chosen device has it.
            function findSelectedItem() {
                const entries = deviceSelector.stateEntries;
                for (let i = 0; i < entries.length; ++i) {
                    if (String(entries[i].identificator) === form.takenProperty) {
                        selectedIndex = i;
                        return;
                    }
                }
            }

            objectName: "propertySelector"
            Layout.fillWidth: true
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            label: qsTr("Отображать параметр")
            textRole: "description"
            model: deviceSelector.stateEntries
            helperText: {
                if (selectedName === "")
                    return "";
                const state = deviceSelector.selectedItem ? deviceSelector.selectedItem.state : null;
                const current = state ? state[selectedName] : undefined;
                return qsTr("Текущее значение = %1").arg(current === undefined ? "" : String(current));
            }
            onModelChanged: Qt.callLater(findSelectedItem)
            onCountChanged: Qt.callLater(findSelectedItem)
            Component.onCompleted: Qt.callLater(findSelectedItem)
        }
    }

    EM.Slider {
        id: opacitySpinbox

        objectName: "opacitySpinbox"
        Layout.fillWidth: true
        label: qsTr("Видимость")
        color: Material.secondaryTextColor
        from: 0
        to: 1
        decimals: 3
        value: form.model.defaultOpacity !== undefined ? Number(form.model.defaultOpacity) : 1
    }

    MaterialIconPicker {
        id: iconMenuField

        objectName: "iconMenuField"
        Layout.fillWidth: true
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        selectedIcon: form.model.icon !== undefined ? String(form.model.icon) : ""
    }

    Connections {
        target: form

        function onModelChanged() { iconMenuField.findIcon(); }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 0

        FluidControls.CaptionLabel {
            level: 2
            leftPadding: 16
            color: Material.secondaryTextColor
            text: qsTr("Цвета")
        }

        Repeater {
            model: [
                { "key": "textColor", "title": qsTr("Цвет текста") },
                { "key": "iconColor", "title": qsTr("Цвет иконки") }
            ]

            FluidControls.ListItem {
                id: colorRow

                required property var modelData

                objectName: modelData.key + "Row"
                Layout.fillWidth: true
                text: modelData.title
                subText: qsTr("Нажмите, чтобы изменить")
                showDivider: true
                rightItem: Rectangle {
                    width: 24
                    height: 24
                    radius: 12
                    border.width: 1
                    border.color: "black"
                    color: form[colorRow.modelData.key]
                }
                onClicked: colorPicker.pickColor(colorRow, colorRow.width, colorRow.height / 2,
                                                 color => form[colorRow.modelData.key] = color)
            }
        }
    }

    FluidControls.ThinDivider {
        Layout.fillWidth: true
    }

    EM.ColorPickerDialog {
        id: colorPicker
    }
}
