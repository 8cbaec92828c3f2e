import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import ActionSequenceListModel 1.0
import blueprints 1.0

// The editor of an action sequence: one card per action instance over its own copy of the
// sequence, so every edit lands in `editedActions` at once and nothing reaches the server from
// here. The host sets `actions`, sizes the list to its content and reads `editedActions` when
// its dialog is confirmed.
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
