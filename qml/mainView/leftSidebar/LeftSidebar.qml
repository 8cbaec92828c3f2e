import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Material
import Fluid.Core as FluidCore
import Backend 1.0
import FrontendSettings 1.0
import SortFilterProxyModel 0.2
import VuraroduRozovedo 1.0 as EM
import controls 1.0
import mainView 1.0

// The main window's navigation: decides between the wide form (a permanent strip) and the
// narrow one (a modal drawer) by the window's width, and owns what both forms show: the
// entries with their visibility rules, the version dialog and the user-change dialog. The
// forms are created in this item's context, so they reach these objects and the window's
// by id.
Item {
    id: leftSidebar

    readonly property bool mobileAspect: {
        const window = leftSidebar.Window.window
        const content = window ? window.contentItem : null
        return content ? content.width < 960 : false
    }
    readonly property bool opened: loader.item ? loader.item.visible : false
    // The page stack and the tool bar are shifted by this on a wide window.
    width: loader.item ? loader.item.width : 100

    function open() {
        if (mobileAspect && loader.item && typeof loader.item.open === "function")
            loader.item.open()
    }

    function close() {
        if (mobileAspect && loader.item && typeof loader.item.close === "function")
            loader.item.close()
    }

    // The copy of the current connection with these credentials replaces the earlier copy
    // once the server takes the login; the saved connection keeps its own. A refused login
    // puts the station back on the connection it was on, and says so. Another user's pages
    // are another's: the shown page's edits are asked about first (here, as the dialog that
    // asked is gone by the answer).
    function changeUser(login, password) {
        confirmLeavePage(function () {
            connectionsListModel.relogin(connectionsListModel.currentIndex, login, password)
        })
    }

    VersionInfoDialog {
        id: versionInfoDialog
    }

    EM.Dialog {
        id: userDialog
        objectName: "userDialog"

        title: qsTr("Смена пользователя")
        positiveButtonText: qsTr("Ок")
        negativeButtonText: qsTr("Отмена")
        implicitWidth: 320
        // The dialog's own width follows its content; the fields take the width they are given.
        width: parent ? Math.min(implicitWidth, parent.width - FluidCore.Device.gridUnit) : implicitWidth

        ColumnLayout {
            spacing: 16

            function accept() {
                leftSidebar.changeUser(loginField.text, passwordField.text)
            }

            EM.TextField {
                id: loginField
                objectName: "loginField"
                label: qsTr("Логин")
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                focus: true
                Layout.fillWidth: true
                onAccepted: passwordField.forceActiveFocus()
            }

            EM.TextField {
                id: passwordField
                objectName: "passwordField"
                label: qsTr("Пароль")
                echoMode: TextInput.Password
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                Layout.fillWidth: true
                onAccepted: userDialog.accept()
            }
        }
    }

    Connections {
        target: connectionsListModel
        function onReloginRefused(login) {
            const text = qsTr("Сервер не принял вход «%1»: неверный логин или пароль. Пользователь не сменён")
            snackbar.open(text.arg(login))
        }
    }

    Connections {
        target: ConnectionStorage
        function onView3DEnabledChanged() {
            navigationSourceModel.setPropertyByLink("3dview", "available", ConnectionStorage.view3DEnabled)
        }
        function onDesktopEnabledChanged() {
            navigationSourceModel.setPropertyByLink("desktop", "available", ConnectionStorage.desktopEnabled)
        }
        function onSlidersEnabledChanged() {
            navigationSourceModel.setPropertyByLink("sliders", "available", ConnectionStorage.slidersEnabled)
        }
        function onStatisticsEnabledChanged() {
            navigationSourceModel.setPropertyByLink("statistics", "available",
                                                    ConnectionStorage.statisticsEnabled)
        }
    }

    Connections {
        target: FrontendSettings
        function onPincodeAreasChanged() { navigationSourceModel.updateSettingsPin() }
    }

    ListModel {
        id: navigationSourceModel

        function setPropertyByLink(link, role, value) {
            for (let row = 0; row < count; ++row) {
                if (get(row).link === link) {
                    setProperty(row, role, value)
                    return
                }
            }
        }

        function updateSettingsPin() {
            setPropertyByLink("settings", "requiresPin",
                              FrontendSettings.pincodeAreas.indexOf("settings") !== -1)
        }

        ListElement {
            icon: "action/cached"
            link: "loading"
            text: QT_TR_NOOP("Статус подключения")
            adminOnly: false
            showWhenDisconnected: true
            hideWhenConnected: true
            available: true
            requiresPin: false
        }
        ListElement {
            icon: "qrc:/icons/tarvik/grid.svg"
            link: "desktop"
            text: QT_TR_NOOP("Рабочий стол")
            adminOnly: false
            showWhenDisconnected: false
            hideWhenConnected: false
            available: false
            requiresPin: false
        }
        ListElement {
            icon: "qrc:/icons/tarvik/config.svg"
            link: "sliders"
            text: QT_TR_NOOP("Панель управления")
            adminOnly: false
            showWhenDisconnected: false
            hideWhenConnected: false
            available: false
            requiresPin: false
        }
        ListElement {
            icon: "qrc:/icons/tarvik/3dview.svg"
            link: "3dview"
            text: QT_TR_NOOP("3D Вид")
            adminOnly: false
            showWhenDisconnected: false
            hideWhenConnected: false
            available: false
            requiresPin: false
        }
        ListElement {
            icon: "qrc:/icons/tarvik/bar-chart.svg"
            link: "statistics"
            text: QT_TR_NOOP("Статистика")
            adminOnly: false
            showWhenDisconnected: false
            hideWhenConnected: false
            available: true
            requiresPin: false
        }
        ListElement {
            icon: "qrc:/icons/tarvik/wrench.svg"
            link: "settings"
            text: QT_TR_NOOP("Настройки")
            adminOnly: true
            showWhenDisconnected: true
            hideWhenConnected: false
            available: true
            requiresPin: false
        }

        Component.onCompleted: {
            setPropertyByLink("3dview", "available", ConnectionStorage.view3DEnabled)
            setPropertyByLink("desktop", "available", ConnectionStorage.desktopEnabled)
            setPropertyByLink("sliders", "available", ConnectionStorage.slidersEnabled)
            setPropertyByLink("statistics", "available", ConnectionStorage.statisticsEnabled)
            updateSettingsPin()
        }
    }

    SortFilterProxyModel {
        id: navigationModel
        objectName: "navigationModel"

        sourceModel: navigationSourceModel
        filters: [
            ValueFilter {
                enabled: Backend.userGroup !== "admin" && Backend.status === Backend.Connected
                roleName: "adminOnly"
                value: false
            },
            ValueFilter {
                enabled: Backend.status !== Backend.Connected
                roleName: "showWhenDisconnected"
                value: true
            },
            ValueFilter {
                enabled: Backend.status === Backend.Connected
                roleName: "hideWhenConnected"
                value: false
            },
            ValueFilter {
                roleName: "available"
                value: true
            }
        ]
    }

    Loader {
        id: loader
        objectName: "leftSidebarLoader"
        source: leftSidebar.mobileAspect ? "qrc:/mainView/leftSidebar/MobileSidebar.qml"
                                         : "qrc:/mainView/leftSidebar/DesktopSidebar.qml"
    }
}
