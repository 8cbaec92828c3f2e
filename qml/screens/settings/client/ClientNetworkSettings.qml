import QtQuick
import LocalhostConfigurator 1.0
import controls 1.0

// The network settings of this computer, through its local configurator service: the shared
// network form, which saves each group with its own button; this page says when the service
// has saved one.
Item {
    id: root

    // The shared form, when this program has it; null until then, and a placeholder shows.
    readonly property Component formComponent: {
        try {
            return Qt.createQmlObject("import QtQml; import screens 1.0; Component { NetworkSettingsComponent {} }",
                                      root, "NetworkSettingsComponent")
        } catch (error) {
            return null
        }
    }
    readonly property var form: formLoader.item

    function refresh() {
        LocalhostConfigurator.requestNetwork()
    }

    function showMessage(text) {
        if (typeof snackbar !== "undefined" && snackbar)
            snackbar.open(text)
    }

    implicitHeight: form ? form.implicitHeight : placeholder.implicitHeight

    Loader {
        id: formLoader

        objectName: "clientNetworkForm"
        width: root.width
        active: root.formComponent !== null
        sourceComponent: root.formComponent
        onLoaded: item.configurator = LocalhostConfigurator
    }

    PlaceholderControl {
        id: placeholder

        objectName: "clientNetworkPlaceholder"
        width: root.width
        height: 320
        visible: root.formComponent === null
        title: qsTr("Настройка сети")
        text: qsTr("Этот экран появится в следующей версии программы")
        button.visible: false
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
