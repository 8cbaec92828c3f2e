import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import Fluid.Core as FluidCore
import VuraroduRozovedo as EM
import SortFilterProxyModel 0.2
import controls 1.0

// The user accounts of the connected server: added, edited (password, access level, object
// whitelist) and removed through the users controller, which reads the list again after each
// change the server confirms. The server publishes no accounts: the save of an edited account
// reads the list anew and sends the account as the server holds it now with the fields
// changed here on it (the access level, and each object of the whitelist), saying so where
// another station changed one of them too. The server checks every request's rights; this tab
// keeps no user data of its own.
ListView {
    id: usersView

    readonly property alias userEditDialog: userEditDialog
    readonly property alias dropdown: dropdown

    function showAddDialog() {
        userEditDialog.username = ""
        userEditDialog.password = ""
        // The group with the fewest rights: an administrator is made only by choice.
        userEditDialog.role = "user"
        userEditDialog.zonesWhitelist = []
        userEditDialog.existingUser = false
        userEditDialog.whitelistEnabled = false
        userEditDialog.open()
    }

    function showEditDialog(login, group, zones) {
        userEditDialog.username = login
        userEditDialog.password = userEditDialog.fakePassword
        userEditDialog.role = group
        const defined = zones !== undefined && zones !== null
        userEditDialog.zonesWhitelist = defined ? Array.from(zones, uid => String(uid)) : []
        userEditDialog.whitelistEnabled = defined
        userEditDialog.existingUser = true
        userEditDialog.goneTold = false
        userEditDialog.open()
    }

    // The account open in the form, gone by its merge's word from the list read anew: said once.
    function tellOpenAccountGone(merge) {
        if (!userEditDialog.visible || !userEditDialog.existingUser || userEditDialog.goneTold || !merge.gone)
            return
        userEditDialog.goneTold = true
        tellGone(userEditDialog.username)
    }

    function goneRefusal(login) {
        return qsTr("Не сохранено: пользователь «%1» удален на другой станции").arg(login)
    }

    function removeUser(login) {
        // The answer may come after this tab is gone: the callback keeps to plain values.
        const bar = typeof snackbar !== "undefined" ? snackbar : null
        const removed = qsTr("Пользователь '%1' удален").arg(login)
        usersController.removeUser(login, function () {
            if (bar)
                bar.open(removed)
        })
    }

    // Tells the operator that the account a menu was opened on is no longer in the list.
    function tellGone(login) {
        if (typeof snackbar !== "undefined" && snackbar)
            snackbar.open(qsTr("Пользователь '%1' удален на другой станции").arg(login))
    }

    // The account's fields as the dialog shows them: the access level, whether the objects
    // are restricted, and the objects allowed (a set, merged object by object).
    function recordOf(account) {
        if (!account || account.login === undefined)
            return {}
        const zones = account.zonesWhitelist
        const whitelist = {}
        if (zones !== undefined && zones !== null) {
            for (const uid of Array.from(zones))
                whitelist[String(uid)] = true
        }
        return { "group": String(account.role), "restricted": zones !== undefined && zones !== null,
                 "whitelist": whitelist }
    }

    // The account's row as the list last came; an empty map when it has none.
    function accountOf(login) {
        for (let row = 0; row < usersModel.count; ++row) {
            if (String(usersModel.get(row, "login")) === login)
                return { "login": login, "role": usersModel.get(row, "role"),
                         "zonesWhitelist": usersModel.get(row, "zonesWhitelist") }
        }
        return {}
    }

    // Sends the edited account once the list read anew has come (`save`: the login, the
    // password or null, the fields shown, the merge's records, and the function that hears
    // the answer).
    function saveAccount(save) {
        pendingSave = save
        pendingTimer.restart()
        usersController.requestUserList()
    }

    function sendPendingSave() {
        const save = pendingSave
        if (!save)
            return
        pendingSave = null
        pendingTimer.stop()
        // POST makes an account it does not find: the list read anew for this very save may be
        // the first to lack it (the list is never pushed), and it is not made anew.
        if (Object.keys(accountOf(save.login)).length === 0) {
            if (typeof save.answer === "function")
                save.answer(goneRefusal(save.login))
            return
        }
        pendingMerge.subject = qsTr("Пользователь «%1»").arg(save.login)
        pendingMerge.begin(save.server, save.began)
        pendingMerge.fields = () => save.shown
        const latest = recordOf(accountOf(save.login))
        const answered = pendingMerge.answering(save.answer, latest)
        const account = pendingMerge.merged(latest, save.shown)
        pendingMerge.end()
        const whitelist = account.restricted ? Object.keys(account.whitelist || {}) : null
        usersController.changeUser(save.login, save.password, account.group, whitelist, null, answered)
    }

    // An account whose save waits for the list.
    property var pendingSave: null

    // Whether a row of the list holds that login.
    function hasLogin(login) {
        for (let row = 0; row < usersModel.count; ++row) {
            if (String(usersModel.get(row, "login")) === login)
                return true
        }
        return false
    }

    objectName: "usersSettings"
    implicitHeight: contentHeight
    interactive: contentHeight > height
    boundsBehavior: Flickable.StopAtBounds
    model: usersModel

    Component.onCompleted: usersController.requestUserList()

    Connections {
        target: usersController

        // Later: the list model takes the rows first.
        function onUsersListUpdated() {
            Qt.callLater(usersView.sendPendingSave)
        }
    }

    FieldMerge {
        id: pendingMerge
        editor: "account form"

        active: false
        labels: ({ "group": qsTr("Уровень доступа"), "restricted": qsTr("Ограниченный доступ к объектам"),
                   "whitelist": qsTr("Доступ к объектам") })
    }

    // The list did not come: nothing is sent, and the operator is told.
    Timer {
        id: pendingTimer

        interval: 15000
        onTriggered: {
            const save = usersView.pendingSave
            usersView.pendingSave = null
            if (save && typeof save.answer === "function")
                save.answer(qsTr("Не сохранено: сервер не прислал список пользователей"))
            else if (save && typeof snackbar !== "undefined" && snackbar)
                snackbar.open(qsTr("Пользователь «%1» не сохранён: сервер не прислал список пользователей").arg(save.login))
        }
    }

    SortFilterProxyModel {
        id: usersModel

        sourceModel: usersListModel
    }

    ListModel {
        id: accessLevels

        ListElement { role: "admin"; text: qsTr("Администратор") }
        ListElement { role: "user"; text: qsTr("Пользователь") }
    }

    delegate: FluidControls.ListItem {
        id: userRow

        required property var model
        required property int index

        objectName: "userRow " + model.login
        width: usersView.width
        text: model.login
        subText: model.localRole
        onClicked: usersView.showEditDialog(model.login, model.role, model.zonesWhitelist)
        rightItem: Item {
            width: 40
            height: 40

            Controls.ToolButton {
                objectName: "userMenuButton"
                anchors.centerIn: parent
                icon.source: FluidControls.Utils.iconUrl("content/create")
                icon.color: Material.iconColor
                onClicked: {
                    dropdown.login = String(userRow.model.login)
                    const point = mapToItem(dropdown.parent, width - 16, 16)
                    dropdown.x = point.x - dropdown.width
                    dropdown.y = point.y
                    dropdown.open()
                }
            }
        }
    }

    footer: Item {
        width: usersView.width
        height: addButton.implicitHeight + 16

        Controls.Button {
            id: addButton

            objectName: "addUserButton"
            anchors.centerIn: parent
            flat: true
            highlighted: true
            text: qsTr("Добавить")
            icon.source: FluidControls.Utils.iconUrl("content/add")
            onClicked: usersView.showAddDialog()
        }
    }

    Controls.Menu {
        id: dropdown

        // The account the menu was opened on, by its login: every publication of the list
        // builds its rows anew, and a row's model kept from before names no account.
        property string login: ""

        objectName: "userMenu"

        Controls.MenuItem {
            objectName: "editUserEntry"
            text: qsTr("Редактировать...")
            onTriggered: {
                const row = usersView.accountOf(dropdown.login)
                dropdown.close()
                if (row.login === undefined) {
                    usersView.tellGone(dropdown.login)
                    return
                }
                usersView.showEditDialog(row.login, row.role, row.zonesWhitelist)
            }
        }
        Controls.MenuItem {
            objectName: "removeUserEntry"
            text: qsTr("Удалить")
            onTriggered: {
                const login = dropdown.login
                dropdown.close()
                usersView.removeUser(login)
            }
        }
    }

    EM.Dialog {
        id: userEditDialog

        property string username: ""
        property string password: ""
        property string role: "user"
        property bool existingUser: false
        property var zonesWhitelist: []
        property bool whitelistEnabled: false
        // The edited account was found removed elsewhere, and that was said.
        property bool goneTold: false
        // Stands for the unchanged password of an edited user; never sent.
        readonly property string fakePassword: "\u0003\u0004\u0005\u0006"

        objectName: "userEditDialog"
        title: existingUser ? qsTr("Редактирование пользователя") : qsTr("Добавление пользователя")
        implicitWidth: 480
        // The content takes the dialog's width, so the dialog cannot size itself from it.
        width: parent ? Math.min(implicitWidth, parent.width - FluidCore.Device.gridUnit) : implicitWidth
        positiveButton.enabled: item !== null && !item.hasError
        // A changed account, and a new one, closes once the server took it.
        closesOnAnswer: true

        Column {
            id: form

            readonly property bool loginTaken: !userEditDialog.existingUser && usersView.hasLogin(loginField.text)
            // An account needs a login and a password: a new one may not start without, and an
            // edited one keeps its own unless a new one is typed.
            readonly property bool hasError: loginField.text === "" || loginTaken || passwordField.text === ""
            readonly property alias loginField: loginField
            readonly property alias passwordField: passwordField
            readonly property alias accessLevelField: accessLevelField
            readonly property alias restrictionBox: restrictionBox
            readonly property var lists: [partsList, zonesList, buttonsList, indicatorsList, imagesList]
            // Whether the password field still holds the marker it opened with.
            property bool markerPending: false

            Component.onCompleted: {
                markerPending = passwordField.text === userEditDialog.fakePassword
                // The lists tick their rows as they make them.
                if (userEditDialog.existingUser)
                    Qt.callLater(merge.start)
            }

            // True once a change is sent, whose answer `answer` then hears ("" once taken).
            function accept(answer) {
                let whitelist = null
                if (restrictionBox.checked) {
                    whitelist = []
                    for (const list of lists)
                        whitelist = whitelist.concat(list.getSelectedUids())
                }
                const password = passwordField.text === userEditDialog.fakePassword ? null : passwordField.text
                const group = accessLevelField.selectedItem ? String(accessLevelField.selectedItem.role) : userEditDialog.role
                if (userEditDialog.existingUser && merge.gone) {
                    answer(usersView.goneRefusal(loginField.text))
                    return false
                }
                if (userEditDialog.existingUser && merge.begun) {
                    usersView.saveAccount({ "login": loginField.text, "password": password, "shown": shownFields(),
                                            "server": merge.serverRecord(), "began": merge.beganRecord(),
                                            "answer": answer })
                    return true
                }
                if (userEditDialog.existingUser) {
                    usersController.changeUser(loginField.text, password, group, whitelist, null, answer)
                    return true
                }
                usersController.addUser(loginField.text, password, group, whitelist, null, answer)
                return true
            }

            function shownFields() {
                const whitelist = {}
                if (restrictionBox.checked) {
                    for (const list of lists) {
                        for (const uid of list.getSelectedUids())
                            whitelist[uid] = true
                    }
                }
                return { "group": accessLevelField.selector, "restricted": restrictionBox.checked,
                         "whitelist": whitelist }
            }

            function takeIn(values, account) {
                if (values.group !== undefined)
                    accessLevelField.selector = values.group
                if (values.restricted !== undefined)
                    restrictionBox.checked = values.restricted
                if (values.whitelist !== undefined) {
                    const uids = Object.keys(account.whitelist || {})
                    for (const list of lists)
                        list.updateSelectedUids(uids)
                }
            }

            FieldMerge {
                id: merge
                editor: "account form"

                // Null while the list read anew holds no such login: the merge then holds the
                // account as last read and says it is gone.
                server: {
                    const record = usersView.recordOf(liveAccount.item)
                    return Object.keys(record).length > 0 ? record : null
                }
                fields: form.shownFields
                subject: qsTr("Пользователь «%1»").arg(userEditDialog.username)
                labels: ({ "group": qsTr("Уровень доступа"), "restricted": qsTr("Ограниченный доступ к объектам"),
                           "whitelist": qsTr("Доступ к объектам") })
                onTakeIn: (values, account) => form.takeIn(values, account)
                onGoneChanged: usersView.tellOpenAccountGone(merge)
            }

            // The server publishes no accounts: while an account is open the list is read
            // again now and then, so that another station's save reaches the fields not
            // edited here.
            Timer {
                objectName: "accountRereadTimer"
                interval: 3000
                repeat: true
                running: userEditDialog.visible && userEditDialog.existingUser
                onTriggered: usersController.requestUserList()
            }

            // The account as the server last read it.
            EM.ModelItemObserver {
                id: liveAccount

                sourceModel: userEditDialog.existingUser ? usersListModel : null
                followRoleName: "login"
                followValue: userEditDialog.username
                roles: ["login", "role", "zonesWhitelist"]
            }

            spacing: 16

            EM.TextField {
                id: loginField

                objectName: "loginField"
                width: parent.width
                label: qsTr("Логин")
                text: userEditDialog.username
                readOnly: userEditDialog.existingUser
                focus: !userEditDialog.existingUser
                hasError: form.loginTaken
                errorText: qsTr("Пользователь с таким логином уже существует")
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                onAccepted: passwordField.forceActiveFocus()
            }

            EM.TextField {
                id: passwordField

                objectName: "passwordField"
                width: parent.width
                label: qsTr("Пароль")
                text: userEditDialog.password
                echoMode: TextInput.Password
                focus: userEditDialog.existingUser
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                // Enter stands for the positive button, and is refused as it is.
                onAccepted: {
                    if (userEditDialog.positiveButton.enabled)
                        userEditDialog.positiveButton.clicked()
                }

                // The marker of an unchanged password goes with the first edit, wherever the
                // cursor stood in it: what is typed then starts the new password instead of
                // joining the marker's characters.
                Connections {
                    target: passwordField.textInput

                    function onTextEdited() {
                        const field = passwordField.textInput
                        if (!form.markerPending)
                            return
                        form.markerPending = false
                        const typed = field.text.replace(/[\u0003-\u0006]/g, "")
                        if (typed !== field.text)
                            field.text = typed
                    }
                }
            }

            ItemPicker {
                id: accessLevelField

                objectName: "accessLevelField"
                width: parent.width
                label: qsTr("Уровень доступа")
                model: accessLevels
                textRole: "text"
                selectorRole: "role"
                selector: userEditDialog.role
                canSelectNothing: false
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }

            EM.CheckBox {
                id: restrictionBox

                objectName: "restrictionBox"
                width: parent.width
                maximumLineCount: 3
                text: qsTr("Ограниченный доступ к объектам")
                subText: qsTr("Пользователь будет видеть только разрешенные объекты")
                checked: userEditDialog.whitelistEnabled
            }

            Column {
                width: parent.width
                spacing: 0

                WhitelistCaption {
                    text: qsTr("Доступ к объектам")
                    shown: restrictionBox.checked && partsList.count > 0
                }
                ZonesTableView {
                    id: partsList

                    objectName: "partsWhitelist"
                    width: parent.width
                    height: contentHeight
                    interactive: false
                    visible: restrictionBox.checked
                    section.property: ""
                    sortingModel.sourceModel: typeof shopPartsListModel !== "undefined" ? shopPartsListModel : null
                    sortingModel.sortRoleName: "name"
                    initialSelection: userEditDialog.zonesWhitelist
                }
                WhitelistSpacer { shown: restrictionBox.checked && partsList.count > 0 }

                WhitelistCaption {
                    text: qsTr("Доступ к зонам")
                    shown: restrictionBox.checked && zonesList.count > 0
                }
                ZonesTableView {
                    id: zonesList

                    objectName: "zonesWhitelist"
                    width: parent.width
                    height: contentHeight
                    interactive: false
                    visible: restrictionBox.checked && count > 0
                    initialSelection: userEditDialog.zonesWhitelist
                }
                WhitelistSpacer { shown: restrictionBox.checked && zonesList.count > 0 }

                WhitelistCaption {
                    text: qsTr("Доступ к кнопкам")
                    shown: restrictionBox.checked && buttonsList.count > 0
                }
                ZonesTableView {
                    id: buttonsList

                    objectName: "buttonsWhitelist"
                    width: parent.width
                    height: contentHeight
                    interactive: false
                    visible: restrictionBox.checked
                    section.property: ""
                    sortingModel.sourceModel: typeof buttonsListModel !== "undefined" ? buttonsListModel : null
                    sortingModel.sortRoleName: "sort"
                    initialSelection: userEditDialog.zonesWhitelist
                }
                WhitelistSpacer { shown: restrictionBox.checked && buttonsList.count > 0 }

                WhitelistCaption {
                    text: qsTr("Доступ к индикаторам")
                    shown: restrictionBox.checked && indicatorsList.count > 0
                }
                ZonesTableView {
                    id: indicatorsList

                    objectName: "indicatorsWhitelist"
                    width: parent.width
                    height: contentHeight
                    interactive: false
                    visible: restrictionBox.checked
                    section.property: ""
                    displayRole: "label"
                    subDisplayRole: "text"
                    sortingModel.sourceModel: typeof indicatorsListModel !== "undefined" ? indicatorsListModel : null
                    sortingModel.sortRoleName: "sort"
                    initialSelection: userEditDialog.zonesWhitelist
                }
                WhitelistSpacer { shown: restrictionBox.checked && indicatorsList.count > 0 }

                WhitelistCaption {
                    text: qsTr("Доступ к изображениям")
                    shown: restrictionBox.checked && imagesList.count > 0
                }
                ZonesTableView {
                    id: imagesList

                    objectName: "imagesWhitelist"
                    width: parent.width
                    height: contentHeight
                    interactive: false
                    visible: restrictionBox.checked
                    section.property: ""
                    sortingModel.sourceModel: typeof imageItemsListModel !== "undefined" ? imageItemsListModel : null
                    sortingModel.sortRoleName: ""
                    initialSelection: userEditDialog.zonesWhitelist
                }
                WhitelistSpacer { shown: restrictionBox.checked && imagesList.count > 0 }
            }
        }
    }

    component WhitelistCaption: FluidControls.CaptionLabel {
        property bool shown: false

        width: parent ? parent.width : 0
        level: 2
        color: Material.secondaryTextColor
        leftPadding: 16
        visible: shown
    }

    component WhitelistSpacer: Item {
        property bool shown: false

        width: 1
        height: 32
        visible: shown
    }
}
