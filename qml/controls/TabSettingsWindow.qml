import QtQuick
import QtQuick.Layouts
import VuraroduRozovedo as EM

// The form of one saved server connection: name, address, login and password. The hosting
// dialog saves whatever was typed; Enter in a non-empty password field stands for its positive
// button through `accepted`.
ColumnLayout {
    id: root

    property alias name: nameField.text
    property alias address: addressField.text
    property alias login: loginField.text
    property alias password: passwordField.text

    signal accepted(string name, string address, string login, string password)

    spacing: 16

    EM.TextField {
        id: nameField

        objectName: "connectionNameField"
        Layout.fillWidth: true
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        label: qsTr("Название")
        helperText: qsTr("Отображается в списке подключений")
        focus: true
        onAccepted: addressField.forceActiveFocus()
    }

    EM.TextField {
        id: addressField

        objectName: "connectionAddressField"
        Layout.fillWidth: true
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        label: qsTr("Адрес")
        helperText: qsTr("IP-адрес или доменное имя сервера, например 192.168.1.100")
        onAccepted: loginField.forceActiveFocus()
    }

    EM.TextField {
        id: loginField

        objectName: "connectionLoginField"
        Layout.fillWidth: true
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        label: qsTr("Логин")
        helperText: qsTr("Имя пользователя")
        onAccepted: passwordField.forceActiveFocus()
    }

    EM.TextField {
        id: passwordField

        objectName: "connectionPasswordField"
        Layout.fillWidth: true
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        label: qsTr("Пароль")
        echoMode: TextInput.Password
        onAccepted: {
            if (root.password !== "")
                root.accepted(root.name, root.address, root.login, root.password);
        }
    }
}
