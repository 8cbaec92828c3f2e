import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM

// A picture on a plan. It follows its row itself; in edit mode it can be moved and resized
// without grid snapping (Ctrl snaps), keep or free its aspect ratio, and be locked.
Tile {
    id: tile

    required property var model
    property bool keepAspectRatio: true
    readonly property real aspectRatio: picture.implicitWidth / picture.implicitHeight
    property alias control: tileControl

    readonly property bool editing: shopController.isEditingEnabled
    readonly property bool locked: !!model.locked
    readonly property bool hasRatio: isFinite(aspectRatio) && aspectRatio > 0
    // The size its row gives it: the stored one, or the picture's own while none is stored (a
    // new picture, until it is first moved or resized).
    readonly property real rowWidth: model.width > 0 ? model.width : picture.implicitWidth
    readonly property real rowHeight: model.height > 0 ? model.height : picture.implicitHeight

    signal geometryChanged(var rect)
    signal dragged(real dx, real dy)

    function animationRule() {
        return !tileControl.activeResize && !tileControl.dragged && !externallyDragged
    }

    // Half up, as the stored sizes are whole numbers.
    function roundHalfUp(value) {
        return Math.floor(value + 0.5)
    }

    uid: model.uid
    x: model.x
    y: model.y
    width: rowWidth
    height: rowHeight
    enableAnimations: animationRule()

    // Taken again whenever the row changes, also after the control or the ratio handlers
    // assigned the value directly.
    Binding { target: tile; property: "x"; value: tile.model.x }
    Binding { target: tile; property: "y"; value: tile.model.y }
    Binding { target: tile; property: "width"; value: tile.rowWidth }
    Binding { target: tile; property: "height"; value: tile.rowHeight }

    // The ratio follows the size the user gives, while the animations are off. With them on, a
    // change is a glide's step towards a size already set (a new row, the picture's own size
    // coming): a target taken from a step would send the glide elsewhere.
    onWidthChanged: {
        if (!keepAspectRatio || !hasRatio || enableAnimations)
            return
        const target = roundHalfUp(width / aspectRatio)
        if (height !== target)
            height = target
    }
    onHeightChanged: {
        if (!keepAspectRatio || !hasRatio || enableAnimations)
            return
        const target = roundHalfUp(height * aspectRatio)
        if (width !== target)
            width = target
    }
    onXChanged: {
        if (tileControl.dragged)
            dragged(x - model.x, y - model.y)
    }
    onYChanged: {
        if (tileControl.dragged)
            dragged(x - model.x, y - model.y)
    }

    Image {
        id: picture
        objectName: "imagePicture"

        property int tries: 0

        // The file behind the url stays the same: clearing the source and setting it again
        // makes the uncached picture read it anew.
        function reload() {
            source = ""
            source = Qt.binding(() => tile.model.url)
        }

        anchors.fill: parent
        cache: false
        source: tile.model.url
        opacity: tile.model.opacity
        visible: opacity > 0

        onStatusChanged: {
            if (status === Image.Error) {
                if (tries < 3) {
                    ++tries
                    Qt.callLater(reload)
                }
            } else if (status === Image.Ready) {
                tries = 0
                const ratio = sourceSize.width / sourceSize.height
                tile.keepAspectRatio = Math.abs(Math.round(tile.width)
                                                - Math.round(tile.height * ratio)) <= 1
            }
        }
    }
    Binding { target: picture; property: "source"; value: tile.model.url }

    TileControl {
        id: tileControl
        objectName: "tileControl"

        enableSnapping: false
        enabled: tile.editing && !tile.locked
        onChanged: rect => tile.geometryChanged(rect)
    }

    Rectangle {
        id: editBar
        objectName: "imageEditBar"

        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8
        width: barLoader.width
        height: barLoader.height
        visible: tile.editing
        clip: true
        color: FluidControls.Color.transparent(tile.Material.primary, 0.5)
        radius: EM.MaterialStyle.ExtraLargeScale
        border.color: tile.Material.dividerColor
        // One device pixel, to a quarter of a logical one.
        border.width: Math.round(4 / Screen.devicePixelRatio) / 4

        // Its buttons are made the first time the plan is edited and then kept: a plan has many
        // pictures and is seldom edited. Their first size is no change to show.
        property bool settled: false

        onVisibleChanged: {
            if (visible)
                barLoader.active = true
        }
        Component.onCompleted: {
            if (visible)
                barLoader.active = true
        }

        Behavior on width {
            enabled: editBar.settled
            NumberAnimation { duration: 200; easing.type: Easing.InOutSine }
        }

        Loader {
            id: barLoader

            anchors.top: parent.top
            anchors.right: parent.right
            active: false
            onLoaded: editBar.settled = true

            sourceComponent: Row {
                id: buttons

                ToolButton {
                    id: keepButton
                    objectName: "keepAspectButton"

                    anchors.top: parent.top
                    checkable: true
                    checked: tile.keepAspectRatio
                    enabled: !tile.locked
                    visible: !tile.locked
                    icon.source: FluidControls.Utils.iconUrl("image/photo_size_select_large")
                    onClicked: {
                        checked = Qt.binding(() => tile.keepAspectRatio)
                        tile.keepAspectRatio = !tile.keepAspectRatio
                        if (!tile.keepAspectRatio)
                            return
                        tile.enableAnimations = false
                        tile.width = tile.height * tile.aspectRatio
                        tile.geometryChanged(Qt.rect(tile.x, tile.y, tile.width, tile.height))
                        tile.enableAnimations = Qt.binding(tile.animationRule)
                    }
                }

                ToolButton {
                    id: lockButton
                    objectName: "lockButton"

                    anchors.top: parent.top
                    checkable: true
                    checked: tile.locked
                    icon.source: FluidControls.Utils.iconUrl(checked ? "action/lock" : "action/lock_open")
                    onClicked: {
                        // Shown locked only once the server has stored it.
                        checked = Qt.binding(() => tile.locked)
                        imageItemsListModel.change(tile.model.uid, { "locked": !tile.locked })
                    }
                }
            }
        }
    }
}
