import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import PropertyControl 1.0
import controls

// How one property of one node is offered outside its blueprint: exposure, public
// description, the user limits that narrow the declared ones, and a manual control kind that is
// kept only for properties that still carry one. Everything goes to the node model in one call
// on OK; OK waits while a checked minimum exceeds a checked maximum or a checked expression
// does not compile, so no range is stored that no value can meet. The dialog keeps to the node
// it was opened on by its uid and to the property by its name, whatever rows another station's
// save removes or adds meanwhile; what such a save changes in the property reaches every field
// left alone here, through the editors' shared merge with the node model.
EM.Dialog {
    id: dialog

    property string description: ""
    // The node by its uid, and its name as the notices give it.
    property string nodeUid: ""
    property string nodeName: ""
    property var blueprintListModel
    property string name: ""
    property var limits: ({})
    property var userLimits: ({})
    property string userDescription: ""
    property bool exposed: false
    property int control: PropertyControl.ControlNone

    readonly property real safeInteger: 9007199254740991
    // Counts the node model's changes: the property as the model holds it is read anew then.
    property int modelRevision: 0
    // Another station's save removed the node while the dialog was open, and it was said.
    property bool nodeGoneTold: false
    // Off where the dialog's owner says in its own words what a lost connection does to it.
    property bool tellsLostConnection: true
    // The settings of which this showing named a clash: another station changed them while
    // they were edited here.
    property var namedClashes: []

    // The settings were written onto the node over another station's change of them, which
    // the dialog named: by the names the node's property gives them ("userDescription",
    // "valueLimits"), for the blueprint's merge to count them as clashes of its own.
    signal takenOverAnotherStation(var settings)

    function show(nodeUid, description, valueModel, nodeName) {
        const value = valueModel || {};
        name = value.name !== undefined ? String(value.name) : "";
        limits = value.definition || {};
        userLimits = value.userLimits || {};
        userDescription = value.userDescription !== undefined ? String(value.userDescription) : "";
        exposed = !!value.exposed;
        control = value.control !== undefined ? Number(value.control) : PropertyControl.ControlNone;
        console.log("Property limits:", JSON.stringify(limits), JSON.stringify(userLimits));
        dialog.description = description;
        dialog.nodeUid = nodeUid;
        dialog.nodeName = nodeName === undefined ? "" : String(nodeName);
        nodeGoneTold = false;
        namedClashes = [];
        open();
    }

    function nodeHeld() {
        return !!blueprintListModel && nodeUid !== "" && blueprintListModel.rowOf(nodeUid) >= 0;
    }

    // The node gone with another station's save is said once, on the merge's word. Later: a
    // lost connection empties the model before the merge hears of it, and says so itself.
    function tellNodeGone() {
        if (!opened || !merge.begun || !merge.gone || nodeGoneTold)
            return;
        nodeGoneTold = true;
        tell(qsTr("%1: другая станция удалила узел, изменения этого окна применить некуда").arg(merge.subjectNow()));
    }

    // The settings in the form the merge compares: the limits as the model stores them, as one
    // value (their parts come and go together with the kind of the value).
    function recordOf(value) {
        if (!value || value.name === undefined)
            return {};
        return {
            "exposed": !!value.exposed,
            "userDescription": value.userDescription !== undefined ? String(value.userDescription) : "",
            "userLimits": JSON.stringify(value.userLimits || {}),
            "control": value.control !== undefined ? Number(value.control) : PropertyControl.ControlNone
        };
    }

    // Null while the canvas holds no such node: the merge then holds its settings as last
    // read and says it is gone.
    function serverRecord() {
        if (modelRevision < 0 || !blueprintListModel || nodeUid === "")
            return {};
        return nodeHeld() ? recordOf(blueprintListModel.fieldValueOf(nodeUid, name)) : null;
    }

    function shownLimits() {
        const editor = item ? item.limitsEditor : null;
        if (!editor || typeof editor.values !== "function")
            return userLimits;
        const values = editor.values();
        values.type = limits.type;
        return values;
    }

    function shownFields() {
        const stored = blueprintListModel ? blueprintListModel.limitsAsStored(nodeUid, name, shownLimits()) : {};
        return {
            "exposed": item ? item.exposedBox.checked : exposed,
            "userDescription": item ? item.descriptionField.text : userDescription,
            "userLimits": JSON.stringify(stored),
            "control": control
        };
    }

    function tell(text) {
        const window = Controls.ApplicationWindow.window;
        if (window && window.snackbar)
            window.snackbar.open(text);
    }

    function humanReadableType(type, limits) {
        return actionsListModel.getHumanReadableType(type, limits);
    }

    function validPattern(pattern) {
        try {
            new RegExp(pattern);
            return true;
        } catch (error) {
            return false;
        }
    }

    objectName: "propertySettingsDialog"
    title: qsTr("Свойства поля")
    implicitWidth: 500
    contentWidth: implicitWidth - leftPadding - rightPadding
    positiveButton.enabled: !item || item.valid
    onOpened: merge.start()

    // Kept out of the content, which the dialog makes from a component of its own.
    readonly property FieldMerge merge: FieldMerge {
        id: merge
        editor: "blueprint field properties"

        tellsLostConnection: dialog.tellsLostConnection
        active: dialog.opened
        server: dialog.serverRecord()
        fields: dialog.shownFields
        subject: dialog.nodeName !== "" ? qsTr("Узел «%1»: поле «%2»").arg(dialog.nodeName).arg(dialog.description)
                                        : qsTr("Поле «%1»").arg(dialog.description)
        onGoneChanged: Qt.callLater(dialog.tellNodeGone)
        onChangedElsewhere: clashes => {
            dialog.namedClashes = dialog.namedClashes.concat(clashes.filter(path => dialog.namedClashes.indexOf(path) < 0));
        }
        labels: ({
            "exposed": qsTr("Доступно извне"),
            "userDescription": qsTr("Внешнее описание"),
            "userLimits": qsTr("Ограничения значения"),
            "control": qsTr("Управление")
        })
        onTakeIn: values => {
            if (values.exposed !== undefined) {
                dialog.exposed = values.exposed;
                if (dialog.item)
                    dialog.item.exposedBox.checked = values.exposed;
            }
            if (values.userDescription !== undefined) {
                dialog.userDescription = values.userDescription;
                if (dialog.item)
                    dialog.item.descriptionField.text = values.userDescription;
            }
            if (values.userLimits !== undefined)
                dialog.userLimits = JSON.parse(values.userLimits);
            if (values.control !== undefined)
                dialog.control = values.control;
        }
    }

    readonly property Connections follower: Connections {
        target: dialog.blueprintListModel
        ignoreUnknownSignals: true

        function onDataChanged() { ++dialog.modelRevision; }
        function onRowsRemoved() { ++dialog.modelRevision; }
        function onRowsInserted() { ++dialog.modelRevision; }
        function onModelReset() { ++dialog.modelRevision; }
    }

    // A limit that applies only while checked: unchecked it shows its caption and a click
    // checks it; checked it shows its input in place of the caption.
    component CheckBoxWithInput: FluidControls.ListItem {
        id: limitRow

        property string caption
        default property alias inputs: slot.data
        readonly property alias box: box

        text: checked ? "" : caption
        leftPadding: checked ? 0 : 16
        rightPadding: 16
        implicitHeight: checked ? Math.max(48, slot.implicitHeight + 8) : 48
        background.visible: !checked
        onClicked: {
            if (!checked)
                checked = true;
        }

        property Item slotItem: Item {
            id: slot

            parent: limitRow
            x: limitRow.leftPadding
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: -2
            width: limitRow.width - limitRow.leftPadding - limitRow.rightPadding - 24 - 16
            implicitHeight: children.length > 0 ? children[0].implicitHeight : 0
            height: implicitHeight
            visible: limitRow.checked
        }

        rightItem: Item {
            width: 24
            height: 24

            Controls.CheckBox {
                id: box

                anchors.centerIn: parent
                padding: 0
                hoverEnabled: false
                checked: limitRow.checked
                Material.accent: limitRow.Material.theme === Material.Dark
                                 ? limitRow.Material.switchCheckedHandleColor : limitRow.Material.accent
                onClicked: limitRow.checked = checked

                Binding on checked {
                    value: limitRow.checked
                    restoreMode: Binding.RestoreNone
                }
            }
        }
    }

    // The length rows of texts and lists.
    component LengthRows: Column {
        id: lengthRows

        property var limits: ({})
        property var userLimits: ({})
        // A length past the declared ones stays marked, and OK waits until it is mended.
        readonly property bool valid: !(minimumLengthRow.checked && maximumLengthRow.checked
                                        && minimumLengthInput.value > maximumLengthInput.value)
                                      && !(minimumLengthRow.checked && minimumLengthInput.hasError)
                                      && !(maximumLengthRow.checked && maximumLengthInput.hasError)
        readonly property alias minimumLengthRow: minimumLengthRow
        readonly property alias maximumLengthRow: maximumLengthRow
        readonly property alias minimumLengthInput: minimumLengthInput
        readonly property alias maximumLengthInput: maximumLengthInput
        readonly property int declaredMinimum: lengthRows.limits.minLength !== undefined
                                               ? Number(lengthRows.limits.minLength) : 0
        readonly property int declaredMaximum: lengthRows.limits.maxLength !== undefined
                                               ? Number(lengthRows.limits.maxLength) : 2147483647
        readonly property int userMinimum: lengthRows.userLimits.minLength !== undefined
                                           ? Number(lengthRows.userLimits.minLength) : declaredMinimum
        readonly property int userMaximum: lengthRows.userLimits.maxLength !== undefined
                                           ? Number(lengthRows.userLimits.maxLength) : declaredMaximum

        function values() {
            return {
                "minLength": minimumLengthRow.checked ? minimumLengthInput.value : lengthRows.limits.minLength,
                "maxLength": maximumLengthRow.checked ? maximumLengthInput.value : lengthRows.limits.maxLength
            };
        }

        spacing: 16

        CheckBoxWithInput {
            id: minimumLengthRow

            objectName: "minimumLengthRow"
            width: parent.width
            caption: qsTr("Минимальная длина")
            checked: lengthRows.userMinimum > lengthRows.declaredMinimum

            EM.Spinbox {
                id: minimumLengthInput

                width: parent.width
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                label: qsTr("Минимальная длина")
                minimumValue: lengthRows.declaredMinimum
                maximumValue: lengthRows.declaredMaximum
                decimals: 0
                value: Math.max(lengthRows.userMinimum, lengthRows.declaredMinimum)
            }
        }

        CheckBoxWithInput {
            id: maximumLengthRow

            objectName: "maximumLengthRow"
            width: parent.width
            caption: qsTr("Максимальная длина")
            checked: lengthRows.userMaximum < lengthRows.declaredMaximum

            EM.Spinbox {
                id: maximumLengthInput

                width: parent.width
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                label: qsTr("Максимальная длина")
                minimumValue: lengthRows.declaredMinimum
                maximumValue: lengthRows.declaredMaximum
                decimals: 0
                value: lengthRows.userMaximum < lengthRows.declaredMaximum
                       ? lengthRows.userMaximum : lengthRows.userMinimum + 10
            }
        }
    }


    Column {
        id: content

        readonly property bool valid: !limitsLoader.item || limitsLoader.item.valid === undefined
                                      || limitsLoader.item.valid
        readonly property alias exposedBox: exposedBox
        readonly property alias descriptionField: descriptionField
        readonly property alias limitsEditor: limitsLoader.item
        readonly property alias controlsMenu: controlsMenu

        function accept() {
            if (!valid)
                return;
            // The row the node stands in now: another station's save may have removed or
            // added rows since the dialog opened.
            const row = dialog.blueprintListModel.rowOf(dialog.nodeUid);
            const settings = dialog.merge.record();
            if (dialog.merge.gone || row < 0 || settings.exposed === undefined) {
                dialog.tell(qsTr("%1: не применено, другая станция удалила узел").arg(dialog.merge.subjectNow()));
                return;
            }
            // The clashes named that the settings written still decide against the other
            // station's values, under the property's own names of them.
            const server = dialog.serverRecord() || {};
            const over = dialog.namedClashes.filter(key => settings[key] !== server[key])
                                            .map(key => key === "userLimits" ? "valueLimits" : key);
            dialog.blueprintListModel.setNodePropertySettings(row, dialog.name, settings.exposed,
                                                              settings.userDescription,
                                                              JSON.parse(settings.userLimits),
                                                              settings.control);
            if (over.length > 0)
                dialog.takenOverAnotherStation(over);
        }

        width: parent ? parent.width : 0

        FluidControls.ListItem {
            width: parent.width
            text: qsTr("Внутреннее название")
            valueText: dialog.name
            background: Item {}
        }
        FluidControls.ListItem {
            width: parent.width
            text: qsTr("Тип данных")
            valueText: dialog.humanReadableType(dialog.limits.type, dialog.limits)
            background: Item {}
        }
        FluidControls.ListItem {
            width: parent.width
            text: qsTr("Описание")
            valueText: dialog.description
            background: Item {}
        }

        EM.CheckBox {
            id: exposedBox

            objectName: "exposedBox"
            width: parent.width
            leftCheckbox: false
            text: qsTr("Доступно извне")
            subText: qsTr("Позволяет задавать значение свойства из редакторов расписания и кнопок")
            checked: dialog.exposed
        }

        Item {
            width: 1
            height: 8
        }

        EM.TextField {
            id: descriptionField

            objectName: "publicDescription"
            width: parent.width
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            label: qsTr("Внешнее описание")
            helperText: qsTr("Для редактора расписаний и кнопок")
            text: dialog.userDescription
        }

        Item {
            width: 1
            height: 16
        }

        Loader {
            id: limitsLoader

            readonly property var limits: dialog.limits
            readonly property var userLimits: dialog.userLimits

            width: parent.width
            height: item ? item.implicitHeight : 0
            active: visible
            sourceComponent: {
                switch (dialog.limits.type) {
                case "integer":
                case "double":
                    return numberLimits;
                case "string":
                    return stringLimits;
                case "list":
                    return listLimits;
                case "entity":
                    return entityLimits;
                case "enum":
                    return enumLimits;
                default:
                    return null;
                }
            }
        }

        Item {
            width: 1
            height: 16
            visible: controlsMenu.visible
        }

        FluidControls.ListItem {
            objectName: "controlWarning"
            width: parent.width
            visible: controlsMenu.visible
            text: qsTr("Установка управления через свойства устарела. Используйте узлы из категории 'Взаимодействие с пользователем'")
            textColor: Material.color(Material.Red, Material.Shade600)
            maximumLineCount: 5
            background: Item {}
        }

        TileFieldPropertyControlsMenu {
            id: controlsMenu

            objectName: "controlsMenu"
            width: parent.width
            visible: dialog.control !== PropertyControl.ControlNone
            onFilled: select("value", dialog.control)
            onItemSelected: index => {
                if (index >= 0)
                    dialog.control = get(index).value;
            }
        }

        Component {
            id: numberLimits

            Column {
                // A limit past the declared ones stays marked, and OK waits until it is mended.
                readonly property bool valid: !(minimumRow.checked && maximumRow.checked
                                                && minimumInput.value > maximumInput.value)
                                              && !(minimumRow.checked && minimumInput.hasError)
                                              && !(maximumRow.checked && maximumInput.hasError)
                readonly property alias minimumRow: minimumRow
                readonly property alias maximumRow: maximumRow
                readonly property alias minimumInput: minimumInput
                readonly property alias maximumInput: maximumInput

                function values() {
                    return {
                        "min": minimumRow.checked ? minimumInput.value : limitsLoader.limits.min,
                        "max": maximumRow.checked ? maximumInput.value : limitsLoader.limits.max
                    };
                }

                spacing: 16

                CheckBoxWithInput {
                    id: minimumRow

                    objectName: "minimumRow"
                    width: parent.width
                    caption: qsTr("Минимальное значение")
                    checked: Number(limitsLoader.userLimits.min) > Number(limitsLoader.limits.min)

                    TileFieldNumber {
                        id: minimumInput

                        width: parent.width
                        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                        description: qsTr("Минимальное значение")
                        definition: limitsLoader.limits
                        fieldValue: Number(limitsLoader.userLimits.min) > -dialog.safeInteger
                                    ? limitsLoader.userLimits.min : 0
                    }
                }

                CheckBoxWithInput {
                    id: maximumRow

                    objectName: "maximumRow"
                    width: parent.width
                    caption: qsTr("Максимальное значение")
                    checked: Number(limitsLoader.userLimits.max) < Number(limitsLoader.limits.max)

                    TileFieldNumber {
                        id: maximumInput

                        width: parent.width
                        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                        description: qsTr("Максимальное значение")
                        definition: limitsLoader.limits
                        fieldValue: Number(limitsLoader.userLimits.max) < dialog.safeInteger
                                    ? limitsLoader.userLimits.max : 10
                    }
                }
            }
        }

        Component {
            id: stringLimits

            Column {
                readonly property bool valid: lengths.valid
                                              && (!patternRow.checked || dialog.validPattern(patternInput.text))
                readonly property alias lengths: lengths
                readonly property alias patternRow: patternRow
                readonly property alias patternInput: patternInput

                function values() {
                    const result = lengths.values();
                    result.regex = patternRow.checked ? patternInput.text : limitsLoader.limits.regex;
                    return result;
                }

                spacing: 16

                LengthRows {
                    id: lengths

                    width: parent.width
                    limits: limitsLoader.limits
                    userLimits: limitsLoader.userLimits
                }

                CheckBoxWithInput {
                    id: patternRow

                    objectName: "patternRow"
                    width: parent.width
                    caption: qsTr("Регулярное выражение")
                    checked: limitsLoader.userLimits.regex !== undefined && limitsLoader.userLimits.regex !== ""

                    EM.TextField {
                        id: patternInput

                        width: parent.width
                        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                        label: qsTr("Регулярное выражение")
                        text: limitsLoader.userLimits.regex !== undefined ? limitsLoader.userLimits.regex : ""
                        hasError: !dialog.validPattern(text)
                    }
                }
            }
        }

        Component {
            id: listLimits

            Column {
                readonly property bool valid: lengths.valid
                readonly property alias lengths: lengths
                readonly property alias listTypeMenu: listTypeMenu
                readonly property alias elementKindMenu: elementKindMenu
                readonly property var listTypes: [
                    { "type": "void", "text": qsTr("<Не выбран>") },
                    { "type": "integer", "text": qsTr("Целое число") },
                    { "type": "double", "text": qsTr("Дробное число") },
                    { "type": "bool", "text": qsTr("Логическое значение") },
                    { "type": "string", "text": qsTr("Строка") },
                    { "type": "entity", "text": qsTr("Сущность") },
                    { "type": "enum", "text": qsTr("Перечисление") }
                ]
                readonly property var elementKinds: [
                    { "type": "", "text": qsTr("<Не выбран>") },
                    { "type": "device", "text": qsTr("Устройство") },
                    { "type": "zone", "text": qsTr("Зона") },
                    { "type": "button", "text": qsTr("Кнопка") },
                    { "type": "part", "text": qsTr("Объект") },
                    { "type": "indicator", "text": qsTr("Индикатор") }
                ]

                function indexOfType(entries, type) {
                    for (let i = 0; i < entries.length; ++i) {
                        if (entries[i].type === type)
                            return i;
                    }
                    return 0;
                }

                function values() {
                    console.log("Definition:", JSON.stringify(limitsLoader.limits));
                    const result = lengths.values();
                    let element = limitsLoader.limits.elementLimits !== undefined
                            ? limitsLoader.limits.elementLimits
                            : limitsLoader.userLimits.elementLimits !== undefined
                              ? limitsLoader.userLimits.elementLimits : {};
                    element = Object.assign({}, element);
                    if (elementKindMenu.visible) {
                        element.entityType = elementKinds[Math.max(0, elementKindMenu.selectedIndex)].type;
                        element.type = "entity";
                    }
                    result.listType = listTypes[Math.max(0, listTypeMenu.selectedIndex)].type;
                    result.elementLimits = element;
                    return result;
                }

                spacing: 16

                LengthRows {
                    id: lengths

                    width: parent.width
                    limits: limitsLoader.limits
                    userLimits: limitsLoader.userLimits
                }

                EM.MenuField {
                    id: listTypeMenu

                    objectName: "listTypeMenu"
                    width: parent.width
                    EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                    label: qsTr("Тип списка")
                    textRole: "text"
                    model: parent.listTypes
                    selectedIndex: parent.indexOfType(parent.listTypes, limitsLoader.userLimits.listType)
                    onItemSelected: index => selectedIndex = index
                }

                EM.MenuField {
                    id: elementKindMenu

                    readonly property var userElement: limitsLoader.userLimits.elementLimits || {}

                    objectName: "elementKindMenu"
                    width: parent.width
                    EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                    label: qsTr("Тип элемента")
                    textRole: "text"
                    model: parent.elementKinds
                    visible: limitsLoader.userLimits.type === "list"
                             && parent.listTypes[Math.max(0, listTypeMenu.selectedIndex)].type === "entity"
                    selectedIndex: parent.indexOfType(parent.elementKinds, userElement.entityType)
                    onItemSelected: index => selectedIndex = index
                }
            }
        }

        Component {
            id: entityLimits

            Column {
                id: entityColumn

                readonly property bool valid: true
                readonly property alias kindPicker: kindPicker
                readonly property bool ownFilter: limitsLoader.limits.filter !== undefined
                                                  && limitsLoader.limits.filter.length > 0
                readonly property bool filterShown: kindPicker.selectedItem !== null
                                                    && kindPicker.selectedItem.type === "device"
                // The user's device types with one empty entry to pick a further one in.
                property var filterRows: {
                    const rows = limitsLoader.userLimits.filter !== undefined
                            ? Array.from(limitsLoader.userLimits.filter) : [];
                    rows.push("");
                    return rows;
                }

                function choose(row, url) {
                    const rows = Array.from(filterRows);
                    if (row === rows.length - 1) {
                        rows[row] = url;
                        if (url !== "")
                            rows.push("");
                    } else if (url === "") {
                        rows.splice(row, 1);
                    } else {
                        rows[row] = url;
                    }
                    filterRows = rows;
                }

                function values() {
                    // A kind left unchosen stays unknown rather than dropping the settings.
                    const kind = kindPicker.selectedItem ? kindPicker.selectedItem.type
                                                         : (limitsLoader.userLimits.entityType || "unknown");
                    return {
                        "entityType": kind,
                        "filter": filterShown ? filterRows.filter(url => url !== "") : []
                    };
                }

                spacing: 16

                ItemPicker {
                    id: kindPicker

                    objectName: "kindPicker"
                    width: parent.width
                    EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                    label: qsTr("Тип объекта")
                    textRole: "text"
                    selectorRole: "type"
                    selector: limitsLoader.userLimits.entityType !== undefined
                              ? limitsLoader.userLimits.entityType : ""
                    enabled: limitsLoader.limits.entityType === undefined || limitsLoader.limits.entityType === ""
                             || limitsLoader.limits.entityType === "unknown"
                    model: ListModel {
                        ListElement { type: "device"; text: qsTr("Устройство") }
                        ListElement { type: "button"; text: qsTr("Кнопка") }
                        ListElement { type: "indicator"; text: qsTr("Индикатор") }
                        ListElement { type: "zone"; text: qsTr("Зона") }
                        ListElement { type: "part"; text: qsTr("Объект") }
                    }
                }

                Column {
                    width: parent.width
                    spacing: 16
                    visible: entityColumn.filterShown

                    Repeater {
                        objectName: "deviceTypePickers"
                        model: entityColumn.ownFilter ? Array.from(limitsLoader.limits.filter)
                                                      : entityColumn.filterRows

                        ItemPicker {
                            id: typePicker

                            required property var modelData
                            required property int index

                            width: parent ? parent.width : 0
                            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                            label: qsTr("Тип устройства")
                            model: deviceTypesListModel
                            textRole: "name"
                            selectorRole: "url"
                            selector: modelData
                            enabled: !entityColumn.ownFilter
                            popupHeader: Component {
                                FluidControls.ListItem {
                                    width: typePicker.popup.availableWidth
                                    text: qsTr("<Не выбрано>")
                                    highlighted: typePicker.selectedIndex < 0
                                    onClicked: {
                                        typePicker.popup.close();
                                        typePicker.selector = "";
                                        entityColumn.choose(typePicker.index, "");
                                    }
                                }
                            }
                            onItemSelected: row => {
                                if (row >= 0)
                                    entityColumn.choose(index, String(get(row).url));
                            }
                        }
                    }
                }
            }
        }

        Component {
            id: enumLimits

            Column {
                readonly property bool valid: true
                property var items: limitsLoader.userLimits.items !== undefined
                                    ? Array.from(limitsLoader.userLimits.items) : []

                function values() {
                    return { "items": items };
                }

                TileFieldList {
                    objectName: "enumItems"
                    width: parent.width
                    EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                    description: qsTr("Элементы")
                    definition: ({ "listType": "string" })
                    canEditType: false
                    fieldValue: parent.items
                    onPropertyValueChanged: list => parent.items = list
                    // The items' dialog named a clash of them: the limits written go over it.
                    onTakenOverAnotherStation: {
                        if (dialog.namedClashes.indexOf("userLimits") < 0)
                            dialog.namedClashes = dialog.namedClashes.concat(["userLimits"]);
                    }
                }
            }
        }
    }
}
