import QtQuick
import QtQuick.Controls
import QtQuick3D
import controls.controls3d 1.0

// A window of the client for the 3D editing controls' screen tests: a View3D holding a zone
// view and a 3D item view (both Grid3DViews over the client's models) and the gizmo, whose
// attachments are the selected items while plan edit mode is on (zones never go to it). A
// pointer handler does what the 3D view's does: a press picks; on a gizmo handle it grabs and
// a drag moves along the axis or turns about the ring's axis, a release releases; a click on
// the centre ball cycles the mode; a click on a zone or an item toggles its selection (with
// Shift it adds to the selection, else it replaces it).
ApplicationWindow {
    id: mainWindow

    property string partUid: ""
    property alias view: view
    property alias zonesView: zonesView
    property alias itemsView: itemsView
    property alias gizmo: gizmo
    property alias camera: camera
    property alias pointer: pointer
    // The zone and item nodes by uid, for the test to find them on screen.
    property var nodes: ({})

    // Where a scene point shows in the window.
    function screenPoint(scenePoint) {
        const point = view.mapFrom3DScene(scenePoint)
        return Qt.point(point.x, point.y)
    }
    // A pixel near the scene point where a pick hits the model named so; (-1, -1) when none.
    function pickPoint(scenePoint, objectName) {
        const centre = view.mapFrom3DScene(scenePoint)
        for (let radius = 0; radius <= 3; ++radius) {
            for (let dx = -radius; dx <= radius; ++dx) {
                for (let dy = -radius; dy <= radius; ++dy) {
                    const x = Math.round(centre.x) + dx
                    const y = Math.round(centre.y) + dy
                    const hit = view.pick(x, y).objectHit
                    if (hit && hit.objectName === objectName)
                        return Qt.point(x, y)
                }
            }
        }
        return Qt.point(-1, -1)
    }

    // Degrees of a ring drag per pixel of pointer travel along x.
    readonly property real degreesPerPixel: 0.5
    // Scene units of an axis drag per pixel.
    readonly property real unitsPerPixel: 0.01

    width: 1280
    height: 800
    visible: true
    title: "gizmo-3d"
    color: "#edf0f3"

    View3D {
        id: view
        objectName: "view3d"
        anchors.fill: parent
        camera: camera

        environment: SceneEnvironment {
            clearColor: "#edf0f3"
            backgroundMode: SceneEnvironment.Color
            antialiasingMode: SceneEnvironment.MSAA
        }

        PerspectiveCamera {
            id: camera
            position: Qt.vector3d(0, -2.5, 2.5)
            eulerRotation.x: 45
            clipNear: 0.1
            clipFar: 1000
        }

        DirectionalLight {
            eulerRotation.x: 30
            brightness: 1.2
        }
        // From the sides, so that no face of a cube is black.
        DirectionalLight {
            eulerRotation.y: 90
            brightness: 0.5
        }
        DirectionalLight {
            eulerRotation.y: -90
            brightness: 0.5
        }

        // The plan's zones as flat plates, 1/200 of their plan size, centred on the origin.
        Grid3DView {
            id: zonesView
            model: zonesListModel
            uidRole: "partUid"
            allowedUids: mainWindow.partUid
            delegate: Node {
                id: zoneNode

                required property var model

                readonly property string uid: model.uid
                Component.onCompleted: mainWindow.nodes[uid] = zoneNode
                position: Qt.vector3d((model.x + model.width / 2) / 200 - 2,
                                      -(model.y + model.height / 2) / 200 + 1, -0.3)

                Model {
                    objectName: "zonePlate"
                    source: "#Rectangle"
                    scale: Qt.vector3d(zoneNode.model.width / 20000, zoneNode.model.height / 20000, 1)
                    pickable: true
                    materials: DefaultMaterial {
                        diffuseColor: zoneNode.DelegateModel.inSelected ? "#1e88e5" : zoneNode.model.color
                    }
                }
            }
        }

        // The plan part's 3D items as half-unit cubes, with the members the gizmo calls.
        Grid3DView {
            id: itemsView
            model: view3DItemsListModel
            uidRole: "partUid"
            allowedUids: mainWindow.partUid
            delegate: Node {
                id: itemNode

                required property var model

                readonly property string uid: model.uid
                Component.onCompleted: mainWindow.nodes[uid] = itemNode

                function gizmoTranslate(vec) { position = vec }
                function gizmoRotate(quat) { rotation = quat }
                function gizmoScale(vec) { scale = vec }
                function change(params) { view3DItemsListModel.change(uid, params) }

                position: model.position
                rotation: model.rotation
                scale: model.scale

                Model {
                    objectName: "itemCube"
                    source: "#Cube"
                    pickable: true
                    materials: DefaultMaterial {
                        diffuseColor: itemNode.DelegateModel.inSelected ? "#ffb300" : "#78909c"
                    }
                }
            }
        }

        ObjectControlGizmo {
            id: gizmo
            objectName: "gizmo"
            activeCamera: camera
            attachments: shopController.isEditingEnabled ? itemsView.selectedItems : []
        }
    }

    MouseArea {
        id: pointer
        objectName: "view3dPointer"

        property string handle: ""
        property point last
        property bool dragged: false

        property var pressedOn: null
        property bool shiftOnPress: false

        // The zone or item node whose model was hit: the nearest node with a uid.
        function ownerOf(hit) {
            for (let node = hit; node; node = node.parent) {
                if (typeof node.uid === "string")
                    return node
            }
            return null
        }

        anchors.fill: view
        onPressed: mouse => {
            const result = view.pick(mouse.x, mouse.y)
            const name = result.objectHit ? result.objectHit.objectName : ""
            handle = name.startsWith("gizmo") ? name : ""
            last = Qt.point(mouse.x, mouse.y)
            dragged = false
            if (handle !== "" && handle !== "gizmoCenter")
                gizmo.grab()
            pressedOn = result.objectHit
            shiftOnPress = (mouse.modifiers & Qt.ShiftModifier) !== 0
        }
        onPositionChanged: mouse => {
            const dx = mouse.x - last.x
            const dy = mouse.y - last.y
            last = Qt.point(mouse.x, mouse.y)
            if (dx === 0 && dy === 0)
                return
            dragged = true
            const rings = { "gizmoXY": Qt.vector3d(0, 0, 1), "gizmoXZ": Qt.vector3d(0, 1, 0),
                            "gizmoYZ": Qt.vector3d(1, 0, 0) }
            const axes = { "gizmoX": Qt.vector3d(1, 0, 0), "gizmoY": Qt.vector3d(0, 1, 0),
                           "gizmoZ": Qt.vector3d(0, 0, 1) }
            if (rings[handle]) {
                const half = dx * mainWindow.degreesPerPixel * Math.PI / 360
                const axis = rings[handle]
                gizmo.rotateRelative(Qt.quaternion(Math.cos(half), axis.x * Math.sin(half),
                                                   axis.y * Math.sin(half), axis.z * Math.sin(half)))
            } else if (axes[handle]) {
                const step = axes[handle].times((dx - dy) * mainWindow.unitsPerPixel)
                if (gizmo.mode === ObjectControlGizmo.Translate)
                    gizmo.translateRelative(step)
                else
                    gizmo.scaleRelative(step)
            }
        }
        onReleased: {
            gizmo.release()
            if (!dragged && handle === "gizmoCenter")
                gizmo.cycleMode()
            else if (!dragged && handle === "") {
                const owner = ownerOf(pressedOn)
                if (!shiftOnPress) {
                    zonesView.deselectAll()
                    itemsView.deselectAll()
                }
                if (owner) {
                    const ownerView = typeof owner.gizmoTranslate === "function" ? itemsView
                                                                                 : zonesView
                    ownerView.select("uid", owner.uid,
                                     !shiftOnPress || !owner.DelegateModel.inSelected)
                }
            }
            handle = ""
        }
    }
}
