import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Fluid.Controls as FluidControls
import Fluid.Core as FluidCore
import VuraroduRozovedo as EM
import controls

// Asks for the password of the current connection once its server has refused the login (an
// administrator set that user's password anew at another station, say). The password typed
// is tried on the same connection: a refusal asks again, and once the server takes it the
// connection keeps it, as the connection's edit dialog would save it.
EM.Dialog {
    id: dialog

    objectName: "passwordRefusedDialog"
    title: qsTr("Пароль не принят")
    positiveButtonText: qsTr("Войти")
    negativeButtonText: qsTr("Отмена")
    implicitWidth: 420
    width: parent ? Math.min(implicitWidth, parent.width - FluidCore.Device.gridUnit) : implicitWidth
    positiveButton.enabled: item !== null && item.password !== ""

    ColumnLayout {
        EditorRegistry.editor: "connection password"
        readonly property alias password: passwordField.text

        function accept() {
            connectionsListModel.retryLogin(passwordField.text)
        }

        spacing: 16

        FluidControls.DialogLabel {
            objectName: "passwordRefusedText"
            text: qsTr("Сервер подключения «%1» не принял пароль пользователя «%2»: возможно, его сменили на другой станции. Введите новый пароль.")
                  .arg(connectionsListModel.currentConnectionName)
                  .arg(connectionsListModel.refusedLogin !== "" ? connectionsListModel.refusedLogin
                                                                : connectionsListModel.currentLogin)
            wrapMode: Text.Wrap
            Layout.preferredWidth: dialog.implicitWidth - dialog.leftPadding - dialog.rightPadding
            Layout.fillWidth: true
        }

        EM.TextField {
            id: passwordField

            objectName: "refusedPasswordField"
            label: qsTr("Пароль")
            echoMode: TextInput.Password
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            focus: true
            Layout.fillWidth: true
            onAccepted: {
                if (text !== "")
                    dialog.accept()
            }
        }
    }
}
