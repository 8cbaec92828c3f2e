import QtQuick
import QtQuick3D
import QtQuick.Controls as Controls
// The Controls' Material style under its own name: Quick 3D has a Material type too.
import QtQuick.Controls.Material as Mat
import QtQuick.Dialogs as Dialogs
import QtCore
import Fluid.Controls as FluidControls
import Fluid.Core as FluidCore
import VuraroduRozovedo as EM
import controls 1.0
import controls.controls3d 1.0
import tiles 1.0
import View3DHelper 1.0

// One plan part of the building as a lit 3D scene: the orbit camera, the models, zones and
// camera pins layers, the gizmo and the camera point selector, with the selection kept across
// them. Viewing or editing follows the shop controller. The screen keeps no data: changes go
// through the models and the scene follows their publications.
Item {
    id: root
    objectName: "view3DScreenRoot"

    property string partUid: ""
    // The page's sidebar; the later panels read its width and whether it is a drawer.
    property var rightSidebar: null

    readonly property int selectedTotal: items3DView.selectedCount + zonesView.selectedCount
                                         + camerasView.selectedCount
    readonly property bool editEnabled: selectedTotal === 1
    readonly property bool removeEnabled: selectedTotal > 0
    readonly property bool setScheduleEnabled: zonesView.selectedCount > 0
    readonly property var views: [zonesView, items3DView, camerasView]
    readonly property alias selectedZones: zonesView.selectedItems
    readonly property alias selectedModels: items3DView.selectedItems
    readonly property alias selectedCameras: camerasView.selectedItems
    readonly property bool darkTheme: Mat.Material.theme === Mat.Material.Dark
    readonly property color accentColor: Mat.Material.accent
    readonly property color controlsBackgroundColor: darkTheme ? "#ff313c43" : Qt.darker("#ff313c43")
    readonly property bool editingEnabled: typeof shopController !== "undefined"
                                           && shopController !== null
                                           && shopController.isEditingEnabled
    // The uids of the selected zones, as the zone panel publishes them.
    readonly property var selectedZonesUids: zoneInfoPanel.selectedZonesUids

    readonly property alias sceneView: sceneView
    readonly property alias camera: camera
    readonly property alias gizmo: gizmo
    readonly property alias cameraSelector: cameraSelector
    readonly property alias zonesView: zonesView
    readonly property alias items3DView: items3DView
    readonly property alias camerasView: camerasView

    // Pointer input, panels and the brightness sheet.
    readonly property alias mouseHandler: mouseHandler
    readonly property alias viewControlButtons: viewControlButtons
    readonly property alias indicatorInfoPanel: indicatorInfoPanel
    readonly property alias zoneInfoPanel: zoneInfoPanel
    readonly property alias buttonsInfoPanel: buttonsInfoPanel
    readonly property alias brightnessControlSheet: brightnessControlSheet
    readonly property alias brightnessControl: brightnessControl
    // What the window's messages leave free at the bottom: the buttons' panel, the opened
    // part of the brightness sheet and the add button.
    readonly property var messagesKeepClear: [buttonsInfoPanel, brightnessSheetArea, addButton]

    // Commands: the add menu, the bundle file dialog and the model edit dialog.
    readonly property alias view3DItemEdit: view3DItemEdit
    readonly property alias shopMenu: shopMenu
    readonly property alias meshItemDialog: meshItemDialog
    readonly property alias addButton: addButton
    readonly property alias cameraEditDrawer: cameraEditDrawer

    signal requestPartUidChange(string uid)

    // The window the scene is drawn in, kept for the screen's end, when it has left it.
    property var hostWindow: null

    Window.onWindowChanged: {
        if (Window.window)
            hostWindow = Window.window
    }
    Component.onCompleted: {
        if (Window.window)
            hostWindow = Window.window
    }
    // The scene view is not deleted with the screen, while the render thread may be drawing
    // it, but handed over to be deleted after its window's next frames.
    Component.onDestruction: View3DHelper.retireView(sceneView, hostWindow)

    function selectModel(uid, selected) { items3DView.select("uid", uid, selected) }
    function selectZone(uid, selected) { zonesView.select("uid", uid, selected) }
    function selectCamera(uid, selected) { camerasView.select("uid", uid, selected) }

    // The point becomes the active one, so the view moves to it, and its drawer opens.
    function editCamera(uid) {
        cameraEditDrawer.uid = uid
        cameraSelector.select(uid)
        cameraEditDrawer.open()
    }

    function editModel(uid) {
        view3DItemEdit.uid = uid
        view3DItemEdit.open()
    }

    // The commands that change what the scene holds. A callback of an add clears every
    // layer and selects what was added; one that receives nothing selects nothing.
    function selectAdded(select, uids) {
        if (!uids || uids.length === 0)
            return false
        views.forEach(view => view.deselectAll())
        select(uids[0])
        return true
    }

    function addZone() {
        zonesListModel.addZone({ "width": 6 * TilesJS.baseGridSize,
                                 "height": 6 * TilesJS.baseGridSize,
                                 "partUid": partUid },
                               uids => selectAdded(uid => selectZone(uid), uids))
    }

    function addModel() {
        meshItemDialog.open()
    }

    function addCamera() {
        view3DCameraPointsListModel.add(partUid, {
            "targetX": camera.viewCenter.x,
            "targetY": camera.viewCenter.y,
            "targetZ": camera.viewCenter.z,
            "pitch": camera.pitchDegrees,
            "yaw": camera.yawDegrees,
            "distance": camera.distance
        }, uids => {
            if (selectAdded(uid => selectCamera(uid), uids))
                cameraSelector.select(uids[0])
        })
    }

    // The bundle files chosen in the dialog, each sent on its own.
    function addBundles(urls) {
        for (let i = 0; i < urls.length; ++i) {
            const folder = EM.QmlFileDialogHelper.getFolderUrl(urls[i])
            if (folder.toString() !== "")
                meshItemDialog.lastFolder = folder.toString()
            const sent = view3DItemsListModel.add(urls[i].toString(), partUid, uids => {
                if (!selectAdded(uid => selectModel(uid), uids))
                    addFailed()
            })
            if (!sent)
                addFailed()
        }
    }

    // The main window's snack bar, by its id; absent where the screen runs without it.
    function addFailed() {
        if (typeof snackbar !== "undefined" && snackbar)
            snackbar.open(qsTr("Не удалось добавить 3D объект"))
    }

    function editSelected() {
        views.forEach(view => {
            if (view.hasSelected)
                view.edit(view.selectedItems)
        })
    }

    // The selection is read when the operator accepts, not when the question opens.
    function removeSelected() {
        const window = Controls.ApplicationWindow.window
        window.openConfirmationDialog(qsTr("Удалить выделенные объекты?"), qsTr("Удалить"),
                                      qsTr("Отмена"), () => {
            views.forEach(view => {
                if (view.hasSelected)
                    view.remove(view.selectedItems)
            })
        })
    }

    function setQuickSchedule() {
        quickScheduleDialog.showDialog(zonesView.selectedItems.map(zone => zone.uid))
    }

    function activateButton(uid) {
        const row = buttonsListModel.getByUid(uid) || {}
        buttonsListModel.setButtonState(uid, row.state ? 0 : 1)
    }

    // A one-pixel change of the scene's width, which lays it out and draws it anew.
    function jiggle3DView() {
        if (sceneView.anchors.rightMargin === 0)
            sceneView.anchors.rightMargin = -1
        else if (sceneView.anchors.rightMargin === -1)
            sceneView.anchors.rightMargin = 0
    }

    // A click on empty space: clears every layer's selection, or else, while viewing, goes up
    // to the parent camera point.
    function emptySpaceClicked() {
        if (views.some(view => view.hasSelected)) {
            views.forEach(view => view.deselectAll())
            return
        }
        if (!editingEnabled)
            cameraSelector.popCamera()
    }

    focus: true

    // The model edit dialog, opened by editModel.
    View3DItemEdit {
        id: view3DItemEdit
        implicitWidth: 480
    }

    // The add menu, its floating button and the bundle file dialog.
    Controls.Menu {
        id: shopMenu
        objectName: "view3DAddMenu"

        parent: Controls.Overlay.overlay
        x: parent ? Math.floor((parent.width - width) / 2) : 0
        y: parent ? Math.floor((parent.height - height) / 2) : 0
        width: parent ? Math.min(implicitWidth, parent.width - 2 * FluidCore.Device.gridUnit)
                      : implicitWidth
        height: parent ? Math.min(implicitHeight, parent.height - FluidCore.Device.gridUnit)
                       : implicitHeight
        implicitWidth: 320
        modal: true
        title: qsTr("Добавить")

        Controls.MenuItem {
            objectName: "view3DAddModelEntry"
            text: qsTr("Добавить модель")
            icon.source: "qrc:/icons/tarvik/3dview.svg"
            onTriggered: root.addModel()
        }
        Controls.MenuItem {
            objectName: "view3DAddCameraEntry"
            text: qsTr("Добавить камеру")
            icon.source: FluidControls.Utils.iconUrl("image/camera_alt")
            onTriggered: root.addCamera()
        }
    }

    EM.ExtendedFAB {
        id: addButton
        objectName: "view3DAddButton"

        anchors.bottom: parent.bottom
        anchors.right: parent.right
        anchors.margins: 16
        z: 2
        highlighted: true
        text: qsTr("Добавить")
        icon.source: FluidControls.Utils.iconUrl("content/add")
        visible: root.editingEnabled
        onClicked: shopMenu.open()
    }

    Dialogs.FileDialog {
        id: meshItemDialog
        objectName: "view3DMeshItemDialog"

        // The folder of the last accepted file, for this screen's lifetime only.
        property string lastFolder: ""

        currentFolder: lastFolder !== ""
                       ? lastFolder
                       : StandardPaths.writableLocation(typeof tarvikRPi !== "undefined" && tarvikRPi
                                                        ? StandardPaths.HomeLocation
                                                        : StandardPaths.DownloadLocation)
        // The first letter is the Cyrillic Ze, as the catalogue has it.
        nameFilters: Qt.platform.os === "android" ? [qsTr("ЗD модели (*)")]
                                                  : [qsTr("ЗD модели (*.tk3da)")]
        fileMode: Dialogs.FileDialog.OpenFiles
        title: qsTr("Выберите 3D модель")
        // Copied out first: the list is the dialog's and may change as it closes. A dialog
        // that hands over no list still has its one chosen file.
        onAccepted: {
            const chosen = []
            const files = selectedFiles
            for (let i = 0; i < files.length; ++i) {
                if (files[i])
                    chosen.push(files[i])
            }
            root.addBundles(chosen.length > 0 ? chosen : [selectedFile])
        }
    }

    // Pointer input over the whole screen, beneath the scene, which takes none.
    View3DMouseHandler {
        id: mouseHandler
        objectName: "view3DMouseHandler"

        z: 0
        gizmo: gizmo
        camera: camera
        scene: sceneView
        controlButtons: viewControlButtons
        onEmptySpaceClicked: root.emptySpaceClicked()
    }

    // A part without models would show an empty grey space: it says so, and how to add one,
    // above the scene and without taking its input.
    Column {
        objectName: "view3DEmptyHint"

        anchors.centerIn: parent
        width: Math.min(480, parent.width - 32)
        z: 2
        spacing: 8
        visible: items3DView.filteredModel.count === 0

        FluidControls.TitleLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: "white"
            text: qsTr("В этой части здания пока нет 3D-моделей")
        }
        FluidControls.BodyLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: "white"
            opacity: 0.8
            text: qsTr("Администратор добавляет модели кнопкой «+» в режиме редактирования")
        }
    }

    View3DPanZoomButtons {
        id: viewControlButtons
        objectName: "view3DPanZoomButtons"

        anchors.top: parent.top
        anchors.right: parent.right
        anchors.rightMargin: 4
        width: implicitWidth
        z: 3
        Mat.Material.theme: Mat.Material.Dark
    }

    // Set while the selector follows the part the page shows. For a part without camera
    // points it falls back on a point of another part; asking the page for that part would
    // come while the page's own change is still being handed down to `partUid`, so the page
    // would take it and the screen drop it as a binding loop, each then showing another part.
    // `pointUid` and `pointPartUid` are the point last selected and its part. The selector
    // renews the selected point's record now and then (a re-sort, a late answer of the model);
    // unless the point moved to another part that is no choice, and must not pull the page away
    // from a part that has no camera points of its own.
    QtObject {
        id: partFollowing
        property bool active: false
        property string pointUid: ""
        property string pointPartUid: ""
    }

    onPartUidChanged: {
        const selected = cameraSelector.selectedCamera
        if (!selected || selected.partUid !== partUid) {
            partFollowing.active = true
            cameraSelector.selectByPart(partUid)
            partFollowing.active = false
        }
    }

    onEditingEnabledChanged: {
        if (editingEnabled) {
            zonesView.deselectAll()
        } else {
            items3DView.deselectAll()
            camerasView.deselectAll()
        }
    }

    View3D {
        id: sceneView
        objectName: "view3DSceneView"

        anchors.fill: parent
        anchors.rightMargin: 0
        z: 1
        // Pointer input goes to the mouse handler beneath.
        enabled: false
        renderMode: View3D.Offscreen
        camera: camera

        environment: SceneEnvironment {
            backgroundMode: SceneEnvironment.Color
            clearColor: root.darkTheme ? Qt.darker("#ff313c43") : Qt.lighter("#ff313c43", 1.2)
            antialiasingMode: SceneEnvironment.MSAA
            antialiasingQuality: SceneEnvironment.High
            depthPrePassEnabled: true
        }

        Node {
            id: sceneRoot

            View3DCamera {
                id: camera
                objectName: "view3DCamera"
                viewportWidth: sceneView.width
                viewportHeight: sceneView.height
                activeCamera: cameraSelector.selectedCamera
                activeUserInput: mouseHandler.handleMode !== View3DMouseHandler.MouseMode.None
                                 || mouseHandler.scrolling
                distance: 30
            }

            // Z is up: a light without rotation shines straight down on the plan, the four
            // others horizontally from the sides.
            DirectionalLight {
                id: sceneLight
                brightness: 1
                castsShadow: true
                shadowFilter: 15
                shadowMapQuality: Light.ShadowMapQualityMedium
                shadowFactor: 1
            }
            DirectionalLight {
                id: sceneLight2
                eulerRotation.x: 90
                brightness: 0.25
            }
            DirectionalLight {
                id: sceneLight3
                eulerRotation.x: -90
                brightness: 0.25
            }
            DirectionalLight {
                id: sceneLight4
                eulerRotation.y: 90
                brightness: 0.25
            }
            DirectionalLight {
                id: sceneLight5
                eulerRotation.y: -90
                brightness: 0.25
            }

            Zones3DView {
                id: zonesView
                allowedUids: root.partUid
                filterEnabled: false
                currentCameraUid: cameraSelector.selectedCamera ? cameraSelector.selectedCamera.uid : ""
                activeZonesSet: cameraSelector.cameraZones
                onCameraChange: uid => {
                    if (!cameraSelector.selectedCamera || cameraSelector.selectedCamera.uid !== uid)
                        cameraSelector.select(uid)
                }
            }

            Items3DView {
                id: items3DView
                activeCamera: camera
                accentColor: root.accentColor
                allowedUids: root.partUid
                selectedZoneUids: root.selectedZonesUids
                opacityOverrides: cameraSelector.cameraOpacities
                viewportSize: Qt.size(sceneView.width, sceneView.height)
                onZoneClicked: uid => root.selectZone(uid, !selectedZoneUids.has(uid))
                onButtonClicked: uid => root.activateButton(uid)
                onSetCameraByZone: uid => zonesView.setCameraForZone(uid)
                onSetCamera: uid => {
                    if (!cameraSelector.selectedCamera || cameraSelector.selectedCamera.uid !== uid)
                        cameraSelector.select(uid)
                }
                onOpenEdit: uid => root.editModel(uid)
            }

            Cameras3DView {
                id: camerasView
                allowedUids: root.partUid
                onOpenEdit: uid => root.editCamera(uid)
            }

            // Zones never go to the gizmo: their nodes hold no plan rectangle it could move.
            ObjectControlGizmo {
                id: gizmo
                objectName: "view3DGizmo"
                activeCamera: camera
                attachments: root.editingEnabled
                             ? items3DView.selectedItems.concat(camerasView.selectedItems) : []

                // An attachment that moves by itself (back to where the server has it after a
                // refused move, or with another client's change) takes the gizmo along; while
                // the gizmo drags, it places itself.
                Instantiator {
                    model: gizmo.attachments
                    delegate: Connections {
                        required property var modelData
                        target: modelData
                        function onScenePositionChanged() {
                            if (!gizmo.grabbed)
                                gizmo.attachmentCenter = gizmo.getAttachmentsCenter()
                        }
                    }
                }
            }
        }
    }

    View3DCameraSelector {
        id: cameraSelector
        objectName: "view3DCameraSelector"

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 8
        anchors.leftMargin: 16
        anchors.rightMargin: 64
        z: 2
        backgroundColor: root.controlsBackgroundColor

        // Choosing a point of another part, here or through a zone's or a model's camera
        // action, switches the page to that part.
        onSelectedCameraChanged: {
            const selected = selectedCamera
            if (!selected)
                return
            const chosen = selected.uid !== partFollowing.pointUid
                         || selected.partUid !== partFollowing.pointPartUid
            partFollowing.pointUid = selected.uid
            partFollowing.pointPartUid = selected.partUid
            if (chosen && !partFollowing.active)
                root.requestPartUidChange(selected.partUid)
            zonesView.deselectAll()
        }
        // The point held while another part is shown (that part has none of its own, or it
        // came back from a reload first) brings its own part back when chosen again.
        onPointChosen: point => {
            if (!partFollowing.active && point.partUid !== root.partUid)
                root.requestPartUidChange(point.partUid)
        }
    }

    // The point's indicators, zones and buttons over the scene.
    View3DIndicatorsInfo {
        id: indicatorInfoPanel
        objectName: "view3DIndicatorsInfo"

        anchors.left: parent.left
        anchors.top: cameraSelector.bottom
        anchors.topMargin: 16
        anchors.leftMargin: 16
        z: 2
        width: Math.max(root.width / 5, Math.min(320, root.width - 64))
        backgroundColor: root.controlsBackgroundColor
        cameraIndicators: cameraSelector.selectedCamera && cameraSelector.selectedCamera.indicators
                          ? cameraSelector.selectedCamera.indicators : []
        visible: cameraIndicators.length > 0
        height: cameraIndicators.length > 0 ? implicitHeight : 0
    }

    View3DZoneInfo {
        id: zoneInfoPanel
        objectName: "view3DZoneInfo"

        anchors.left: parent.left
        anchors.top: indicatorInfoPanel.visible ? indicatorInfoPanel.bottom : cameraSelector.bottom
        anchors.bottom: buttonsInfoPanel.visible ? buttonsInfoPanel.top : parent.bottom
        anchors.topMargin: 16
        anchors.leftMargin: 16
        anchors.bottomMargin: 16
        z: 2
        width: Math.max(root.width / 5, Math.min(320, root.width / 2))
        visible: !root.editingEnabled && cameraSelector.selectedCamera !== null && count > 0
        backgroundColor: root.controlsBackgroundColor
        partUid: root.partUid
        selectedZones: root.selectedZones
        cameraZones: cameraSelector.selectedCamera && cameraSelector.selectedCamera.zones
                     ? cameraSelector.selectedCamera.zones : []
        collapsed: ConnectionStorage.view3DZonesCollapsed
        onCollapsedChanged: {
            if (ConnectionStorage.view3DZonesCollapsed !== collapsed)
                ConnectionStorage.view3DZonesCollapsed = collapsed
        }
        onZoneClicked: uid => root.selectZone(uid, !selectedZonesUids.has(uid))
        onDeselectAllClicked: zonesView.deselectAll()
        onSelectAllClicked: {
            const point = cameraSelector.selectedCamera
            const items = zonesView.delegateModel.items
            const byPart = !point || !point.zones || point.zones.length === 0
            for (let i = 0; i < items.count; ++i) {
                const row = items.get(i)
                if (byPart ? row.model.partUid === partUid : cameraSelector.cameraZones.has(row.model.uid))
                    row.inSelected = true
            }
        }
    }

    View3DButtonsInfo {
        id: buttonsInfoPanel
        objectName: "view3DButtonsInfo"

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.bottomMargin: brightnessControlSheet.height * brightnessControlSheet.position + 16
        z: 2
        backgroundColor: root.controlsBackgroundColor
        cameraButtons: cameraSelector.selectedCamera && cameraSelector.selectedCamera.buttons
                       ? cameraSelector.selectedCamera.buttons : []
        visible: cameraSelector.selectedCamera !== null && cameraButtons.length > 0
        height: cameraButtons.length > 0 ? implicitHeight : 0
    }

    // Where the brightness sheet stands over the screen, as far as it has slid in.
    Item {
        id: brightnessSheetArea

        anchors.bottom: parent.bottom
        width: parent.width
        height: brightnessControlSheet.height * brightnessControlSheet.position
        visible: brightnessControlSheet.visible
    }

    // The brightness and mode of the selected zones, at the window's bottom while viewing.
    Controls.Drawer {
        id: brightnessControlSheet
        objectName: "view3DBrightnessSheet"

        readonly property var window: Controls.ApplicationWindow.window
        readonly property bool narrow: window && window.mobileAspect !== undefined
                                       ? window.mobileAspect : false

        edge: Qt.BottomEdge
        modal: false
        closePolicy: Controls.Popup.NoAutoClose
        interactive: false
        dragMargin: 0
        visible: brightnessControl.showing && root.visible
        x: narrow || !window || !window.leftSidebar ? 0 : window.leftSidebar.x + window.leftSidebar.width
        // As wide as the screen it lies under, so it never covers the page's right sidebar.
        width: root.width
        // The paddings on top, so that the bar's own rows are not cut.
        height: brightnessControl.implicitHeight + topPadding + bottomPadding
        leftPadding: 8
        rightPadding: 8
        topPadding: 4
        bottomPadding: 4
        Mat.Material.background: brightnessControl.Mat.Material.background

        BrightnessControl {
            id: brightnessControl
            objectName: "view3DBrightnessControl"

            anchors.fill: parent
            Mat.Material.theme: Mat.Material.Dark
            Mat.Material.elevation: 0
            showing: zonesView.hasSelected && !root.editingEnabled
            selectedZones: zonesView.selectedItems
            small: brightnessControlSheet.narrow
            onDeselectZones: zonesView.deselectAll()
        }
    }

    // The camera point editor, between the window's sidebars.
    CameraEditDrawer {
        id: cameraEditDrawer

        readonly property var window: Controls.ApplicationWindow.window
        readonly property bool narrow: window && window.mobileAspect !== undefined
                                       ? window.mobileAspect : false

        camera: root.camera
        x: narrow || !window || !window.leftSidebar ? 16
                                                     : window.leftSidebar.x + window.leftSidebar.width + 16
        width: (parent ? parent.width : root.width) - x
               - (root.rightSidebar && !root.rightSidebar.mobile ? root.rightSidebar.width : 0) - 16
    }
}
