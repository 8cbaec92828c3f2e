import QtQuick
import QtQuick3D
// The Controls' Material style under its own name: Quick 3D has a Material type too.
import QtQuick.Controls.Material as Mat
import controls.controls3d 1.0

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
    // The uids of the selected zones, as the zone panel will publish them.
    readonly property var selectedZonesUids: new Set(zonesView.selectedItems.map(node => node.uid))

    readonly property alias sceneView: sceneView
    readonly property alias camera: camera
    readonly property alias gizmo: gizmo
    readonly property alias cameraSelector: cameraSelector
    readonly property alias zonesView: zonesView
    readonly property alias items3DView: items3DView
    readonly property alias camerasView: camerasView

    signal requestPartUidChange(string uid)

    function selectModel(uid, selected) { items3DView.select("uid", uid, selected) }
    function selectZone(uid, selected) { zonesView.select("uid", uid, selected) }
    function selectCamera(uid, selected) { camerasView.select("uid", uid, selected) }

    // Makes the point the active one, so the view moves to it (its edit drawer joins later).
    function editCamera(uid) {
        cameraSelector.select(uid)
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

    onPartUidChanged: {
        const selected = cameraSelector.selectedCamera
        if (!selected || selected.partUid !== partUid)
            cameraSelector.selectByPart(partUid)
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
            root.requestPartUidChange(selected.partUid)
            zonesView.deselectAll()
        }
    }
}
