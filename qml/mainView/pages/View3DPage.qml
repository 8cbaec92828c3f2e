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
import controls.shopSidebar 1.0
import screens 1.0 as Screens

// The building in 3D, one tab per part, with the plan editor's sidebar on the right. The
// part shown is written to the connection's stored part, which the desktop follows, but never
// read back: a new page picks the first part by name.
FluidControls.Page {
    id: root

    property string shopPartUid: ""
    readonly property var view3DScreen: scene.screen
    // The scene's controls at its bottom, which the window's messages leave free.
    readonly property var messagesKeepClear: view3DScreen && view3DScreen.messagesKeepClear
                                             ? view3DScreen.messagesKeepClear : []
    readonly property bool narrow: sidebar.mobile
    readonly property bool drawerShown: sidebar.mobileSidebar.visible
    readonly property bool editEnabled: view3DScreen ? view3DScreen.editEnabled === true : false
    readonly property bool removeEnabled: view3DScreen ? view3DScreen.removeEnabled === true : false
    readonly property alias partsTabbar: partsTabbar
    readonly property alias correctTabCheckTimer: correctTabCheckTimer
    readonly property color redColor: Material.color(Material.Red, Material.Shade700)
    readonly property bool setScheduleEnabled: view3DScreen ? view3DScreen.setScheduleEnabled === true : false
    // The scene's selection, empty until the scene is there.
    readonly property var selectedZones: view3DScreen && view3DScreen.selectedZones ? view3DScreen.selectedZones : []
    readonly property var selectedModels: view3DScreen && view3DScreen.selectedModels ? view3DScreen.selectedModels : []
    readonly property var selectedCameras: view3DScreen && view3DScreen.selectedCameras ? view3DScreen.selectedCameras : []

    // Calls the scene's function when the scene is there; the sidebar's lists ask through it.
    function sceneCall(name, ...args) {
        if (view3DScreen && typeof view3DScreen[name] === "function")
            view3DScreen[name](...args)
    }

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
            // Bound for good: the part changes from the tabs, the sidebar's list, a camera
            // point of another part and the fallback below, and its tab follows each.
            currentIndex: shownPart.currentIndex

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

    EM.ModelItemObserver {
        id: shownPart
        sourceModel: tabsModel
        followRoleName: "uid"
        followValue: root.shopPartUid
        followItemAfterSort: true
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
                const drawer = sidebar.mobileSidebar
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
        anchors.right: sidebar.left

        Screens.View3DScreen {
            partUid: root.shopPartUid
            rightSidebar: sidebar
        }
    }

    Connections {
        target: root.view3DScreen
        ignoreUnknownSignals: true
        function onRequestPartUidChange(uid) {
            root.shopPartUid = uid
        }
    }

    // The scene's selection picks the sidebar's tab of its kind; nothing selected leaves it.
    Binding {
        target: sidebar.item
        property: "selectedIndex"
        when: sidebar.item !== null && (root.selectedZones.length > 0 || root.selectedModels.length > 0
              || root.selectedCameras.length > 0)
        value: root.selectedZones.length > 0 ? 1 : root.selectedModels.length > 0 ? 2 : 3
        restoreMode: Binding.RestoreNone
    }

    ShopSidebar {
        id: sidebar
        objectName: "view3DSidebar"

        color: root.Material.theme === Material.Light ? "#edf0f3" : root.Material.background
        headerColor: color

        ShopControls {
            anchors.fill: parent ? parent : undefined
            headerColor: sidebar.color
            shopPartUid: root.shopPartUid
            minimumTabSize: 24
            onShopPartSelected: uid => {
                if (uid !== root.shopPartUid)
                    root.shopPartUid = uid
            }

            buttons: [
                FluidControls.Action {
                    objectName: "sidebarEditAction"
                    text: qsTr("Редактировать")
                    icon.source: FluidControls.Utils.iconUrl("content/create")
                    icon.color: root.Material.accent
                    visible: shopController.isEditingEnabled
                             && (root.editEnabled || root.removeEnabled || root.setScheduleEnabled)
                    enabled: root.editEnabled
                    onTriggered: root.view3DScreen.editSelected()
                },
                FluidControls.Action {
                    objectName: "sidebarScheduleAction"
                    text: qsTr("Установить расписание")
                    icon.source: FluidControls.Utils.iconUrl("device/access_time")
                    icon.color: root.Material.accent
                    visible: shopController.isEditingEnabled
                             && (root.editEnabled || root.removeEnabled || root.setScheduleEnabled)
                    enabled: root.setScheduleEnabled
                    onTriggered: root.view3DScreen.setQuickSchedule()
                },
                FluidControls.Action {
                    objectName: "sidebarRemoveAction"
                    text: qsTr("Удалить")
                    icon.source: FluidControls.Utils.iconUrl("navigation/close")
                    icon.color: root.redColor
                    visible: shopController.isEditingEnabled
                             && (root.editEnabled || root.removeEnabled || root.setScheduleEnabled)
                    enabled: root.removeEnabled
                    onTriggered: root.view3DScreen.removeSelected()
                }
            ]

            ShopControlsTab {
                title: qsTr("Объекты")
                icon: FluidControls.Utils.iconUrl("social/domain")
                ObjectsListView {}
            }
            ShopControlsTab {
                title: qsTr("Зоны")
                icon: FluidControls.Utils.iconUrl("action/view_quilt")
                ZonesListView {
                    selected: root.selectedZones
                    onZoneSelected: (uid, selected) => root.sceneCall("selectZone", uid, selected)
                    onAddZoneClicked: root.sceneCall("addZone")
                }
            }
            ShopControlsTab {
                title: qsTr("3D Модели")
                icon: "qrc:/icons/tarvik/3dview.svg"
                enabled: shopController.isEditingEnabled
                ModelsListView {
                    selected: root.selectedModels
                    onModelSelected: (uid, selected) => root.sceneCall("selectModel", uid, selected)
                    onAddModelClicked: root.sceneCall("addModel")
                    onEditModelClicked: uid => root.sceneCall("editModel", uid)
                }
            }
            ShopControlsTab {
                title: qsTr("Камеры")
                icon: FluidControls.Utils.iconUrl("image/camera_alt")
                enabled: shopController.isEditingEnabled
                CamerasListView {
                    selected: root.selectedCameras
                    onCameraSelected: (uid, selected) => root.sceneCall("selectCamera", uid, selected)
                    onAddCameraClicked: root.sceneCall("addCamera")
                    onEditCameraClicked: uid => root.sceneCall("editCamera", uid)
                }
            }
            ShopControlsTab {
                title: qsTr("Кнопки")
                icon: FluidControls.Utils.iconUrl("av/fiber_manual_record")
                ButtonsListView {
                    editingEnabled: false
                    selectionEnabled: false
                }
            }
        }
    }
}
