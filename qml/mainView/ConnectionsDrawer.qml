import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import Fluid.Core as FluidCore
import VuraroduRozovedo as EM
import controls 1.0
import Backend 1.0
import FrontendSettings 1.0

// The drop-down list of saved server connections under the control that shows the current
// one: switch to another server, add a connection, edit or remove one. Editing goes behind
// the PIN where the settings ask for it; a temporary row (a demonstration server's, or a
// change of user) is never edited from here. Whatever replaces the current connection
// (another one chosen, the current one removed or given another address, login or password)
// waits for the shown page's edits not saved, as the window's other ways out do: the page
// would otherwise be another server's, its edits dropped.
Controls.Popup {
    id: connectionsDrawer

    readonly property var current: connectionsList.currentItem ? connectionsList.currentItem.row
                                                               : null
    readonly property alias tabEditDialog: tabEditDialog
    readonly property alias tabDropdown: tabDropdown

    // Opens the drawer over `caller`, at its top-left corner and as wide as it.
    function openAndStretch(caller) {
        const corner = caller.mapToItem(Controls.Overlay.overlay, 0, 0)
        x = Math.floor(corner.x)
        y = Math.floor(corner.y)
        width = caller.width
        open()
    }

    function pinRequired() {
        return FrontendSettings.pincodeAreas.indexOf("connections") !== -1
    }

    objectName: "connectionsDrawer"
    parent: Controls.Overlay.overlay
    padding: 0
    focus: true
    width: parent ? Math.min(parent.width - FluidCore.Device.gridUnit, 5 * FluidCore.Device.gridUnit) : 0
    height: Math.min(connectionsList.count > 0 ? connectionsList.contentHeight
                                               : placeholder.implicitHeight,
                     parent ? parent.height - FluidCore.Device.gridUnit : 0)

    contentItem: Item {
        ListView {
            id: connectionsList

            objectName: "connectionsList"
            anchors.fill: parent
            visible: count > 0
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: connectionsListModel
            currentIndex: connectionsListModel.currentIndex
            Material.primary: Material.primaryTextColor
            Controls.ScrollBar.vertical: Controls.ScrollBar {
                width: 8
            }

            delegate: FluidControls.ListItem {
                id: rowItem

                required property int index
                required property var model
                readonly property var row: model

                objectName: "connectionRow" + index
                width: ListView.view ? ListView.view.width : implicitWidth
                text: model.name
                // The address, and the login where rows would read alike without it, on a
                // second line where the drawer is narrow.
                subText: model.detail
                maximumLineCount: 3
                highlighted: ListView.isCurrentItem
                onClicked: {
                    connectionsDrawer.close()
                    connectionsDrawer.choose(rowItem.model.key)
                }

                rightItem: Controls.ToolButton {
                    id: editButton

                    objectName: "editButton" + rowItem.index
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    icon.source: FluidControls.Utils.iconUrl("content/create")
                    visible: !rowItem.model.temporary
                             && (!FrontendSettings.lockConnections || Backend.userGroup === "admin")
                    enabled: visible
                    onClicked: {
                        const popUpMenu = function() {
                            tabDropdown.tabKey = rowItem.model.key
                            tabDropdown.popup(editButton, 16, 16)
                        }
                        if (connectionsDrawer.pinRequired())
                            openPincodeLock(qsTr("Для редактирования подключения требуется ввод PIN-кода"),
                                            true, popUpMenu)
                        else
                            popUpMenu()
                    }
                }
            }

            footer: Item {
                width: ListView.view ? ListView.view.width : 0
                implicitHeight: addButton.implicitHeight + 16
                height: implicitHeight

                Controls.Button {
                    id: addButton

                    objectName: "addConnectionButton"
                    anchors.centerIn: parent
                    flat: true
                    highlighted: true
                    icon.source: FluidControls.Utils.iconUrl("content/add")
                    text: qsTr("Добавить")
                    onClicked: {
                        connectionsDrawer.close()
                        if (connectionsDrawer.pinRequired())
                            openPincodeLock(qsTr("Для добавления подключения требуется ввод PIN-кода"),
                                            true, function() { tabAddDialog.open() })
                        else
                            tabAddDialog.open()
                    }
                }
            }
        }

        PlaceholderControl {
            id: placeholder

            objectName: "connectionsPlaceholder"
            anchors.fill: undefined
            anchors.left: parent.left
            anchors.right: parent.right
            height: implicitHeight
            visible: connectionsList.count === 0
            icon.source: FluidControls.Utils.iconUrl("hardware/router")
            text: qsTr("Не создано ни одного подключения к серверу")
            onClicked: {
                connectionsDrawer.close()
                tabAddDialog.open()
            }
        }
    }

    // Says that the connection a menu or the edit dialog was opened on is no longer listed.
    function tellGone() {
        if (typeof snackbar !== "undefined" && snackbar)
            snackbar.open(qsTr("Подключения больше нет в списке"))
    }

    // Makes the connection of that key current: the current one connects anew at once, another
    // one once the shown page's edits may go.
    function choose(key) {
        if (connectionsListModel.rowOfKey(key) === connectionsListModel.currentIndex) {
            connectionsListModel.activate(connectionsListModel.currentIndex)
            return
        }
        confirmLeavePage(function () {
            const row = connectionsListModel.rowOfKey(key)
            if (row >= 0)
                connectionsListModel.activate(row)
            else
                connectionsDrawer.tellGone()
        })
    }

    // Removes the connection of that key; the current one, whose removal makes another one
    // current, once the shown page's edits may go.
    function removeConnection(key) {
        const removeNow = function () {
            const row = connectionsListModel.rowOfKey(key)
            if (row < 0)
                connectionsDrawer.tellGone()
            else if (!connectionsListModel.remove(row) && typeof snackbar !== "undefined" && snackbar)
                snackbar.open(qsTr("Не удалось удалить подключение: %1").arg(connectionsListModel.lastError()))
        }
        if (connectionsListModel.rowOfKey(key) !== connectionsListModel.currentIndex)
            removeNow()
        else
            confirmLeavePage(removeNow)
    }

    Controls.Menu {
        id: tabDropdown

        // The connection the menu was opened on, by its key: a temporary row that goes (a
        // login answered or refused meanwhile) moves the rows after it.
        property var tabKey: null

        objectName: "tabDropdown"
        // The drawer keeps the keyboard (Escape) once the menu is gone.
        onClosed: {
            if (connectionsDrawer.opened)
                connectionsDrawer.forceActiveFocus()
        }

        Controls.MenuItem {
            objectName: "editConnectionItem"
            text: qsTr("Редактировать...")
            onTriggered: {
                const row = connectionsListModel.rowOfKey(tabDropdown.tabKey)
                if (row >= 0) {
                    tabEditDialog.tabKey = tabDropdown.tabKey
                    tabEditDialog.tabData = connectionsListModel.get(row)
                    tabEditDialog.open()
                }
                tabDropdown.close()
                connectionsDrawer.close()
                if (row < 0)
                    connectionsDrawer.tellGone()
            }
        }
        Controls.MenuItem {
            objectName: "removeConnectionItem"
            text: qsTr("Удалить")
            onTriggered: {
                const key = tabDropdown.tabKey
                tabDropdown.close()
                connectionsDrawer.removeConnection(key)
            }
        }
    }

    ConnectionFormDialog {
        id: tabEditDialog

        property var tabData: ({})
        // The connection edited, by its key, wherever its row stands when the form is saved.
        property var tabKey: null

        objectName: "tabEditDialog"
        formObjectName: "tabEditProps"
        title: qsTr("Редактирование подключения")
        negativeButtonText: qsTr("Отмена")
        positiveButtonText: qsTr("Сохранить")
        values: tabData
        // A change that connects the station anew (the current connection's address, login or
        // password) waits for the shown page's edits; staying keeps the form with what was typed.
        saveValues: function (typed) {
            const key = tabEditDialog.tabKey
            const store = function () {
                const row = connectionsListModel.rowOfKey(key)
                if (row < 0) {
                    connectionsDrawer.tellGone()
                    return false
                }
                if (connectionsListModel.update(row, typed.name, typed.address,
                                                typed.login, typed.password))
                    return true
                snackbar.open(qsTr("Не удалось сохранить подключение «%1»: %2")
                              .arg(typed.name).arg(connectionsListModel.lastError()))
                return false
            }
            if (!connectionsListModel.changesConnection(connectionsListModel.rowOfKey(key), typed.address,
                                                        typed.login, typed.password))
                return store()
            confirmLeavePage(function () {
                if (!store())
                    tabEditDialog.openAgainWith(typed)
            }, function () { tabEditDialog.openAgainWith(typed) })
            return true
        }
    }
}
