import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import controls 1.0
import tiles 1.0

// A window of the client for the zone tiles' screen tests: a plan canvas with the zones view
// over the client's zones model, wired as the plan screen wires it (the other plan items, the
// zoom and the menus are not part of this host), and the main window's bold label face.
ApplicationWindow {
    id: mainWindow

    // The plan part shown.
    property string uid: ""
    property alias shopCanvas: shopCanvas
    property alias zonesView: zonesView
    readonly property bool loaded: zonesView.loaded

    function uidsOf(items) {
        return items.map(item => item.uid)
    }

    width: 1280
    height: 800
    visible: true
    title: "zone-shapes"
    Material.accent: Material.Blue

    FontLoader {
        id: gothamProBold
        source: "qrc:/fonts/GothamPro/GothamProBold.ttf"
    }

    GridCanvas {
        id: shopCanvas
        showGrid: shopController.isEditingEnabled

        GridTilesView {
            id: zonesView
            anchors.fill: parent
            model: zonesListModel
            uidRole: "partUid"
            allowedUids: mainWindow.uid
            delegate: ZoneTile {
                id: zoneTile
                z: 2
                control.canvas: shopCanvas
                onGeometryChanged: rect => {
                    if (rect.width !== model.width || rect.height !== model.height)
                        zonesListModel.changeZoneGeometry(model.uid, rect.x, rect.y, rect.width,
                                                          rect.height)
                    else if (rect.x !== model.x || rect.y !== model.y)
                        zonesListModel.moveZonesByOffset(mainWindow.uidsOf(zonesView.selectedItems),
                                                         rect.x - model.x, rect.y - model.y)
                }
                // The other selected zones follow on screen only.
                onDragged: (dx, dy) => {
                    for (const tile of zonesView.selectedItems) {
                        if (tile === zoneTile)
                            continue
                        tile.externallyDragged = true
                        tile.x = tile.model.x + dx
                        tile.y = tile.model.y + dy
                        tile.externallyDragged = false
                    }
                }
            }
        }
    }
}
