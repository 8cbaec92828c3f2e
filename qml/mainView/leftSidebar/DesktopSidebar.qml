import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import FrontendSettings 1.0
import Errors 1.0
import colors 1.0

// The left sidebar of a wide window: a dark 100-pixel strip beside the tool bar with the
// logo, the navigation entries, the unread-messages alarm, the exit and the current login.
// Every label shows in one tool tip beside the strip.
Pane {
    id: sidebar
    objectName: "desktopSidebar"

    readonly property var appWindow: ApplicationWindow.window

    padding: 0
    width: 100
    y: appWindow ? -(appWindow.header ? appWindow.header.height : 0) : 0
    height: appWindow ? (appWindow.header ? appWindow.header.height : 0)
                        + (appWindow.contentItem ? appWindow.contentItem.height : 0)
                      : Window.contentItem ? Window.contentItem.height
                                           : parent ? parent.height : 0
    Material.background: Material.theme === Material.Light ? "#ff313c43" : Material.primary

    // The icon of an entry: the program's own by address, else a Material icon by name.
    function iconSource(icon) {
        return icon.indexOf("qrc") === 0 ? icon : FluidControls.Utils.iconUrl(icon)
    }

    // The window asks for the PIN where the page needs it.
    function navigate(link) {
        showPage(link)
    }

    Item {
        id: inner
        anchors.fill: parent
        Material.theme: Material.Dark

        ToolTip {
            id: sidebarTooltip
            objectName: "sidebarTooltip"

            property Item activeItem: null

            function activate(item) { activeItem = item }
            function deactivate(item) {
                if (activeItem === item)
                    activeItem = null
            }

            timeout: 8000
            delay: Application.styleHints.useHoverEffects ? 1000 : 0
            visible: false

            onActiveItemChanged: {
                if (!activeItem) {
                    hide()
                    return
                }
                const point = activeItem.mapToItem(parent, activeItem.width,
                                                   activeItem.height / 2 - height / 2)
                x = point.x + 8
                y = point.y
                show(activeItem.toolTipText, 8000)
            }
        }

        // Reports the button's hover and touch hold to the shared tool tip.
        component SidebarButton: ToolButton {
            id: button
            property string toolTipText: text

            onHoveredChanged: {
                if (hovered)
                    sidebarTooltip.activate(button)
                else
                    sidebarTooltip.deactivate(button)
            }
            onPressAndHold: {
                if (!hoverEnabled)
                    sidebarTooltip.activate(button)
            }
            onReleased: sidebarTooltip.deactivate(button)
        }

        Column {
            id: sidebarHeader
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right

            SidebarButton {
                id: logoButton
                objectName: "logoButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 90
                height: 90
                icon.source: "qrc:/icons/tarvik/logo.svg"
                icon.width: 52
                icon.height: 52
                display: AbstractButton.IconOnly
                text: qsTr("О программе")
                Material.foreground: "#00a74b"
                onClicked: versionInfoDialog.open()
            }

            Item {
                width: 1
                height: 16
            }
        }

        ListView {
            id: flickable
            objectName: "sidebarEntries"
            anchors.top: sidebarHeader.bottom
            anchors.bottom: sidebarFooter.top
            anchors.left: parent.left
            anchors.right: parent.right
            model: navigationModel
            clip: true
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds

            delegate: SidebarButton {
                objectName: "sidebarEntry_" + model.link
                anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
                width: 90
                height: 90
                checkable: false
                display: AbstractButton.IconOnly
                icon.source: sidebar.iconSource(model.icon)
                icon.width: 32
                icon.height: 32
                text: qsTranslate("LeftSidebar", model.text)
                highlighted: nav.currentLink === model.link
                onClicked: sidebar.navigate(model.link)
            }
        }

        Column {
            id: sidebarFooter
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 32

            ToolButton {
                id: errorsButton
                objectName: "errorsButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 34
                height: 34
                padding: 0
                icon.source: FluidControls.Utils.iconUrl("alert/error")
                display: AbstractButton.IconOnly
                Material.foreground: Colors.orange
                visible: Errors.haveUnread
                onClicked: errorPopup.open()

                SequentialAnimation on opacity {
                    running: errorsButton.visible
                    loops: Animation.Infinite
                    NumberAnimation { from: 0.2; to: 1; duration: 900; easing.type: Easing.InExpo }
                    NumberAnimation { from: 1; to: 0.2; duration: 900; easing.type: Easing.OutExpo }
                }
            }

            SidebarButton {
                id: exitButton
                objectName: "exitButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 90
                height: 90
                icon.source: "qrc:/icons/tarvik/logout.svg"
                icon.width: 32
                icon.height: 32
                display: AbstractButton.IconOnly
                text: qsTr("Выход")
                visible: !FrontendSettings.hideExit
                enabled: !FrontendSettings.hideExit
                onClicked: openConfirmationDialog(qsTr("Выйти из программы?"), qsTr("Выйти"),
                                                  qsTr("Отмена"), function () { quitAfterEdits() })
            }

            SidebarButton {
                id: userButton
                objectName: "userButton"
                width: parent.width
                height: 32
                padding: 0
                text: connectionsListModel.currentLogin
                toolTipText: qsTr("Смена пользователя")
                font.capitalization: Font.MixedCase
                visible: nav.currentLink !== "loading"
                onClicked: {
                    if (FrontendSettings.pincodeAreas.indexOf("user_change") !== -1)
                        openPincodeLock(qsTr("Временная смена пользователя требует ввод PIN-кода"),
                                        true, function () { userDialog.open() })
                    else
                        userDialog.open()
                }
            }
        }
    }
}
