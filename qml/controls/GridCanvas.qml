import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import VuraroduRozovedo as EM
import controls
import tiles 1.0

// The drawing surface of a plan: background, tiled grid picture and one common tile layer.
// The tile views declared as its children are found by object name; the canvas adds up their
// selections and runs edit and remove over all of them.
Item {
    id: canvas
    objectName: "GridCanvas"

    property int gridSize: TilesJS.baseGridSize
    property string gridImage: "qrc:/images/grid_32px.png"
    property bool showGrid: true
    property alias background: backgroundRect.color
    property var views: []
    property alias grid: gridImageItem
    property alias tilesParent: tilesLayer
    readonly property alias tilesCuller: culler
    readonly property bool removePossible: removeVisible
    readonly property bool editPossible: editVisible
    readonly property alias removeDialog: removeDialog

    // Changed only by the views' selection notifications.
    property bool editVisible: false
    property bool removeVisible: false

    function countSelection() {
        let sum = 0
        for (const view of views)
            sum += view.selectedCount
        removeVisible = sum > 0
        editVisible = sum === 1
    }

    function maxZ() {
        let highest = 0
        for (let i = 0; i < children.length; ++i)
            highest = Math.max(highest, children[i].z)
        return highest
    }

    function hasSelected() {
        return views.some(view => view.hasSelected)
    }

    function deselectAll() {
        for (const view of views) {
            if (view.hasSelected)
                view.deselectAll()
        }
    }

    function editSelected() {
        for (const view of views) {
            if (view.hasSelected)
                view.edit(view.selectedItems)
        }
    }

    function removeSelected() {
        removeDialog.open()
    }

    width: 4096
    height: 4096
    transformOrigin: Item.TopLeft

    onChildrenChanged: {
        for (const view of views)
            view.selectedCountChanged.disconnect(countSelection)
        const found = []
        for (let i = 0; i < children.length; ++i) {
            if (children[i].objectName === "GridTilesView")
                found.push(children[i])
        }
        views = found
    }
    onViewsChanged: {
        for (const view of views)
            view.selectedCountChanged.connect(countSelection)
    }

    Rectangle {
        id: backgroundRect
        anchors.fill: parent
        z: -10
        color: canvas.Material.theme === Material.Light
               ? (canvas.showGrid ? "#ced8f7" : "#edf0f3")
               : (canvas.showGrid ? "#2C509E" : "#77787A")

        Behavior on color {
            ColorAnimation { duration: 200 }
        }
    }

    Image {
        id: gridImageItem
        anchors.fill: parent
        source: canvas.gridImage
        fillMode: Image.Tile
        horizontalAlignment: Image.AlignLeft
        verticalAlignment: Image.AlignTop
        opacity: 0.5
        visible: canvas.showGrid
    }

    Item {
        id: tilesLayer
        objectName: "tilesLayer"
        anchors.fill: parent
        z: 2
    }

    // Only the tiles in the window's view of the canvas are drawn: a large plan pans and
    // zooms at the cost of what shows.
    ViewportCuller {
        id: culler
        objectName: "tilesCuller"
        target: tilesLayer
    }

    EM.Dialog {
        id: removeDialog
        objectName: "removeSelectedDialog"

        height: 128
        implicitWidth: 320
        positiveButtonText: qsTr("Удалить")
        negativeButtonText: qsTr("Отмена")
        acceptCallback: function() {
            for (const view of canvas.views) {
                if (view.hasSelected)
                    view.remove(view.selectedItems)
            }
        }

        Controls.Label {
            text: qsTr("Удалить выделенные объекты?")
            wrapMode: Text.Wrap
        }
    }
}
