import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import ActionSequenceListModel 1.0
import blueprints 1.0

// The editor of an action sequence: one card per action instance over its own copy of the
// sequence, so every edit lands in `editedActions` at once and nothing reaches the server from
// here. The host sets `actions`, sizes the list to its content and reads `editedActions` when
// its dialog is confirmed. A text being typed into a parameter reaches `editedActions` once it
// is confirmed; a host that merges another station's saves reads the actions as the cards show
// them, the text included, from editingActions(), so that what is typed counts as an edit.
ListView {
    id: instanceEditor

    property var actions: []
    property alias editedActions: sequenceModel.actionSequence
    property bool showZoneSelector: false
    property bool showControlSelector: false
    readonly property alias sequenceModel: sequenceModel
    // The parameter fields whose text is no value of theirs (a date or time in error): they
    // keep the value they had, and the host refuses to save while there is one.
    property int fieldsInError: 0
    readonly property bool hasError: fieldsInError > 0
    readonly property alias listEditDialog: listEditDialog

    // A card's list was taken from its dialog over another station's change of it, which the
    // dialog named: the host's merge counts it as a clash of the actions, told again at the
    // save.
    signal listTakenOverAnotherStation()

    // The texts being typed in the cards, a map by parameter name per row.
    function typedOfCards() {
        const typed = [];
        for (let i = 0; i < count; ++i) {
            const card = itemAtIndex(i);
            typed.push(card ? card.typedValues : ({}));
        }
        return typed;
    }

    // The edited sequence with the texts being typed in place of their parameters' values.
    function editingActions() {
        return sequenceModel.typedSequence(typedOfCards());
    }

    // Whether the cards show other actions than those the host gave (`actions`): an edit, or a
    // text being typed.
    function holdsEdits() {
        return sequenceModel.typedDiffersFrom(actions, typedOfCards());
    }

    interactive: false
    spacing: 16
    model: sequenceModel
    implicitHeight: contentHeight

    onActionsChanged: sequenceModel.actionSequence = actions
    Component.onCompleted: sequenceModel.actionSequence = actions

    ActionSequenceListModel {
        id: sequenceModel

        blueprints: typeof actionsListModel !== "undefined" && actionsListModel
                    ? actionsListModel.blueprints : []
        // A republished blueprint table brings the edited sequence, not the host's original,
        // in line with the blueprints: the edits made so far stay.
        onBlueprintsChanged: actionSequence = actionSequence
    }

    TileFieldListEditDialog {
        id: listEditDialog
    }

    delegate: ActionDelegate {
        width: instanceEditor.width
        actionModel: sequenceModel
        controlSelectorEnabled: instanceEditor.showControlSelector
        editor: instanceEditor
    }

    FluidControls.SubheadingLabel {
        objectName: "noActionsLabel"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        visible: instanceEditor.count === 0
        text: qsTr("Нет действий")
        color: Material.secondaryTextColor
    }

    // As high as the add button and 16 more, so the button never covers the last card.
    footer: Item {
        width: instanceEditor.width
        height: addButton.height + 16

        Controls.Button {
            id: addButton

            objectName: "addActionButton"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8
            flat: true
            highlighted: true
            text: qsTr("Добавить")
            icon.source: FluidControls.Utils.iconUrl("content/add")
            onClicked: sequenceModel.add()
        }
    }
}
