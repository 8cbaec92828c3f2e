import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs as Dialogs
import QtCore
import Fluid.Controls as FluidControls
import Fluid.Core as FluidCore
import VuraroduRozovedo as EM
import Errors 1.0
import controls 1.0
import tiles 1.0

// One part of the plan on a zoomable, pannable grid canvas: its pictures, zones, buttons and
// indicators. Operators select zones and drive them from the brightness drawer; in edit mode
// a press on empty canvas offers new items there, tiles move and resize on the grid and the
// selection is edited or removed. Every change goes through the models to the server.
FocusScope {
    id: root

    property string uid: ""
    // Setting it zooms; it follows the canvas's real scale.
    property real shopScale: 1.0
    readonly property alias shopCanvas: shopCanvas
    readonly property alias shopFlickable: flickable
    // The name the desktop page reads the flickable by.
    readonly property alias flickable: flickable
    readonly property bool enableControls: selectedZones.length > 0
    readonly property bool isEmpty: imageItemsView.filteredModel.count === 0
                                    && zonesView.filteredModel.count === 0
                                    && buttonsView.filteredModel.count === 0
                                    && indicatorsView.filteredModel.count === 0
    readonly property alias menu: addMenu
    property bool lockZoomPan: false
    readonly property real minimumScale: Math.max(width / shopCanvas.width, height / shopCanvas.height)
    readonly property real maximumScale: 4
    readonly property alias selectedZones: zonesView.selectedItems
    readonly property alias selectedButtons: buttonsView.selectedItems
    readonly property alias selectedImages: imageItemsView.selectedItems
    readonly property alias selectedIndicators: indicatorsView.selectedItems
    readonly property alias brightnessDrawer: brightnessDrawer
    readonly property alias brightnessControl: brightnessControl
    readonly property bool loaded: imageItemsView.loaded && zonesView.loaded && buttonsView.loaded
                                   && indicatorsView.loaded
    // Where the next picture goes.
    property point imagePoint: Qt.point(0, 0)

    function uidsOf(items) {
        return items.map(item => item.uid)
    }

    function selectNew(view, newUids) {
        if (!newUids || newUids.length === 0)
            return
        shopCanvas.deselectAll()
        view.select("uid", newUids[0])
    }

    // A new item where the operator sees it: at `point` (its top left corner), or centred in
    // the view without one, and moved and scaled as far as it must to lie wholly in the
    // view (shopCanvas.visibleRect), as a new picture does.
    function withPoint(item, point) {
        const view = shopCanvas.visibleRect
        const left = Math.ceil(view.x)
        const top = Math.ceil(view.y)
        const width = Math.floor(view.x + view.width) - left
        const height = Math.floor(view.y + view.height) - top
        const given = point !== undefined && point !== null
        if (width < 1 || height < 1) {
            if (given) {
                item.x = point.x
                item.y = point.y
            }
            return item
        }
        if (item.width > width || item.height > height) {
            const factor = Math.min(width / item.width, height / item.height)
            item.width = Math.max(1, Math.floor(item.width * factor))
            item.height = Math.max(1, Math.floor(item.height * factor))
        }
        const corner = given ? point
                             : TilesJS.snapPosToGrid(left + (width - item.width) / 2,
                                                     top + (height - item.height) / 2,
                                                     TilesJS.baseGridSize)
        item.x = Math.max(left, Math.min(Math.round(corner.x), left + width - item.width))
        item.y = Math.max(top, Math.min(Math.round(corner.y), top + height - item.height))
        return item
    }

    function addZone(point) {
        zonesListModel.addZone(withPoint({ "width": 96, "height": 96, "partUid": uid }, point),
                               newUids => selectNew(zonesView, newUids))
    }

    function addButton(point) {
        buttonsListModel.addButton(withPoint({ "width": 80, "height": 80, "partUid": uid,
                                               "onColor": "#2E7D32", "offColor": "#C62828" },
                                             point),
                                   newUids => selectNew(buttonsView, newUids))
    }

    function addIndicator(point) {
        indicatorsListModel.addIndicator(withPoint({ "width": 256, "height": 80, "partUid": uid,
                                                     "textColor": "#000000",
                                                     "iconColor": "#C62828" }, point),
                                         newUids => selectNew(indicatorsView, newUids))
    }

    function addImage(point) {
        imagePoint = point !== undefined && point !== null ? point : Qt.point(0, 0)
        if (tarvikRPi)
            qmlFileDialog.open()
        else
            platformFileDialog.open()
    }

    function addImageFile(fileUrl) {
        // The picture goes where the operator sees it, as large as fits there.
        imageItemsListModel.add(String(fileUrl), uid, imagePoint.x, imagePoint.y,
                                shopCanvas.visibleRect, newUids => selectNew(imageItemsView, newUids))
    }

    function selectZone(uid, selected) { zonesView.select("uid", uid, selected) }
    function selectButton(uid, selected) { buttonsView.select("uid", uid, selected) }
    function selectIndicator(uid, selected) { indicatorsView.select("uid", uid, selected) }
    function selectImage(uid, selected) { imageItemsView.select("uid", uid, selected) }

    function editZone(uid) {
        nav.show("zone", { "uid": uid })
    }

    function editButton(uid) {
        buttonDialog.uid = uid
        buttonDialog.open()
    }

    function editIndicator(uid) {
        indicatorDialog.uid = uid
        indicatorDialog.open()
    }

    function editImage(uid) {
        imageDialog.uid = uid
        imageDialog.open()
    }

    function moveSelectedByOffset(x, y) {
        buttonsListModel.moveButtonsByOffset(uidsOf(buttonsView.selectedItems), x, y)
        zonesListModel.moveZonesByOffset(uidsOf(zonesView.selectedItems), x, y)
        indicatorsListModel.moveIndicatorsByOffset(uidsOf(indicatorsView.selectedItems), x, y)
        imageItemsListModel.moveImageItemsByOffset(uidsOf(imageItemsView.selectedItems), x, y)
    }

    function dragSelectedByOffset(ignore, x, y) {
        for (const view of [buttonsView, zonesView, indicatorsView, imageItemsView]) {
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

    // The end of a user's move or resize: a new size stores this item alone, a new place
    // moves the whole selection with it, by the offset the dragged item snapped to. The other
    // selected items followed the pointer unsnapped: they take the place the move gives them,
    // or, when nothing moves, the place the server holds. A picture stored without a size
    // shows its own, which is no new size.
    function settle(tile, rect, storeGeometry) {
        const row = tile.model
        if (rect.width !== (tile.rowWidth ?? row.width)
                || rect.height !== (tile.rowHeight ?? row.height)) {
            storeGeometry()
        } else if (rect.x !== row.x || rect.y !== row.y) {
            dragSelectedByOffset(tile, rect.x - row.x, rect.y - row.y)
            moveSelectedByOffset(rect.x - row.x, rect.y - row.y)
        } else {
            showStoredGeometry()
        }
    }

    // Every selected item where the server has it: after a drag that stored nothing, or a
    // change the server refused, which it publishes no record for.
    function showStoredGeometry() {
        for (const view of [buttonsView, zonesView, indicatorsView, imageItemsView]) {
            for (const tile of view.selectedItems) {
                // One in the hands of the user settles at its release.
                if (tile.control.dragged || tile.control.activeResize)
                    continue
                tile.externallyDragged = true
                tile.x = tile.model.x
                tile.y = tile.model.y
                // A picture stored without a size shows its own.
                tile.width = tile.rowWidth ?? tile.model.width
                tile.height = tile.rowHeight ?? tile.model.height
                tile.externallyDragged = false
            }
        }
    }

    // A refusal of the server (the move or resize among them) leaves the records as they were.
    // Every error counts, a repeated one too.
    Connections {
        target: Errors
        function onLastErrorChanged() {
            root.showStoredGeometry()
        }
    }

    // A host's scale becomes a zoom about the corner; one the zoom area refuses leaves the
    // canvas as it was, and the scale shown then goes back to the canvas's own.
    onShopScaleChanged: {
        if (scaleTaken())
            return
        zoomArea.zoom(Qt.point(0, 0), shopScale / shopCanvas.scale)
        scaleFollower.restart()
    }

    // The zoom area sizes the content in whole pixels: a scale within a pixel of the
    // content's size is the one the canvas has.
    function scaleTaken() {
        return Math.abs(shopScale * shopCanvas.width - flickable.contentWidth) < 1
    }

    // Writes the canvas's scale into shopScale and gives a host's binding of shopScale back at
    // once: a plain assignment would drop that binding for good.
    function followCanvasScale() {
        if (scaleTaken())
            return
        followingCanvas = true
        followingCanvas = false
    }

    property bool followingCanvas: false

    // After the zoom settles; a timer of the screen, so that nothing runs once it is gone.
    Timer {
        id: scaleFollower
        interval: 0
        onTriggered: root.followCanvasScale()
    }

    Binding {
        target: root
        property: "shopScale"
        value: shopCanvas.scale
        when: root.followingCanvas
        restoreMode: Binding.RestoreBinding
    }

    Connections {
        target: shopCanvas
        function onScaleChanged() {
            scaleFollower.restart()
        }
    }

    EM.ZoomPanArea {
        id: zoomArea
        objectName: "shopZoomArea"

        width: Math.max(flickable.width, flickable.contentWidth)
        height: Math.max(flickable.height, flickable.contentHeight)
        enabled: !root.lockZoomPan
        flickable: flickable
        minimumWidth: root.width
        minimumHeight: root.height
        maximumWidth: shopCanvas.width * 4
        maximumHeight: shopCanvas.height * 4

        Flickable {
            id: flickable
            objectName: "shopFlickable"

            width: root.width
            height: root.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: 4096
            contentHeight: 4096
            interactive: !root.lockZoomPan
            visible: root.loaded

            GridCanvas {
                id: shopCanvas

                // Canvas units of the last press on empty canvas.
                property real lastClickX: 0
                property real lastClickY: 0
                readonly property point lastClickPoint: Qt.point(lastClickX, lastClickY)
                readonly property point lastClickPointSnapped:
                    TilesJS.snapPosToGrid(lastClickX, lastClickY, TilesJS.baseGridSize)
                // The part of the canvas in view, in canvas units.
                readonly property rect visibleRect: Qt.rect(
                    flickable.visibleArea.xPosition * width, flickable.visibleArea.yPosition * height,
                    flickable.visibleArea.widthRatio * width, flickable.visibleArea.heightRatio * height)
                readonly property point centerPoint: Qt.point(visibleRect.x + visibleRect.width / 2,
                                                              visibleRect.y + visibleRect.height / 2)
                readonly property point centerPointSnapped:
                    TilesJS.snapPosToGrid(centerPoint.x, centerPoint.y, TilesJS.baseGridSize)

                showGrid: shopController.isEditingEnabled
                scale: flickable.contentWidth / width

                MouseArea {
                    id: emptyCanvasArea
                    objectName: "emptyCanvasArea"

                    property bool moved: false

                    anchors.fill: parent
                    z: 1
                    acceptedButtons: Qt.LeftButton
                    onPressed: mouse => {
                        shopCanvas.lastClickX = mouse.x
                        shopCanvas.lastClickY = mouse.y
                        mouse.accepted = true
                        moved = false
                    }
                    // A pan in any direction is no click.
                    onPositionChanged: mouse => {
                        const limit = 16 * root.shopScale
                        if (Math.abs(mouse.x - shopCanvas.lastClickX) > limit
                                || Math.abs(mouse.y - shopCanvas.lastClickY) > limit)
                            moved = true
                    }
                    onReleased: {
                        if (moved)
                            return
                        if (shopController.isEditingEnabled && !shopCanvas.hasSelected())
                            addMenu.open()
                        else
                            shopCanvas.deselectAll()
                    }
                }

                GridTilesView {
                    id: imageItemsView
                    anchors.fill: parent
                    model: imageItemsListModel
                    uidRole: "partUid"
                    allowedUids: root.uid
                    onEdit: items => root.editImage(items[0].uid)
                    onRemove: items => imageItemsListModel.remove(root.uidsOf(items), function () {})
                    delegate: ImageItemTile {
                        id: imageTile
                        z: model.onTop ? 3 : 1
                        control.canvas: shopCanvas
                        onGeometryChanged: rect => root.settle(imageTile, rect, () => {
                            imageItemsListModel.change(model.uid, {
                                "x": rect.x, "y": rect.y,
                                "width": Math.max(rect.width, 64),
                                "height": Math.max(rect.height, 64) })
                        })
                        onDragged: (dx, dy) => root.dragSelectedByOffset(imageTile, dx, dy)
                    }
                }

                GridTilesView {
                    id: zonesView
                    anchors.fill: parent
                    model: zonesListModel
                    uidRole: "partUid"
                    allowedUids: root.uid
                    onEdit: items => root.editZone(items[0].uid)
                    onRemove: items => zonesListModel.removeZones(root.uidsOf(items))
                    delegate: ZoneTile {
                        id: zoneTile
                        z: 2
                        control.canvas: shopCanvas
                        onGeometryChanged: rect => root.settle(zoneTile, rect, () => {
                            zonesListModel.changeZoneGeometry(model.uid, rect.x, rect.y,
                                                              rect.width, rect.height)
                        })
                        onDragged: (dx, dy) => root.dragSelectedByOffset(zoneTile, dx, dy)
                    }
                }

                GridTilesView {
                    id: buttonsView
                    anchors.fill: parent
                    model: buttonsListModel
                    uidRole: "partUid"
                    allowedUids: root.uid
                    onEdit: items => root.editButton(items[0].uid)
                    onRemove: items => buttonsListModel.removeButtons(root.uidsOf(items))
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
                        onGeometryChanged: rect => root.settle(buttonTile, rect, () => {
                            buttonsListModel.changeButtonGeometry(model.uid, rect.x, rect.y,
                                                                  rect.width, rect.height)
                        })
                        onDragged: (dx, dy) => root.dragSelectedByOffset(buttonTile, dx, dy)
                    }
                }

                GridTilesView {
                    id: indicatorsView
                    anchors.fill: parent
                    model: indicatorsListModel
                    uidRole: "partUid"
                    allowedUids: root.uid
                    onEdit: items => root.editIndicator(items[0].uid)
                    onRemove: items => indicatorsListModel.removeIndicators(root.uidsOf(items))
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
                        onGeometryChanged: rect => root.settle(indicatorTile, rect, () => {
                            indicatorsListModel.changeIndicator({ "uid": model.uid, "x": rect.x,
                                                                  "y": rect.y, "width": rect.width,
                                                                  "height": rect.height })
                        })
                        onDragged: (dx, dy) => root.dragSelectedByOffset(indicatorTile, dx, dy)
                    }
                }
            }
        }
    }

    Controls.BusyIndicator {
        objectName: "shopBusyIndicator"
        anchors.centerIn: parent
        running: !root.loaded
        visible: running
    }

    Controls.Menu {
        id: addMenu
        objectName: "shopAddMenu"

        parent: Controls.Overlay.overlay
        title: qsTr("Добавить")
        modal: true
        implicitWidth: 320
        width: parent ? Math.min(implicitWidth, parent.width - 2 * FluidCore.Device.gridUnit) : implicitWidth
        height: parent ? Math.min(implicitHeight, parent.height - FluidCore.Device.gridUnit) : implicitHeight
        x: parent ? Math.floor((parent.width - width) / 2) : 0
        y: parent ? Math.floor((parent.height - height) / 2) : 0

        Controls.Label {
            objectName: "shopAddMenuTitle"
            text: addMenu.title
            padding: 16
            bottomPadding: 8
            font.bold: true
            font.pixelSize: 16
        }

        Controls.MenuItem {
            objectName: "addZoneEntry"
            text: qsTr("Добавить зону")
            icon.source: FluidControls.Utils.iconUrl("action/view_quilt")
            onTriggered: root.addZone(shopCanvas.lastClickPointSnapped)
        }
        Controls.MenuItem {
            objectName: "addButtonEntry"
            text: qsTr("Добавить кнопку")
            icon.source: FluidControls.Utils.iconUrl("av/fiber_manual_record")
            onTriggered: root.addButton(shopCanvas.lastClickPointSnapped)
        }
        Controls.MenuItem {
            objectName: "addIndicatorEntry"
            text: qsTr("Добавить индикатор")
            icon.source: FluidControls.Utils.iconUrl("action/info_outline")
            onTriggered: root.addIndicator(shopCanvas.lastClickPointSnapped)
        }
        Controls.MenuItem {
            objectName: "addImageEntry"
            text: qsTr("Добавить изображение")
            icon.source: FluidControls.Utils.iconUrl("image/image")
            onTriggered: root.addImage(shopCanvas.lastClickPointSnapped)
        }
    }

    Controls.Drawer {
        id: brightnessDrawer
        objectName: "brightnessDrawer"

        readonly property var window: Controls.ApplicationWindow.window
        readonly property bool narrow: window && window.mobileAspect !== undefined ? window.mobileAspect
                                                                                  : false
        readonly property real left: !narrow && window && window.leftSidebar
                                     ? window.leftSidebar.x + window.leftSidebar.width : 0

        edge: Qt.BottomEdge
        modal: false
        closePolicy: Controls.Popup.NoAutoClose
        dragMargin: 0
        interactive: false
        visible: brightnessControl.showing && root.visible
        x: left
        width: (window ? window.width : root.width) - left
        height: brightnessControl.implicitHeight + topPadding + bottomPadding
        leftPadding: 8
        rightPadding: 8
        topPadding: 4
        bottomPadding: 4
        Material.background: brightnessControl.Material.background

        BrightnessControl {
            id: brightnessControl
            objectName: "brightnessControl"

            anchors.fill: parent
            Material.theme: Material.Dark
            Material.elevation: 0
            showing: root.enableControls && !shopController.isEditingEnabled
            selectedZones: zonesView.selectedItems
            small: brightnessDrawer.narrow
            onDeselectZones: zonesView.deselectAll()
        }
    }

    ButtonEditDialog {
        id: buttonDialog
        objectName: "buttonEditDialog"

        partUid: root.uid
    }

    EM.Dialog {
        id: indicatorDialog
        objectName: "indicatorEditDialog"

        property string uid

        title: qsTr("Редактирование индикатора")
        closesOnAnswer: true
        implicitWidth: 480
        // Nor while the connection is down: the form keeps the edits until it is back.
        positiveButton.enabled: !item || (!item.hasError && item.connected)
        negativeButtonText: qsTr("Отмена")
        positiveButtonText: qsTr("Ок")

        IndicatorEdit {
            width: parent ? parent.width : implicitWidth
            uid: indicatorDialog.uid
            partUid: root.uid
        }
    }

    EM.Dialog {
        id: imageDialog
        objectName: "imageEditDialog"

        property string uid

        title: qsTr("Свойства изображения")
        closesOnAnswer: true
        implicitWidth: 480
        // Nor while the connection is down: the form keeps the edits until it is back.
        positiveButton.enabled: !item || (!item.hasError && item.connected)
        negativeButtonText: qsTr("Отмена")
        positiveButtonText: qsTr("Ок")

        ImageItemEdit {
            width: parent ? parent.width : implicitWidth
            uid: imageDialog.uid
        }
    }

    EM.QmlFileDialog {
        id: qmlFileDialog
        objectName: "imageQmlFileDialog"

        folder: StandardPaths.writableLocation(StandardPaths.HomeLocation).toString()
        nameFilters: ["*.jpg", "*.png", "*.bmp", "*.jpeg", "*.svg"]
        onFileSelected: file => root.addImageFile(file)
    }

    Dialogs.FileDialog {
        id: platformFileDialog
        objectName: "planImageFileDialog"

        title: qsTr("Выберите изображение")
        nameFilters: [qsTr("Изображения (*.jpg *.png *.bmp *.jpeg *.svg)")]
        fileMode: Dialogs.FileDialog.OpenFile
        currentFolder: StandardPaths.writableLocation(StandardPaths.DownloadLocation)
        onAccepted: root.addImageFile(selectedFile)
    }
}
