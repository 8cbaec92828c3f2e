import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import Backend 1.0
import colors 1.0
import controls 1.0

// What the client shows while it has no working server connection: the pulsing logo, whether
// it is connecting or disconnected, how long the server has not answered, and the button that
// gives up the attempt or starts a new one. A login the server refused is said as such, and
// the password is asked for (the old one would be refused again); a password the server then
// took that the connection cannot keep is told too. Without any saved connection a placeholder
// covers it and offers to create one through the main window's add-connection dialog.
Rectangle {
    id: root

    readonly property bool disconnected: Backend.status === Backend.Disconnected
    readonly property bool connecting: Backend.status === Backend.Connecting
    // The login of the current connection that its server refused; empty while none is.
    readonly property string refusedLogin: connectionsListModel.refusedLogin
    // Whole seconds the connection has waited for its server, as the communicator's clock
    // counts them: a tick only reads it, so a tick late or early never makes the count wrong.
    property int connectingSeconds: 0
    // Set by setStatusText: the status line keeps that text from then on.
    property bool statusTextFixed: false
    property string fixedStatusText

    function setStatusText(text) {
        fixedStatusText = text;
        statusTextFixed = true;
    }

    // The computed status line: the host and port tried, with whole seconds rounded down to
    // a multiple of 5, past five minutes whole minutes rounded down to a multiple of 5.
    function silenceText(seconds) {
        const address = Backend.endpointAddress;
        if (seconds > 5 * 60)
            return qsTr("Сервер %1 не отвечает больше %2 %3").arg(address)
                                                             .arg(Math.floor(seconds / 60 / 5) * 5)
                                                             .arg(qsTr("минут"));
        return qsTr("Сервер %1 не отвечает больше %2 %3").arg(address)
                                                         .arg(Math.floor(seconds / 5) * 5)
                                                         .arg(qsTr("секунд"));
    }

    function statusChanged() {
        if (Backend.status === Backend.Connecting) {
            connectingTimer.start();
        } else {
            connectingTimer.stop();
        }
        readConnectingTime();
    }

    function readConnectingTime() {
        connectingSeconds = Math.floor(Backend.connectingMs() / 1000);
    }

    function askForPassword() {
        if (refusedLogin === "" || !visible)
            return
        // The window's error popup says the server's "wrong login or password" of the same
        // refusal: the question says it, and what to do.
        if (typeof errorPopup !== "undefined" && errorPopup && errorPopup.visible
                && errorPopup.error && errorPopup.error.code === "auth_error")
            errorPopup.close()
        // The answer to the password just typed can come while its question is still closing.
        if (passwordDialog.closing)
            passwordDialog.askAgain = true
        else if (!passwordDialog.visible)
            passwordDialog.open()
    }

    color: Material.theme === Material.Light ? "white" : Material.backgroundColor
    onRefusedLoginChanged: askForPassword()
    onVisibleChanged: askForPassword()

    PasswordRefusedDialog {
        id: passwordDialog

        property bool closing: false
        property bool askAgain: false

        onAboutToHide: closing = true
        onClosed: {
            closing = false
            if (askAgain) {
                askAgain = false
                // After the dialog's own handler, which drops its content.
                Qt.callLater(root.askForPassword)
            }
        }
    }

    Connections {
        target: Backend

        function onStatusChanged() { root.statusChanged(); }
    }

    Connections {
        target: connectionsListModel

        function onPasswordNotKept(name, reason) {
            if (typeof snackbar !== "undefined" && snackbar)
                snackbar.open(qsTr("Сервер принял новый пароль, но подключение «%1» его не сохранило: %2. Пароль действует, пока не закончится это подключение: сохраните его в настройках подключения")
                              .arg(name).arg(reason), 8000)
        }
    }

    Component.onCompleted: statusChanged()

    // The count is read from the clock: a tick counted as a second would run ahead wherever
    // the timer runs fast (it follows the window's animation clock) and behind wherever the
    // window is busy.
    Timer {
        id: connectingTimer

        interval: 250
        repeat: true
        onTriggered: root.readConnectingTime()
    }

    Item {
        id: block

        anchors.centerIn: parent
        width: Math.min(root.width - 32,
                        72 + 8 + Math.max(infoLabel.implicitWidth, loadingStatus.implicitWidth))
        height: Math.max(72, textColumn.implicitHeight)

        FluidControls.Icon {
            id: logo

            objectName: "loadingLogo"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            size: 72
            source: "qrc:/icons/tarvik/logo.svg"
            color: root.disconnected ? Colors.blue : "#00a74b"

            Behavior on color {
                ColorAnimation { duration: 200 }
            }

            SequentialAnimation on scale {
                running: root.visible && !root.disconnected
                loops: Animation.Infinite
                alwaysRunToEnd: false

                NumberAnimation { from: 1.0; to: 1.1; duration: 300; easing.type: Easing.InBounce }
                NumberAnimation { from: 1.1; to: 1.0; duration: 180; easing.type: Easing.OutBounce }
            }
        }

        Column {
            id: textColumn

            anchors.left: logo.right
            anchors.leftMargin: 8
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            spacing: 8

            Label {
                id: infoLabel

                objectName: "infoLabel"
                width: parent.width
                text: root.refusedLogin !== "" ? qsTr("Пароль не принят")
                      : root.disconnected ? qsTr("Сервер отключен")
                                        : root.connectingSeconds > 5 ? qsTr("Нет подключения...")
                                                                     : qsTr("Подключение...")
                font.family: magistralFont.name
                font.pixelSize: 28
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 16
                color: Material.primaryTextColor
            }

            Label {
                id: loadingStatus

                objectName: "loadingStatus"
                width: parent.width
                visible: text !== ""
                text: root.refusedLogin !== ""
                      ? qsTr("Сервер не принял пароль пользователя «%1»").arg(root.refusedLogin)
                      : root.statusTextFixed ? root.fixedStatusText
                                           : root.connecting && root.connectingSeconds > 5
                                             ? root.silenceText(root.connectingSeconds) : ""
                font.family: magistralFont.name
                font.pixelSize: 16
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 6
                horizontalAlignment: Text.AlignLeft
                color: Material.primaryTextColor
            }

            Button {
                id: connectionButton

                objectName: "loadingConnectionButton"
                visible: root.disconnected || root.connecting
                flat: true
                highlighted: true
                text: root.refusedLogin !== "" ? qsTr("Ввести пароль")
                      : root.disconnected ? qsTr("Переподключиться") : qsTr("Отключиться")
                onClicked: {
                    if (root.refusedLogin !== "")
                        root.askForPassword();
                    else if (root.disconnected)
                        Backend.reconnect();
                    else
                        Backend.disconnectFromServer();
                }
            }
        }
    }

    PlaceholderControl {
        objectName: "noConnectionsPlaceholder"
        visible: connectionsListModel.count === 0
        icon.source: FluidControls.Utils.iconUrl("hardware/router")
        title: ""
        text: qsTr("Не создано ни одного подключения к серверу")
        button.text: qsTr("Создать подключение")
        onClicked: tabAddDialog.open()
    }
}
