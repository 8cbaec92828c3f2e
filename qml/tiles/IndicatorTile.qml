import QtQuick
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls

// An indicator on a plan: an optional icon at the left and its text shrunk to fit the rest,
// in the indicator's colours and opacity; framed and editable through its tile control in
// edit mode.
Tile {
    id: tile
    objectName: "indicatorTile"

    required property var model
    property string text: ""
    property string label: ""
    property int indicatorType: 0
    property string icon: ""
    property color textColor: "#000000"
    property color iconColor: Material.iconColor
    property bool visibility: true
    property int horizontalAlignment: 0
    property alias control: tileControl

    readonly property bool editing: shopController.isEditingEnabled
    readonly property real rowOpacity: model && model.opacity !== undefined ? model.opacity : 1

    signal geometryChanged(var rect)
    signal dragged(real dx, real dy)

    width: TilesJS.baseGridSize * 10
    height: TilesJS.baseGridSize * 5
    visible: editing || visibility
    // In edit mode every indicator shows, at half opacity or more.
    opacity: Math.max(rowOpacity, editing ? 0.5 : 0)
    enableAnimations: !tileControl.activeResize && !tileControl.dragged && !externallyDragged

    onXChanged: {
        if (tileControl.dragged)
            dragged(x - model.x, y - model.y)
    }
    onYChanged: {
        if (tileControl.dragged)
            dragged(x - model.x, y - model.y)
    }

    // The face is made at once where the tile shows or stands off a plan; on a plan, a tile
    // out of view makes it between frames, so a part of hundreds of tiles opens in the time
    // of those it shows.
    Loader {
        id: face
        objectName: "indicatorTileFace"

        anchors.fill: parent
        asynchronous: tileControl.canvas !== null && !tile.inView

        sourceComponent: Item {
            anchors.fill: parent

            Rectangle {
                objectName: "indicatorFrame"
                anchors.fill: parent
                visible: tile.editing
                color: Qt.rgba(1, 1, 1, 1)
                border.width: 2
                border.color: Material.color(Material.Blue, Material.Shade500)
                opacity: 0.5
            }

            FluidControls.Icon {
                id: iconItem
                objectName: "indicatorIcon"

                readonly property real side: tile.icon !== "" ? Math.min(tile.height, tile.width) : 0

                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: side
                height: side
                size: side
                color: tile.iconColor
                visible: tile.icon !== ""
                source: tile.icon !== "" ? FluidControls.Utils.iconUrl(tile.icon) : ""
            }

            Text {
                id: textItem
                objectName: "indicatorText"

                anchors.left: iconItem.right
                anchors.leftMargin: iconItem.visible ? 16 : 0
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                text: tile.text
                color: tile.textColor
                // The main window's font loader, where the tile is shown inside it.
                font.family: typeof gothamProBold !== "undefined" && gothamProBold
                             ? gothamProBold.name : Qt.application.font.family
                font.pixelSize: 48
                fontSizeMode: Text.Fit
                minimumPixelSize: 8
                wrapMode: Text.Wrap
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: [Text.AlignLeft, Text.AlignRight, Text.AlignHCenter,
                                      Text.AlignJustify][tile.horizontalAlignment] ?? Text.AlignLeft
                antialiasing: true
                visible: width > 16
            }
        }
    }

    TileControl {
        id: tileControl
        objectName: "tileControl"

        enabled: tile.editing
        onChanged: rect => tile.geometryChanged(rect)
    }
}
