import QtQuick
import QtQuick.Layouts
import VuraroduRozovedo as EM

// The form of one saved server connection: name, address, login and password. A connection
// needs an address the client can connect to: without one the form is not `complete`, and the
// address field is marked once it was left, while another field holds text and the address
// is not being typed, or once the form was to be saved (`tryAccept`); nothing typed is lost.
// Enter in a non-empty password field stands for the hosting dialog's positive button through
// `accepted`, when complete.
ColumnLayout {
    id: root

    property alias name: nameField.text
    property alias address: addressField.text
    property alias login: loginField.text
    property alias password: passwordField.text
    // The address field shows its error whatever was typed.
    property bool showErrors: false
    property bool addressLeft: false
    readonly property string addressError: {
        if (address.trim() === "")
            return qsTr("Укажите адрес сервера")
        if (typeof connectionsListModel !== "undefined" && connectionsListModel
                && !connectionsListModel.isUsableAddress(address))
            return qsTr("Это не адрес сервера: укажите IP-адрес или имя, при необходимости с портом")
        return ""
    }
    readonly property bool complete: addressError === ""
    // A form whose positive button waits for the address says why before the button is tried.
    readonly property bool addressMarked: addressError !== ""
                                          && (showErrors || addressLeft
                                              || (!addressField.activeFocus
                                                  && (name !== "" || login !== ""
                                                      || password !== "")))

    signal accepted(string name, string address, string login, string password)

    // The four texts as typed.
    function typed() {
        return { "name": name, "address": address, "login": login, "password": password }
    }

    function restore(values, marked) {
        name = values.name ?? ""
        address = values.address ?? ""
        login = values.login ?? ""
        password = values.password ?? ""
        showErrors = marked
        if (marked && !complete)
            addressField.forceActiveFocus()
    }

    // Emits `accepted` when complete; otherwise marks the address and takes the keyboard there.
    function tryAccept() {
        showErrors = true
        if (!complete) {
            addressField.forceActiveFocus()
            return false
        }
        accepted(name, address, login, password)
        return true
    }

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
        hasError: root.addressMarked
        errorText: root.addressError
        onAccepted: loginField.forceActiveFocus()
        onActiveFocusChanged: {
            if (!activeFocus)
                root.addressLeft = true
        }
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
                root.tryAccept()
        }
        // An empty password is no attempt: Enter in it does nothing, nor confirms the dialog
        // around the form.
        Keys.onReturnPressed: event => event.accepted = root.password === ""
        Keys.onEnterPressed: event => event.accepted = root.password === ""
    }
}
