import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import Fluid.Controls as FluidControls
import colors 1.0

// A panel button on a plan. Operated, a release sends the inverted state and the tile shows
// the new one only when the server publishes it; in edit mode the tile control lies over the
// button and selects, drags and resizes the tile instead.
Tile {
    id: tile
    objectName: "buttonTile"

    required property var model
    property string partUid: ""
    property bool toggle: false
    property bool active: false
    property string name: qsTr("Кнопка")
    property color onColor: Colors.green
    property color offColor: Colors.red
    property var pressHandlers: null
    property bool visibility: true
    property alias control: tileControl

    readonly property bool editing: shopController.isEditingEnabled

    signal geometryChanged(var rect)
    signal dragged(real dx, real dy)

    function shifted(color) {
        return FluidControls.Color.isDarkColor(color) ? Qt.lighter(color, 1.1)
                                                      : Qt.darker(color, 1.1)
    }

    width: TilesJS.baseGridSize * 4
    height: TilesJS.baseGridSize * 4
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
        objectName: "buttonTileFace"

        anchors.fill: parent
        asynchronous: tileControl.canvas !== null && !tile.inView

        sourceComponent: Item {
            anchors.fill: parent

            // The shadow of the button's elevation: the three box shadows of the Material
            // elevation effect, drawn straight under the face. The effect as a layer's effect
            // drew them through two offscreen textures per button (its own layer 200 pixels
            // wider than the button), hundreds on a plan, for the same pixels.
            Item {
                id: shadow
                objectName: "buttonTileShadow"

                // The table of the Material elevation effect, to the elevation a pressed
                // Material button takes.
                readonly property var shadows: [
                    [{ offset: 0, blur: 0, spread: 0 }, { offset: 0, blur: 0, spread: 0 },
                     { offset: 0, blur: 0, spread: 0 }],
                    [{ offset: 1, blur: 3, spread: 0 }, { offset: 1, blur: 1, spread: 0 },
                     { offset: 2, blur: 1, spread: -1 }],
                    [{ offset: 1, blur: 5, spread: 0 }, { offset: 2, blur: 2, spread: 0 },
                     { offset: 3, blur: 1, spread: -2 }],
                    [{ offset: 1, blur: 8, spread: 0 }, { offset: 3, blur: 4, spread: 0 },
                     { offset: 3, blur: 3, spread: -2 }],
                    [{ offset: 2, blur: 4, spread: -1 }, { offset: 4, blur: 5, spread: 0 },
                     { offset: 1, blur: 10, spread: 0 }],
                    [{ offset: 3, blur: 5, spread: -1 }, { offset: 5, blur: 8, spread: 0 },
                     { offset: 1, blur: 14, spread: 0 }],
                    [{ offset: 3, blur: 5, spread: -1 }, { offset: 6, blur: 10, spread: 0 },
                     { offset: 1, blur: 18, spread: 0 }],
                    [{ offset: 4, blur: 5, spread: -2 }, { offset: 7, blur: 10, spread: 1 },
                     { offset: 2, blur: 16, spread: 1 }],
                    [{ offset: 5, blur: 5, spread: -3 }, { offset: 8, blur: 10, spread: 1 },
                     { offset: 3, blur: 14, spread: 2 }]
                ]
                readonly property var shadow: shadows[Math.max(0, Math.min(button.Material.elevation,
                                                                           shadows.length - 1))]
                // What the shadows are cast by: the button's round face.
                readonly property real radius: button.radius

                anchors.fill: parent
                visible: button.visible && button.enabled && button.backgroundColor.a > 0
                         && !button.flat

                BoxShadow {
                    offsetY: shadow.shadow[0].offset
                    blurRadius: shadow.shadow[0].blur
                    spreadRadius: shadow.shadow[0].spread
                    color: Qt.rgba(0, 0, 0, 0.2)
                    source: shadow
                }
                BoxShadow {
                    offsetY: shadow.shadow[1].offset
                    blurRadius: shadow.shadow[1].blur
                    spreadRadius: shadow.shadow[1].spread
                    color: Qt.rgba(0, 0, 0, 0.14)
                    source: shadow
                }
                BoxShadow {
                    offsetY: shadow.shadow[2].offset
                    blurRadius: shadow.shadow[2].blur
                    spreadRadius: shadow.shadow[2].spread
                    color: Qt.rgba(0, 0, 0, 0.12)
                    source: shadow
                }
            }

            RoundButton {
                id: button
                objectName: "buttonTileButton"

                readonly property color staticBackground: {
                    if (tile.active)
                        return pressed ? tile.shifted(tile.onColor) : tile.onColor
                    if (!pressed)
                        return tile.offColor
                    // A momentary button shows what holding it does.
                    return tile.toggle ? tile.shifted(tile.offColor) : tile.onColor
                }
                property color backgroundColor: staticBackground
                property color foregroundColor: FluidControls.Color.isDarkColor(staticBackground)
                                                ? Qt.rgba(1, 1, 1, 1) : Qt.rgba(0, 0, 0, 0.866667)

                anchors.fill: parent
                text: tile.name
                antialiasing: true
                smooth: true
                visible: tile.editing || tile.visibility
                opacity: tile.editing && !tile.visibility ? 0.5 : 1
                Material.elevation: 1
                Material.background: backgroundColor
                Material.foreground: foregroundColor

                Behavior on backgroundColor {
                    ColorAnimation { duration: 100 }
                }
                Behavior on foregroundColor {
                    ColorAnimation { duration: 100 }
                }

                // The name wraps and shrinks to fit the round face instead of being cut short: plan
                // buttons are small, and their names often long.
                contentItem: Text {
                    objectName: "buttonTileText"

                    text: button.text
                    font.family: button.font.family
                    font.weight: button.font.weight
                    font.pixelSize: button.font.pixelSize
                    fontSizeMode: Text.Fit
                    minimumPixelSize: 8
                    wrapMode: Text.WordWrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: button.foregroundColor
                }

                background: Rectangle {
                    radius: button.radius
                    color: button.Material.buttonColor

                    Rectangle {
                        width: parent.width
                        height: parent.height
                        radius: button.radius
                        visible: button.enabled && (button.hovered || button.visualFocus)
                        color: button.Material.rippleColor
                    }
                    Rectangle {
                        width: parent.width
                        height: parent.height
                        radius: button.radius
                        visible: button.down
                        color: button.Material.rippleColor
                    }
                }

                // The state changes only when the server publishes it.
                onReleased: buttonsListModel.setButtonState(tile.uid, tile.active ? 0 : 1)
            }
        }
    }

    TileControl {
        id: tileControl
        objectName: "tileControl"

        enabled: tile.editing
        editable: tile.editing
        visible: enabled
        onChanged: rect => tile.geometryChanged(rect)
    }
}
