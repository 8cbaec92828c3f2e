pragma Singleton
import QtQuick

// The plan grid: its step, the base tile size and the snapping every tile release, new item
// and dropped node goes through.
QtObject {
    readonly property real baseGridSize: 16
    readonly property real baseTileSize: baseGridSize * 6

    // A remainder of at most half a step goes down, a larger one up; a negative result is
    // one cell, so nothing snaps off the canvas's top or left edge.
    function snapValue(value, gridSize) {
        const remainder = value % gridSize
        const snapped = remainder <= gridSize / 2 ? value - remainder
                                                  : value + (gridSize - remainder)
        return snapped < 0 ? gridSize : snapped
    }

    function snapPosToGrid(x, y, gridSize) {
        return Qt.point(snapValue(x, gridSize), snapValue(y, gridSize))
    }

    // Snaps the rectangle of anything with writable x, y, width and height, writes it back in
    // that order and returns it; no side ends below two cells.
    function snapToGrid(item, gridSize) {
        const position = snapPosToGrid(item.x, item.y, gridSize)
        const size = snapPosToGrid(item.width, item.height, gridSize)
        let width = size.x
        let height = size.y
        item.x = position.x
        item.y = position.y
        if (width < 2 * gridSize)
            width = 2 * gridSize
        if (height < 2 * gridSize)
            height = 2 * gridSize
        item.width = width
        item.height = height
        return Qt.rect(position.x, position.y, width, height)
    }
}
