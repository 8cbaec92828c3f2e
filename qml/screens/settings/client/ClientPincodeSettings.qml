import QtQuick
import QtQuick.Controls as Controls
import VuraroduRozovedo as EM
import controls
import FrontendSettings 1.0

// The PIN lock: at start and after idling, and for the settings, the connections and a
// temporary change of user. With a PIN set, saving asks for that PIN first; the settings
// change, and `saved()` follows, only once it was entered, and `failed()` when the lock was
// closed without it: the save's outcome is the lock's answer. A stored PIN that cannot be
// read asks for the login of the server's administrator instead, whose new PIN stands unless
// the page's field gives one.
Column {
    id: root
    EditorRegistry.editor: "client PIN"

    readonly property var areaKeys: ["settings", "connections", "user_change"]
    // A PIN typed, the lock or an area ticked, and not saved.
    readonly property bool hasUnsavedEdits: {
        const stored = FrontendSettings.pincodeAreas
        const boxes = [settingsBox.checked, connectionsBox.checked, userChangeBox.checked]
        return globalBox.checked !== FrontendSettings.usePincode
                || pincodeField.text !== FrontendSettings.pincode
                || areaKeys.some((key, index) => boxes[index] !== (stored.indexOf(key) >= 0))
    }

    // The saving step ran.
    signal saved()
    // The lock was closed without its PIN: nothing changed.
    signal failed(string message)

    function areas() {
        const boxes = [settingsBox, connectionsBox, userChangeBox]
        return areaKeys.filter((key, index) => boxes[index].checked)
    }

    function apply() {
        FrontendSettings.usePincode = globalBox.checked
        FrontendSettings.pincode = pincodeField.text
        FrontendSettings.pincodeAreas = areas()
        saved()
    }

    // Nothing once saved; "operator" while the PIN lock asks for the PIN.
    function onSave() {
        // A PIN that cannot be read is no missing PIN: the lock asks for the server's login.
        if (FrontendSettings.pincode === "" && !FrontendSettings.pincodeUnreadable) {
            apply()
            return undefined
        }
        // The values to store are taken now: the page may be gone when the PIN is in.
        const use = globalBox.checked
        const code = pincodeField.text
        // The field shows nothing of a PIN that cannot be read: left empty, it keeps the new
        // PIN that the server's administrator gives at the lock instead of removing it.
        const keepLockPin = FrontendSettings.pincodeUnreadable && code === ""
        const chosen = areas()
        const page = root
        mainWindow.openPincodeLock(qsTr("Для сохранения настроек введите текущий PIN-код"), true,
                                   function () {
                                       FrontendSettings.usePincode = use
                                       if (!keepLockPin)
                                           FrontendSettings.pincode = code
                                       FrontendSettings.pincodeAreas = chosen
                                       if (page)
                                           page.saved()
                                   },
                                   // The operator closed the lock: nothing to tell.
                                   function () {
                                       if (page)
                                           page.failed("")
                                   })
        return "operator"
    }

    spacing: 16

    EM.CheckBox {
        id: globalBox

        objectName: "clientUsePincode"
        width: parent.width
        maximumLineCount: 5
        text: qsTr("Глобальный PIN-код")
        subText: qsTr("Диалог ввода PIN-кода отображается при запуске программы или после 30 секунд неактивности")
        checked: FrontendSettings.usePincode
    }

    EM.TextField {
        id: pincodeField

        objectName: "clientPincodeField"
        width: parent.width
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        label: qsTr("PIN-код")
        inputMethodHints: Qt.ImhDigitsOnly
        // The lock's own rule: a PIN saved here is one the lock can take.
        validator: RegularExpressionValidator { regularExpression: FrontendSettings.pincodeRule }
        echoMode: TextInput.PasswordEchoOnEdit
        text: FrontendSettings.pincode
    }

    EM.CheckBox {
        id: settingsBox

        objectName: "clientPincodeSettingsArea"
        width: parent.width
        maximumLineCount: 5
        text: qsTr("PIN-код для настроек")
        subText: qsTr("Диалог ввода PIN-кода отображается при попытке доступа к настройкам")
        checked: FrontendSettings.pincodeAreas.indexOf("settings") >= 0
    }

    EM.CheckBox {
        id: connectionsBox

        objectName: "clientPincodeConnectionsArea"
        width: parent.width
        maximumLineCount: 5
        text: qsTr("PIN-код для редактирования подключений")
        subText: qsTr("Диалог ввода PIN-кода отображается при попытке редактирования или удаления подключения")
        checked: FrontendSettings.pincodeAreas.indexOf("connections") >= 0
    }

    EM.CheckBox {
        id: userChangeBox

        objectName: "clientPincodeUserChangeArea"
        width: parent.width
        maximumLineCount: 5
        text: qsTr("PIN-код для временной смены пользователя")
        subText: qsTr("Диалог ввода PIN-кода отображается при попытке временной смены пользователя")
        checked: FrontendSettings.pincodeAreas.indexOf("user_change") >= 0
    }
}
