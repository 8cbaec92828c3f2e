import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import controls 1.0
import tiles 1.0

// A window of the client for the plan tiles' screen tests: a plan canvas with the image,
// button and indicator views over the client's models, wired as the plan screen wires them
// (the zones' view and the screen's zoom and menus are not part of this host).
ApplicationWindow {
    id: mainWindow

    // The plan part shown.
    property string uid: ""
    property alias shopCanvas: shopCanvas
    property alias imageItemsView: imageItemsView
    property alias buttonsView: buttonsView
    property alias indicatorsView: indicatorsView
    readonly property bool loaded: imageItemsView.loaded && buttonsView.loaded
                                   && indicatorsView.loaded

    function uidsOf(items) {
        return items.map(item => item.uid)
    }

    // One move call per kind for the whole selection.
    function moveSelectedByOffset(x, y) {
        buttonsListModel.moveButtonsByOffset(uidsOf(buttonsView.selectedItems), x, y)
        indicatorsListModel.moveIndicatorsByOffset(uidsOf(indicatorsView.selectedItems), x, y)
        imageItemsListModel.moveImageItemsByOffset(uidsOf(imageItemsView.selectedItems), x, y)
    }

    // The other selected tiles follow a dragged one on screen only.
    function dragSelectedByOffset(ignore, x, y) {
        for (const view of [buttonsView, indicatorsView, imageItemsView]) {
            for (const tile of view.selectedItems) {
                if (tile === ignore)
                    continue
                tile.externallyDragged = true
                tile.x = tile.model.x + x
                tile.y = tile.model.y + y
                tile.externallyDragged = false
            }
        }
    }

    function addButton(point) {
        buttonsListModel.addButton({ "partUid": uid, "width": 80, "height": 80,
                                     "onColor": "#2E7D32", "offColor": "#C62828",
                                     "x": point.x, "y": point.y }, newUids => {
            shopCanvas.deselectAll()
            buttonsView.select("uid", newUids[0])
        })
    }

    width: 1280
    height: 800
    visible: true
    title: "plan-tiles"
    Material.accent: Material.Blue

    GridCanvas {
        id: shopCanvas
        showGrid: shopController.isEditingEnabled

        GridTilesView {
            id: imageItemsView
            anchors.fill: parent
            model: imageItemsListModel
            uidRole: "partUid"
            allowedUids: mainWindow.uid
            delegate: ImageItemTile {
                id: imageTile
                z: model.onTop ? 3 : 1
                control.canvas: shopCanvas
                onGeometryChanged: rect => {
                    if (rect.width !== model.width || rect.height !== model.height)
                        imageItemsListModel.change(model.uid, { "x": rect.x, "y": rect.y,
                                                                "width": Math.max(rect.width, 64),
                                                                "height": Math.max(rect.height, 64) })
                    else if (rect.x !== model.x || rect.y !== model.y)
                        mainWindow.moveSelectedByOffset(rect.x - model.x, rect.y - model.y)
                }
                onDragged: (dx, dy) => mainWindow.dragSelectedByOffset(imageTile, dx, dy)
            }
        }

        GridTilesView {
            id: buttonsView
            anchors.fill: parent
            model: buttonsListModel
            uidRole: "partUid"
            allowedUids: mainWindow.uid
            delegate: ButtonTile {
                id: buttonTile
                x: model.x
                y: model.y
                width: model.width
                height: model.height
                z: 10
                name: model.name
                uid: model.uid
                partUid: model.partUid
                onColor: model.onColor
                offColor: model.offColor
                toggle: model.toggle
                visibility: model.visible
                pressHandlers: model.pressHandlers
                control.canvas: shopCanvas
                Binding { target: buttonTile; property: "x"; value: buttonTile.model.x }
                Binding { target: buttonTile; property: "y"; value: buttonTile.model.y }
                Binding { target: buttonTile; property: "width"; value: buttonTile.model.width }
                Binding { target: buttonTile; property: "height"; value: buttonTile.model.height }
                Binding { target: buttonTile; property: "active"; value: !!buttonTile.model.state }
                onGeometryChanged: rect => {
                    if (rect.width !== model.width || rect.height !== model.height)
                        buttonsListModel.changeButtonGeometry(model.uid, rect.x, rect.y,
                                                              rect.width, rect.height)
                    else if (rect.x !== model.x || rect.y !== model.y)
                        mainWindow.moveSelectedByOffset(rect.x - model.x, rect.y - model.y)
                }
                onDragged: (dx, dy) => mainWindow.dragSelectedByOffset(buttonTile, dx, dy)
            }
        }

        GridTilesView {
            id: indicatorsView
            anchors.fill: parent
            model: indicatorsListModel
            uidRole: "partUid"
            allowedUids: mainWindow.uid
            delegate: IndicatorTile {
                id: indicatorTile
                x: model.x
                y: model.y
                width: model.width
                height: model.height
                z: 5
                uid: model.uid
                label: model.label
                iconColor: model.iconColor
                textColor: model.textColor
                icon: model.icon
                text: model.text
                indicatorType: model.indicatorType
                visibility: model.visible
                horizontalAlignment: model.horizontalAlignment
                control.canvas: shopCanvas
                Binding { target: indicatorTile; property: "x"; value: indicatorTile.model.x }
                Binding { target: indicatorTile; property: "y"; value: indicatorTile.model.y }
                Binding { target: indicatorTile; property: "width"; value: indicatorTile.model.width }
                Binding { target: indicatorTile; property: "height"; value: indicatorTile.model.height }
                onGeometryChanged: rect => {
                    if (rect.width !== model.width || rect.height !== model.height)
                        indicatorsListModel.changeIndicator({ "uid": model.uid, "x": rect.x,
                                                              "y": rect.y, "width": rect.width,
                                                              "height": rect.height })
                    else if (rect.x !== model.x || rect.y !== model.y)
                        mainWindow.moveSelectedByOffset(rect.x - model.x, rect.y - model.y)
                }
                onDragged: (dx, dy) => mainWindow.dragSelectedByOffset(indicatorTile, dx, dy)
            }
        }
    }
}
