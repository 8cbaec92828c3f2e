import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import SortFilterProxyModel 0.2
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import blueprints 1.0
import controls 1.0

// The card of one action instance: the action, the editors of the parameters its blueprint
// exposes (chosen by input hint, then by value type), an optional control-kind menu per
// parameter and, where the editor asks for it, the zones of the instance. Every edit goes
// straight into the sequence model; a text being typed goes there once it is confirmed, and
// until then the card holds it in `typedValues`, an edit all the same for the host's merge.
FluidControls.Card {
    id: card

    required property var model
    required property int index
    property var actionModel
    property bool controlSelectorEnabled: false
    property var editor
    readonly property bool zonesShown: !!(editor && editor.showZoneSelector)
    readonly property alias actionPicker: actionPicker
    readonly property alias zonesSelector: zonesSelector
    readonly property var properties: model.properties ? Array.from(model.properties) : []
    readonly property var values: model.values ? Array.from(model.values) : []
    // The texts being typed into the parameters' fields and not yet confirmed, by parameter
    // name (ActionInstanceEditor.editingActions reads them).
    property var typedValues: ({})

    // The value editor of one parameter: none for a void one, the hint's editor where the
    // limits carry one, else the editor of the value type.
    function editorFor(type, definition) {
        if (!type || type === "void")
            return null;
        const hint = definition && definition.inputHint !== undefined ? String(definition.inputHint) : "";
        if (hint === "interval_ms")
            return intervalEditor;
        if (hint === "string_date")
            return dateEditor;
        if (hint === "string_time")
            return timeEditor;
        switch (type) {
        case "enum":
            return enumEditor;
        case "integer":
        case "double":
            return numberEditor;
        case "string":
            return stringEditor;
        case "list":
            return listEditor;
        case "entity":
            return entityEditor;
        case "bool":
            return boolEditor;
        default:
            return defaultEditor;
        }
    }

    function setValue(name, value) {
        actionModel.setPropertyValue(index, name, value);
    }

    // A text being typed into the parameter's field, undefined once none is.
    function typeValue(name, text) {
        const typed = Object.assign({}, typedValues);
        if (text === undefined)
            delete typed[name];
        else
            typed[name] = text;
        typedValues = typed;
    }

    implicitHeight: content.implicitHeight + removeButton.height + 8
    height: implicitHeight
    EM.MaterialStyle.roundedScale: EM.MaterialStyle.MediumScale

    FluidControls.ToolButton {
        id: removeButton

        objectName: "removeActionButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 4
        anchors.rightMargin: 4
        icon.source: FluidControls.Utils.iconUrl("navigation/close")
        Controls.ToolTip.text: qsTr("Удалить")
        Controls.ToolTip.visible: hovered
        onClicked: card.actionModel.remove(card.index)
    }

    ColumnLayout {
        id: content

        anchors.top: removeButton.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 0

        ItemPicker {
            id: actionPicker

            objectName: "actionPicker"
            Layout.fillWidth: true
            label: qsTr("Действие")
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            model: sortedActions
            textRole: "name"
            selectorRole: "uid"
            selector: card.model.blueprint !== undefined ? String(card.model.blueprint) : ""
            onSelectorChanged: card.actionModel.setBlueprint(card.index, selector)

            SortFilterProxyModel {
                id: sortedActions

                sourceModel: typeof actionsListModel !== "undefined" ? actionsListModel : null
                sortRoleName: "sort"
            }
        }

        Item {
            implicitHeight: 16
        }

        ColumnLayout {
            id: parametersLayout

            objectName: "parametersLayout"
            Layout.fillWidth: true
            spacing: 16

            Repeater {
                model: card.properties

                GridLayout {
                    id: parameterGrid

                    required property var modelData
                    required property int index
                    readonly property var valueEntry: card.values[index] || ({})
                    readonly property var definition: valueEntry.definition || ({})
                    readonly property string name: modelData.name !== undefined ? String(modelData.name) : ""
                    readonly property string description: modelData.description !== undefined
                                                          ? String(modelData.description) : ""

                    objectName: "parameterGrid"
                    Layout.fillWidth: true
                    columns: width > 400 ? 2 : 1
                    rowSpacing: 16
                    columnSpacing: 16

                    Loader {
                        id: valueLoader

                        objectName: "valueEditor"
                        Layout.fillWidth: true
                        visible: sourceComponent !== null
                        sourceComponent: card.editorFor(parameterGrid.modelData.type, parameterGrid.definition)
                        // The editor components read the parameter through the loader.
                        property string name: parameterGrid.name
                        property string description: parameterGrid.description
                        property var value: parameterGrid.valueEntry.value
                        property var definition: parameterGrid.definition
                        property string displayValue: parameterGrid.valueEntry.displayValue !== undefined
                                                      ? String(parameterGrid.valueEntry.displayValue) : ""
                    }

                    Loader {
                        id: controlLoader

                        objectName: "controlEditor"
                        Layout.fillWidth: true
                        active: card.controlSelectorEnabled
                        visible: active
                        sourceComponent: TileFieldPropertyControlsMenu {
                            objectName: "controlsMenu"
                            // The entries come on completion: the parameter's kind is chosen
                            // once they are in. select() reports nothing, so only the user's
                            // own choice below reaches the model.
                            onFilled: select("value", parameterGrid.valueEntry.control)
                            onItemSelected: entry => {
                                if (entry >= 0)
                                    card.actionModel.setPropertyControl(card.index, parameterGrid.name,
                                                                        get(entry).value);
                            }
                        }
                    }
                }
            }
        }

        Item {
            implicitHeight: 16
        }

        FluidControls.CaptionLabel {
            objectName: "zonesCaption"
            visible: card.zonesShown
            leftPadding: 16
            level: 2
            color: Material.secondaryTextColor
            text: qsTr("Зоны действия")
        }

        Item {
            implicitHeight: 4
        }

        ZonesTableView {
            id: zonesSelector

            objectName: "zonesSelector"
            Layout.fillWidth: true
            Layout.preferredHeight: contentHeight
            visible: card.zonesShown
            interactive: false
            initialSelection: card.model.zones ? Array.from(card.model.zones) : []
            // Only the user's ticks: applying the row's own zones again reports nothing.
            onSelectionChanged: {
                if (!userTick)
                    return;
                const selected = getSelectedUids();
                const stored = card.model.zones ? Array.from(card.model.zones, String) : [];
                if (selected.slice().sort().join() !== stored.sort().join())
                    card.actionModel.setZones(card.index, selected);
            }
        }
    }

    Component {
        id: enumEditor

        TileFieldEnum {
            fieldValue: parent.value
            definition: parent.definition
            description: parent.description
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            onPropertyValueChanged: value => card.setValue(parent.name, value)
        }
    }

    Component {
        id: numberEditor

        TileFieldNumber {
            fieldValue: parent.value
            definition: parent.definition
            description: parent.description
            errorTally: card.editor
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            onPropertyValueChanged: value => card.setValue(parent.name, value)
        }
    }

    Component {
        id: stringEditor

        TileFieldString {
            // The parameter's name as the field was made for it: the loader may be gone by
            // the time the field is.
            readonly property string parameterName: parent ? parent.name : ""
            property string typedName: ""

            fieldValue: parent.value
            definition: parent.definition
            description: parent.description
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            onPropertyValueChanged: value => card.setValue(parent.name, value)
            onTypedTextChanged: {
                typedName = parameterName;
                card.typeValue(typedName, typedText);
            }
            Component.onDestruction: {
                if (typedText !== undefined)
                    card.typeValue(typedName, undefined);
            }
        }
    }

    Component {
        id: listEditor

        TileFieldList {
            fieldValue: parent.value
            definition: parent.definition
            displayValue: parent.displayValue
            description: parent.description
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            onPropertyValueChanged: value => card.setValue(parent.name, value)
            onTakenOverAnotherStation: {
                if (card.editor)
                    card.editor.listTakenOverAnotherStation();
            }
        }
    }

    Component {
        id: entityEditor

        TileFieldEntity {
            fieldValue: parent.value
            definition: parent.definition
            description: parent.description
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            onPropertyValueChanged: value => card.setValue(parent.name, value)
        }
    }

    Component {
        id: boolEditor

        TileFieldBool {
            fieldValue: parent.value
            description: parent.description
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            onPropertyValueChanged: value => card.setValue(parent.name, value)
        }
    }

    Component {
        id: defaultEditor

        TileFieldDefault {
            fieldValue: parent.value
            definition: parent.definition
            description: parent.description
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        }
    }

    Component {
        id: intervalEditor

        EM.MillisecondIntervalSelector {
            id: interval

            readonly property var loader: parent
            LayoutMirroring.enabled: true
            LayoutMirroring.childrenInherit: true
            minMs: loader.definition.min !== undefined ? Number(loader.definition.min) : 0
            maxMs: loader.definition.max !== undefined ? Number(loader.definition.max) : 9007199254740991
            // A number past the limits stays as typed and marked, and the editor refuses the
            // save; it is never put at the limit in its place.
            clampsTyped: false
            errorTally: card.editor
            milliseconds: Number(loader.value) || 0
            unitField.implicitWidth: 200
            unitField.label: ""
            unitField.helperText: ""
            valueField.label: loader.description
            onMillisecondsChanged: card.setValue(loader.name, milliseconds)
        }
    }

    Component {
        id: dateEditor

        EM.DatePicker {
            readonly property var loader: parent
            label: loader.description
            errorTally: card.editor
            selectedDate: Date.fromLocaleString(Qt.locale("C"), String(loader.value), "yyyy-MM-dd")
            onSelectedDateChanged: card.setValue(loader.name, Qt.formatDate(selectedDate, dateFormat))
        }
    }

    Component {
        id: timeEditor

        EM.TimePicker {
            readonly property var loader: parent
            label: loader.description
            errorTally: card.editor
            locale: Qt.locale()
            // Stored in any form the server's time node reads.
            selectedTime: EM.StoredTime.read(loader.value)
            // The time held, as the server's time node reads it: the text may still be
            // half typed or in another form.
            onSelectedTimeChanged: card.setValue(loader.name, Qt.formatTime(selectedTime, "HH:mm:ss"))
        }
    }
}
