import QtQuick
import VuraroduRozovedo as EM
import ActionBlueprintListModel 1.0
import controls
import blueprints

// The baseline of the benchmark: the editor's canvas, node model and curves, but each node a
// plain rectangle with one Text per field, the curves ending on those texts.
Item {
    id: display

    property string uid: ""
    property alias grid: canvas
    readonly property alias nodesView: nodesView
    readonly property alias connectionsRepeater: connectionsRepeater

    function tileAt(row) {
        const view = nodesView.view;
        return view && row >= 0 && row < view.count ? view.itemAt(row) : null;
    }

    function fieldOf(tile, key, name) {
        if (!tile)
            return null;
        for (let i = 0; i < tile.fieldRepeater.count; ++i) {
            const text = tile.fieldRepeater.itemAt(i);
            if (text && text.modelData[key] === name)
                return text;
        }
        return null;
    }

    function portCentre(tile, field) {
        return tile && field ? field.mapToItem(tile, field.width / 2, field.height / 2) : Qt.point(0, 0);
    }

    width: canvas.width
    height: canvas.height

    EM.ModelItemObserver {
        sourceModel: actionsListModel
        followRoleName: "uid"
        followValue: display.uid
        followItemAfterSort: true
        onItemChanged: if (item) actionBlueprintModel.blueprint = item
    }

    ActionBlueprintListModel {
        id: actionBlueprintModel
    }

    GridCanvas {
        id: canvas

        width: 4096 * 8
        height: 4096 * 8

        GridTilesView {
            id: nodesView

            model: actionBlueprintModel
            filterEnabled: false
            delegate: Rectangle {
                id: tile

                required property var model
                required property int index
                readonly property alias fieldRepeater: fieldRepeater

                objectName: "tile"
                x: model.x
                y: model.y
                z: 2
                width: 256
                height: column.implicitHeight + 16
                color: "white"
                border.color: "#9e9e9e"

                MouseArea {
                    anchors.fill: parent
                    drag.target: tile
                }

                Column {
                    id: column

                    x: 8
                    y: 8
                    width: parent.width - 16

                    Text {
                        width: parent.width
                        text: tile.model.name
                    }
                    Repeater {
                        id: fieldRepeater

                        model: tile.model.fields

                        Text {
                            required property var modelData

                            width: column.width
                            height: 48
                            verticalAlignment: Text.AlignVCenter
                            text: modelData.description ? modelData.description
                                                        : (modelData.input ? modelData.input : (modelData.output ?? ""))
                        }
                    }
                }
            }
        }

        Repeater {
            id: connectionsRepeater

            parent: canvas.tilesParent
            model: actionBlueprintModel.connections

            BlueprintConnection {
                required property int sourceIndex
                required property int destinationIndex
                required property string sourceOutput
                required property string destinationInput
                readonly property Item sourceTile: nodesView.revision >= 0 && nodesView.view
                                                   && nodesView.view.count >= 0
                                                   ? display.tileAt(sourceIndex) : null
                readonly property Item destinationTile: nodesView.revision >= 0 && nodesView.view
                                                        && nodesView.view.count >= 0
                                                        ? display.tileAt(destinationIndex) : null

                objectName: "connection"
                visible: sourceTile !== null && destinationTile !== null
                z: 1
                sourceNode: sourceTile
                destinationNode: destinationTile
                sourceOffset: display.portCentre(sourceTile, display.fieldOf(sourceTile, "output", sourceOutput))
                destinationOffset: display.portCentre(destinationTile,
                                                      display.fieldOf(destinationTile, "input", destinationInput))
            }
        }
    }
}
