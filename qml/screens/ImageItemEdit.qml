import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM

// The form of a picture on a plan, shown in a dialog: name, opacity, drawing above the zones
// and the pinned position; its geometry and crop are never sent from here.
ColumnLayout {
    id: form

    property string uid
    property var model: typeof imageItemsListModel !== "undefined" ? imageItemsListModel.getByUid(uid) : ({})
    readonly property alias nameField: nameField
    readonly property alias onTopCheckbox: onTopCheckbox
    readonly property alias lockedCheckbox: lockedCheckbox
    readonly property alias opacitySlider: opacitySlider

    function accept() {
        imageItemsListModel.change(uid, {
            "name": nameField.text,
            "opacity": opacitySlider.value,
            "onTop": onTopCheckbox.checked,
            "locked": lockedCheckbox.checked
        });
    }

    spacing: 0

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
