import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Backend 1.0
import Fluid.Controls 1.1 as FluidControls
import VuraroduRozovedo as EM
import controls 1.0
import controls.shopSidebar 1.0
import tiles 1.0

// A window of the client for the sidebar's screen tests, set up as the plan page sets up its
// sidebar: the plan canvas of the part shown (its pictures, buttons and indicators) anchored to the
// sidebar's left edge, and the sidebar with the plan page's five tabs, the scale slider as its
// footer and one edit action. It declares what the main window offers the sidebar (the narrow
// flag and the confirmation dialog), and keeps the zone selection as the plan screen would:
// the zones list only asks for changes.
ApplicationWindow {
    id: mainWindow

    readonly property bool mobileAspect: contentItem.width < 960
    property string partUid: ""
    property var selectedZones: []
    property double planScale: 1
    property alias sidebar: sidebar
    property alias planArea: planArea
    property alias indicatorsView: indicatorsView
    property alias confirmationDialog: confirmationDialog

    function openConfirmationDialog(text, okButton, cancelButton, callback) {
        confirmationDialog.positiveButtonText = okButton
        confirmationDialog.negativeButtonText = cancelButton
        confirmationDialog.callback = callback
        confirmationDialog.text = text
        confirmationDialog.open()
    }

    function selectZone(uid, selected) {
        const others = selectedZones.filter(zone => zone.uid !== uid)
        selectedZones = selected ? others.concat([{ "uid": uid }]) : others
    }

    width: 1280
    height: 800
    visible: true
    title: "shop-sidebar"
    // The main window's palette.
    Material.accent: Material.Blue
    Material.primary: Material.color(Material.Grey, Material.Shade100)

    Item {
        id: planArea
        objectName: "planArea"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: sidebar.left
        clip: true

        GridCanvas {
            id: canvas
            scale: mainWindow.planScale
            showGrid: shopController.isEditingEnabled

            GridTilesView {
                anchors.fill: parent
                model: imageItemsListModel
                uidRole: "partUid"
                allowedUids: mainWindow.partUid
                delegate: ImageItemTile {
                    z: 1
                    control.canvas: canvas
                }
            }

            GridTilesView {
                id: buttonsView
                anchors.fill: parent
                model: buttonsListModel
                uidRole: "partUid"
                allowedUids: mainWindow.partUid
                delegate: ButtonTile {
                    id: buttonTile
                    x: model.x
                    y: model.y
                    width: model.width
                    height: model.height
                    z: 10
                    name: model.name
                    uid: model.uid
                    partUid: model.partUid
                    onColor: model.onColor
                    offColor: model.offColor
                    toggle: model.toggle
                    active: !!model.state
                    control.canvas: canvas
                }
            }

            GridTilesView {
                id: indicatorsView
                anchors.fill: parent
                model: indicatorsListModel
                uidRole: "partUid"
                allowedUids: mainWindow.partUid
                delegate: IndicatorTile {
                    id: indicatorTile
                    x: model.x
                    y: model.y
                    width: model.width
                    height: model.height
                    z: 5
                    uid: model.uid
                    label: model.label
                    iconColor: model.iconColor
                    textColor: model.textColor
                    icon: model.icon
                    text: model.text
                    indicatorType: model.indicatorType
                    visibility: model.visible
                    horizontalAlignment: model.horizontalAlignment
                    control.canvas: canvas
                }
            }
        }

        // The page action that switches edit mode in the wide presentation, administrators only.
        RoundButton {
            objectName: "editModeButton"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            visible: Backend.userGroup === "admin" && !sidebar.mobile
                     && !sidebar.mobileSidebar.visible
            checkable: true
            checked: shopController.isEditingEnabled
            icon.source: FluidControls.Utils.iconUrl("editor/mode_edit")
            onClicked: shopController.isEditingEnabled = !shopController.isEditingEnabled
        }

        // The page action that opens the drawer in the narrow presentation.
        RoundButton {
            objectName: "openSidebarButton"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            visible: sidebar.mobile
            icon.source: FluidControls.Utils.iconUrl("navigation/menu")
            onClicked: sidebar.mobileSidebar.open()
        }
    }

    ShopSidebar {
        id: sidebar
        objectName: "shopSidebar"
        color: Material.theme === Material.Light ? "#edf0f3" : Material.backgroundColor
        headerColor: color

        ShopControls {
            anchors.fill: parent ? parent : undefined
            headerColor: sidebar.headerColor
            shopPartUid: mainWindow.partUid
            minimumTabSize: 24
            selectedIndex: mainWindow.selectedZones.length > 0 ? 1 : 0
            onShopPartSelected: uid => {
                if (uid !== mainWindow.partUid)
                    mainWindow.partUid = uid
            }
            buttons: [
                FluidControls.Action {
                    text: qsTr("Снять выделение")
                    icon.source: FluidControls.Utils.iconUrl("content/clear")
                    visible: shopController.isEditingEnabled && mainWindow.selectedZones.length > 0
                    onTriggered: mainWindow.selectedZones = []
                }
            ]
            footer: ScaleSlider {
                objectName: "scaleSlider"
                minimumValue: 0.5
                maximumValue: 4
                value: mainWindow.planScale
                onValueChanged: {
                    if (mainWindow.planScale !== value)
                        mainWindow.planScale = value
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
                    selected: mainWindow.selectedZones
                    onZoneSelected: (uid, selected) => mainWindow.selectZone(uid, selected)
                }
            }
            ShopControlsTab {
                title: qsTr("Кнопки")
                icon: FluidControls.Utils.iconUrl("av/fiber_manual_record")
                ButtonsListView {}
            }
            ShopControlsTab {
                title: qsTr("Индикаторы")
                icon: FluidControls.Utils.iconUrl("action/info_outline")
                enabled: shopController.isEditingEnabled
                IndicatorsListView {}
            }
            ShopControlsTab {
                title: qsTr("Изображения")
                icon: FluidControls.Utils.iconUrl("image/image")
                enabled: shopController.isEditingEnabled
                ImagesListView {}
            }
        }
    }

    EM.Dialog {
        id: confirmationDialog
        objectName: "confirmationDialog"

        property var callback: function () {}
        property string text: ""

        implicitWidth: 400
        acceptCallback: function () { confirmationDialog.callback() }

        Label {
            objectName: "confirmationText"
            width: parent ? parent.width : implicitWidth
            text: confirmationDialog.text
            wrapMode: Text.Wrap
        }
    }
}
