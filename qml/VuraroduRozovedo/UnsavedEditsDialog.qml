import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import Fluid.Core as FluidCore
import VuraroduRozovedo as EM

// The one question asked before edits that were not saved are left behind: save them and go
// on, go on without them, or stay with them. `ask` takes the text, the save step, what going
// on does, what brings the edits back for staying where the way out already moved (a search
// typed, a tab picked), and what drops them where the editor stays alive.
//
// The save step keeps the contract of every editor's `saveEdits(done)`: it starts the save and
// calls `done(true)` once the server (or the PIN lock) has answered that the edits are kept,
// and `done(false)` once the save ended any other way (refused, kept "but not in effect",
// stored but not read back, not started because a field is in error), having told the
// operator why. It may call `done` before it returns; a step that returns false without
// calling it started nothing. A step that waits for a person rather than for a server (the
// PIN lock) returns "operator".
// Going on (the program's end, another tab, screen or row) waits for `done(true)`; every other
// answer keeps the operator with the edits, as staying does. Meanwhile the dialog stays up
// with its buttons off, for at most `answerTimeoutMs` of a server's silence: a save not
// answered by then is said so and kept as a refused one is, and its late answer leaves no one.
EM.Dialog {
    id: dialog

    property string text: ""
    property var saveStep: null
    property var leaveStep: null
    property var stayStep: null
    property var discardStep: null
    // How long a save waits for the server's answer before the operator is given the page back.
    property int answerTimeoutMs: 15000
    // Ends the save that waits for its answer; null while none does.
    property var pendingFinish: null
    // A save was started and its answer has not come: the buttons, Escape and a press outside
    // do nothing meanwhile, and another way out asked for is refused by the dialog's cover.
    readonly property bool waiting: pendingFinish !== null
    readonly property alias saveButton: saveButtonItem
    readonly property alias discardButton: discardButtonItem
    readonly property alias stayButton: stayButtonItem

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

    function startSave() {
        const steps = takeSteps()
        let answered = false
        const finish = function (kept) {
            if (answered)
                return
            answered = true
            if (dialog.pendingFinish === finish)
                dialog.pendingFinish = null
            answerTimer.stop()
            dialog.close()
            if (kept === true) {
                if (typeof steps.leave === "function")
                    steps.leave()
            } else if (typeof steps.stay === "function") {
                steps.stay()
            }
        }
        dialog.pendingFinish = finish
        if (typeof steps.save !== "function") {
            finish(true)
            return
        }
        const started = steps.save(function (kept) { finish(kept === true) })
        if (answered)
            return
        if (started === false) {
            finish(false)
            return
        }
        if (started !== "operator")
            answerTimer.restart()
    }

    function answerMissing() {
        const finish = dialog.pendingFinish
        if (finish === null)
            return
        if (typeof snackbar !== "undefined" && snackbar)
            snackbar.open(qsTr("Сервер не ответил на сохранение за %1 с: сохранены ли изменения, неизвестно. Они остались на странице.")
                          .arg(Math.round(answerTimeoutMs / 1000)), 8000)
        finish(false)
    }

    objectName: "unsavedEditsDialog"
    title: qsTr("Несохранённые изменения")
    positiveButtonText: qsTr("Сохранить")
    negativeButtonText: qsTr("Остаться")
    width: parent ? Math.min(480, parent.width - FluidCore.Device.gridUnit) : 480
    closePolicy: waiting ? Controls.Popup.NoAutoClose
                         : Controls.Popup.CloseOnEscape | Controls.Popup.CloseOnPressOutside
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

    // Held by a property: a child would be the dialog's content.
    readonly property Timer answerTimer: Timer {
        interval: dialog.answerTimeoutMs
        onTriggered: dialog.answerMissing()
    }

    contentItem: FluidControls.DialogLabel {
        objectName: "unsavedEditsText"
        text: dialog.waiting ? qsTr("Сохранение… Страница остаётся открытой, пока не подтверждено, что изменения сохранены.")
                             : dialog.text
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
    }

    footer: Controls.DialogButtonBox {
        Controls.Button {
            id: saveButtonItem

            objectName: "unsavedSaveButton"
            flat: true
            text: dialog.positiveButtonText
            enabled: !dialog.waiting
            // No button role: the button box would close the dialog before the answer.
            onClicked: dialog.startSave()
        }
        // Where the platform puts a discarding button.
        Controls.Button {
            id: discardButtonItem

            objectName: "unsavedDiscardButton"
            flat: true
            text: qsTr("Не сохранять")
            enabled: !dialog.waiting
            Controls.DialogButtonBox.buttonRole: Controls.DialogButtonBox.DestructiveRole
        }
        Controls.Button {
            id: stayButtonItem

            objectName: "unsavedStayButton"
            flat: true
            text: dialog.negativeButtonText
            enabled: !dialog.waiting
            Controls.DialogButtonBox.buttonRole: Controls.DialogButtonBox.RejectRole
        }
    }
}
