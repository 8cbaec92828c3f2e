import QtQuick
import QtQuick3D
import QtQml.Models
import SortFilterProxyModel 0.2

// One list model's rows as 3D delegates in a scene: the rows whose `uidRole` value is among
// `allowedUids`, a delegate each, created by a repeater that loads asynchronously, with the
// selection as the delegate model's group "selected". The owner reads the selection, and
// emits edit and remove on it for the derived view to answer.
Node {
    id: root
    objectName: "Grid3DView"

    property alias model: filterModel.sourceModel
    readonly property alias filteredModel: filterModel
    property var allowedUids: []
    property string uidRole: "uid"
    property Component delegate: null
    property bool filterEnabled: true
    readonly property bool hasSelected: selectedGroup.count > 0
    readonly property alias selectedCount: selectedGroup.count
    readonly property var selectedItems: revision >= 0 ? getSelected() : []
    readonly property alias delegateModel: visualModel
    readonly property bool loaded: repeaterLoader.status === Loader3D.Ready && !!repeaterLoader.item

    // Bumped whenever the mirror or the delegates change, so that readers re-evaluate.
    property int revision: 0

    signal edit(var items)
    signal remove(var items)
    signal selectedChanged()

    function getSelected() {
        const repeater = loaded ? repeaterLoader.item : null
        if (!repeater)
            return []
        const mirror = selectedGroup.items
        const selected = []
        for (let i = 0; i < mirror.count; ++i) {
            const node = repeater.objectAt(mirror.get(i).index)
            if (node)
                selected.push(node)
        }
        return selected
    }

    function deselectAll() {
        if (selectedGroup.count > 0)
            selectedGroup.remove(0, selectedGroup.count)
    }

    function selectAll() {
        if (visualModel.items.count > 0)
            visualModel.items.addGroups(0, visualModel.items.count, ["selected"])
    }

    // Every row whose role matches, compared as `==` does (a text of digits equals its number).
    function select(roleName, roleValue, selected) {
        const add = selected === undefined ? true : selected
        const items = visualModel.items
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
        ++revision
        selectedChanged()
    }

    // Rows coming or going before a selected row move it, which the group's notifications do
    // not say: each mirror row finds its row again by its uid.
    function followRows() {
        const mirror = selectedGroup.items
        const items = visualModel.items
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
            // A row that left: the group's own notification takes it out of the mirror.
            if (found < 0 && i >= selectedGroup.count)
                continue
            if (found < 0)
                found = selectedGroup.get(i).itemsIndex
            mirror.setProperty(i, "index", found)
        }
        ++revision
    }

    SortFilterProxyModel {
        id: filterModel
        filters: ValueSetFilter {
            id: uidFilter
            enabled: root.filterEnabled
            roleName: root.uidRole
            values: Array.isArray(root.allowedUids) ? root.allowedUids : [root.allowedUids]
        }
    }

    DelegateModel {
        id: visualModel
        model: filterModel
        delegate: root.delegate
        groups: [
            DelegateModelGroup {
                id: selectedGroup
                name: "selected"
                includeByDefault: false

                property ListModel items: ListModel { }

                onChanged: (removed, inserted) => root.updateMirror(removed, inserted)
            }
        ]
    }

    Connections {
        target: visualModel.items
        function onChanged(removed, inserted) {
            if (selectedGroup.items.count > 0)
                root.followRows()
        }
    }

    Loader3D {
        id: repeaterLoader
        asynchronous: true
        active: visualModel !== null
        sourceComponent: Repeater3D {
            id: modelsRepeater
            model: visualModel
            onObjectAdded: ++root.revision
            onObjectRemoved: ++root.revision
        }
        onStatusChanged: ++root.revision
    }
}
