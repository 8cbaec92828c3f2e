import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import ActionBlueprintListModel 1.0
import blueprints
import TarvikTest 1.0

// Node tiles, field rows, ports and curves on a host that does what the blueprint canvas does
// with the tiles' signals, over a blueprint built from the server's node catalogue. Ports and
// tiles are moved by real mouse drags.
TestCase {
    id: testCase

    name: "BlueprintTiles"
    when: windowShown
    visible: true
    width: 1200
    height: 800

    readonly property int uidRole: Qt.UserRole + 1
    readonly property int fieldsRole: Qt.UserRole + 8
    readonly property int xRole: Qt.UserRole + 6
    readonly property int connectedInputsRole: Qt.UserRole + 10

    // The canvas side of the tiles: it declares the three names they reach by scope.
    Item {
        id: host

        anchors.fill: parent

        ActionBlueprintListModel {
            id: actionBlueprintModel
        }
        TileFieldIODialog {
            id: ioInfoDialog
        }
        TileFieldListEditDialog {
            id: listEditDialog
        }

        Rectangle {
            id: layer

            anchors.fill: parent
            color: "#ced8f7"

            Repeater {
                id: tiles

                model: actionBlueprintModel

                BlueprintTileBase {
                    id: tileDelegate

                    z: dragged ? 3 : 2
                    onConnectionDragStarted: (outputItem, dragable) => {
                        rubberBand.sourceNode = outputItem;
                        rubberBand.destinationNode = dragable;
                    }
                    onConnectionDragFinished: {
                        rubberBand.sourceNode = null;
                        rubberBand.destinationNode = null;
                    }
                    onConnectionRequest: (sourceIndex, sourceOutput, destIndex, destInput) =>
                                         actionBlueprintModel.makeConnection(sourceIndex, sourceOutput,
                                                                             destIndex, destInput)
                    onDisconnectDragStarted: (tileIndex, inputName, dragable) => {
                        const source = actionBlueprintModel.connections.getSource(tileIndex, inputName);
                        if (!source)
                            return;
                        dragable.outputName = source.sourceOutput;
                        dragable.nodeIndex = source.sourceIndex;
                        rubberBand.sourceNode = tiles.itemAt(source.sourceIndex).getOutput(source.sourceOutput);
                        rubberBand.destinationNode = dragable;
                        actionBlueprintModel.removeConnection(tileIndex, inputName);
                    }
                    onPropertyValueChanged: (tileIndex, propertyName, value) =>
                                            actionBlueprintModel.setNodeProperty(tileIndex, propertyName, value)
                    onPropertyLimitsChanged: (tileIndex, propertyName, limits) =>
                                             actionBlueprintModel.setNodePropertyUserLimits(tileIndex, propertyName, limits)
                    onPositionChanged: (x, y) => actionBlueprintModel.setNodePosition(index, x, y)
                    onDuplicateDragStarted: index => {
                        const copy = actionBlueprintModel.duplicateNode(index);
                        if (copy < 0)
                            return;
                        tileDelegate.forwardingDrag = tiles.itemAt(copy);
                        tiles.itemAt(copy).draggedByOther = true;
                    }
                }
            }

            Repeater {
                id: wires

                model: actionBlueprintModel.connections

                BlueprintConnection {
                    required property int sourceIndex
                    required property int destinationIndex
                    required property string sourceOutput
                    required property string destinationInput
                    readonly property Item sourceTile: tiles.count > sourceIndex ? tiles.itemAt(sourceIndex) : null
                    readonly property Item destinationTile: tiles.count > destinationIndex
                                                            ? tiles.itemAt(destinationIndex) : null

                    function portCentre(tile, port) {
                        if (!tile || !port)
                            return Qt.point(0, 0);
                        tile.height;
                        return port.mapToItem(tile, port.width / 2, port.height / 2);
                    }

                    z: 1
                    visible: sourceTile !== null && destinationTile !== null
                    sourceNode: sourceTile
                    destinationNode: destinationTile
                    sourceOffset: portCentre(sourceTile, sourceTile ? sourceTile.getOutput(sourceOutput) : null)
                    destinationOffset: portCentre(destinationTile,
                                                  destinationTile ? destinationTile.getInput(destinationInput) : null)
                }
            }

            BlueprintConnection {
                id: rubberBand

                z: 10
                visible: sourceNode !== null && destinationNode !== null
                sourceOffset: sourceNode ? Qt.point(sourceNode.width / 2, sourceNode.height / 2) : Qt.point(0, 0)
                destinationOffset: destinationNode ? Qt.point(destinationNode.width / 2, destinationNode.height / 2)
                                                   : Qt.point(0, 0)
            }
        }
    }

    SignalSpy {
        id: positionSpy
    }
    SignalSpy {
        id: disconnectSpy
    }
    SignalSpy {
        id: valueSpy
    }

    // The catalogue as the node palette shows it: one row per node type.
    ActionBlueprintListModel {
        id: catalogue
    }

    property string portNodeType: ""
    property string portInput: ""
    property string portOutput: ""

    function roleOf(model, row, role) {
        return model.data(model.index(row, 0), role);
    }

    // A node type with a plain input and a plain output (no property behind either), so two
    // of its nodes can be wired to each other.
    function findPortNodeType() {
        catalogue.blueprint = actionsListModel.availableNodesBlueprint;
        for (let row = 0; row < catalogue.rowCount(); ++row) {
            const fields = roleOf(catalogue, row, fieldsRole);
            let input = "";
            let output = "";
            for (let i = 0; i < fields.length; ++i) {
                if (fields[i].property !== "")
                    continue;
                if (input === "" && fields[i].input !== "" && fields[i].output === "")
                    input = fields[i].input;
                if (output === "" && fields[i].output !== "" && fields[i].input === "")
                    output = fields[i].output;
            }
            if (input !== "" && output !== "") {
                portNodeType = roleOf(catalogue, row, Qt.UserRole + 5);
                portInput = input;
                portOutput = output;
                return true;
            }
        }
        return false;
    }

    function buildGraph(count) {
        actionBlueprintModel.blueprint = {"name": "Проверка", "uid": "{6d1f1c4e-35a8-4c36-9d0e-2f3a7d1b0c01}",
                                          "system": false, "nodes": []};
        for (let i = 0; i < count; ++i)
            actionBlueprintModel.addNode(portNodeType, 32 + i * 352, 64 + (i % 2) * 160);
        tryCompare(tiles, "count", count, TestSupport.waitMs);
        for (let i = 0; i < count; ++i)
            tryVerify(() => tiles.itemAt(i).getOutput(portOutput) !== null, TestSupport.waitMs);
        waitForRendering(host, TestSupport.waitMs);
    }

    function tileAt(i) {
        return tiles.itemAt(i);
    }

    function centreIn(item, target) {
        return item.mapToItem(target, item.width / 2, item.height / 2);
    }

    // Press at the start, move in steps to the target (both in host coordinates), release.
    function dragBetween(start, target, modifiers) {
        mousePress(host, start.x, start.y, Qt.LeftButton, modifiers);
        const steps = 8;
        for (let i = 1; i <= steps; ++i) {
            mouseMove(host, start.x + (target.x - start.x) * i / steps,
                      start.y + (target.y - start.y) * i / steps, 10, Qt.LeftButton);
        }
        mouseRelease(host, target.x, target.y, Qt.LeftButton, modifiers);
    }

    function dragTo(item, target) {
        dragBetween(centreIn(item, host), target, Qt.NoModifier);
    }

    // A point of the header that no child takes, so a press there drags the tile.
    function gripOf(tile) {
        return tile.mapToItem(host, 100, tile.nodeHeader.y + tile.nodeHeader.height / 2);
    }

    function connectionCount() {
        return actionBlueprintModel.connections.rowCount();
    }

    function initTestCase() {
        TestSupport.testModel(actionBlueprintModel);
        TestSupport.testModel(actionBlueprintModel.connections);
        verify(findPortNodeType(), "the catalogue has a node type with a plain input and output");
    }

    function init() {
        buildGraph(3);
        compare(connectionCount(), 0);
    }

    function cleanup() {
        positionSpy.clear();
        disconnectSpy.clear();
        valueSpy.clear();
    }

    function test_snapOnRelease_data() {
        return [
            {tag: "8 down to 0", release: 8, expected: 0},
            {tag: "9 up to 16", release: 9, expected: 16},
            {tag: "24 down to 16", release: 24, expected: 16},
            {tag: "25 up to 32", release: 25, expected: 32},
            {tag: "on the grid stays", release: 48, expected: 48}
        ];
    }

    function test_snapOnRelease(data) {
        const tile = tileAt(0);
        tryCompare(tile, "x", 32, TestSupport.waitMs);
        positionSpy.target = tile;
        positionSpy.signalName = "positionChanged";
        const grip = gripOf(tile);
        dragBetween(grip, Qt.point(grip.x + data.release - 32, grip.y + 64), Qt.NoModifier);
        compare(positionSpy.count, 1);
        compare(positionSpy.signalArguments[0][0], data.expected);
        compare(positionSpy.signalArguments[0][1], 128);
        compare(roleOf(actionBlueprintModel, 0, xRole), data.expected);
        verify(actionBlueprintModel.modified);
        tryCompare(tile, "x", data.expected, TestSupport.waitMs);
        tryCompare(tile, "y", 128, TestSupport.waitMs);
    }

    // A click snaps as a drag does, so the host stores the position and marks the blueprint.
    function test_clickWithoutMovementSnaps() {
        actionBlueprintModel.setNodePosition(0, 9, 70);
        const tile = tileAt(0);
        tryCompare(tile, "x", 9, TestSupport.waitMs);
        actionBlueprintModel.blueprint = actionBlueprintModel.blueprint;
        verify(!actionBlueprintModel.modified);
        tryCompare(tiles, "count", 3, TestSupport.waitMs);
        const fresh = tileAt(0);
        tryCompare(fresh, "x", 9, TestSupport.waitMs);
        positionSpy.target = fresh;
        positionSpy.signalName = "positionChanged";
        const grip = gripOf(fresh);
        mouseClick(host, grip.x, grip.y);
        compare(positionSpy.count, 1);
        compare(positionSpy.signalArguments[0][0], 16);
        compare(positionSpy.signalArguments[0][1], 64);
        verify(actionBlueprintModel.modified);
        tryCompare(fresh, "x", 16, TestSupport.waitMs);
    }

    function test_ctrlDragMovesACopy() {
        const tile = tileAt(0);
        const grip = gripOf(tile);
        mousePress(host, grip.x, grip.y, Qt.LeftButton, Qt.ControlModifier);
        compare(tiles.count, 4);
        const copy = tileAt(3);
        verify(copy.draggedByOther);
        verify(copy.dragged);
        compare(tile.forwardingDrag, copy);
        for (let i = 1; i <= 8; ++i)
            mouseMove(host, grip.x + i * 10, grip.y + i * 40, 10, Qt.LeftButton);
        mouseRelease(host, grip.x + 80, grip.y + 320, Qt.LeftButton, Qt.ControlModifier);
        verify(!copy.draggedByOther);
        compare(tile.forwardingDrag, null);
        // The copy reports its own place; the pressed tile stays.
        compare(roleOf(actionBlueprintModel, 3, xRole), 112);
        compare(roleOf(actionBlueprintModel, 0, xRole), 32);
        tryCompare(copy, "x", 112, TestSupport.waitMs);
        compare(tile.x, 32);
    }

    function test_portLookup() {
        const tile = tileAt(0);
        verify(tile.getInput(portInput) !== null);
        verify(tile.getOutput(portOutput) !== null);
        compare(tile.getInput("no such input"), null);
        compare(tile.getOutput("no such output"), null);
        // Ports are centred on the tile's edges.
        compare(centreIn(tile.getInput(portInput), tile).x, 0);
        compare(centreIn(tile.getOutput(portOutput), tile).x, 256);
    }

    function test_connectionDrags() {
        const out0 = tileAt(0).getOutput(portOutput);
        const in1 = tileAt(1).getInput(portInput);
        const in0 = tileAt(0).getInput(portInput);

        // Onto another node's input: one wire, drawn between the two ports.
        dragTo(out0, centreIn(in1, host));
        compare(connectionCount(), 1);
        compare(roleOf(actionBlueprintModel, 1, connectedInputsRole)[portInput], 1);
        compare(actionBlueprintModel.connections.getSource(1, portInput).sourceIndex, 0);
        compare(rubberBand.sourceNode, null);
        tryCompare(wires, "count", 1, TestSupport.waitMs);
        const wire = wires.itemAt(0);
        verify(wire.visible);
        compare(wire.srcPos, centreIn(out0, layer));
        compare(wire.destPos, centreIn(in1, layer));

        // Onto an input of its own node: refused.
        dragTo(out0, centreIn(in0, host));
        compare(connectionCount(), 1);
        compare(actionBlueprintModel.connections.getSource(0, portInput), undefined);

        // From the third node onto the connected input: the wire is replaced.
        dragTo(tileAt(2).getOutput(portOutput), centreIn(in1, host));
        compare(connectionCount(), 1);
        compare(actionBlueprintModel.connections.getSource(1, portInput).sourceIndex, 2);
        compare(roleOf(actionBlueprintModel, 1, connectedInputsRole)[portInput], 1);

        // Released over empty canvas: nothing changes, and the rubber band goes.
        dragTo(out0, Qt.point(600, 700));
        compare(connectionCount(), 1);
        compare(rubberBand.sourceNode, null);
        verify(!rubberBand.visible);

        // Forward wires for the picture: 0 feeds 1 again, 1 feeds 2.
        dragTo(out0, centreIn(in1, host));
        dragTo(tileAt(1).getOutput(portOutput), centreIn(tileAt(2).getInput(portInput), host));
        compare(connectionCount(), 2);
        tryCompare(wires, "count", 2, TestSupport.waitMs);
        waitForRendering(host, TestSupport.waitMs);
        TestSupport.screenshot(host, "BlueprintTiles");
    }

    function test_disconnectDrag() {
        const in1 = tileAt(1).getInput(portInput);
        dragTo(tileAt(0).getOutput(portOutput), centreIn(in1, host));
        compare(connectionCount(), 1);
        tryVerify(() => in1.connected, TestSupport.waitMs);

        disconnectSpy.target = tileAt(1);
        disconnectSpy.signalName = "disconnectDragStarted";
        dragTo(in1, Qt.point(600, 700));
        compare(disconnectSpy.count, 1);
        compare(disconnectSpy.signalArguments[0][0], 1);
        compare(disconnectSpy.signalArguments[0][1], portInput);
        compare(connectionCount(), 0);
        tryVerify(() => !in1.connected, TestSupport.waitMs);

        // Taken off and dropped back on the same input: restored from the same source.
        dragTo(tileAt(0).getOutput(portOutput), centreIn(in1, host));
        tryVerify(() => in1.connected, TestSupport.waitMs);
        dragTo(in1, centreIn(in1, host));
        compare(connectionCount(), 1);
        compare(actionBlueprintModel.connections.getSource(1, portInput).sourceIndex, 0);

        // Dropped on an input of the source's own node: the wire stays removed.
        dragTo(in1, centreIn(tileAt(0).getInput(portInput), host));
        compare(connectionCount(), 0);
    }

    // A row without a property opens the information dialog about its input.
    function test_plainRowOpensInformation() {
        const tile = tileAt(0);
        let row = null;
        for (let i = 0; i < tile.fieldRepeater.count; ++i) {
            if (tile.fieldRepeater.itemAt(i).inputName === portInput)
                row = tile.fieldRepeater.itemAt(i);
        }
        verify(row !== null);
        mouseClick(row, row.width / 2, row.height / 2);
        tryCompare(ioInfoDialog, "opened", true, TestSupport.waitMs);
        compare(ioInfoDialog.input, true);
        compare(ioInfoDialog.fieldModel.input, portInput);
        compare(ioInfoDialog.title, "Информация о входе");
        ioInfoDialog.close();
        tryCompare(ioInfoDialog, "visible", false, TestSupport.waitMs);
    }

    // The header buttons are their icons, in the tool buttons' place, until the pointer comes
    // over an enabled tile; then they are the tool buttons themselves, which act on a click.
    function test_headerButtonsMadeOnHover() {
        // Tiles made under the pointer are hovered at once: these are made away from it.
        mouseMove(host, 1190, 790);
        buildGraph(3);
        const tile = tileAt(1);
        verify(!tile.buttonsMade);
        const place = tile.removeButton.mapToItem(host, 0, 0);
        compare(tile.removeButton.width, 48);
        compare(tile.removeButton.height, 48);
        compare(tile.removeButton.item.hovered, undefined);

        tile.enabled = false;
        mouseMove(host, place.x - 60, place.y + 24);
        wait(50);
        verify(!tile.buttonsMade);
        tile.enabled = true;
        mouseMove(host, place.x - 61, place.y + 24);
        tryVerify(() => tile.buttonsMade, TestSupport.waitMs);
        verify(tile.removeButton.item.hovered !== undefined);
        compare(tile.removeButton.mapToItem(host, 0, 0), place);
        compare(tile.removeButton.width, 48);
        compare(tile.helpButton.width, 48);
        // Only the tile under the pointer makes its buttons.
        verify(!tileAt(0).buttonsMade);
        verify(!tileAt(2).buttonsMade);

        mouseClick(host, place.x + 24, place.y + 24);
        tryCompare(tiles, "count", 2, TestSupport.waitMs);
        compare(actionBlueprintModel.rowCount(), 2);
    }

    // A disabled tile (a palette preview, a system blueprint) passes on no value change.
    function test_disabledTilePassesNoChange() {
        const tile = tileAt(0);
        valueSpy.target = tile;
        valueSpy.signalName = "propertyValueChanged";
        const row = tile.fieldRepeater.itemAt(0);
        row.propertyValueChanged("p", 1);
        compare(valueSpy.count, 1);
        tile.enabled = false;
        row.propertyValueChanged("p", 2);
        compare(valueSpy.count, 1);
        tile.enabled = true;
    }

    TextMetrics {
        id: nameMetrics

        font.pixelSize: 16
    }

    // A node type of the catalogue whose name is wider, or narrower, than `width` at the
    // header's font; empty when none is.
    function nodeTypeNamed(wider, width) {
        catalogue.blueprint = actionsListModel.availableNodesBlueprint;
        for (let row = 0; row < catalogue.rowCount(); ++row) {
            nameMetrics.text = String(roleOf(catalogue, row, Qt.UserRole + 2));
            if (nameMetrics.text !== "" && (wider ? nameMetrics.width > width
                                                  : nameMetrics.width < width))
                return roleOf(catalogue, row, Qt.UserRole + 5);
        }
        return "";
    }

    // A name too long for its header shows on one line, elided at the right, and whole in
    // the tooltip under the pointer; a name that fits has no tooltip.
    function test_nameElidedOnOneLine() {
        mouseMove(host, 1190, 790);
        const longType = nodeTypeNamed(true, 400);
        const shortType = nodeTypeNamed(false, 60);
        verify(longType !== "", "the catalogue has a node type of a long name");
        verify(shortType !== "", "the catalogue has a node type of a short name");
        actionBlueprintModel.blueprint = {"name": "Имена", "uid": "{6d1f1c4e-35a8-4c36-9d0e-2f3a7d1b0c02}",
                                          "system": false, "nodes": []};
        actionBlueprintModel.addNode(longType, 32, 64);
        actionBlueprintModel.addNode(shortType, 416, 64);
        tryCompare(tiles, "count", 2, TestSupport.waitMs);
        waitForRendering(host, TestSupport.waitMs);
        const longTile = tileAt(0);
        const shortTile = tileAt(1);
        const header = longTile.nodeHeader;
        nameMetrics.text = header.text;
        verify(nameMetrics.width > header.width, "the name is wider than its header");
        compare(header.lineCount, 1);
        verify(header.truncated);
        verify(header.height < 2 * nameMetrics.height);
        const area = header.children[0];
        const point = header.mapToItem(host, header.width / 2, header.height / 2);
        mouseMove(host, point.x, point.y);
        tryVerify(() => area.ToolTip.visible, TestSupport.waitMs);
        compare(area.ToolTip.text, header.text);
        mouseMove(host, 1190, 790);
        tryVerify(() => !area.ToolTip.visible, TestSupport.waitMs);

        const fitting = shortTile.nodeHeader;
        compare(fitting.lineCount, 1);
        verify(!fitting.truncated);
        verify(!fitting.children[0].enabled, "no tooltip for a name shown whole");
        verify(TestSupport.screenshot(host, "blueprint-tile-names"));
    }
}
