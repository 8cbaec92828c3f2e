import QtQuick
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM

// The documentation of one node type as the blueprint list model describes it: name and help,
// then the properties with type and default, then the inputs and outputs with the types they
// take and, for inputs, whether the node waits for a signal or a connection there. No buttons;
// it closes as popups do.
EM.Dialog {
    id: dialog

    property string nodeType: ""
    // Re-read only when the type changes: a new catalogue leaves an open help as it was.
    readonly property var model: readHelp(nodeType)

    function readHelp(type) {
        return actionsListModel.getHelpForNodeType(type);
    }

    function humanReadableType(type, limits) {
        return actionsListModel.getHumanReadableType(type, limits);
    }

    function typesText(types) {
        const shown = [];
        for (const type of Array.from(types || [])) {
            if (type !== "void")
                shown.push("<i>" + humanReadableType(type) + "</i>");
        }
        return shown.length > 0 ? shown.join(", ") : qsTr("Любые");
    }

    objectName: "nodeHelpDialog"
    title: qsTr("Справка")
    implicitWidth: 640
    contentWidth: implicitWidth - leftPadding - rightPadding
    bottomPadding: 0
    footer: Item {
        implicitHeight: 24
    }

    // One property, input or output.
    component EntryBlock: Column {
        id: block

        required property var modelData
        readonly property var entry: modelData || ({})
        property bool isInput: false
        property bool isProperty: false

        x: 24
        width: parent ? parent.width - 24 : 0
        spacing: 8

        FluidControls.BodyLabel {
            width: parent.width
            text: block.entry.description !== undefined ? block.entry.description : ""
            font.italic: true
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        FluidControls.BodyLabel {
            x: 24
            width: parent.width - 24
            text: block.entry.helpText !== undefined ? block.entry.helpText : ""
            visible: text !== ""
            wrapMode: Text.Wrap
        }
        FluidControls.BodyLabel {
            x: 24
            width: parent.width - 24
            visible: block.isProperty
            textFormat: Text.StyledText
            text: block.isProperty ? qsTr("<b>Тип:</b> <i>%1</i>").arg(
                                         dialog.humanReadableType(block.entry.type, block.entry.limits))
                                   : ""
            wrapMode: Text.Wrap
        }
        FluidControls.BodyLabel {
            x: 24
            width: parent.width - 24
            visible: block.isProperty
            textFormat: Text.StyledText
            text: block.isProperty ? qsTr("<b>По умолчанию:</b> %1").arg(block.entry.defaultValue) : ""
            wrapMode: Text.Wrap
        }
        FluidControls.BodyLabel {
            x: 24
            width: parent.width - 24
            visible: !block.isProperty
            textFormat: Text.StyledText
            text: block.isProperty ? "" : qsTr("<b>Типы:</b> %1").arg(dialog.typesText(block.entry.types))
            wrapMode: Text.Wrap
        }
        FluidControls.BodyLabel {
            objectName: "worksWithoutSignal"
            x: 24
            width: parent.width - 24
            visible: block.isInput && Array.from(block.entry.types || []).indexOf("void") >= 0
            text: qsTr("Не требует сигнала. Отсутствие сигнала на этом входе не остановит выполнение узла")
            font.italic: true
            wrapMode: Text.Wrap
        }
        FluidControls.BodyLabel {
            objectName: "requiresConnection"
            x: 24
            width: parent.width - 24
            visible: block.isInput && block.entry.defaultIsVoid === true
            text: qsTr("Требует входящего подключения. Отсутствие подключения остановит выполнение узла")
            font.italic: true
            wrapMode: Text.Wrap
        }
    }

    Column {
        id: content

        readonly property var help: dialog.model || {}
        readonly property var properties: help.properties ? Array.from(help.properties) : []
        readonly property var inputs: help.inputs ? Array.from(help.inputs) : []
        readonly property var outputs: help.outputs ? Array.from(help.outputs) : []

        width: parent ? parent.width : 0
        spacing: 8

        FluidControls.BodyLabel {
            objectName: "nodeName"
            width: parent.width
            level: 2
            font.weight: Font.Bold
            text: content.help.name !== undefined ? content.help.name : ""
            visible: text !== ""
        }
        FluidControls.BodyLabel {
            x: 24
            width: parent.width - 24
            text: content.help.helpText !== undefined ? content.help.helpText : ""
            visible: text !== ""
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        }
        Item {
            width: 1
            height: 1
        }
        FluidControls.BodyLabel {
            objectName: "propertiesHeading"
            level: 1
            font.weight: Font.Bold
            text: qsTr("Свойства")
            visible: content.properties.length > 0
        }
        Repeater {
            model: content.properties

            EntryBlock {
                isProperty: true
            }
        }

        Repeater {
            model: [
                { "heading": qsTr("Входы"), "entries": content.inputs, "inputs": true, "name": "inputsHeading" },
                { "heading": qsTr("Выходы"), "entries": content.outputs, "inputs": false, "name": "outputsHeading" }
            ]

            Column {
                id: group

                required property var modelData

                width: content.width
                spacing: 8

                Item {
                    width: 1
                    height: 1
                }
                FluidControls.BodyLabel {
                    objectName: group.modelData.name
                    level: 1
                    font.weight: Font.Bold
                    text: group.modelData.heading
                    visible: group.modelData.entries.length > 0
                }
                Repeater {
                    model: group.modelData.entries

                    EntryBlock {
                        isInput: group.modelData.inputs
                    }
                }
            }
        }
    }
}
