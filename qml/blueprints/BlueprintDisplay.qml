import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import VuraroduRozovedo as EM
import ActionBlueprintListModel 1.0
import controls

// One blueprint as an editable graph on a 32768-unit grid canvas: a tile per node, a curve per
// connection and a rubber band while one is dragged. It owns the blueprint's node model, where
// every edit stays until the save dialog sends the whole blueprint, and the dialogs the tiles
// open; the tiles' signals become calls on the node model here. Another station's save of this
// blueprint goes through the editors' shared merge, node by node and wire by wire: what was not
// edited here takes the server's copy, what was keeps the edit, and a clash is named.
Item {
    id: display

    property string uid: ""
    property alias grid: canvas
    property point lastClick: Qt.point(0, 0)
    readonly property alias blueprintModel: actionBlueprintModel
    readonly property alias nodesView: nodesView
    readonly property alias connectionsRepeater: connectionsRepeater
    readonly property alias unfinishedConnection: unfinishedConnection
    readonly property alias saveDialog: saveDialog
    readonly property alias propertyDialog: propertyDialog
    readonly property alias listEditDialog: listEditDialog
    readonly property alias nodeHelpDialog: nodeHelpDialog
    readonly property alias alignmentDialog: alignmentDialog
    // The blueprint as the server last published it, in the form of the merge.
    property var serverRecord: ({})
    // Where the edits of a blueprint that a lost connection took from the list wait for it
    // (the editor's takeKeptEdits(uid)); null: nowhere.
    property var keptEditsHolder: null
    // Edits made before the connection was lost, shown again and not saved yet.
    property bool restoredEdits: false
    // What the merge held before the last save sent, until the server answers it; null: none
    // waits.
    property var unansweredBase: null
    // Stays with the answers to the saves, which may come after this canvas is gone.
    readonly property var life: ({ "alive": true })
    readonly property alias merge: merge
    // Follows the tiles view's revision, but once per pass of the event loop: the view makes a
    // blueprint's tiles one after the other, and every curve looking its two tiles up again
    // after each of them would cost the number of tiles times the number of curves.
    property int tilesRevision: 0
    // The tiles' fields whose text is no value of theirs (a date or time in error): they keep
    // the value they had, and the blueprint is not saved while there is one.
    property int fieldsInError: 0

    signal openNodesMenu(string uid)

    // The tile of a node row; null while the tiles view has not made it.
    function tileAt(row) {
        const view = nodesView.view;
        return view && row >= 0 && row < view.count ? view.itemAt(row) : null;
    }

    // The first publication fills the canvas; the later ones reach it through the merge.
    function load() {
        const item = blueprintObserver.item;
        if (!item)
            return;
        const record = actionBlueprintModel.recordOf(item);
        const order = Array.from(item.nodes || [], node => String(node.uid));
        if (merge.begun) {
            serverRecord = record;
            actionBlueprintModel.orderLike(order);
            return;
        }
        const kept = keptEditsHolder ? keptEditsHolder.takeKeptEdits(String(item.uid)) : null;
        if (kept) {
            // What the server saved meanwhile is taken in beside them as it would have been.
            actionBlueprintModel.blueprint = kept.blueprint;
            merge.begin(kept.server, kept.began);
            actionBlueprintModel.setModified(true);
            restoredEdits = true;
            serverRecord = record;
            actionBlueprintModel.orderLike(order);
            return;
        }
        serverRecord = record;
        actionBlueprintModel.blueprint = item;
        merge.start();
    }

    // The fields whose dialog is open with edits not yet written into the canvas, as the
    // dialogs name them: they close with the canvas when the connection is lost.
    function fieldEditsOpen() {
        const open = [];
        for (const dialog of [propertyDialog, listEditDialog]) {
            if (dialog.opened && dialog.merge.begun && dialog.merge.hasEdits())
                open.push(dialog.merge.subjectNow());
        }
        return open;
    }

    // What the editor keeps of this canvas's edits while the connection is lost: with a save
    // unanswered, the base from before it, as the save may never have reached the server.
    function keptEdits() {
        const base = unansweredBase ? unansweredBase
                                    : { "server": merge.serverRecord(), "began": merge.beganRecord() };
        return { "uid": String(uid), "name": actionBlueprintModel.name,
                 "blueprint": actionBlueprintModel.blueprint,
                 "server": base.server, "began": base.began };
    }

    function save() {
        if (fieldsInError > 0) {
            const window = Controls.ApplicationWindow.window;
            if (window && window.snackbar)
                window.snackbar.open(qsTr("Схема действия '%1' не сохранена: исправьте поля с ошибкой")
                                     .arg(actionBlueprintModel.name));
            return;
        }
        saveDialog.open();
    }

    // Sends the blueprint as it is edited, its exposed nodes in the given order; a refusal is
    // said in the server's words. A function `done` gets true once the server stored it,
    // false once it refused it or did not answer.
    function send(nodeOrder, done) {
        // The answer may come after this canvas is gone: the callback keeps to plain values
        // and the window's snack bar.
        const window = Controls.ApplicationWindow.window;
        const bar = window ? window.snackbar : null;
        const refusal = qsTr("Схема действия '%1' не сохранена: %2").arg(actionBlueprintModel.name);
        // Told with the answer once the server took the save, not at the send.
        const notice = merge.savingNotice();
        // The blueprint sent counts as the server's from now on, so that its publication is
        // no other station's change; a refusal puts back what the merge held before.
        const sent = actionBlueprintModel.record();
        const before = { "server": merge.serverRecord(), "began": merge.beganRecord() };
        merge.settle({ "name": sent.name, "nodes": sent.nodes, "links": sent.links });
        display.unansweredBase = before;
        const life = display.life;
        actionsListModel.change(actionBlueprintModel.blueprint, nodeOrder, function(message) {
            if (life.alive) {
                if (display.unansweredBase === before)
                    display.unansweredBase = null;
                if (message !== "")
                    merge.begin(before.server, before.began);
                else
                    display.restoredEdits = false;
                actionBlueprintModel.setModified(message !== "" || merge.hasEdits());
            }
            if (message !== "" && bar)
                bar.open(refusal.arg(message));
            else if (message === "" && notice !== "" && bar)
                bar.open(notice, 4000);
            if (typeof done === "function")
                done(message === "");
        });
    }

    // Sends the blueprint under its name, its exposed nodes in their present order, as the
    // save dialog does when nothing is changed in it; false, sending nothing, where a field in
    // error keeps it from being saved (which save() then says).
    function sendAsItIs(done) {
        if (fieldsInError > 0) {
            save();
            return false;
        }
        const order = [];
        for (const node of actionBlueprintModel.exposedNodes())
            order.push({ "uid": String(node.uid) });
        send(order, done);
        return true;
    }

    function addNode(type) {
        actionBlueprintModel.addNode(type, lastClick.x, lastClick.y);
    }

    function autoLayout() {
        alignmentDialog.open();
    }

    function pasteReplace() {
        const window = Controls.ApplicationWindow.window;
        if (!window || typeof window.openConfirmationDialog !== "function")
            return;
        window.openConfirmationDialog(qsTr("Заменить узлы схемы действия на узлы из буффера обмена?"),
                                      qsTr("Заменить"), qsTr("Отмена"),
                                      function() { actionBlueprintModel.replaceFromClipboard(); });
    }

    // The centre of a port in its tile's coordinates; the tile's corner without the port.
    function portCentre(tile, port, tileHeight) {
        if (!tile || !port)
            return Qt.point(0, 0);
        return port.mapToItem(tile, port.width / 2, port.height / 2);
    }

    objectName: "blueprintDisplay"
    width: canvas.width
    height: canvas.height

    Component.onCompleted: load()
    Component.onDestruction: life.alive = false

    EM.ModelItemObserver {
        id: blueprintObserver

        sourceModel: actionsListModel
        followRoleName: "uid"
        followValue: display.uid
        followItemAfterSort: true
        onItemChanged: display.load()
    }

    ActionBlueprintListModel {
        id: actionBlueprintModel
    }

    FieldMerge {
        id: merge
        editor: "blueprint"

        server: display.serverRecord
        // A text being typed into a field is an edit of it: another station's save of that
        // field is a clash, never taken in under what is typed.
        fields: () => actionBlueprintModel.editingRecord()
        subject: qsTr("Схема действия «%1»").arg(actionBlueprintModel.name)
        labelOf: path => actionBlueprintModel.fieldLabel(path)
        // The editor tells of a lost connection itself, with where the edits wait.
        tellsLostConnection: false
        onTakeIn: (values, record) => {
            const dropped = actionBlueprintModel.takeRecord(record);
            // A wire drawn here at a node that another station removed cannot stay.
            if (dropped.length > 0)
                merge.tell(qsTr("%1: другая станция удалила узел, связь, проведённая здесь, убрана (%2)")
                           .arg(merge.subjectNow()).arg(dropped.join(", ")));
            const edited = merge.hasEdits();
            actionBlueprintModel.setModified(edited);
            if (!edited)
                display.restoredEdits = false;
        }
    }

    // A timer of this canvas, not a deferred call: it goes with the canvas, where a call put
    // off to the next pass would still run on a canvas already destroyed.
    Timer {
        id: tilesFollower

        interval: 0
        onTriggered: ++display.tilesRevision
    }

    Connections {
        target: nodesView
        function onRevisionChanged() { tilesFollower.start(); }
    }

    BlueprintSaveDialog {
        id: saveDialog

        blueprintModel: actionBlueprintModel
        onSave: nodeOrder => display.send(nodeOrder)
    }

    // The field dialogs go with the canvas when the connection is lost: the editor says so
    // (fieldEditsOpen), not their merges.
    TileFieldPropertySettingsDialog {
        id: propertyDialog

        blueprintListModel: actionBlueprintModel
        tellsLostConnection: false
        // The dialog named the clash; the blueprint's save says it wrote over it.
        onTakenOverAnotherStation: settings => {
            const property = actionBlueprintModel.propertyPath(propertyDialog.nodeUid, propertyDialog.name);
            merge.keepClashes(settings.map(setting => property + "." + setting));
        }
    }

    TileFieldIODialog {
        id: ioInfoDialog
    }

    TileFieldListEditDialog {
        id: listEditDialog

        objectName: "listEditDialog"
        tellsLostConnection: false
    }

    NodeHelpDialog {
        id: nodeHelpDialog
    }

    EM.Dialog {
        id: alignmentDialog

        objectName: "alignmentDialog"
        title: qsTr("Выравнивание")
        implicitWidth: 320
        contentWidth: implicitWidth - leftPadding - rightPadding

        Column {
            function accept() {
                const heights = [];
                const count = nodesView.view ? nodesView.view.count : 0;
                for (let i = 0; i < count; ++i) {
                    const tile = display.tileAt(i);
                    heights.push(tile ? tile.height : 0);
                }
                actionBlueprintModel.autoLayoutBlueprint(heights, keepButton.checked
                                                         ? ActionBlueprintListModel.AlignKeepSort
                                                         : ActionBlueprintListModel.AlignResort);
            }

            width: parent ? parent.width : 0

            Controls.RadioButton {
                id: keepButton

                objectName: "keepPositions"
                width: parent.width
                checked: true
                text: qsTr("Учитывать текущую расстановку")
            }
            Controls.RadioButton {
                objectName: "resortPositions"
                width: parent.width
                text: qsTr("Без учета текущей расстановки")
            }
        }
    }

    GridCanvas {
        id: canvas

        width: 4096 * 8
        height: 4096 * 8

        MouseArea {
            id: backgroundArea

            property point pressPoint: Qt.point(0, 0)

            objectName: "canvasBackground"
            anchors.fill: parent
            z: 0
            acceptedButtons: Qt.LeftButton
            onPressed: mouse => {
                pressPoint = Qt.point(mouse.x, mouse.y);
                mouse.accepted = true;
            }
            onReleased: mouse => {
                display.lastClick = Qt.point(mouse.x, mouse.y);
                // Measured on the screen, whatever the zoom.
                const dx = (mouse.x - pressPoint.x) * canvas.scale;
                const dy = (mouse.y - pressPoint.y) * canvas.scale;
                if (dx * dx + dy * dy < 256)
                    display.openNodesMenu(display.uid);
            }
        }

        GridTilesView {
            id: nodesView

            model: actionBlueprintModel
            filterEnabled: false
            delegate: BlueprintTileBase {
                id: tile

                objectName: "tile"
                z: dragged ? 3 : 2
                errorTally: display
                onConnectionDragStarted: (outputItem, dragable) => {
                    unfinishedConnection.sourceNode = outputItem;
                    unfinishedConnection.destinationNode = dragable;
                }
                onConnectionDragFinished: {
                    unfinishedConnection.sourceNode = null;
                    unfinishedConnection.destinationNode = null;
                }
                onConnectionRequest: (sourceIndex, sourceOutput, destIndex, destInput) =>
                                     actionBlueprintModel.makeConnection(sourceIndex, sourceOutput,
                                                                         destIndex, destInput)
                onDisconnectDragStarted: (tileIndex, inputName, dragable) => {
                    const item = actionBlueprintModel.connections.getSource(tileIndex, inputName);
                    if (!item)
                        return;
                    dragable.outputName = item.sourceOutput;
                    dragable.nodeIndex = item.sourceIndex;
                    const source = display.tileAt(item.sourceIndex);
                    unfinishedConnection.sourceNode = source ? source.getOutput(item.sourceOutput) : null;
                    unfinishedConnection.destinationNode = dragable;
                    actionBlueprintModel.removeConnection(tileIndex, inputName);
                }
                onPropertyValueChanged: (tileIndex, propertyName, value) =>
                                        actionBlueprintModel.setNodeProperty(tileIndex, propertyName, value)
                onPropertyLimitsChanged: (tileIndex, propertyName, limits) =>
                                         actionBlueprintModel.setNodePropertyUserLimits(tileIndex, propertyName,
                                                                                        limits)
                // A tile going with its node may tell its last field's text as it goes.
                onPropertyTyped: (propertyName, value) => {
                    if (tile.model)
                        actionBlueprintModel.setTyped(String(tile.model.uid), propertyName, value);
                }
                // The list's dialog named the clash; the blueprint's save says it wrote over it.
                onPropertyTakenOverAnotherStation: propertyName => {
                    if (tile.model)
                        merge.keepClashes([actionBlueprintModel.propertyPath(String(tile.model.uid), propertyName)
                                           + ".value"]);
                }
                onPositionChanged: (x, y) => actionBlueprintModel.setNodePosition(tile.index, x, y)
                onOpenPropertyDialog: (description, valueModel) =>
                                      propertyDialog.show(String(tile.model.uid), description, valueModel,
                                                          tile.model.name)
                onOpenHelpDialog: nodeType => {
                    nodeHelpDialog.nodeType = nodeType;
                    nodeHelpDialog.open();
                }
                onDuplicateDragStarted: index => {
                    const copy = actionBlueprintModel.duplicateNode(index);
                    if (copy < 0)
                        return;
                    const duplicate = display.tileAt(copy);
                    if (!duplicate)
                        return;
                    tile.forwardingDrag = duplicate;
                    duplicate.draggedByOther = true;
                }
            }
        }

        Repeater {
            id: connectionsRepeater

            parent: canvas.tilesParent
            model: actionBlueprintModel.connections

            BlueprintConnection {
                id: curve

                required property int sourceIndex
                required property int destinationIndex
                required property string sourceOutput
                required property string destinationInput
                // Follows the tiles view as it makes and drops tiles; itemAt() itself binds to
                // nothing, so the tiles count does not wake every curve for each new tile.
                readonly property Item sourceTile: display.tilesRevision >= 0 && nodesView.view
                                                   ? nodesView.view.itemAt(sourceIndex) : null
                readonly property Item destinationTile: display.tilesRevision >= 0 && nodesView.view
                                                        ? nodesView.view.itemAt(destinationIndex) : null
                readonly property bool backward: srcPos.x >= destPos.x

                objectName: "connection"
                visible: sourceTile !== null && destinationTile !== null
                z: backward ? 4 : 1
                opacity: backward ? 0.5 : 1
                sourceNode: sourceTile
                destinationNode: destinationTile
                sourceOffset: display.portCentre(sourceTile, sourceTile ? sourceTile.getOutput(sourceOutput) : null,
                                                 sourceTile ? sourceTile.height : 0)
                destinationOffset: display.portCentre(destinationTile,
                                                      destinationTile ? destinationTile.getInput(destinationInput)
                                                                      : null,
                                                      destinationTile ? destinationTile.height : 0)

                Behavior on opacity {
                    NumberAnimation { duration: 200 }
                }

                Rectangle {
                    x: curve.srcPos.x - width / 2
                    y: curve.srcPos.y - height / 2
                    width: 5
                    height: 5
                    radius: 2.5
                    color: "black"
                    visible: curve.backward
                }
                Rectangle {
                    x: curve.destPos.x - width / 2
                    y: curve.destPos.y - height / 2
                    width: 5
                    height: 5
                    radius: 2.5
                    color: "black"
                    visible: curve.backward
                }
            }
        }

        BlueprintConnection {
            id: unfinishedConnection

            objectName: "unfinishedConnection"
            z: 10
            visible: sourceNode !== null && destinationNode !== null
            sourceOffset: sourceNode ? Qt.point(sourceNode.width / 2, sourceNode.height / 2) : Qt.point(0, 0)
            destinationOffset: destinationNode ? Qt.point(destinationNode.width / 2, destinationNode.height / 2)
                                               : Qt.point(0, 0)

            Rectangle {
                x: unfinishedConnection.srcPos.x - width / 2
                y: unfinishedConnection.srcPos.y - height / 2
                width: 12
                height: 12
                radius: 6
                antialiasing: true
                color: "black"
            }
            Rectangle {
                x: unfinishedConnection.destPos.x - width / 2
                y: unfinishedConnection.destPos.y - height / 2
                width: 12
                height: 12
                radius: 6
                antialiasing: true
                color: "black"
            }
        }
    }
}
