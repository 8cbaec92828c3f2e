import QtQuick
import Fluid.Core as FluidCore
import VuraroduRozovedo as EM
import controls

// A dialog around the connection form that loses nothing typed: its positive button waits for
// an address the client can connect to (the form marks the address meanwhile), and a save that
// fails opens the form again with the texts as typed, the host having said why.
EM.Dialog {
    id: dialog
    EditorRegistry.editor: "connection form"

    // The four texts the form opens with ("name", "address", "login", "password").
    property var values: ({})
    // Saves the four texts as typed and tells the operator when it cannot; true once saved, or
    // once it has taken the texts over (and calls `openAgainWith` should they not be saved).
    property var saveValues: null
    property string formObjectName: ""
    // The texts to open the form with once more, after a save that failed.
    property var kept: null
    property bool reopenWhenClosed: false

    function saveTyped(typed) {
        if (typeof saveValues !== "function" || !saveValues(typed))
            openAgainWith(typed)
    }

    // Shows the form again with the texts as typed: a save that failed, or one the operator
    // did not let go on. `saveValues` that returns true may call it later.
    function openAgainWith(typed) {
        kept = typed
        // The dialog is closing and drops its form: it opens again once closed.
        if (visible)
            reopenWhenClosed = true
        else
            open()
    }

    implicitWidth: 420
    // The dialog's own width follows its content; the form takes the width it is given.
    width: parent ? Math.min(implicitWidth, parent.width - FluidCore.Device.gridUnit) : implicitWidth
    positiveButton.enabled: item !== null && item.complete
    acceptCallback: function () {
        if (dialog.item)
            dialog.saveTyped(dialog.item.typed())
    }
    aboutToShowCallback: function () {
        if (dialog.kept && dialog.item)
            dialog.item.restore(dialog.kept, true)
        dialog.kept = null
    }
    onClosed: {
        if (!reopenWhenClosed)
            return
        reopenWhenClosed = false
        // After the dialog's own handler, which drops the form.
        Qt.callLater(dialog.open)
    }

    TabSettingsWindow {
        objectName: dialog.formObjectName
        name: dialog.values.name ?? ""
        address: dialog.values.address ?? ""
        login: dialog.values.login ?? ""
        password: dialog.values.password ?? ""
        onAccepted: dialog.accept()
    }
}
