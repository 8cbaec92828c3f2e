import QtQuick
import QtQuick.Layouts
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo 1.0 as EM
import SortFilterProxyModel 0.2
import Backend 1.0
import controls 1.0
import mainView 1.0

// The building in 3D, one tab per part, with the plan editor's sidebar on the right. The
// part shown is written to the connection's stored part, which the desktop follows, but never
// read back: a new page picks the first part by name.
FluidControls.Page {
    id: root

    property string shopPartUid: ""
    readonly property var view3DScreen: scene.screen
    readonly property bool narrow: sidebar.screen && sidebar.screen.mobile !== undefined
                                   ? sidebar.screen.mobile
                                   : (Controls.ApplicationWindow.window
                                      && Controls.ApplicationWindow.window.mobileAspect === true)
    readonly property bool drawerShown: sidebar.screen && sidebar.screen.mobileSidebar
                                        ? sidebar.screen.mobileSidebar.visible : false
    readonly property bool editEnabled: view3DScreen ? view3DScreen.editEnabled === true : false
    readonly property bool removeEnabled: view3DScreen ? view3DScreen.removeEnabled === true : false
    readonly property alias partsTabbar: partsTabbar
    readonly property alias correctTabCheckTimer: correctTabCheckTimer
    readonly property color redColor: Material.color(Material.Red, Material.Shade700)

    title: qsTr("3D Вид")
    contentWidth: width
    contentHeight: height
    actions: pageActions.visibleActions

    onShopPartUidChanged: ConnectionStorage.shopUid = shopPartUid

    appBar.customContent: RowLayout {
        anchors.fill: parent
        spacing: 16

        ConnectionDisplayButton {
            text: connectionsListModel.currentConnectionName !== ""
                  ? connectionsListModel.currentConnectionName : qsTr("Подключения")
        }

        EM.TabBar {
            id: partsTabbar
            objectName: "view3DPartsTabBar"

            // The tab of the part, or -1.
            function findByUid(uid) {
                for (let row = 0; row < tabsModel.count; ++row) {
                    if (tabsModel.get(row, "uid") === uid)
                        return row
                }
                return -1
            }

            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            clip: true
            currentIndex: findByUid(root.shopPartUid)

            onCurrentIndexChanged: correctTabCheckTimer.start()
            onCountChanged: {
                if (count === tabsModel.count)
                    correctTabCheckTimer.start()
            }

            Repeater {
                model: tabsModel

                Controls.TabButton {
                    required property string uid
                    required property string name

                    objectName: "view3DTab_" + name
                    text: name
                    width: Math.max(implicitWidth, 96)
                    font.family: "Roboto"
                    font.weight: Font.Medium
                    font.letterSpacing: 0.1
                    font.pixelSize: 14
                    onClicked: root.shopPartUid = uid
                }
            }
        }
    }

    SortFilterProxyModel {
        id: tabsModel
        sourceModel: shopPartsListModel
        sortRoleName: "name"
    }

    // Brings the tabs and the part shown into agreement: a part without a tab (none chosen
    // yet, deleted, stale) gives way to the first part by name on the third tick.
    Timer {
        id: correctTabCheckTimer

        property int tries: 0

        interval: 300
        repeat: true
        triggeredOnStart: true
        onTriggered: {
            const found = partsTabbar.findByUid(root.shopPartUid)
            if (found !== -1) {
                if (partsTabbar.currentIndex !== found)
                    partsTabbar.currentIndex = found
                tries = 0
                stop()
                return
            }
            tries += 1
            if (tries < 3)
                return
            tries = 0
            stop()
            root.shopPartUid = tabsModel.count > 0 ? tabsModel.get(0, "uid") : ""
            partsTabbar.currentIndex = 0
        }
    }

    TarvikSidebarActions {
        page: root
    }

    EM.ActionsVisibilityAdapter {
        id: pageActions

        FluidControls.Action {
            objectName: "editModeAction"
            icon.name: "content/create"
            icon.color: shopController.isEditingEnabled ? root.Material.accent : root.Material.iconColor
            text: qsTr("Режим редактирования")
            visible: Backend.userGroup === "admin" && !root.narrow && !root.drawerShown
            onTriggered: shopController.isEditingEnabled = !shopController.isEditingEnabled
        }
        FluidControls.Action {
            objectName: "editSelectedAction"
            icon.name: "content/create"
            icon.color: enabled ? root.Material.accent : root.Material.iconColor
            text: qsTr("Редактировать...")
            visible: root.narrow && shopController.isEditingEnabled
                     && (root.editEnabled || root.removeEnabled)
            enabled: root.editEnabled
            onTriggered: root.view3DScreen.editSelected()
        }
        FluidControls.Action {
            objectName: "removeSelectedAction"
            icon.name: "action/delete"
            icon.color: enabled ? root.redColor : root.Material.iconColor
            text: qsTr("Удалить")
            visible: root.narrow && shopController.isEditingEnabled
                     && (root.editEnabled || root.removeEnabled)
            enabled: root.removeEnabled
            onTriggered: root.view3DScreen.removeSelected()
        }
        FluidControls.Action {
            objectName: "editingSidebarAction"
            icon.name: "navigation/more_vert"
            icon.color: root.drawerShown ? root.Material.accent : root.Material.iconColor
            text: qsTr("Панель редактирования")
            visible: root.narrow
            onTriggered: {
                const drawer = sidebar.screen ? sidebar.screen.mobileSidebar : null
                if (!drawer)
                    return
                if (drawer.visible)
                    drawer.close()
                else
                    drawer.open()
            }
        }
    }

    ScreenLoader {
        id: scene
        objectName: "view3DScreen"

        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: sidebar.screen ? sidebar.left : parent.right
        module: "screens"
        type: "View3DScreen"
        bindings: ({
            "partUid": function () { return root.shopPartUid },
            "rightSidebar": function () { return sidebar.screen }
        })
    }

    Connections {
        target: root.view3DScreen
        ignoreUnknownSignals: true
        function onRequestPartUidChange(uid) {
            root.shopPartUid = uid
        }
    }

    ScreenLoader {
        id: sidebar
        objectName: "view3DSidebar"

        readonly property color color: root.Material.theme === Material.Light ? "#edf0f3"
                                                                              : root.Material.background
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        module: "controls"
        type: "ShopSidebar"
        placeholderShown: false
        bindings: ({
            "color": function () { return sidebar.color },
            "headerColor": function () { return sidebar.color }
        })
    }

    Connections {
        target: sidebar.screen && sidebar.screen.shopControls ? sidebar.screen.shopControls : null
        ignoreUnknownSignals: true
        function onShopPartSelected(uid) {
            if (uid !== root.shopPartUid)
                root.shopPartUid = uid
        }
    }
}
