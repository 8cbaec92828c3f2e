import QtQuick
import LocalhostConfigurator 1.0
import controls 1.0
import screens 1.0

// The network settings of this computer, through its local configurator service: the shared
// network form, which saves each group with its own button; this page says when the service
// has saved one.
Item {
    id: root

    readonly property alias form: form
    readonly property bool hasUnsavedEdits: form.hasUnsavedEdits

    function saveEdits(done) {
        return form.saveEdits(done)
    }

    function refresh() {
        LocalhostConfigurator.requestNetwork()
    }

    function showMessage(text) {
        if (typeof snackbar !== "undefined" && snackbar)
            snackbar.open(text)
    }

    implicitHeight: form.implicitHeight

    NetworkSettingsComponent {
        id: form

        objectName: "clientNetworkForm"
        width: root.width
        configurator: LocalhostConfigurator
    }

    Connections {
        target: LocalhostConfigurator

        function onInterfaceSaveFinished() {
            root.showMessage(qsTr("Настройки сетевого интерфейса сохранены"))
        }
        function onDnsSaveFinished() {
            root.showMessage(qsTr("Настройки DNS сохранены"))
        }
        function onGatewaySaveFinished() {
            root.showMessage(qsTr("Настройки шлюза по умолчанию сохранены"))
        }
    }
}
