import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import controls 1.0
import tiles 1.0

// The plan view of the benchmark: the canvas with its four views (zones, pictures, buttons,
// indicators) over the client's models, in a 1280 × 800 window, with a pan and a zoom that
// the harness starts and stops.
ApplicationWindow {
    id: mainWindow

    property string uid: ""
    readonly property bool loaded: zonesView.loaded && imageItemsView.loaded
                                   && buttonsView.loaded && indicatorsView.loaded
    readonly property int tileCount: (zonesView.view ? zonesView.view.count : 0)
                                     + (imageItemsView.view ? imageItemsView.view.count : 0)
                                     + (buttonsView.view ? buttonsView.view.count : 0)
                                     + (indicatorsView.view ? indicatorsView.view.count : 0)
    readonly property real minimumScale: width / shopCanvas.width
    property bool panning: false
    property bool zooming: false

    width: 1280
    height: 800
    visible: true
    title: "plan view"
    Material.accent: Material.Blue

    FontLoader {
        id: gothamProBold
        source: "qrc:/fonts/GothamPro/GothamProBold.ttf"
    }

    // At scale 1 the canvas slides across the part's zones and back.
    SequentialAnimation {
        running: mainWindow.panning
        loops: Animation.Infinite
        onStopped: shopCanvas.x = 0
        NumberAnimation { target: shopCanvas; property: "x"; from: 0; to: -1600; duration: 2500 }
        NumberAnimation { target: shopCanvas; property: "x"; from: -1600; to: 0; duration: 2500 }
    }
    // From the whole canvas in view to scale 1 and back.
    SequentialAnimation {
        running: mainWindow.zooming
        loops: Animation.Infinite
        onStopped: shopCanvas.scale = 1
        NumberAnimation { target: shopCanvas; property: "scale"; from: mainWindow.minimumScale; to: 1; duration: 2500 }
        NumberAnimation { target: shopCanvas; property: "scale"; from: 1; to: mainWindow.minimumScale; duration: 2500 }
    }

    GridCanvas {
        id: shopCanvas
        showGrid: false

        GridTilesView {
            id: imageItemsView
            anchors.fill: parent
            model: imageItemsListModel
            uidRole: "partUid"
            allowedUids: mainWindow.uid
            delegate: ImageItemTile {
                z: model.onTop ? 3 : 1
                control.canvas: shopCanvas
            }
        }

        GridTilesView {
            id: zonesView
            anchors.fill: parent
            model: zonesListModel
            uidRole: "partUid"
            allowedUids: mainWindow.uid
            delegate: ZoneTile {
                z: 2
                control.canvas: shopCanvas
            }
        }

        GridTilesView {
            id: buttonsView
            anchors.fill: parent
            model: buttonsListModel
            uidRole: "partUid"
            allowedUids: mainWindow.uid
            delegate: ButtonTile {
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
            }
        }

        GridTilesView {
            id: indicatorsView
            anchors.fill: parent
            model: indicatorsListModel
            uidRole: "partUid"
            allowedUids: mainWindow.uid
            delegate: IndicatorTile {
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
            }
        }
    }
}
