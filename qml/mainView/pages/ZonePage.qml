import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo 1.0 as EM
import SortFilterProxyModel 0.2
import mainView 1.0
import screens 1.0 as Screens

// The devices of one zone as tiles, with the zones of the same part as tabs, and the actions
// on the devices selected: select all, deselect, edit (one device type at a time) and remove.
FluidControls.Page {
    id: root

    // The zone shown.
    property string uid: ""
    readonly property var zone: shown.screen
    // The zone screen's controls at the window's bottom, which the window's messages leave
    // free for presses.
    readonly property var messagesKeepClear: zone && zone.messagesKeepClear ? zone.messagesKeepClear : []
    readonly property bool hasSelected: zone ? zone.hasSelected === true : false
    readonly property bool allSelected: zone ? zone.allSelected === true : false
    readonly property alias zoneTabs: zoneTabs
    readonly property alias editByTypeMenu: editByTypeMenu
    readonly property color redColor: Material.color(Material.Red, Material.Shade700)

    // The selected devices' types, each once, in ascending order of the type's sort order;
    // each entry: name, sort and url of the type.
    function selectedTypes(selected) {
        const types = []
        const seen = {}
        for (let i = 0; i < selected.length; ++i) {
            const url = String(selected[i].typeUrl)
            if (seen[url])
                continue
            seen[url] = true
            types.push({ "name": selected[i].typeName, "sort": selected[i].typeSort, "url": url })
        }
        console.debug(JSON.stringify(types))
        // Array.sort is stable: types of one sort order keep their selection order.
        types.sort(function (a, b) { return a.sort - b.sort })
        return types
    }

    // The uids of the selected devices of one type (all when url is undefined), in selection
    // order.
    function selectedUids(selected, url) {
        const uids = []
        for (let i = 0; i < selected.length; ++i) {
            if (url === undefined || String(selected[i].typeUrl) === url)
                uids.push(selected[i].uid)
        }
        return uids
    }

    // Edits the selection: all at once when it is of one type, else through the menu of its
    // types, opened at the control that asked.
    function editSelected(source) {
        if (!zone)
            return
        const selected = zone.getSelected()
        if (!selected || selected.length === 0)
            return
        const types = selectedTypes(selected)
        if (types.length === 1) {
            zone.deviceEditDialog.openDialog(selectedUids(selected))
            return
        }
        editByTypeMenu.selected = selected
        editByTypeMenu.types = types
        if (source && source.mapToItem)
            editByTypeMenu.parent = source
        editByTypeMenu.x = 16
        editByTypeMenu.y = 16
        editByTypeMenu.open()
    }

    title: qsTr("Редактирование зоны")
    maxActionCount: 4
    actions: actionsAdapter.visibleActions
    Material.background: Material.theme === Material.Light ? "#edf0f3" : "#1c1b1f"

    appBar.customContent: EM.TabBar {
        id: zoneTabs
        objectName: "zoneTabs"

        anchors.left: parent ? parent.left : undefined
        anchors.right: parent ? parent.right : undefined
        position: Controls.TabBar.Header
        clip: true
        currentIndex: tabObserver.currentIndex >= 0 && tabObserver.currentIndex < count
                      ? tabObserver.currentIndex : 0

        Repeater {
            model: tabsModel

            Controls.TabButton {
                required property string uid
                required property string name

                objectName: "zoneTab_" + name
                text: name
                width: Math.max(implicitWidth, 96)
                onClicked: root.uid = uid
            }
        }

        Component.onCompleted: {
            if (contentItem && contentItem.positionViewAtIndex)
                contentItem.positionViewAtIndex(currentIndex, ListView.Beginning)
        }
    }

    SortFilterProxyModel {
        id: tabsModel
        objectName: "zoneTabsModel"

        sourceModel: zonesListModel
        sortRoleName: "name"
        filters: RegExpFilter {
            roleName: "partUid"
            syntax: RegExpFilter.FixedString
            // Follows the zone's row, so a zone moved to another part, or one that arrives
            // after the page opened, brings its part's zones.
            pattern: shownZone.item && shownZone.item.partUid !== undefined
                     ? String(shownZone.item.partUid) : ""
        }
    }

    EM.ModelItemObserver {
        id: shownZone
        sourceModel: zonesListModel
        followRoleName: "uid"
        followValue: root.uid
    }

    EM.ModelItemObserver {
        id: tabObserver
        sourceModel: tabsModel
        followRoleName: "uid"
        followValue: root.uid
        followItemAfterSort: true
    }

    TarvikSidebarActions {
        page: root
    }

    EM.ActionsVisibilityAdapter {
        id: actionsAdapter

        FluidControls.Action {
            objectName: "selectAllAction"
            icon.name: "content/select_all"
            text: qsTr("Выделить все")
            toolTip: text
            visible: root.hasSelected && !root.allSelected
            onTriggered: root.zone.selectAll()
        }
        FluidControls.Action {
            objectName: "deselectAction"
            icon.source: "qrc:/icons/content/deselect.svg"
            text: qsTr("Снять выделение")
            toolTip: text
            visible: root.hasSelected
            onTriggered: root.zone.deselectAll()
        }
        FluidControls.Action {
            objectName: "editSelectedAction"
            icon.name: "content/create"
            icon.color: root.Material.accent
            text: qsTr("Редактировать выделенные")
            toolTip: text
            visible: root.hasSelected
            onTriggered: source => root.editSelected(source)
        }
        FluidControls.Action {
            objectName: "removeSelectedAction"
            icon.name: "action/delete"
            icon.color: root.redColor
            text: qsTr("Удалить выделенные")
            toolTip: text
            visible: root.hasSelected
            onTriggered: mainWindow.openConfirmationDialog(qsTr("Удалить все выделенные устройства?"),
                                                           qsTr("Удалить"), qsTr("Отмена"),
                                                           function () { root.zone.removeSelected() })
        }
    }

    ScreenLoader {
        id: shown
        objectName: "zoneScreen"

        anchors.fill: parent

        Screens.ZoneScreen {
            uid: root.uid
        }
    }

    Controls.Menu {
        id: editByTypeMenu
        objectName: "editByTypeMenu"

        property var types: []
        property var selected: []

        modal: true
        dim: false
        // As wide as its longest type name: a menu keeps its style's width and would cut
        // the names short.
        width: {
            let widest = 180
            for (let i = 0; i < count; ++i) {
                const entry = itemAt(i)
                if (entry)
                    widest = Math.max(widest, entry.implicitWidth)
            }
            return widest + leftPadding + rightPadding
        }

        Repeater {
            model: editByTypeMenu.types

            Controls.MenuItem {
                required property var modelData

                text: modelData.name
                onTriggered: root.zone.deviceEditDialog.openDialog(
                                 root.selectedUids(editByTypeMenu.selected, modelData.url))
            }
        }
    }
}
