import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtQml.Models
import SortFilterProxyModel 0.2
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import Backend 1.0

// Check rows over a uid-keyed list model (the zones unless the owner swaps the source),
// sorted by "sort" and grouped under the names of their plan parts. The ticked rows are the
// delegate model's group "selected". The owner's initial selection, as changed since by the
// user's ticks and unticks, is applied again whenever rows come or go, so rows that arrive
// late still get ticked and a zone added on the server keeps the user's choice. While the
// server is away its lists are emptied: the view keeps the rows it showed, headings and ticks
// with them, until the server's reading comes.
ListView {
    id: view

    property var initialSelection: []
    property string displayRole: "name"
    property string subDisplayRole: ""
    property alias sortingModel: sortingModel
    property real delegatePadding: 16
    property real headerPadding: delegatePadding
    property alias delegate: delegateModel.delegate
    readonly property alias selectedGroup: selectedGroup
    // What is to be ticked: the initial selection with the user's changes applied.
    property var wantedUids: []
    property bool applying: false
    // True while the group changes for a tick or untick of the user.
    property bool userTick: false
    property int appliedRowCount: 0
    // Set while the ticks wait to be applied again after rows came, went or moved.
    property bool applyPending: false
    // Raised whenever rows come, go, move or change, for what depends on a row's neighbours.
    property int layoutRevision: 0
    // The rows shown while the server is away, as the view last showed them.
    property bool held: false
    // The source's rows as last read while connected, and the names its headings showed by
    // part: the source empties after the connection went, the parts' list maybe first.
    property var lastRows: []
    property var partNames: ({})

    signal selectionChanged()

    function keepPartName(partUid, part) {
        if (!held && part && part.name !== undefined)
            partNames[partUid] = String(part.name);
    }

    function getSelectedUids() {
        applyPendingTicks();
        const uids = [];
        for (let i = 0; i < selectedGroup.count; ++i)
            uids.push(String(selectedGroup.get(i).model.uid));
        return uids;
    }

    function updateSelectedUids(uids) {
        const wanted = uids ? Array.from(uids, uid => String(uid)) : [];
        wantedUids = wanted;
        applyPending = false;
        applyWanted();
    }

    // Rows came, went or moved: the ticks are applied again once the models have told every
    // view, not from inside their notices, where changing the delegate model's groups made
    // the list lose rows and put headings over other parts' rows.
    function applyLater() {
        ++layoutRevision;
        if (applyPending)
            return;
        applyPending = true;
        applyTimer.restart();
    }

    function applyPendingTicks() {
        if (!applyPending)
            return;
        applyPending = false;
        applyWanted();
    }

    // The plan part of the row at that position of the view, undefined past the end.
    function sectionAt(itemsIndex) {
        if (itemsIndex < 0 || itemsIndex >= delegateModel.items.count)
            return undefined;
        const entry = delegateModel.items.get(itemsIndex);
        return entry && entry.model ? String(entry.model.partUid) : undefined;
    }

    // After every change of the source: read while connected, it is what the view shows (again)
    // and keeps; emptied while the server is away, the view holds what it showed.
    function followSource() {
        if (Backend.status !== Backend.Connected) {
            holdRows();
            return;
        }
        if (held) {
            held = false;
            delegateModel.model = sortingModel;
            heldRows.clear();
            applyLater();
        }
        const rows = [];
        for (let i = 0; i < sortingModel.count; ++i) {
            const row = sortingModel.get(i);
            const kept = { "uid": String(row.uid),
                           "partUid": row.partUid !== undefined ? String(row.partUid) : "" };
            kept[displayRole] = row[displayRole] !== undefined ? String(row[displayRole]) : "";
            if (subDisplayRole !== "")
                kept[subDisplayRole] = row[subDisplayRole] !== undefined ? String(row[subDisplayRole]) : "";
            rows.push(kept);
        }
        lastRows = rows;
    }
    function holdRows() {
        if (held || sortingModel.count > 0 || lastRows.length === 0)
            return;
        heldRows.clear();
        for (const row of lastRows)
            heldRows.append(row);
        held = true;
        delegateModel.model = heldRows;
        applyLater();
    }

    function applyWanted() {
        ++layoutRevision;
        // Changing the groups notifies the delegate model's count as well.
        if (applying)
            return;
        applying = true;
        if (selectedGroup.count > 0)
            selectedGroup.remove(0, selectedGroup.count);
        const items = delegateModel.items;
        for (let i = 0; i < items.count; ++i) {
            // A row whose source is going away has no model any more.
            const entry = items.get(i);
            const row = entry ? entry.model : undefined;
            if (row && wantedUids.indexOf(String(row.uid)) >= 0)
                items.addGroups(i, 1, "selected");
        }
        applying = false;
    }

    // A tick or untick of the user: the row's membership and the wanted list follow it.
    function setTicked(itemsIndex, ticked) {
        const entry = delegateModel.items.get(itemsIndex);
        if (entry.inSelected === ticked)
            return;
        const uid = String(entry.model.uid);
        const wanted = wantedUids.filter(other => other !== uid);
        if (ticked)
            wanted.push(uid);
        wantedUids = wanted;
        userTick = true;
        entry.inSelected = ticked;
        userTick = false;
    }

    implicitWidth: 240
    implicitHeight: 320
    clip: true
    model: delegateModel
    onInitialSelectionChanged: updateSelectedUids(initialSelection)
    // The delegate model takes its rows in only when it completes.
    Component.onCompleted: {
        applyLater();
        Qt.callLater(view.followSource);
    }


    // The next pass of the event loop; it goes with the view, where a call queued for later
    // would meet a view already destroyed.
    Timer {
        id: applyTimer

        interval: 0
        onTriggered: view.applyPendingTicks()
    }

    Controls.ScrollBar.vertical: Controls.ScrollBar {
        width: 8
    }

    SortFilterProxyModel {
        id: sortingModel

        sourceModel: typeof zonesListModel !== "undefined" ? zonesListModel : null
        sortRoleName: "sort"
        onSourceModelChanged: view.applyLater()
        // The delegate model keeps group memberships by position through a re-sort, so the
        // ticks are put back on their rows.
        onLayoutChanged: {
            view.applyLater();
            Qt.callLater(view.followSource);
        }
        onRowsMoved: view.applyLater()
        onDataChanged: (topLeft, bottomRight, roles) => {
            ++view.layoutRevision;
            // Only a change of what a row shows is read again: states change all the time.
            const shown = [sortingModel.roleForName(view.displayRole), sortingModel.roleForName("partUid")];
            if (view.subDisplayRole !== "")
                shown.push(sortingModel.roleForName(view.subDisplayRole));
            if (roles.length === 0 || roles.some(role => shown.includes(role)))
                Qt.callLater(view.followSource);
        }
        onModelReset: Qt.callLater(view.followSource)
        onRowsInserted: Qt.callLater(view.followSource)
        onRowsRemoved: Qt.callLater(view.followSource)
    }

    ListModel {
        id: heldRows

        dynamicRoles: true
    }

    DelegateModel {
        id: delegateModel

        model: sortingModel
        groups: [
            DelegateModelGroup {
                id: selectedGroup

                name: "selected"
                includeByDefault: false
                onChanged: view.selectionChanged()
            }
        ]
        // Rows came or went, or the source was replaced.
        onCountChanged: {
            if (count === view.appliedRowCount)
                return;
            view.appliedRowCount = count;
            view.applyLater();
        }

        delegate: EM.CheckBox {
            id: row

            required property int index
            required property var model
            readonly property bool sameSectionNext: {
                view.layoutRevision;
                return view.sectionAt(DelegateModel.itemsIndex + 1) === view.sectionAt(DelegateModel.itemsIndex);
            }

            objectName: "zoneRow"
            width: view.width
            text: model[view.displayRole] !== undefined ? String(model[view.displayRole]) : ""
            subText: view.subDisplayRole !== "" && model[view.subDisplayRole] !== undefined
                     ? String(model[view.subDisplayRole]) : ""
            leftPadding: view.delegatePadding
            showDivider: true
            dividerInset: leftCheckbox && sameSectionNext ? 56 : 16
            checked: DelegateModel.inSelected
            onCheckedChanged: {
                if (checked !== DelegateModel.inSelected)
                    view.setTicked(DelegateModel.itemsIndex, checked);
            }

            Binding on checked {
                value: row.DelegateModel.inSelected
                restoreMode: Binding.RestoreNone
            }
        }
    }

    section.property: "partUid"
    section.delegate: Item {
        id: header

        // The part comes through the context property "section", not a required property:
        // the view hands a heading it takes back from its cache for another part the new
        // uid only where it set the context property, and a required one kept the part it
        // was made for, heading other parts' zones after the rows changed.
        readonly property string partUid: typeof section === "string" ? section : ""

        width: view.width
        height: title.implicitHeight

        EM.ModelItemObserver {
            id: part

            sourceModel: typeof shopPartsListModel !== "undefined" ? shopPartsListModel : null
            followRoleName: "uid"
            followValue: header.partUid
            followItemAfterSort: true
            roles: ["name"]
        }

        FluidControls.Subheader {
            id: title

            objectName: "zoneSectionHeader"
            anchors.left: parent.left
            anchors.right: parent.right
            leftPadding: view.headerPadding
            rightPadding: view.headerPadding
            color: Material.accent
            text: view.held ? (view.partNames[header.partUid] ?? "------")
                  : part.item && part.item.name !== undefined ? String(part.item.name) : "------"
            onTextChanged: view.keepPartName(header.partUid, part.item)
            Component.onCompleted: view.keepPartName(header.partUid, part.item)
        }

        FluidControls.ThinDivider {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: view.headerPadding
            anchors.rightMargin: view.headerPadding
        }
    }
}
