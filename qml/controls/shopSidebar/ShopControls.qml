import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Backend 1.0
import Fluid.Controls 1.1 as FluidControls
import SortFilterProxyModel 0.2
import VuraroduRozovedo as EM
import controls 1.0

// The content of the plan editor's sidebar: the edit-mode check box (administrators only), the
// page's edit actions, a tab bar, the plan-part picker, the current tab's list and the page's
// footer items. Each tab's list is created while its tab is current and reads the object
// `swipelike` (the plan part shown, the edit mode, and a way to ask for another plan part).
FocusScope {
    id: root

    property string shopPartUid: ""
    // The current part's row, undefined while no row has that uid.
    property var shopPart: {
        const row = shopPartsListModel.getByUid(shopPartUid)
        return row && row.uid !== undefined ? row : undefined
    }
    property alias selectedIndex: tabBar.currentIndex
    readonly property var currentItem: swipeView.currentItem
    property color headerColor: "white"
    property alias editingButtonHeight: editingRow.height
    property alias editingButton: editingRow
    property alias buttons: editButtonsContainer.buttons
    property real minimumTabSize: 96
    // Items put here follow the tab content inside the column layout.
    property list<Item> footer
    default property list<ShopControlsTab> tabs

    signal shopPartSelected(string uid)

    // The lowest enabled tab; the current one stays when none is enabled.
    function fallbackToFirstEnabledTab() {
        for (let i = 0; i < tabs.length; ++i) {
            if (tabs[i].enabled) {
                tabBar.currentIndex = i
                return
            }
        }
    }

    onFooterChanged: {
        for (let i = 0; i < footer.length; ++i)
            footer[i].parent = layout
    }

    implicitWidth: 320
    implicitHeight: layout.implicitHeight + 32

    Pane {
        id: headerButtonView
        objectName: "shopHeaderPane"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        padding: 0
        height: editingRow.visible ? editingRow.height : 0
        Material.elevation: 0
        Material.background: root.headerColor
        z: 1

        Component.onCompleted: contentItem.clip = true

        EM.CheckBox {
            id: editingRow
            objectName: "editingModeCheckBox"
            width: headerButtonView.width
            visible: Backend.userGroup === "admin"
            text: qsTr("Режим редактирования")
            subText: qsTr("Объектов, зон, устройств")
            leftCheckbox: true

            // Shows the flag whoever changes it; a click writes it back.
            Binding on checked {
                value: shopController.isEditingEnabled
            }
            onCheckedChanged: shopController.isEditingEnabled = checked
        }
    }

    ShopEditButtonsContainer {
        id: editButtonsContainer
        objectName: "shopEditButtons"
        anchors.top: headerButtonView.bottom
        anchors.left: parent.left
        anchors.right: parent.right
    }

    Pane {
        id: contentView
        anchors.top: editButtonsContainer.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        padding: 0
        Material.elevation: 0
        Material.background: root.headerColor
        z: 2

        Component.onCompleted: contentItem.clip = true

        Column {
            id: headerColumn
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            clip: true

            EM.TabBar {
                id: tabBar
                objectName: "shopTabBar"
                width: headerColumn.width
                implicitHeight: editingRow.visible ? 48 : 70

                Repeater {
                    model: root.tabs.length

                    TabButton {
                        id: tabButton
                        objectName: "shopTabButton" + index

                        required property int index
                        readonly property ShopControlsTab tab: root.tabs[index]
                        readonly property bool narrow: width < 96

                        enabled: tab.enabled
                        width: Math.max(root.minimumTabSize,
                                        (tabBar.width - tabBar.spacing * (root.tabs.length - 1))
                                        / root.tabs.length)
                        height: tabBar.height
                        text: narrow ? "" : tab.title
                        icon.source: narrow ? tab.icon : ""
                        display: narrow ? AbstractButton.IconOnly : AbstractButton.TextOnly

                        ToolTip.text: tab.title
                        ToolTip.delay: Qt.styleHints.mousePressAndHoldInterval
                        ToolTip.visible: narrow && tab.title !== ""
                                         && (Qt.styleHints.useHoverEffects ? hovered : pressed)

                        onEnabledChanged: {
                            if (!enabled)
                                root.fallbackToFirstEnabledTab()
                        }
                    }
                }
            }

            Item {
                id: pickerContainer
                objectName: "partPickerContainer"
                width: headerColumn.width
                height: 0
                visible: false
                clip: true

                ItemPicker {
                    id: partPicker
                    objectName: "partPicker"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    model: SortFilterProxyModel {
                        sourceModel: shopPartsListModel
                        sorters: RoleSorter { roleName: "name" }
                    }
                    textRole: "name"
                    label: qsTr("Объект")
                    selectorRole: "uid"
                    canSelectNothing: false

                    // Every new uid of the page's, also after the user has picked another.
                    Binding on selector {
                        value: root.shopPartUid
                    }
                    onSelectedItemChanged: {
                        if (selectedItem)
                            root.shopPartSelected(selectedItem.uid)
                    }
                }

                states: State {
                    name: "show"
                    when: root.currentItem && root.currentItem.hideObjectSelector !== true
                    PropertyChanges {
                        target: pickerContainer
                        height: partPicker.implicitHeight
                        visible: true
                    }
                }
                transitions: [
                    Transition {
                        to: "show"
                        SequentialAnimation {
                            PropertyAction { target: pickerContainer; property: "visible" }
                            SmoothedAnimation { target: pickerContainer; property: "height"; duration: 100 }
                        }
                    },
                    Transition {
                        from: "show"
                        SequentialAnimation {
                            SmoothedAnimation { target: pickerContainer; property: "height"; duration: 100 }
                            PropertyAction { target: pickerContainer; property: "visible" }
                        }
                    }
                ]
            }

            Item {
                width: 1
                height: 8
                visible: pickerContainer.visible
            }
        }

        ColumnLayout {
            id: layout
            anchors.top: headerColumn.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                z: 2

                FluidControls.ThinDivider {
                    anchors.top: parent.top
                    anchors.left: parent.left
                    anchors.right: parent.right
                    z: 1
                    visible: !!root.currentItem && root.currentItem.atYBeginning !== true
                }

                EM.SwipelikeView {
                    id: swipeView
                    objectName: "shopSwipeView"
                    anchors.fill: parent
                    clip: true
                    interactive: false
                    currentIndex: tabBar.currentIndex
                    Material.primary: root.Material.primaryTextColor
                    components: {
                        const list = []
                        for (let i = 0; i < root.tabs.length; ++i)
                            list.push(root.tabs[i].delegate)
                        return list
                    }
                    customProperties: QtObject {
                        readonly property string partUid: root.shopPartUid
                        readonly property bool editingEnabled: shopController.isEditingEnabled

                        function changeShopPart(uid) {
                            root.shopPartSelected(uid)
                        }
                    }
                }

                FluidControls.ThinDivider {
                    anchors.bottom: parent.bottom
                    anchors.left: parent.left
                    anchors.right: parent.right
                    z: 1
                    visible: !!root.currentItem && root.currentItem.atYEnd !== true
                }
            }
        }
    }
}
