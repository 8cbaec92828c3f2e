import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import controls 1.0
import controls.actionInstanceEditor 1.0

// The form of a plan button, shown in a dialog: it reads the button once, keeps every edit
// in its own controls and sends the one change in accept(). What another station saves
// meanwhile reaches every field not edited here, and the change carries the server's latest
// for them. A text being typed into an action's parameter is an edit of the actions for the
// merge, though the change sends it only once it is confirmed.
ColumnLayout {
    id: form

    property string uid
    property string partUid
    property var model: typeof buttonsListModel !== "undefined" ? buttonsListModel.getByUid(uid) : ({})
    // False for a uid the client does not hold: the form then says so and sends nothing.
    readonly property bool known: !!model && model.uid !== undefined
    property string name: model.name !== undefined ? String(model.name) : ""
    property bool toggle: !!model.toggle
    property string onColor: model.onColor !== undefined ? String(model.onColor) : ""
    property string offColor: model.offColor !== undefined ? String(model.offColor) : ""
    readonly property alias nameField: nameField
    readonly property alias toggleCheckbox: toggleCheckbox
    readonly property alias hiddenCheckbox: hiddenCheckbox
    readonly property alias parametersEditor: parametersEditor
    readonly property alias colorPicker: colorPicker
    // An action's date or time in error keeps the value it had: the dialog refuses to save.
    readonly property bool hasError: parametersEditor.hasError
    // The connection is up: OK waits for it, the edits kept.
    readonly property bool connected: merge.connected

    function colorText(color) {
        return color.a < 1 ? color.toString() : Qt.rgba(color.r, color.g, color.b, 1).toString();
    }

    function accept(answer) {
        if (!known)
            return false;
        const button = merge.merged(merge.serverNow(), shownFields());
        button.uid = uid;
        return buttonsListModel.changeButton(button, merge.answering(answer));
    }

    function recordOf(button) {
        if (!button || button.uid === undefined)
            return {};
        return {
            "name": button.name !== undefined ? String(button.name) : "",
            "onColor": button.onColor !== undefined ? String(button.onColor) : "",
            "offColor": button.offColor !== undefined ? String(button.offColor) : "",
            "toggle": !!button.toggle,
            "actions": button.actions !== undefined ? button.actions : [],
            "defaultVisible": button.defaultVisible !== false
        };
    }

    function shownFields() {
        return {
            "name": nameField.text,
            "onColor": onColor,
            "offColor": offColor,
            "toggle": toggleCheckbox.checked,
            "actions": parametersEditor.editedActions,
            "defaultVisible": !hiddenCheckbox.checked
        };
    }

    // The fields as the merge reads the edits: the actions with the texts being typed.
    function editingFields() {
        const fields = shownFields();
        fields.actions = parametersEditor.editingActions();
        return fields;
    }

    function takeIn(values) {
        if (values.name !== undefined)
            nameField.text = values.name;
        if (values.onColor !== undefined)
            onColor = values.onColor;
        if (values.offColor !== undefined)
            offColor = values.offColor;
        if (values.toggle !== undefined)
            toggleCheckbox.checked = values.toggle;
        if (values.defaultVisible !== undefined)
            hiddenCheckbox.checked = !values.defaultVisible;
        if (values.actions !== undefined)
            parametersEditor.actions = values.actions;
    }

    spacing: 0

    // The action editor makes its rows later: the form begins from the record.
    Component.onCompleted: {
        if (known)
            merge.startFrom(recordOf(model));
    }

    FieldMerge {
        id: merge
        editor: "button form"

        // Null once another station removed the button: the merge then holds its fields as the
        // server last held them, and the form says it is gone.
        server: {
            const item = liveButton.item;
            return !!item && item.uid !== undefined ? form.recordOf(item) : null;
        }
        fields: form.editingFields
        // By the name the server holds now: another station may have renamed the button.
        subjectOf: record => qsTr("Кнопка «%1»").arg(record.name !== undefined ? record.name : form.name)
        labels: ({ "name": qsTr("Название кнопки"), "onColor": qsTr("Цвет нажатой кнопки"),
                   "offColor": qsTr("Цвет отжатой кнопки"), "toggle": qsTr("Залипающая кнопка"),
                   "actions": qsTr("Действия по нажатию"), "defaultVisible": qsTr("Скрытая кнопка") })
        onTakeIn: values => form.takeIn(values)
    }

    // The button as the server last published it.
    EM.ModelItemObserver {
        id: liveButton

        sourceModel: form.known ? buttonsListModel : null
        followRoleName: "uid"
        followValue: form.known ? String(form.model.uid) : ""
        roles: ["uid", "name", "onColor", "offColor", "toggle", "actions", "defaultVisible"]
    }

    NotConnectedNote {
        merge: merge
    }

    FluidControls.BodyLabel {
        objectName: "unknownItemLabel"
        Layout.fillWidth: true
        // Wraps to the form's width instead of widening it.
        Layout.preferredWidth: 0
        Layout.bottomMargin: 16
        visible: !form.known || merge.gone
        wrapMode: Text.Wrap
        color: Material.color(Material.Red, Material.Shade600)
        text: qsTr("Кнопки нет на сервере: она удалена или ещё не получена. Изменения не будут сохранены.")
    }

    EM.TextField {
        id: nameField

        objectName: "nameField"
        Layout.fillWidth: true
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        label: qsTr("Название кнопки")
        text: form.name
    }

    Item { implicitHeight: 16 }

    FluidControls.CaptionLabel {
        level: 2
        leftPadding: 16
        color: Material.secondaryTextColor
        text: qsTr("Свойства кнопки")
    }

    EM.CheckBox {
        id: toggleCheckbox

        objectName: "toggleCheckbox"
        Layout.fillWidth: true
        text: qsTr("Залипающая кнопка")
        subText: qsTr("Действия в кнопке выполняются постоянно, пока кнопка зажата")
        checked: form.toggle
        showDivider: true
    }

    EM.CheckBox {
        id: hiddenCheckbox

        objectName: "hiddenCheckbox"
        Layout.fillWidth: true
        text: qsTr("Скрытая кнопка")
        subText: qsTr("Не показывать кнопку по умолчанию. Действия могут изменить отображение для кнопки при необходимости")
        checked: form.model.defaultVisible === false
        showDivider: true
    }

    Item { implicitHeight: 16 }

    FluidControls.CaptionLabel {
        level: 2
        leftPadding: 16
        color: Material.secondaryTextColor
        text: qsTr("Цвета")
    }

    Repeater {
        model: [
            { "key": "onColor", "title": qsTr("Цвет нажатой кнопки") },
            { "key": "offColor", "title": qsTr("Цвет отжатой кнопки") }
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
            onClicked: colorPicker.pickColor(colorRow, colorRow.width - colorPicker.width - 16, 0,
                                             color => form[colorRow.modelData.key] = form.colorText(color))
        }
    }

    Item { implicitHeight: 16 }

    FluidControls.CaptionLabel {
        level: 2
        leftPadding: 16
        color: Material.secondaryTextColor
        text: qsTr("Действия по нажатию")
    }

    FluidControls.BodyLabel {
        objectName: "manualModeNote"
        Layout.fillWidth: true
        // Wraps to the form's width instead of widening it.
        Layout.preferredWidth: 0
        leftPadding: 16
        rightPadding: 16
        topPadding: 4
        wrapMode: Text.Wrap
        color: Material.secondaryTextColor
        text: qsTr("Кнопка выполняет действия в ручном режиме: они меняют только зоны, которые в ручном режиме. Зону в автоматическом режиме кнопка не изменит, если первым действием не поставить «Перевести в ручной режим».")
    }

    Item { implicitHeight: 8 }

    ActionInstanceEditor {
        id: parametersEditor

        objectName: "parametersEditor"
        Layout.fillWidth: true
        Layout.preferredHeight: contentHeight + 24
        actions: form.model.actions !== undefined ? form.model.actions : []
        showZoneSelector: true
        interactive: false
        onListTakenOverAnotherStation: merge.keepClashes(["actions"])
    }

    EM.ColorPickerDialog {
        id: colorPicker
    }
}
