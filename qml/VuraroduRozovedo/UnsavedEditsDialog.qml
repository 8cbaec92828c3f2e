import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import Fluid.Core as FluidCore
import VuraroduRozovedo as EM

// The one question asked before edits that were not saved are left behind: save them and go
// on, go on without them, or stay with them. `ask` takes the text, what saving does, what going
// on does, what brings the edits back for staying where the way out already moved (a search
// typed, a tab picked), and what drops them where the editor stays alive. Saving that cannot
// be done (its function returns false, having said why) keeps the operator with the edits, as
// staying does.
EM.Dialog {
    id: dialog

    property string text: ""
    property var saveStep: null
    property var leaveStep: null
    property var stayStep: null
    property var discardStep: null
    readonly property alias saveButton: dialog.positiveButton
    // Placed in the button box beside the other two, where the platform puts a discarding
    // button.
    readonly property Controls.Button discardButton: Controls.Button {
        objectName: "unsavedDiscardButton"
        flat: true
        text: qsTr("Не сохранять")
        Controls.DialogButtonBox.buttonRole: Controls.DialogButtonBox.DestructiveRole
    }
    readonly property alias stayButton: dialog.negativeButton

    function ask(text, save, leave, stay, discard) {
        dialog.text = text ? text : qsTr("Изменения не сохранены. Сохранить их?")
        saveStep = save
        leaveStep = leave
        stayStep = stay
        discardStep = discard
        open()
    }

    // Each step once: the answer's step is taken off before it runs, so that a step which
    // asks again (another place left with edits) gets a question of its own.
    function takeSteps() {
        const steps = { "save": saveStep, "leave": leaveStep, "stay": stayStep,
                        "discard": discardStep }
        saveStep = null
        leaveStep = null
        stayStep = null
        discardStep = null
        return steps
    }

    objectName: "unsavedEditsDialog"
    title: qsTr("Несохранённые изменения")
    positiveButtonText: qsTr("Сохранить")
    negativeButtonText: qsTr("Остаться")
    width: parent ? Math.min(480, parent.width - FluidCore.Device.gridUnit) : 480
    acceptCallback: function () {
        const steps = dialog.takeSteps()
        if (typeof steps.save === "function" && steps.save() === false) {
            if (typeof steps.stay === "function")
                steps.stay()
            return
        }
        if (typeof steps.leave === "function")
            steps.leave()
    }
    onRejected: {
        const steps = takeSteps()
        if (typeof steps.stay === "function")
            steps.stay()
    }
    onDiscarded: {
        const steps = takeSteps()
        close()
        if (typeof steps.discard === "function")
            steps.discard()
        if (typeof steps.leave === "function")
            steps.leave()
    }

    contentItem: FluidControls.DialogLabel {
        objectName: "unsavedEditsText"
        text: dialog.text
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
    }

    Component.onCompleted: {
        dialog.positiveButton.objectName = "unsavedSaveButton"
        dialog.negativeButton.objectName = "unsavedStayButton"
        dialog.footer.addItem(discardButton)
    }
}
