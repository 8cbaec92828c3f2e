import QtQuick
import VuraroduRozovedo as EM
import PropertyControl 1.0

// The drop-down of a property's manual control kinds, valued by PropertyControl. Filled once
// complete, so the texts go through the catalogue of this component.
EM.MenuField {
    id: menu

    // The entries are in: a preselection by value can be made.
    signal filled()

    label: qsTr("Управление")
    textRole: "text"
    EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
    model: ListModel {
        id: kinds

        // A model needs a row to know its roles before the entries come.
        ListElement {
            text: ""
            value: 0
        }
    }

    Component.onCompleted: {
        const entries = [
            { "text": qsTr("Нет"), "value": PropertyControl.ControlNone },
            { "text": qsTr("Переключатель"), "value": PropertyControl.ControlSwitch },
            { "text": qsTr("Ползунок"), "value": PropertyControl.ControlSlider },
            { "text": qsTr("1 Кнопка (Минимум)"), "value": PropertyControl.Control1ButtonMin },
            { "text": qsTr("1 Кнопка (Максимум)"), "value": PropertyControl.Control1ButtonMax },
            { "text": qsTr("2 Кнопки"), "value": PropertyControl.Control2Buttons },
            { "text": qsTr("3 Кнопки"), "value": PropertyControl.Control3Buttons },
            { "text": qsTr("4 Кнопки"), "value": PropertyControl.Control4Buttons },
            { "text": qsTr("5 Кнопок"), "value": PropertyControl.Control5Buttons },
            { "text": qsTr("6 Кнопок"), "value": PropertyControl.Control6Buttons },
            { "text": qsTr("Меню"), "value": PropertyControl.ControlMenu }
        ];
        kinds.clear();
        for (const entry of entries)
            kinds.append(entry);
        filled();
    }
}
