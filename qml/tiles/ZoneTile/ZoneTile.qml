import QtQuick
import Fluid.Controls as FLC
import ZonesListModel 1.0
import tiles

// One zone on a plan: its place, size and turn come from the zone row, its power and mode pick
// the label colour, and its shape picks the view. Outside plan editing a press counts only
// inside the drawn shape, so a zone's empty corners let presses through to what lies below.
Tile {
    id: item

    required property var model
    property bool manual: model.manual
    // An int, so a fractional power is cut to its whole part on assignment.
    property int powerPercent: model.power
    property string name: model.name
    property alias control: tileControl

    readonly property color darkColor: "#313c43"
    // A zone none of whose devices reports a power has nothing to switch: it is drawn in a
    // neutral colour with its name and without a figure, where the power's 100 % would read
    // as a zone switched on.
    readonly property bool switchless: model.hasPower === false
    readonly property color zoneColor: switchless && !model.hasCustomColor
                                       ? Qt.rgba(0.74, 0.74, 0.74, 0.6) : model.color
    readonly property string zoneInfoText: {
        const text = model.statusText ?? ""
        return switchless && text === String(model.power) + "%" ? "" : text
    }
    readonly property bool customColorIsDark: !!model.hasCustomColor
                                              && FLC.Color.isDarkColor(model.color)
    readonly property bool shouldUseLightText: model.hasCustomColor
                                               ? customColorIsDark
                                               : powerPercent < 40 && powerPercent !== 0
    readonly property color textColor: {
        const white = Qt.rgba(1, 1, 1, 1)
        const black = Qt.rgba(0, 0, 0, 1)
        if (model.hasCustomColor)
            return customColorIsDark ? white : darkColor
        if (powerPercent === 0)
            return manual ? black : darkColor
        if (powerPercent >= 1 && powerPercent <= 39)
            return white
        if (powerPercent >= 40 && powerPercent <= 59)
            return manual ? white : darkColor
        return manual ? black : darkColor
    }

    // The settled rectangle at the end of a move or resize, in plan coordinates.
    signal geometryChanged(var rect)
    // While dragged: the offset from the position stored in the row.
    signal dragged(real dx, real dy)

    uid: model.uid
    width: model.width
    height: model.height
    enableAnimations: !tileControl.activeResize && !tileControl.dragged && !item.externallyDragged
    transformOrigin: Item.TopLeft
    rotation: model.shapeParameters?.rotation ?? 0
    objectName: "zoneTile"

    // The control assigns the geometry directly while it moves or resizes the tile; these take
    // the row's values again whenever the server has stored new ones.
    Binding { target: item; property: "x"; value: item.model.x }
    Binding { target: item; property: "y"; value: item.model.y }
    Binding { target: item; property: "width"; value: item.model.width }
    Binding { target: item; property: "height"; value: item.model.height }

    onXChanged: {
        if (tileControl.dragged)
            dragged(x - model.x, y - model.y)
    }
    onYChanged: {
        if (tileControl.dragged)
            dragged(x - model.x, y - model.y)
    }

    // The loader is the context object of the view it makes: the view reads these by their
    // bare names.
    Loader {
        id: loader
        objectName: "zoneViewLoader"

        readonly property var model: item.model
        readonly property color textColor: item.textColor
        readonly property bool shouldUseLightText: item.shouldUseLightText
        readonly property bool switchless: item.switchless
        readonly property color zoneColor: item.zoneColor
        readonly property string zoneInfoText: item.zoneInfoText

        anchors.fill: parent
        // On a plan the zones in view (those the canvas's culler draws) make their view at
        // once, the others between frames: a part of hundreds of zones opens in the time of
        // those it shows, and a zone that comes into view before its turn is made then.
        asynchronous: tileControl.canvas !== null && !item.inView
        // The view by its file rather than by a component of the tile: a component declared
        // in the tile is an object of every zone, four of them for the one view it shows.
        source: {
            switch (item.model.shape) {
            case ZonesListModel.ShapeRectangle:
                return "ZoneRectangleView.qml"
            case ZonesListModel.ShapeTriangle:
                return "ZoneTriangleView.qml"
            case ZonesListModel.ShapeDot:
                return "ZonePointView.qml"
            case ZonesListModel.ShapeNone:
                return ""
            case ZonesListModel.ShapeImage:
                return String(item.model.imageUrl ?? "") === "" ? "ZoneRectangleView.qml"
                                                                : "ZoneImageView.qml"
            default:
                return "ZoneRectangleView.qml"
            }
        }
    }

    TileControl {
        id: tileControl
        objectName: "tileControl"

        editable: shopController.isEditingEnabled
        containmentMask: loader.item && !editable ? loader.item : null
        onChanged: snappedObject => item.geometryChanged(snappedObject)
    }
}
