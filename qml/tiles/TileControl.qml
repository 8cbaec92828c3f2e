import QtQuick
import QtQml.Models

// The overlay that selects, drags and resizes the tile it is placed in (its parent), and puts
// the result on the grid at the release. The drag is computed from pointer offsets turned by
// the tile's rotation: MouseArea's own drag goes wrong on a canvas turned by an oblique angle.
Item {
    id: control

    readonly property Item tile: parent
    readonly property alias dragged: mainMouseArea.dragActive
    property real buttonWidth: Math.min(tile ? tile.width / 2 : 0, 32)
    property real buttonHeight: Math.min(tile ? tile.height / 2 : 0, 32)
    property bool selected: tile && tile.DelegateModel.inSelected !== undefined
                            ? tile.DelegateModel.inSelected : false
    property bool editable: true
    property bool enableResizing: true
    property bool enableSnapping: (parentRotation % 90) === 0
    property Item canvas: null
    property bool wasChanged: false
    property bool activeResize: false
    property real parentRotation: tile ? tile.rotation : 0
    property real minimumWidth: minimumSize
    property real minimumHeight: minimumSize
    property real minimumSize: TilesJS.baseGridSize * 2
    readonly property real canvasWidth: canvas ? canvas.width : 4096
    readonly property real canvasHeight: canvas ? canvas.height : 4096

    readonly property real angle: parentRotation * Math.PI / 180

    signal changed(var snappedObject)
    signal changeSelected(bool selected)

    // The tile's geometry when a handle was pressed, which a cancelled resize goes back to.
    property rect resizeStart: Qt.rect(0, 0, 0, 0)

    function beginResize() {
        resizeStart = Qt.rect(tile.x, tile.y, tile.width, tile.height)
        activeResize = true
        wasChanged = true
    }

    // A handle whose press was taken away (hidden, disabled, grabbed by another item) stores
    // nothing: the tile shows its size and place again and the next release changes nothing.
    function cancelResize() {
        if (activeResize) {
            tile.x = resizeStart.x
            tile.y = resizeStart.y
            tile.width = resizeStart.width
            tile.height = resizeStart.height
        }
        activeResize = false
        wasChanged = false
    }

    function handleMouseRelease(mouse) {
        activeResize = false
        if (editable && enabled && wasChanged) {
            let snapped = Qt.rect(tile.x, tile.y, tile.width, tile.height)
            let snap = enableSnapping
            if (mouse.modifiers & Qt.ControlModifier)
                snap = !snap
            if (snap) {
                if (enableResizing) {
                    snapped = TilesJS.snapToGrid(tile, TilesJS.baseGridSize)
                } else {
                    const position = TilesJS.snapPosToGrid(tile.x, tile.y, TilesJS.baseGridSize)
                    tile.x = position.x
                    tile.y = position.y
                    snapped = Qt.rect(position.x, position.y, tile.width, tile.height)
                }
            }
            changed(snapped)
        }
        wasChanged = false
    }

    anchors.fill: parent
    focus: selected

    onChangeSelected: newSelected => {
        if (tile && tile.DelegateModel.inSelected !== undefined)
            tile.DelegateModel.inSelected = newSelected
    }
    // Leaving edit mode deselects the tiles whose control follows it.
    onEnabledChanged: {
        if (!enabled)
            changeSelected(false)
    }

    MouseArea {
        id: mainMouseArea
        objectName: "tileControlArea"

        property vector2d pressPoint: Qt.vector2d(0, 0)
        property bool dragActive: false
        property int dragThreshold: 1
        property bool heldLong: false
        // The tile's place at the press.
        property point dragStart: Qt.point(0, 0)

        anchors.fill: parent
        preventStealing: dragActive
        // The control's own hit test, so that a mask its user sets limits the presses.
        containmentMask: control

        onPressed: mouse => {
            pressPoint = Qt.vector2d(mouse.x, mouse.y)
            dragStart = Qt.point(control.tile.x, control.tile.y)
            heldLong = false
            mouse.accepted = true
        }
        onPressAndHold: heldLong = true
        onPositionChanged: mouse => {
            mouse.accepted = true
            if (!control.selected || !control.editable)
                return
            const dx = mouse.x - pressPoint.x
            const dy = mouse.y - pressPoint.y
            const cos = Math.cos(control.angle)
            const sin = Math.sin(control.angle)
            const deltaX = dx * cos - dy * sin
            const deltaY = dx * sin + dy * cos
            if (!dragActive && Math.sqrt(deltaX * deltaX + deltaY * deltaY) > dragThreshold) {
                dragActive = true
                control.wasChanged = true
            }
            if (!dragActive)
                return
            let x = control.tile.x + deltaX
            if (x < 0)
                x = 0
            else if (x + control.width > control.canvasWidth)
                x = control.canvasWidth - control.width
            let y = control.tile.y + deltaY
            if (y < 0)
                y = 0
            else if (y + control.height > control.canvasHeight)
                y = control.canvasHeight - control.height
            control.tile.x = x
            control.tile.y = y
        }
        onReleased: mouse => {
            if (!heldLong && !dragActive && contains(Qt.point(mouse.x, mouse.y)))
                control.changeSelected(!control.selected)
            dragActive = false
            control.handleMouseRelease(mouse)
        }
        // A drag whose press was taken away (a popup that grabs the pointer) stores nothing:
        // the tile goes back to where it was, while still dragged, so that the items moved
        // along with it follow it back.
        onCanceled: {
            if (dragActive) {
                control.tile.x = dragStart.x
                control.tile.y = dragStart.y
            }
            dragActive = false
            control.activeResize = false
            control.wasChanged = false
        }
    }

    Item {
        id: anchorsGroup
        objectName: "tileControlHandles"

        anchors.fill: parent
        visible: control.selected && control.enableResizing && control.editable

        // The handles are made the first time they show and then kept, only hidden: a plan
        // has hundreds of tiles, of which few are ever resized, and a handle hidden while
        // pressed still cancels its resize.
        onVisibleChanged: {
            if (visible)
                handlesLoader.active = true
        }
        Component.onCompleted: {
            if (visible)
                handlesLoader.active = true
        }

        Loader {
            id: handlesLoader

            anchors.fill: parent
            active: false

            sourceComponent: Item {
                anchors.fill: parent

                ControlAnchor {
                    objectName: "leftHandle"
                    x: -width / 2
                    anchors.verticalCenter: parent.verticalCenter
                    width: control.buttonWidth
                    height: control.buttonHeight

                    MouseArea {
                        property real pressedX: 0

                        anchors.fill: parent
                        enabled: anchorsGroup.visible
                        preventStealing: true
                        propagateComposedEvents: false
                        onPressed: mouse => {
                            pressedX = mouse.x
                            control.beginResize()
                            mouse.accepted = true
                        }
                        onPositionChanged: mouse => {
                            const tile = control.tile
                            const d = (mouse.x - pressedX) / 2
                            let width = tile.width - d
                            let x = tile.x + Math.cos(control.angle) * d
                            let y = tile.y + Math.sin(control.angle) * d
                            if (width < control.minimumWidth)
                                width = control.minimumWidth
                            if (x < 0) {
                                x = 0
                                width = tile.width
                            }
                            if (y < 0)
                                y = 0
                            tile.width = width
                            tile.x = x
                            tile.y = y
                            mouse.accepted = true
                        }
                        onReleased: mouse => control.handleMouseRelease(mouse)
                        onCanceled: control.cancelResize()
                    }
                }

                ControlAnchor {
                    objectName: "rightHandle"
                    x: parent.width - width / 2
                    anchors.verticalCenter: parent.verticalCenter
                    width: control.buttonWidth
                    height: control.buttonHeight

                    MouseArea {
                        property real pressedX: 0

                        anchors.fill: parent
                        enabled: anchorsGroup.visible
                        preventStealing: true
                        propagateComposedEvents: false
                        onPressed: mouse => {
                            pressedX = mouse.x
                            control.beginResize()
                            mouse.accepted = true
                        }
                        onPositionChanged: mouse => {
                            const tile = control.tile
                            let width = tile.width + (mouse.x - pressedX)
                            if (width < control.minimumWidth)
                                width = control.minimumWidth
                            else if (tile.x + width > control.canvasWidth)
                                width = control.canvasWidth - tile.x
                            tile.width = width
                            mouse.accepted = true
                        }
                        onReleased: mouse => control.handleMouseRelease(mouse)
                        onCanceled: control.cancelResize()
                    }
                }

                ControlAnchor {
                    objectName: "topHandle"
                    vertical: true
                    y: -height / 2
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: control.buttonWidth
                    height: control.buttonHeight

                    MouseArea {
                        property real pressedY: 0

                        anchors.fill: parent
                        enabled: anchorsGroup.visible
                        preventStealing: true
                        propagateComposedEvents: false
                        onPressed: mouse => {
                            pressedY = mouse.y
                            control.beginResize()
                            mouse.accepted = true
                        }
                        onPositionChanged: mouse => {
                            const tile = control.tile
                            const d = (mouse.y - pressedY) / 2
                            let height = tile.height - d
                            let x = tile.x - Math.sin(control.angle) * d
                            let y = tile.y + Math.cos(control.angle) * d
                            if (height < control.minimumHeight)
                                height = control.minimumHeight
                            if (x < 0)
                                x = 0
                            if (y < 0) {
                                y = 0
                                height = tile.height
                            }
                            tile.height = height
                            tile.x = x
                            tile.y = y
                            mouse.accepted = true
                        }
                        onReleased: mouse => control.handleMouseRelease(mouse)
                        onCanceled: control.cancelResize()
                    }
                }

                ControlAnchor {
                    objectName: "bottomHandle"
                    vertical: true
                    y: parent.height - height / 2
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: control.buttonWidth
                    height: control.buttonHeight

                    MouseArea {
                        property real pressedY: 0

                        anchors.fill: parent
                        enabled: anchorsGroup.visible
                        preventStealing: true
                        propagateComposedEvents: false
                        onPressed: mouse => {
                            pressedY = mouse.y
                            control.beginResize()
                            mouse.accepted = true
                        }
                        onPositionChanged: mouse => {
                            const tile = control.tile
                            let height = tile.height + (mouse.y - pressedY)
                            if (height < control.minimumHeight)
                                height = control.minimumHeight
                            else if (tile.y + height > control.canvasHeight)
                                height = control.canvasHeight - tile.y
                            tile.height = height
                            mouse.accepted = true
                        }
                        onReleased: mouse => control.handleMouseRelease(mouse)
                        onCanceled: control.cancelResize()
                    }
                }
            }
        }
    }
}
