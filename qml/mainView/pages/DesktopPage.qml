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

// The operator's main screen: the plan of one part of the building, a tab per part in the
// tool bar, the plan editor's sidebar on the right, and a cover for each empty state. The
// part, scale, lock and locked position shown are the current connection's, kept in
// ConnectionStorage, so every saved connection opens where it was left.
FluidControls.Page {
    id: root

    // The plan's part and scale: they follow the connection's stored values and every
    // change goes back there, whoever makes it (a tab, the sidebar, the plan, another
    // connection).
    property string planUid: ConnectionStorage.shopUid
    property real planScale: ConnectionStorage.shopScale
    readonly property var plan: shopScreen.screen
    // The plan's own zoom limits once it is there.
    readonly property real minimumScale: plan && plan.minimumScale !== undefined ? plan.minimumScale : 0.1
    readonly property real maximumScale: plan && plan.maximumScale !== undefined ? plan.maximumScale : 4
    readonly property var planFlickable: plan && plan.flickable ? plan.flickable : null
    readonly property bool isAdmin: Backend.userGroup === "admin"
    readonly property bool narrow: sidebar.mobile
    readonly property bool drawerShown: sidebar.mobileSidebar.visible
    readonly property var canvas: plan && plan.shopCanvas ? plan.shopCanvas : null
    readonly property bool editPossible: canvas ? canvas.editPossible === true : false
    readonly property bool removePossible: canvas ? canvas.removePossible === true : false
    readonly property alias partsTabbar: partsTabbar
    readonly property color redColor: Material.color(Material.Red, Material.Shade700)
    // The plan's selection, empty until the plan is there.
    readonly property var selectedZones: plan && plan.selectedZones ? plan.selectedZones : []
    readonly property var selectedButtons: plan && plan.selectedButtons ? plan.selectedButtons : []
    readonly property var selectedIndicators: plan && plan.selectedIndicators ? plan.selectedIndicators : []
    readonly property var selectedImages: plan && plan.selectedImages ? plan.selectedImages : []

    // Calls the plan's function when the plan is there; the sidebar's lists ask through it.
    function planCall(name, ...args) {
        if (plan && typeof plan[name] === "function")
            plan[name](...args)
    }

    // A scale step of the zoom actions: a tenth up or down, on the grid of tenths, a half
    // taken upwards.
    function steppedScale(scale, step) {
        return Math.floor(scale * 10 + step + 0.5) / 10
    }

    // The lock keeps the plan where it is: the position is stored before the flag, so that
    // the lock takes the stored position at once.
    function setZoomLocked(locked) {
        if (locked && planFlickable) {
            ConnectionStorage.shopContentX = planFlickable.contentX
            ConnectionStorage.shopContentY = planFlickable.contentY
        }
        ConnectionStorage.shopZoomLocked = locked
    }

    title: qsTr("Рабочий стол")
    width: parent ? parent.width : implicitWidth
    height: parent ? parent.height : implicitHeight
    actions: pageActions.visibleActions

    onPlanUidChanged: {
        if (planUid !== ConnectionStorage.shopUid)
            ConnectionStorage.shopUid = planUid
    }
    onPlanScaleChanged: {
        if (planScale !== ConnectionStorage.shopScale)
            ConnectionStorage.shopScale = planScale
    }

    Binding {
        target: root
        property: "planUid"
        value: ConnectionStorage.shopUid
    }
    Binding {
        target: root
        property: "planScale"
        value: ConnectionStorage.shopScale
    }

    appBar.customContent: RowLayout {
        anchors.fill: parent
        spacing: 16

        ConnectionDisplayButton {
            id: connectionDisplay
            objectName: "desktopConnectionButton"
            text: connectionsListModel.currentConnectionName !== ""
                  ? connectionsListModel.currentConnectionName : qsTr("Подключения")
        }

        SortFilterProxyModel {
            id: tabsModel
            objectName: "desktopTabsModel"
            sourceModel: shopPartsListModel
            sortRoleName: "name"
        }

        EM.TabBar {
            id: partsTabbar
            objectName: "desktopPartsTabBar"

            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            clip: true
            currentIndex: tabObserver.currentIndex

            Repeater {
                model: tabsModel

                Controls.TabButton {
                    required property string uid
                    required property string name

                    objectName: "partTab_" + name
                    text: name
                    width: Math.max(implicitWidth, 96)
                    font.family: "Roboto"
                    font.weight: Font.Medium
                    font.letterSpacing: 0.1
                    font.pixelSize: 14
                    onClicked: root.planUid = uid
                }
            }
        }

        EM.ModelItemObserver {
            id: tabObserver
            sourceModel: tabsModel
            followRoleName: "uid"
            followValue: root.planUid
            followItemAfterSort: true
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
            visible: root.isAdmin && !root.narrow && !root.drawerShown
            onTriggered: shopController.isEditingEnabled = !shopController.isEditingEnabled
        }
        FluidControls.Action {
            objectName: "editSelectedAction"
            icon.name: "content/create"
            icon.color: enabled ? root.Material.accent : root.Material.iconColor
            text: qsTr("Редактировать...")
            visible: root.narrow && shopController.isEditingEnabled
                     && (root.editPossible || root.removePossible)
            enabled: root.editPossible
            onTriggered: root.canvas.editSelected()
        }
        FluidControls.Action {
            objectName: "removeSelectedAction"
            icon.name: "action/delete"
            icon.color: enabled ? root.redColor : root.Material.iconColor
            text: qsTr("Удалить")
            visible: root.narrow && shopController.isEditingEnabled
                     && (root.editPossible || root.removePossible)
            enabled: root.removePossible
            onTriggered: root.canvas.removeSelected()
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
        FluidControls.Action {
            objectName: "zoomOutAction"
            icon.name: "action/zoom_out"
            text: qsTr("Масштаб -10%")
            visible: !root.isAdmin && !ConnectionStorage.shopZoomLocked
            enabled: root.planScale >= root.minimumScale + 0.1 - 1e-9
            onTriggered: root.planScale = root.steppedScale(root.planScale, -1)
        }
        FluidControls.Action {
            objectName: "zoomResetAction"
            icon.name: "action/aspect_ratio"
            text: qsTr("Масштаб 100%")
            visible: !root.isAdmin && !ConnectionStorage.shopZoomLocked
            enabled: root.planScale !== 1
            onTriggered: root.planScale = 1
        }
        FluidControls.Action {
            objectName: "zoomInAction"
            icon.name: "action/zoom_in"
            text: qsTr("Масштаб +10%")
            visible: !root.isAdmin && !ConnectionStorage.shopZoomLocked
            enabled: root.planScale <= root.maximumScale - 0.1 + 1e-9
            onTriggered: root.planScale = root.steppedScale(root.planScale, 1)
        }
    }

    // The plan of the part shown, beside the sidebar's panel.
    ScreenLoader {
        id: shopScreen
        objectName: "shopScreen"

        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: sidebar.left

        Screens.ShopScreen {
            uid: root.planUid
            shopScale: root.planScale
            lockZoomPan: ConnectionStorage.shopZoomLocked
        }
    }

    Connections {
        target: root.plan
        ignoreUnknownSignals: true
        function onUidChanged() {
            if (root.plan.uid !== root.planUid)
                root.planUid = root.plan.uid
        }
        function onShopScaleChanged() {
            if (root.plan.shopScale !== root.planScale)
                root.planScale = root.plan.shopScale
        }
    }

    // While the plan is locked its content stays at the stored position; released, it
    // stays where it is.
    Binding {
        target: root.planFlickable
        when: root.planFlickable !== null && ConnectionStorage.shopZoomLocked
        property: "contentX"
        value: ConnectionStorage.shopContentX
        restoreMode: Binding.RestoreBinding
    }
    Binding {
        target: root.planFlickable
        when: root.planFlickable !== null && ConnectionStorage.shopZoomLocked
        property: "contentY"
        value: ConnectionStorage.shopContentY
        restoreMode: Binding.RestoreBinding
    }

    Connections {
        target: connectionsListModel
        function onCurrentConnectionChanged() {
            if (!ConnectionStorage.shopZoomLocked && root.planFlickable) {
                root.planFlickable.contentX = 0
                root.planFlickable.contentY = 0
            }
        }
    }

    PlaceholderControl {
        objectName: "emptyPartPlaceholder"
        visible: root.plan !== null && root.plan.isEmpty === true
        title: qsTr("Объект пуст")
        // In the edit mode the way there is behind the operator: what is left is the adding.
        // One who cannot edit is not sent there: the part may also hold zones kept from them.
        text: !root.isAdmin
              ? qsTr("На этом объекте нет зон и устройств, доступных вам")
              : shopController.isEditingEnabled
              ? qsTr("Добавьте необходимые зоны и устройства в правой боковой панели или кнопкой «Добавить»")
              : qsTr("Для начала работы перейдите в режим редактирования в правой боковой панели и добавьте необходимые зоны и устройства")
        button.text: shopController.isEditingEnabled ? qsTr("Добавить") : qsTr("Редактировать")
        button.visible: root.isAdmin
        onClicked: {
            shopController.isEditingEnabled = true
            if (root.plan && root.plan.menu)
                root.plan.menu.open()
        }
    }

    PlaceholderControl {
        objectName: "noPartsPlaceholder"
        visible: partsTabbar.count === 0
        title: root.isAdmin ? qsTr("Не создано ни одного объекта") : qsTr("Нет доступных вам объектов")
        text: root.isAdmin
              ? qsTr("Для создания нового объекта, откройте правую боковую панель, перейдите в режим редактирования и добавьте объект во вкладке 'Объекты'")
              : qsTr("Объекты создает и открывает для вас администратор")
        button.visible: root.isAdmin
        onClicked: {
            shopController.isEditingEnabled = true
            shopPartsListModel.addShopPart(function () {})
        }
    }

    PlaceholderControl {
        objectName: "noConnectionsPlaceholder"
        visible: connectionsListModel.count === 0
        title: qsTr("Нет подключений к серверу")
        text: qsTr("Для создания подключения к серверу, откройте выпадающее меню подключений и добавьте новое")
        button.text: qsTr("Создать")
        onClicked: tabAddDialog.open()
    }

    // The plan's selection picks the sidebar's tab of its kind; nothing selected leaves it.
    Binding {
        target: sidebar.item
        property: "selectedIndex"
        when: sidebar.item !== null && (root.selectedZones.length > 0 || root.selectedButtons.length > 0
              || root.selectedIndicators.length > 0 || root.selectedImages.length > 0)
        // A selection cleared may reach the value before `when`: the tab it had then stays,
        // rather than the images' tab of the last branch.
        value: root.selectedZones.length > 0 ? 1
             : root.selectedButtons.length > 0 ? 2
             : root.selectedIndicators.length > 0 ? 3
             : root.selectedImages.length > 0 ? 4 : sidebar.item.selectedIndex
        restoreMode: Binding.RestoreNone
    }

    // The plan editor's sidebar: a panel in edit mode on a wide window, a drawer on a narrow one.
    ShopSidebar {
        id: sidebar
        objectName: "shopSidebar"

        color: root.Material.theme === Material.Light ? "#edf0f3" : root.Material.background
        headerColor: color

        ShopControls {
            id: shopControls
            objectName: "shopControls"

            anchors.fill: parent ? parent : undefined
            z: 1
            headerColor: sidebar.headerColor
            shopPartUid: root.planUid
            minimumTabSize: 24
            onShopPartSelected: uid => {
                if (uid !== root.planUid)
                    root.planUid = uid
            }

            buttons: [
                FluidControls.Action {
                    objectName: "sidebarEditAction"
                    text: qsTr("Редактировать")
                    icon.source: FluidControls.Utils.iconUrl("content/create")
                    icon.color: root.Material.accent
                    visible: shopController.isEditingEnabled
                             && (root.editPossible || root.removePossible || root.selectedZones.length > 0)
                    enabled: root.editPossible
                    onTriggered: root.canvas.editSelected()
                },
                FluidControls.Action {
                    objectName: "sidebarScheduleAction"
                    text: qsTr("Установить расписание")
                    icon.source: FluidControls.Utils.iconUrl("device/access_time")
                    icon.color: root.Material.accent
                    visible: shopController.isEditingEnabled
                             && (root.editPossible || root.removePossible || root.selectedZones.length > 0)
                    enabled: root.selectedZones.length > 0
                    onTriggered: quickScheduleDialog.showDialog(root.selectedZones.map(
                                     zone => zone && zone.uid !== undefined ? zone.uid : zone))
                },
                FluidControls.Action {
                    objectName: "sidebarRemoveAction"
                    text: qsTr("Удалить")
                    icon.source: FluidControls.Utils.iconUrl("navigation/close")
                    icon.color: root.redColor
                    visible: shopController.isEditingEnabled
                             && (root.editPossible || root.removePossible || root.selectedZones.length > 0)
                    enabled: root.removePossible
                    onTriggered: root.canvas.removeSelected()
                }
            ]

            footer: ScaleSlider {
                id: scaleSlider
                objectName: "scaleSlider"

                minimumValue: root.minimumScale
                maximumValue: root.maximumScale
                onValueChanged: {
                    if (value !== root.planScale)
                        root.planScale = value
                }
                onLockButtonClicked: locked => root.setZoomLocked(locked)

                Binding {
                    target: scaleSlider
                    property: "value"
                    value: root.planScale
                }
                Binding {
                    target: scaleSlider
                    property: "locked"
                    value: ConnectionStorage.shopZoomLocked
                }
            }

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
                    onZoneSelected: (uid, selected) => root.planCall("selectZone", uid, selected)
                    onAddZoneClicked: root.planCall("addZone")
                    onEditZoneClicked: uid => root.planCall("editZone", uid)
                }
            }
            ShopControlsTab {
                title: qsTr("Кнопки")
                icon: FluidControls.Utils.iconUrl("av/fiber_manual_record")
                ButtonsListView {
                    selected: root.selectedButtons
                    onButtonSelected: (uid, selected) => root.planCall("selectButton", uid, selected)
                    onAddButtonClicked: root.planCall("addButton")
                    onEditButtonClicked: uid => root.planCall("editButton", uid)
                }
            }
            ShopControlsTab {
                title: qsTr("Индикаторы")
                icon: FluidControls.Utils.iconUrl("action/info_outline")
                enabled: shopController.isEditingEnabled
                IndicatorsListView {
                    selected: root.selectedIndicators
                    onIndicatorSelected: (uid, selected) => root.planCall("selectIndicator", uid, selected)
                    onAddIndicatorClicked: root.planCall("addIndicator")
                    onEditIndicatorClicked: uid => root.planCall("editIndicator", uid)
                }
            }
            ShopControlsTab {
                title: qsTr("Изображения")
                icon: FluidControls.Utils.iconUrl("image/image")
                enabled: shopController.isEditingEnabled
                ImagesListView {
                    selected: root.selectedImages
                    onImageSelected: (uid, selected) => root.planCall("selectImage", uid, selected)
                    onAddImageClicked: {
                        if (root.canvas)
                            root.planCall("addImage", root.canvas.centerPointSnapped)
                    }
                    onEditImageClicked: uid => root.planCall("editImage", uid)
                }
            }
        }
    }
}
