import QtQuick
import LocalhostConfigurator 1.0
import controls 1.0
import screens 1.0

// The network settings of this computer, through its local configurator service: the shared
// network form, which saves each group with its own button and says what the service answered.
Item {
    id: root

    readonly property alias form: form
    readonly property bool hasUnsavedEdits: form.hasUnsavedEdits

    // As the form's: `done(saved, message)` once the service has answered every group sent.
    function saveEdits(done) {
        return form.saveEdits(done)
    }

    function refresh() {
        LocalhostConfigurator.requestNetwork()
    }

    implicitHeight: form.implicitHeight

    NetworkSettingsComponent {
        id: form

        objectName: "clientNetworkForm"
        width: root.width
        configurator: LocalhostConfigurator
    }
}
