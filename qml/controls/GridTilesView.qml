import QtQuick
import QtQml.Models
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import Qt5Compat.GraphicalEffects
import SortFilterProxyModel 0.2
import Fluid.Controls as FluidControls

// One list model's rows as tiles on a GridCanvas: the rows of allowed uids, one tile each,
// created asynchronously into the canvas's common tile layer, with the selection as the
// delegate model's group "selected" and a mark over each selected tile.
Item {
    id: tilesView
    objectName: "GridTilesView"

    property alias model: filter.sourceModel
    readonly property alias filteredModel: filter
    property var allowedUids: []
    property string uidRole: "uid"
    property bool filterEnabled: true
    property alias delegate: delegateModel.delegate
    readonly property alias delegateModel: delegateModel
    property string partName: ""
    readonly property var view: layerReady ? tileLoader.item : null
    readonly property bool loaded: layerReady
    readonly property real progress: tileLoader.progress
    property bool editingEnabled: shopController.isEditingEnabled
    readonly property bool hasSelected: selectedGroup.count > 0
    readonly property int selectedCount: selectedGroup.count
    readonly property var selectedItems: revision >= 0 && layerReady ? getSelected() : []

    // Where tiles and marks go: the canvas's tile layer, or the view itself off a canvas.
    readonly property Item layerParent: parent && parent.objectName === "GridCanvas"
                                        ? parent.tilesParent : tilesView
    property bool layerReady: false
    // Bumped whenever the mirror or the tiles change, so that readers of tiles re-evaluate.
    property int revision: 0

    signal edit(var items)
    signal remove(var items)
    signal selectedChanged()

    function tileAt(itemsIndex) {
        return layerReady && tileLoader.item ? tileLoader.item.itemAt(itemsIndex) : null
    }

    function getSelected() {
        const mirror = selectedGroup.items
        const selected = []
        for (let i = 0; i < mirror.count; ++i) {
            const tile = tileLoader.item ? tileLoader.item.itemAt(mirror.get(i).index) : null
            if (tile)
                selected.push(tile)
        }
        return selected
    }

    function deselectAll() {
        if (selectedGroup.count > 0)
            selectedGroup.remove(0, selectedGroup.count)
    }

    function selectAll() {
        if (delegateModel.items.count > 0)
            delegateModel.items.addGroups(0, delegateModel.items.count, ["selected"])
    }

    function select(roleName, roleValue, selected) {
        const add = selected === undefined ? true : selected
        const items = delegateModel.items
        for (let i = 0; i < items.count; ++i) {
            const entry = items.get(i)
            if (entry.model[roleName] != roleValue || entry.inSelected === add)
                continue
            if (add)
                items.addGroups(i, 1, ["selected"])
            else
                items.removeGroups(i, 1, ["selected"])
        }
    }

    function updateMirror(removed, inserted) {
        const mirror = selectedGroup.items
        // The ranges come as array-likes, not iterables.
        for (let r = 0; r < removed.length; ++r)
            mirror.remove(removed[r].index, removed[r].count)
        for (let r = 0; r < inserted.length; ++r) {
            const range = inserted[r]
            for (let j = 0; j < range.count; ++j) {
                const entry = selectedGroup.get(range.index + j)
                mirror.insert(range.index + j, { "index": entry.itemsIndex,
                                                 "uid": String(entry.model.uid ?? "") })
            }
        }
        placeMarks()
        ++revision
        selectedChanged()
    }

    // Each mark's place in the mirror, which earlier marks coming or going shift.
    function placeMarks() {
        for (let i = 0; i < marks.count; ++i) {
            const mark = marks.itemAt(i)
            if (mark)
                mark.position = i
        }
    }

    // Rows coming or going before a selected row move it: the group's notifications do not
    // say so, so each mirror row finds its row again by its uid.
    function followRows() {
        const mirror = selectedGroup.items
        const items = delegateModel.items
        for (let i = 0; i < mirror.count; ++i) {
            const row = mirror.get(i)
            const atIndex = row.index < items.count ? items.get(row.index) : null
            if (atIndex && String(atIndex.model.uid ?? "") === row.uid && atIndex.inSelected)
                continue
            let found = -1
            if (row.uid !== "") {
                for (let j = 0; j < items.count && found < 0; ++j) {
                    const entry = items.get(j)
                    if (entry.inSelected && String(entry.model.uid ?? "") === row.uid)
                        found = j
                }
            }
            // A row that left: the group's own notification removes it from the mirror.
            if (found < 0 && i >= selectedGroup.count)
                continue
            if (found < 0)
                found = selectedGroup.get(i).itemsIndex
            mirror.setProperty(i, "index", found)
        }
        ++revision
    }

    SortFilterProxyModel {
        id: filter
        filters: ExpressionFilter {
            enabled: tilesView.filterEnabled
            expression: tilesView.allowedUids.indexOf(model[tilesView.uidRole]) !== -1
        }
    }

    DelegateModel {
        id: delegateModel
        model: filter
        groups: [
            DelegateModelGroup {
                id: selectedGroup
                name: "selected"
                includeByDefault: false

                property ListModel items: ListModel { }

                onChanged: (removed, inserted) => tilesView.updateMirror(removed, inserted)
            }
        ]
    }

    Connections {
        target: delegateModel.items
        function onChanged(removed, inserted) {
            if (selectedGroup.items.count > 0)
                tilesView.followRows()
        }
    }

    Loader {
        id: tileLoader

        asynchronous: true
        active: delegateModel !== null
        // A repeater makes all its items anew whenever its parent changes: it gets its model
        // only while it stands in the layer, so that each tile is made once, not twice.
        sourceComponent: Repeater {
            model: parent !== tilesView.layerParent ? null
                 : tilesView.partName !== "" ? delegateModel.parts[tilesView.partName]
                                             : delegateModel
            onItemAdded: ++tilesView.revision
            onItemRemoved: ++tilesView.revision
        }
        // All tiles of a canvas are siblings in its layer, so that their z alone stacks them
        // across views.
        onLoaded: {
            item.parent = Qt.binding(() => tilesView.layerParent)
            tilesView.layerReady = true
            ++tilesView.revision
        }
    }

    Repeater {
        id: marks

        parent: tilesView.layerParent
        model: selectedGroup.items
        onItemAdded: (position, mark) => tilesView.placeMarks()

        delegate: Item {
            id: mark
            objectName: "selectionMark"

            property int position: -1
            readonly property Item tile: tilesView.revision >= 0 && position >= 0
                                         ? tilesView.tileAt(selectedGroup.items.get(position).index)
                                         : null

            x: tile ? tile.x : 0
            y: tile ? tile.y : 0
            width: tile ? tile.width : 0
            height: tile ? tile.height : 0
            rotation: tile ? tile.rotation : 0
            transformOrigin: tile ? tile.transformOrigin : Item.Center
            z: 1000
            visible: tile !== null

            Rectangle {
                id: shade
                objectName: "selectionShade"
                anchors.fill: parent
                color: Qt.rgba(0, 0, 0, 0.2)
                visible: tilesView.editingEnabled
            }

            // Off edit mode only the tile's own opaque pixels darken.
            OpacityMask {
                objectName: "selectionShadeMask"
                anchors.fill: parent
                source: shade
                maskSource: mark.tile
                opacity: shade.opacity
                visible: !tilesView.editingEnabled && mark.tile !== null
            }

            Rectangle {
                id: badge
                objectName: "selectionBadge"

                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.margins: 20
                width: 36
                height: 36
                radius: 18
                color: mark.Material.theme === Material.Light ? mark.Material.accent
                                                              : mark.Material.switchCheckedHandleColor
                visible: mark.width > 76 && mark.height > 76
                layer.enabled: true
                layer.effect: ElevationEffect { elevation: 6 }

                Behavior on scale {
                    NumberAnimation { duration: 200 }
                }

                FluidControls.Icon {
                    anchors.centerIn: parent
                    name: "action/done"
                    Material.theme: Material.Dark
                    color: Material.iconColor
                }
            }

            NumberAnimation {
                id: fadeIn
                target: shade
                property: "opacity"
                from: 0
                to: 1
                duration: 200
                easing.type: Easing.InQuad
            }
            NumberAnimation {
                id: grow
                target: badge
                property: "scale"
                from: 0
                to: 1
                duration: 150
            }
            Component.onCompleted: {
                fadeIn.start()
                grow.start()
            }
        }
    }
}
