import QtQuick
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM

// What the editor knows of one input or output of a node: description, internal name, data
// types and whether it must be connected. Read-only, without buttons.
EM.Dialog {
    id: dialog

    property var fieldModel: ({})
    property bool input: false
    readonly property string typesText: {
        const model = fieldModel || {};
        const types = input ? model.inputTypes : model.outputTypes;
        const text = types ? Array.from(types).join(", ") : "";
        return text !== "" ? text : qsTr("Любые");
    }
    readonly property string connectionNote: {
        const model = fieldModel || {};
        if (model.requiresInput)
            return qsTr("Требует подключения");
        if (model.canBeVoid)
            return qsTr("Продолжает работу при отсутствии сигнала");
        return "";
    }

    function show(isInput, model) {
        input = isInput;
        fieldModel = model;
        open();
    }

    implicitWidth: 500
    contentWidth: implicitWidth - leftPadding - rightPadding
    title: qsTr("Информация о") + " " + (input ? qsTr("входе") : qsTr("выходе"))
    footer: Item {}

    Column {
        width: parent ? parent.width : 0

        FluidControls.ListItem {
            width: parent.width
            text: qsTr("Описание")
            valueText: dialog.fieldModel && dialog.fieldModel.description ? dialog.fieldModel.description : ""
            background: Item {}
        }
        FluidControls.ListItem {
            width: parent.width
            text: qsTr("Внутреннее название")
            valueText: {
                const model = dialog.fieldModel || {};
                const name = dialog.input ? model.input : model.output;
                return name ? name : "";
            }
            background: Item {}
        }
        FluidControls.ListItem {
            objectName: "typesRow"
            width: parent.width
            text: qsTr("Типы данных")
            valueText: dialog.typesText
            subText: dialog.connectionNote
            background: Item {}
        }
        Item {
            width: 1
            height: 16
        }
    }
}
