import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import controls 1.0

// The form of a picture on a plan, shown in a dialog: name, opacity, drawing above the zones
// and the pinned position; its geometry and crop are never sent from here. What another
// station saves meanwhile reaches every field not edited here, and accept() sends only the
// fields edited here.
ColumnLayout {
    id: form

    property string uid
    property var model: typeof imageItemsListModel !== "undefined" ? imageItemsListModel.getByUid(uid) : ({})
    // False for a uid the client does not hold: the form then says so and sends nothing.
    readonly property bool known: !!model && model.uid !== undefined
    readonly property alias nameField: nameField
    readonly property alias onTopCheckbox: onTopCheckbox
    readonly property alias lockedCheckbox: lockedCheckbox
    readonly property alias opacitySlider: opacitySlider
    // A number past its field's limits stays marked, and the dialog's OK waits until it is mended.
    readonly property bool hasError: opacitySlider.hasError
    // The connection is up: OK waits for it, the edits kept.
    readonly property bool connected: merge.connected

    function accept(answer) {
        if (!known)
            return false;
        const changes = merge.changes();
        if (Object.keys(changes).length === 0)
            return false;
        return imageItemsListModel.change(uid, changes, merge.answering(answer));
    }

    function recordOf(item) {
        if (!item || item.uid === undefined)
            return {};
        return {
            "name": item.name !== undefined ? String(item.name) : "",
            "opacity": item.opacity !== undefined ? Number(item.opacity) : 1,
            "onTop": !!item.onTop,
            "locked": !!item.locked
        };
    }

    function shownFields() {
        return {
            "name": nameField.text,
            "opacity": opacitySlider.value,
            "onTop": onTopCheckbox.checked,
            "locked": lockedCheckbox.checked
        };
    }

    function takeIn(values) {
        if (values.name !== undefined)
            nameField.text = values.name;
        if (values.opacity !== undefined)
            opacitySlider.value = values.opacity;
        if (values.onTop !== undefined)
            onTopCheckbox.checked = values.onTop;
        if (values.locked !== undefined)
            lockedCheckbox.checked = values.locked;
    }

    spacing: 0

    Component.onCompleted: {
        if (known)
            merge.start();
    }

    FieldMerge {
        id: merge
        editor: "picture form"

        // Null once another station removed the picture: the merge then holds its fields as the
        // server last held them, and the form says it is gone.
        server: {
            const item = liveItem.item;
            return !!item && item.uid !== undefined ? form.recordOf(item) : null;
        }
        fields: form.shownFields
        // By the name the server holds now: another station may have renamed the picture.
        subjectOf: record => qsTr("Изображение «%1»").arg(record.name !== undefined ? record.name
                                                          : form.known ? String(form.model.name) : "")
        labels: ({ "name": qsTr("Название"), "opacity": qsTr("Видимость"), "onTop": qsTr("Поверх зон"),
                   "locked": qsTr("Зафиксировать позицию") })
        onTakeIn: values => form.takeIn(values)
    }

    // The picture as the server last published it.
    EM.ModelItemObserver {
        id: liveItem

        sourceModel: form.known ? imageItemsListModel : null
        followRoleName: "uid"
        followValue: form.known ? String(form.model.uid) : ""
        roles: ["uid", "name", "opacity", "onTop", "locked"]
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
        text: qsTr("Изображения нет на сервере: оно удалено или ещё не получено. Изменения не будут сохранены.")
    }

    EM.TextField {
        id: nameField

        objectName: "nameField"
        Layout.fillWidth: true
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        label: qsTr("Название")
        text: form.model.name !== undefined ? String(form.model.name) : ""
    }

    Item { implicitHeight: 16 }

    FluidControls.CaptionLabel {
        level: 2
        leftPadding: 16
        color: Material.secondaryTextColor
        text: qsTr("Свойства отображения")
    }

    EM.CheckBox {
        id: onTopCheckbox

        objectName: "onTopCheckbox"
        Layout.fillWidth: true
        text: qsTr("Поверх зон")
        subText: qsTr("Позволить изобажению перекрывать зоны освещения")
        checked: !!form.model.onTop
        showDivider: true
    }

    EM.CheckBox {
        id: lockedCheckbox

        objectName: "lockedCheckbox"
        Layout.fillWidth: true
        text: qsTr("Зафиксировать позицию")
        subText: qsTr("Запретить перемещать или изменять размер изображения")
        checked: !!form.model.locked
        showDivider: true
    }

    Item { implicitHeight: 16 }

    EM.Slider {
        id: opacitySlider

        objectName: "opacitySlider"
        Layout.fillWidth: true
        label: qsTr("Видимость")
        color: Material.secondaryTextColor
        from: 0
        to: 1
        decimals: 3
        value: form.model.opacity !== undefined ? Number(form.model.opacity) : 1
    }
}
