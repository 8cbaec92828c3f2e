import QtQuick
import QtQuick.Layouts
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo 1.0 as EM
import SortFilterProxyModel 0.2
import controls 1.0
import mainView 1.0
import controls.shopSidebar 1.0
import screens 1.0 as Screens

// The control panel without a plan: the zones of the part chosen in the tool bar with their
// controls and a control for all of them, and the part's panel buttons in a drawer. It keeps
// its own choice of part, apart from the desktop's stored one.
FluidControls.Page {
    id: root

    // The part shown: the current tab's; empty while there is no tab.
    readonly property string partUid: partsTabbar.currentItem ? partsTabbar.currentItem.uid : ""
    readonly property alias partsTabbar: partsTabbar

    // Makes the part's tab current; false when it has none.
    function showPart(uid) {
        for (let i = 0; i < partsTabbar.count; ++i) {
            if (partsTabbar.itemAt(i).uid === uid) {
                partsTabbar.currentIndex = i
                return true
            }
        }
        return false
    }

    title: qsTr("Управление")
    contentWidth: width
    contentHeight: height
    actions: [drawerAction]

    appBar.customContent: RowLayout {
        anchors.fill: parent
        spacing: 16

        ConnectionDisplayButton {
            text: connectionsListModel.currentConnectionName !== ""
                  ? connectionsListModel.currentConnectionName : qsTr("Подключения")
        }

        SortFilterProxyModel {
            id: tabsModel
            sourceModel: shopPartsListModel
            sortRoleName: "name"
        }

        EM.TabBar {
            id: partsTabbar
            objectName: "slidersPartsTabBar"

            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            clip: true
            currentIndex: 0

            Repeater {
                model: tabsModel

                Controls.TabButton {
                    required property string uid
                    required property string name

                    objectName: "slidersTab_" + name
                    text: name
                    width: Math.max(implicitWidth, 96)
                }
            }
        }
    }

    TarvikSidebarActions {
        page: root
    }

    FluidControls.Action {
        id: drawerAction
        objectName: "buttonsDrawerAction"
        icon.name: "navigation/more_vert"
        toolTip: qsTr("Кнопки")
        onTriggered: {
            sidebar.mobileSidebar.open()
        }
    }

    ScreenLoader {
        id: grid
        objectName: "zonesControlList"

        anchors.fill: parent

        Screens.ZonesControlList {
            partUid: root.partUid
        }
    }

    // The part's panel buttons, always as a drawer from the right.
    ShopSidebar {
        id: sidebar
        objectName: "slidersSidebar"

        mobile: true
        color: root.Material.theme === Material.Light ? "#edf0f3" : root.Material.background
        headerColor: color

        ShopControls {
            anchors.fill: parent ? parent : undefined
            headerColor: sidebar.color
            shopPartUid: root.partUid
            editingButton.visible: false
            // The drawer's part picker switches the part shown here too.
            onShopPartSelected: uid => root.showPart(uid)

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
