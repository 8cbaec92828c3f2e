import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls as FluidControls
import Fluid.Core as FluidCore
import VuraroduRozovedo as EM
import FrontendSettings 1.0
import Backend 1.0

// The modal dialog that asks for the station's PIN. Only the exact configured PIN unlocks;
// a wrong one shows "Неверный PIN-код" for 1.7 s, during which checks are ignored so that
// the PIN cannot be tried at the speed of the keyboard, and five wrong ones in a row hold the
// next try for 30 s, also across closing and opening the lock. A lock that cannot be
// dismissed ignores Escape and presses outside and keeps its cancel button disabled. A stored
// PIN that cannot be read keeps the lock closed: an administrator of the connected server
// opens it with that server's login and password, giving the new PIN.
EM.Dialog {
    id: pincodeLock

    property string text: qsTr("Для доступа к управлению системой необходимо ввести PIN-код")
    property bool canBeDismissed: false
    readonly property alias cancelButton: cancelButton
    readonly property alias okButton: okButton
    // Wrong PINs since the last right one or the last wait.
    property int wrongInRow: 0
    // True while the lock holds the next try after too many wrong PINs.
    property bool waiting: false
    // True while the wrong-PIN notice shows.
    property bool refusing: false
    // The stored PIN cannot be read: the server's administrator stands in for it.
    readonly property bool unreadable: FrontendSettings.pincodeUnreadable
    // True while the server checks the administrator's login.
    property bool checkingLogin: false
    // Why the server's login did not open the lock.
    property string loginRefusal: ""

    // The right PIN was entered; emitted just before the lock closes.
    signal unlocked()

    objectName: "pincodeLock"
    positiveButtonText: qsTr("Проверить")
    implicitWidth: 400
    // The base dialog sizes itself by its content; the lock has a fixed width instead.
    width: parent ? Math.min(implicitWidth, parent.width - FluidCore.Device.gridUnit) : implicitWidth
    closePolicy: canBeDismissed ? Controls.Popup.CloseOnEscape | Controls.Popup.CloseOnPressOutside
                                : Controls.Popup.NoAutoClose

    readonly property color redColor: Material.color(Material.Red, Material.theme === Material.Light
                                                                   ? Material.Shade500 : Material.Shade200)

    // Becoming the station's lock, the prompt forgets what the person before typed.
    onCanBeDismissedChanged: {
        if (!canBeDismissed && item && item.clear)
            item.clear()
    }

    // Held by a property: a child would be the dialog's content.
    readonly property Timer retryDelay: Timer {
        objectName: "pincodeRetryDelay"
        interval: 30000
        onTriggered: {
            pincodeLock.waiting = false
            pincodeLock.wrongInRow = 0
        }
    }

    footer: Controls.DialogButtonBox {
        alignment: Qt.AlignHCenter

        Controls.Button {
            id: cancelButton

            objectName: "pincodeCancelButton"
            flat: true
            icon.source: FluidControls.Utils.iconUrl("navigation/close")
            text: pincodeLock.negativeButtonText
            Material.foreground: pincodeLock.redColor
            enabled: pincodeLock.canBeDismissed
            Controls.DialogButtonBox.buttonRole: Controls.DialogButtonBox.RejectRole
        }
        Controls.Button {
            id: okButton

            objectName: "pincodeOkButton"
            flat: true
            icon.source: FluidControls.Utils.iconUrl("navigation/check")
            text: pincodeLock.positiveButtonText
            enabled: !pincodeLock.refusing && !pincodeLock.waiting && !pincodeLock.checkingLogin
            // No button role: the button box would otherwise close the lock on every click.
            onClicked: {
                if (pincodeLock.item)
                    pincodeLock.item.checkPin()
            }
        }
    }

    FocusScope {
        id: content

        implicitWidth: column.implicitWidth
        implicitHeight: column.implicitHeight
        focus: true

        function checkPin() {
            if (invalidPinAnimation.running || pincodeLock.waiting || pincodeLock.checkingLogin)
                return
            if (pincodeLock.unreadable) {
                pincodeLock.loginRefusal = ""
                pincodeLock.checkingLogin = true
                FrontendSettings.unlockWithServerLogin(Backend.address, loginField.text,
                                                       passwordField.text, passField.text)
                return
            }
            if (passField.text === FrontendSettings.pincode)
                unlock()
            else
                refuse()
        }

        function unlock() {
            pincodeLock.wrongInRow = 0
            pincodeLock.unlocked()
            pincodeLock.close()
        }

        function refuse() {
            pincodeLock.wrongInRow += 1
            if (pincodeLock.wrongInRow >= 5) {
                pincodeLock.waiting = true
                pincodeLock.retryDelay.restart()
            }
            invalidPinAnimation.start()
        }

        function clear() {
            passField.text = ""
            passwordField.text = ""
        }

        onVisibleChanged: clear()
        // A lock closed while the wrong-PIN animation runs takes the animation with it; the
        // next lock must not open with its check button still disabled.
        Component.onDestruction: {
            pincodeLock.refusing = false
            pincodeLock.checkingLogin = false
        }

        Connections {
            target: FrontendSettings
            function onServerUnlockFinished(unlocked, message) {
                if (!pincodeLock.checkingLogin)
                    return
                pincodeLock.checkingLogin = false
                if (unlocked) {
                    content.unlock()
                    return
                }
                pincodeLock.loginRefusal = message
                content.refuse()
            }
        }

        ColumnLayout {
            id: column

            width: parent.width
            spacing: 0

            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(64, headerColumn.implicitHeight)

                Column {
                    id: headerColumn

                    anchors.centerIn: parent
                    anchors.horizontalCenterOffset: 20

                    Controls.Label {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "Tarvik Dured"
                        color: Material.primaryTextColor
                        font.family: magistralFont.name
                        font.pixelSize: 24
                    }
                    Controls.Label {
                        anchors.horizontalCenter: parent.horizontalCenter
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTr("PIN-код блокировка")
                        color: Material.secondaryTextColor
                        font.family: magistralFont.name
                        font.pixelSize: 18
                    }
                }

                FluidControls.Icon {
                    id: logoImage

                    anchors.verticalCenter: headerColumn.verticalCenter
                    anchors.right: headerColumn.left
                    anchors.rightMargin: 4
                    source: "qrc:/icons/tarvik/logo.svg"
                    size: 64
                    color: "#00a74b"
                }
            }

            Item {
                Layout.preferredHeight: 16
            }

            FluidControls.BodyLabel {
                objectName: "pincodeText"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: pincodeLock.unreadable
                      ? qsTr("Сохранённый PIN-код не удаётся прочитать. Войдите как администратор подключённого сервера и задайте новый PIN-код")
                      : pincodeLock.text
            }

            FluidControls.CaptionLabel {
                id: invalidPinText

                objectName: "invalidPinText"
                Layout.alignment: Qt.AlignHCenter
                level: 2
                font.capitalization: Font.AllUppercase
                color: pincodeLock.redColor
                text: pincodeLock.unreadable ? pincodeLock.loginRefusal : qsTr("Неверный PIN-код")
                opacity: 0
            }

            FluidControls.CaptionLabel {
                objectName: "pincodeWaitText"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: pincodeLock.redColor
                visible: pincodeLock.waiting
                text: qsTr("Пять неверных PIN-кодов подряд. Следующая попытка через 30 секунд")
            }

            EM.TextField {
                id: loginField

                objectName: "pincodeAdminLogin"
                Layout.fillWidth: true
                visible: pincodeLock.unreadable
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                label: qsTr("Логин администратора сервера")
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                focus: pincodeLock.unreadable
            }

            EM.TextField {
                id: passwordField

                objectName: "pincodeAdminPassword"
                Layout.fillWidth: true
                visible: pincodeLock.unreadable
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                label: qsTr("Пароль")
                echoMode: TextInput.Password
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
            }

            EM.TextField {
                id: passField

                objectName: "pincodeField"
                Layout.fillWidth: true
                implicitWidth: 260
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                label: pincodeLock.unreadable ? qsTr("Новый PIN-код") : qsTr("PIN-код")
                echoMode: TextInput.Password
                inputMethodHints: Qt.ImhDigitsOnly
                validator: RegularExpressionValidator {
                    regularExpression: FrontendSettings.pincodeRule
                }
                focus: !pincodeLock.unreadable
                // An empty field is no attempt; the button still checks it.
                onAccepted: {
                    if (text !== "")
                        content.checkPin()
                }
            }
        }

        SequentialAnimation {
            id: invalidPinAnimation

            PropertyAction { target: pincodeLock; property: "refusing"; value: true }
            NumberAnimation {
                target: invalidPinText; property: "opacity"
                from: 0; to: 1; duration: 200; easing.type: Easing.InQuad
            }
            PauseAnimation { duration: 1000 }
            NumberAnimation {
                target: invalidPinText; property: "opacity"
                from: 1; to: 0; duration: 500; easing.type: Easing.OutQuad
            }
            PropertyAction { target: pincodeLock; property: "refusing"; value: false }
        }
    }
}
