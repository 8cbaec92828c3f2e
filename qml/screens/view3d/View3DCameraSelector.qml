import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import Fluid.Controls as FluidControls
import SortFilterProxyModel 0.2
import VuraroduRozovedo as EM
import scripts

// Keeps one camera point of the 3D view selected whenever any exists and shows it as a
// breadcrumb: a chip per ancestor, root first, then the selected point's chip that drops down
// its siblings. The screen's camera, layers and panels follow `selectedCamera`.
Item {
    id: selector

    readonly property alias selectedCamera: modelObserver.item
    property color backgroundColor: "#ff313c43"
    readonly property var cameraZones: {
        const camera = selectedCamera
        return new Set(camera && camera.zones ? camera.zones : [])
    }
    readonly property var cameraOpacities: {
        const camera = selectedCamera
        const result = {}
        const overrides = camera && camera.opacityOverrides ? camera.opacityOverrides : []
        for (let i = 0; i < overrides.length; ++i)
            result[overrides[i].uid] = overrides[i].opacity
        return result
    }
    // The ancestors of the selected point, root first.
    readonly property alias parentModel: parentModel
    readonly property alias sortedCamerasModel: sortedCamerasModel
    readonly property alias camerasMenuField: parentsListView.menuField

    // A point chosen by the operator (its chip's menu, a zone's or a model's camera action, an
    // edit): told through `pointChosen` also when it is the point already held, which the
    // screen may be showing beside another part's scene.
    signal pointChosen(var point)

    function select(uid) {
        const row = modelObserver.indexByField("uid", uid)
        modelObserver.itemIndex = row
        if (row >= 0 && selectedCamera)
            pointChosen(selectedCamera)
    }

    function selectByPart(uid) {
        modelObserver.itemIndex = modelObserver.indexByField("partUid", uid)
    }

    function popCamera() {
        if (parentModel.count > 0 && parentsListView.footerItem)
            parentsListView.footerItem.pop()
    }

    height: 56
    visible: sortedCamerasModel.count > 0
    Material.theme: Material.Dark
    // The window's light background would reach the drop-down's list under the dark theme's
    // white text.
    Material.background: backgroundColor

    // The observer takes its first row while the sorting proxy beside it is still incomplete,
    // so in the source model's order, and then follows that row wherever the sort puts it:
    // once everything is complete, start-up picks the first point in sort order.
    Component.onCompleted: modelObserver.itemIndex = 0

    SortFilterProxyModel {
        id: sortedCamerasModel
        sourceModel: view3DCameraPointsListModel
        sorters: RoleSorter {
            roleName: "sort"
        }
    }

    EM.ModelItemObserver {
        id: modelObserver
        sourceModel: sortedCamerasModel
        followItemAfterSort: true
        itemIndex: 0

        // Later: the observer hears of an insertion or removal before the drop-down's filter
        // proxy does, which until then maps its rows onto the sorted list's new ones; an entry
        // looked up meanwhile would be made from another point's row and keep its name.
        // The fall back to the first point reads only the sorted list, which is complete.
        onCurrentIndexChanged: {
            if (currentIndex < 0 && sortedCamerasModel.count > 0)
                itemIndex = 0
            chipLater.restart()
        }
    }
    Timer {
        id: chipLater
        interval: 0
        onTriggered: {
            const footer = parentsListView.footerItem
            if (footer && modelObserver.item)
                footer.select("uid", modelObserver.item.uid)
        }
    }

    // The chain is the one the list holds now: another station may rename an ancestor or move
    // the selected point or one above it. A sibling keeps the chain's chips, as an unchanged
    // chain does. Stored data could still hold a parent loop, so the walk stops at a point it
    // has already met, and at a parent the list does not hold (no chip without a point).
    function rebuildChain() {
        const camera = selectedCamera
        const chain = []
        if (camera) {
            const seen = new Set([camera.uid])
            let parentUid = camera.parentCameraUid
            while (!Uid.isNull(parentUid) && !seen.has(parentUid)) {
                seen.add(parentUid)
                const parentPoint = view3DCameraPointsListModel.getByUid(parentUid)
                if (parentPoint.uid === undefined)
                    break
                chain.unshift({ uid: String(parentPoint.uid), name: String(parentPoint.name || "") })
                parentUid = parentPoint.parentCameraUid
            }
        }
        let same = chain.length === parentModel.count
        for (let i = 0; same && i < chain.length; ++i) {
            const held = parentModel.get(i)
            same = held.uid === chain[i].uid && held.name === chain[i].name
        }
        if (same)
            return
        parentModel.clear()
        for (const entry of chain)
            parentModel.append(entry)
    }

    onSelectedCameraChanged: rebuildChain()

    // Later: the list's rows are complete only once it has told all of its change.
    Connections {
        target: view3DCameraPointsListModel
        function onDataChanged() { chainLater.restart() }
        function onRowsInserted() { chainLater.restart() }
        function onRowsRemoved() { chainLater.restart() }
        function onModelReset() { chainLater.restart() }
        function onLayoutChanged() { chainLater.restart() }
    }
    Timer {
        id: chainLater
        interval: 0
        onTriggered: selector.rebuildChain()
    }

    ListModel {
        id: parentModel
    }

    component ChipBackground: Rectangle {
        color: selector.backgroundColor
        opacity: 0.5
        radius: EM.MaterialStyle.MediumScale
        layer.enabled: true
        layer.effect: ElevationEffect {
            elevation: 1
        }
    }

    ListView {
        id: parentsListView

        readonly property var menuField: footerItem ? footerItem.menuField : null

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: 56
        orientation: ListView.Horizontal
        interactive: contentWidth > width
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        implicitWidth: contentWidth
        model: parentModel
        onCountChanged: positionViewAtEnd()

        delegate: Item {
            id: ancestorChip
            required property string uid
            required property string name
            width: ancestorItem.implicitWidth + chevron.width + 16
            height: ancestorItem.implicitHeight
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined

            ChipBackground {
                anchors.fill: ancestorItem
            }
            FluidControls.ListItem {
                id: ancestorItem
                width: implicitWidth
                text: ancestorChip.name
                onClicked: selector.select(ancestorChip.uid)
            }
            FluidControls.Icon {
                id: chevron
                anchors.left: ancestorItem.right
                anchors.leftMargin: 8
                anchors.verticalCenter: ancestorItem.verticalCenter
                name: "navigation/chevron_right"
            }
        }

        footer: Item {
            id: footerChip

            readonly property alias menuField: camerasMenuField
            property alias selectedIndex: camerasMenuField.selectedIndex

            function select(role, value) {
                camerasMenuField.select(role, value)
            }

            // Up from the point as the list holds it now, not from the drop-down's row.
            function pop() {
                const camera = selector.selectedCamera
                if (camera && !Uid.isNull(camera.parentCameraUid))
                    selector.select(camera.parentCameraUid)
            }

            width: currentItem.implicitWidth
            height: currentItem.implicitHeight
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined

            Component.onCompleted: chipLater.restart()

            ChipBackground {
                anchors.fill: parent
            }
            FluidControls.ListItem {
                id: currentItem
                width: implicitWidth
                text: camerasMenuField.selectedText
                highlighted: selector.parent && selector.parent.Material.theme === Material.Dark
                             && parentModel.count > 0
                rightItem: FluidControls.Icon {
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    name: "navigation/arrow_drop_down"
                    rotation: camerasMenuField.popup.opened ? 180 : 0
                    color: camerasMenuField.popup.opened ? Material.accent : Material.iconColor
                    Behavior on rotation {
                        RotationAnimator {
                            duration: 200
                        }
                    }
                    Behavior on color {
                        ColorAnimation {
                            duration: 200
                        }
                    }
                }
                onClicked: {
                    if (camerasMenuField.popup.opened)
                        camerasMenuField.popup.close()
                    else
                        camerasMenuField.popup.open()
                }
            }

            EM.MenuField {
                id: camerasMenuField
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                visible: false
                label: qsTr("Камеры")
                textRole: "name"
                model: SortFilterProxyModel {
                    sourceModel: sortedCamerasModel
                    filters: ValueFilter {
                        enabled: selector.selectedCamera !== null
                                 && selector.selectedCamera !== undefined
                        roleName: "parentCameraUid"
                        value: selector.selectedCamera ? selector.selectedCamera.parentCameraUid
                                                       : Uid.nullUid()
                    }
                }
                onItemSelected: index => selector.select(get(index).uid)

                // The selected point moved to another parent: its siblings' list is another
                // one, and the row chosen in it is looked up anew once the list has settled
                // (a look while the sort moves the point may not find it there yet).
                Connections {
                    target: camerasMenuField.model
                    function onRowsInserted() { reselectLater.restart() }
                    function onRowsRemoved() { reselectLater.restart() }
                    function onModelReset() { reselectLater.restart() }
                    function onLayoutChanged() { reselectLater.restart() }
                }
                Timer {
                    id: reselectLater
                    interval: 0
                    onTriggered: {
                        if (selector.selectedCamera)
                            footerChip.select("uid", selector.selectedCamera.uid)
                    }
                }
            }
        }
    }
}
