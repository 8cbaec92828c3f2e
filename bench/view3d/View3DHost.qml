import QtQuick
import QtQuick3D
import QtQuick.Controls
import QtQuick.Controls.Material
import screens
import View3DHelper 1.0

// The scenes of the benchmark in an 800 × 600 window, one at a time as the harness asks:
// "screen", the 3D building screen on a part, or "plain", a bare View3D with the same
// environment, camera and lights drawing the models of `plainModels` with DefaultMaterials.
// While `orbiting`, the camera goes once round the scene every 10 s; while `dragging`, a
// scripted drag turns it a step each animation frame.
ApplicationWindow {
    id: mainWindow

    property string mode: ""
    property string partUid: ""
    // {source, position, scale, color} per model.
    property var plainModels: []
    // Where the plain scene's camera looks from, as the part's camera point does.
    property vector3d viewCenter: Qt.vector3d(0, 0, 0)
    property real distance: 40
    property real pitch: 50
    property real yaw: -90
    property bool orbiting: false
    readonly property Item screen: mode === "screen" ? screenLoader.item : null
    readonly property Item plain: mode === "plain" ? plainLoader.item : null
    readonly property var activeCamera: screen ? screen.camera : plain ? plain.camera : null
    // The scene is there: its views loaded (the screen's) and a camera point chosen.
    readonly property bool ready: screen ? screen.items3DView.loaded && screen.zonesView.loaded
                                           && screen.camerasView.loaded
                                           && screen.cameraSelector.selectedCamera !== null
                                         : plain !== null

    // The scene's root node, whose models with a mesh the harness counts: the items, their
    // outlines (once their mesh is loaded and they have a size) and the plain scene's models.
    function sceneRoot() {
        return screen ? screen.sceneView.scene : plain ? plain.sceneView.scene : null
    }

    // The drag case: while `dragging`, each animation frame moves the pointer `dragStep` px
    // across the screen's mouse handler with the left button held, sweeping between 100 px
    // from either side; the plain scene, which has no handler, turns its camera by the yaw the
    // handler gives that move (dx / width × 180°). `dragMoves` and `dragTurned` (degrees of
    // yaw, both ways added) tell the harness that the camera really turned.
    property bool dragging: false
    readonly property real dragStep: 8
    property real dragX: 0
    property int dragDirection: -1
    property int dragMoves: 0
    property real dragTurned: 0

    function startDrag() {
        dragX = width - 100
        dragDirection = -1
        dragMoves = 0
        dragTurned = 0
        if (screen)
            screen.mouseHandler.press(dragX, height / 2)
        dragging = true
    }

    function stopDrag() {
        dragging = false
        if (screen)
            screen.mouseHandler.release()
    }

    function dragFrame() {
        if (!activeCamera)
            return
        if (dragX + dragDirection * dragStep < 100 || dragX + dragDirection * dragStep > width - 100)
            dragDirection = -dragDirection
        const x = dragX + dragDirection * dragStep
        const before = activeCamera.yawDegrees
        if (screen)
            screen.mouseHandler.move(x, height / 2, Qt.LeftButton, Qt.NoModifier)
        else
            activeCamera.setYaw(before + (dragX - x) / plain.width * 180)
        dragX = x
        const turned = Math.abs(activeCamera.yawDegrees - before)
        dragTurned += Math.min(turned, 360 - turned)
        ++dragMoves
    }

    width: 800
    height: 600
    visible: true
    title: "3D view"
    Material.accent: Material.Blue

    NumberAnimation {
        target: mainWindow.activeCamera
        property: "yawDegrees"
        running: mainWindow.orbiting && mainWindow.activeCamera !== null
        from: -180
        to: 180
        duration: 10000
        loops: Animation.Infinite
    }

    FrameAnimation {
        running: mainWindow.dragging
        onTriggered: mainWindow.dragFrame()
    }

    Loader {
        id: screenLoader

        anchors.fill: parent
        active: mainWindow.mode === "screen"
        sourceComponent: View3DScreen {
            partUid: mainWindow.partUid
        }
    }

    Loader {
        id: plainLoader

        anchors.fill: parent
        active: mainWindow.mode === "plain"
        sourceComponent: Item {
            readonly property alias sceneView: sceneView
            readonly property alias camera: camera

            // As the screen does: a View3D deleted with its owner while the render thread
            // draws it crashed this benchmark.
            Component.onDestruction: View3DHelper.retireView(sceneView, mainWindow)

            View3D {
                id: sceneView

                anchors.fill: parent
                renderMode: View3D.Offscreen
                camera: camera

                environment: SceneEnvironment {
                    backgroundMode: SceneEnvironment.Color
                    clearColor: Qt.lighter("#ff313c43", 1.2)
                    antialiasingMode: SceneEnvironment.MSAA
                    antialiasingQuality: SceneEnvironment.High
                    depthPrePassEnabled: true
                }

                Node {
                    View3DCamera {
                        id: camera
                        viewportWidth: sceneView.width
                        viewportHeight: sceneView.height
                        animationsEnabled: false
                        viewCenter: mainWindow.viewCenter
                        distance: mainWindow.distance
                        pitchDegrees: mainWindow.pitch
                        yawDegrees: mainWindow.yaw
                    }

                    DirectionalLight {
                        brightness: 1
                        castsShadow: true
                        shadowFilter: 15
                        shadowMapQuality: Light.ShadowMapQualityMedium
                        shadowFactor: 1
                    }
                    DirectionalLight { eulerRotation.x: 90; brightness: 0.25 }
                    DirectionalLight { eulerRotation.x: -90; brightness: 0.25 }
                    DirectionalLight { eulerRotation.y: 90; brightness: 0.25 }
                    DirectionalLight { eulerRotation.y: -90; brightness: 0.25 }

                    Repeater3D {
                        model: mainWindow.plainModels

                        Model {
                            required property var modelData

                            source: modelData.source
                            position: modelData.position
                            scale: modelData.scale
                            materials: DefaultMaterial {
                                diffuseColor: modelData.color
                            }
                        }
                    }
                }
            }
        }
    }
}
