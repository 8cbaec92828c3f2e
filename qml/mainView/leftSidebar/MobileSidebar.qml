import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import Backend 1.0
import FrontendSettings 1.0
import Errors 1.0
import colors 1.0

// The left sidebar of a narrow window: a modal 240-pixel drawer with the product and
// version, the current connection, the server time, the navigation entries, the
// unread-messages entry and the exit.
Drawer {
    id: drawer
    objectName: "mobileSidebar"

    readonly property var appWindow: ApplicationWindow.window

    edge: Qt.LeftEdge
    width: 240
    height: (appWindow ? (appWindow.header ? appWindow.header.height : 0)
                         + (appWindow.contentItem ? appWindow.contentItem.height : 0)
                       : parent ? parent.height : 0) - y
    padding: 0
    modal: true
    interactive: true
    focus: true
    visible: false
    Material.elevation: 8
    Material.background: parent ? parent.Material.primary : Material.primary
    Material.primary: Material.primaryTextColor

    function iconSource(icon) {
        return icon.indexOf("qrc") === 0 ? icon : FluidControls.Utils.iconUrl(icon)
    }

    ListView {
        id: flickable
        objectName: "drawerEntries"
        anchors.fill: parent
        model: navigationModel
        clip: true
        interactive: contentHeight > height

        header: Column {
            width: ListView.view ? ListView.view.width : 240
            Material.theme: Material.Dark

            Rectangle {
                width: parent.width
                height: headerColumn.height
                color: drawer.Material.theme === Material.Light ? "#ff313c43"
                                                                 : drawer.Material.background

                Column {
                    id: headerColumn
                    width: parent.width
                    spacing: 0

                    ItemDelegate {
                        id: titleRow
                        objectName: "drawerTitle"
                        width: parent.width
                        height: 56
                        spacing: 0
                        onClicked: {
                            versionInfoDialog.open()
                            drawer.close()
                        }

                        Label {
                            id: logoIcon
                            anchors.left: parent.left
                            anchors.leftMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            width: 24
                            height: 24
                            LayoutMirroring.enabled: false

                            FluidControls.Icon {
                                anchors.fill: parent
                                source: "qrc:/icons/tarvik/logo.svg"
                                size: 24
                                color: Colors.green
                            }
                        }

                        FluidControls.DialogLabel {
                            objectName: "drawerVersion"
                            anchors.left: logoIcon.right
                            anchors.leftMargin: 16
                            anchors.right: parent.right
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            height: parent.height
                            verticalAlignment: Text.AlignVCenter
                            text: versionController.verboseVersion()
                            font.family: magistralFont.name
                            font.pixelSize: 24
                            fontSizeMode: Text.Fit
                            minimumPixelSize: 10
                            lineHeightMode: Text.ProportionalHeight
                            lineHeight: 1
                            wrapMode: Text.NoWrap
                            elide: Text.ElideRight
                            color: Material.primaryTextColor
                        }
                    }

                    FluidControls.ListItem {
                        id: connections
                        objectName: "drawerConnection"
                        icon.name: "action/settings_ethernet"
                        text: connectionsDrawer.current ? connectionsDrawer.current.name
                                                        : qsTr("Подключения")
                        subText: connectionsDrawer.current ? connectionsDrawer.current.address : ""
                        rightItem: FluidControls.Icon {
                            name: "navigation/arrow_drop_down"
                            size: 24
                        }
                        onClicked: connectionsDrawer.openAndStretch(connections)
                    }

                    FluidControls.ListItem {
                        objectName: "drawerServerTime"
                        visible: Backend.status === Backend.Connected
                        icon.name: "device/access_time"
                        text: qsTr("Время сервера")
                        subText: serverTimeController.time.toLocaleString(drawer.locale,
                                                                          "yyyy-MM-dd HH:mm")
                        background: Item {}
                        showDivider: true
                        dividerInset: 0
                    }
                }
            }
        }

        delegate: FluidControls.ListItem {
            objectName: "drawerEntry_" + model.link
            width: parent ? parent.width : 100
            text: qsTranslate("LeftSidebar", model.text)
            icon.source: drawer.iconSource(model.icon)
            highlighted: nav.currentLink === model.link
            onClicked: {
                // The window asks for the PIN where the page needs it.
                showPage(model.link)
                drawer.close()
            }
        }

        footer: Column {
            width: ListView.view ? ListView.view.width : 240
            spacing: 8

            FluidControls.ThinDivider {
                width: parent.width
            }

            FluidControls.ListItem {
                objectName: "drawerMessages"
                text: qsTr("Системные сообщения")
                icon.name: "alert/error"
                icon.color: Colors.orange
                visible: Errors.haveUnread
                onClicked: errorPopup.open()
            }

            FluidControls.ListItem {
                objectName: "drawerExit"
                text: qsTr("Выход")
                icon.source: "qrc:/icons/tarvik/logout.svg"
                visible: !FrontendSettings.hideExit
                onClicked: {
                    openConfirmationDialog(qsTr("Выйти из программы?"), qsTr("Выйти"),
                                           qsTr("Отмена"), function () { quitAfterEdits() })
                    drawer.close()
                }
            }
        }
    }
}
