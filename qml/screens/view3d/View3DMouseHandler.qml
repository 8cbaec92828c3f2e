import QtQuick
import QtQuick3D
import QuaternionHelper 1.0
import View3DHelper 1.0
import controls.controls3d 1.0

// Pointer input of the 3D building screen: drags, the wheel and pinches turn, pan and zoom
// the orbit camera or move the selected objects through the gizmo; a press that hardly moves
// is a click on the picked object or on empty space. While a camera point with an overshoot
// below 1 is active outside editing, navigation past its limits is damped. The camera's glide
// back at the end of a gesture reads handleMode and scrolling.
PinchArea {
    id: root

    enum MouseMode { None = 0, Default = 1, GizmoX = 2, GizmoY = 3, GizmoZ = 4, GizmoXY = 5,
                     GizmoXZ = 6, GizmoYZ = 7 }

    required property ObjectControlGizmo gizmo
    required property Camera camera
    required property View3DPanZoomButtons controlButtons
    required property View3D scene

    property real px: 0
    property real py: 0
    property real pdist: 0
    readonly property real clickPDist: 12
    property int handleMode: View3DMouseHandler.MouseMode.None
    property bool ignoreNextPos: false
    property bool scrolling: false

    readonly property alias mouseArea: mouseArea
    readonly property bool editingEnabled: typeof shopController !== "undefined"
                                           && shopController !== null
                                           && shopController.isEditingEnabled

    signal emptySpaceClicked()

    // The active point when its limits bind navigation now, else null.
    function limitingPoint() {
        const point = camera ? camera.activeCamera : null
        if (editingEnabled || !point || !(point.overshoot < 1))
            return null
        return point
    }

    // A factor from 0.1 below 1 scales the step, below 0.1 drops it; anything else (1 or
    // more, an infinite or undefined factor of an empty band) leaves it.
    function damped(step, factor) {
        if (factor >= 0.1 && factor < 1)
            return step * factor
        if (factor < 0.1)
            return 0
        return step
    }

    function rotationDistance(from, to) {
        if (from < to)
            return to - from
        return to + 360 * Math.ceil((from - to) / 360) - from
    }

    function rotateScene(dx, dy) {
        let yawStep = dx / width * 180
        let pitchStep = dy / height * 90
        const point = limitingPoint()
        if (point) {
            const s = point.overshoot
            if (point.minYaw > -180 || point.maxYaw < 180) {
                const band = 180 * s
                let upper = point.maxYaw + band
                if (upper > 180)
                    upper -= 360
                let lower = point.minYaw - band
                if (lower < -180)
                    lower += 360
                const yaw = camera.yawDegrees
                if (yawStep > 0)
                    yawStep = damped(yawStep, Math.min(rotationDistance(yaw, upper),
                                                       rotationDistance(yaw, lower)) / band)
                else if (yawStep < 0)
                    yawStep = damped(yawStep, Math.min(rotationDistance(lower, yaw),
                                                       rotationDistance(upper, yaw)) / band)
            }
            if (point.minPitch > 0 || point.maxPitch < 89) {
                const pitch = camera.pitchDegrees
                if (pitchStep < 0) {
                    const band = (89 - point.maxPitch) * s
                    pitchStep = damped(pitchStep,
                                       rotationDistance(pitch, point.maxPitch + band) / band)
                } else if (pitchStep > 0) {
                    const band = point.minPitch * s
                    pitchStep = damped(pitchStep,
                                       rotationDistance(point.minPitch - band, pitch) / band)
                }
            }
        }
        camera.setYaw(camera.yawDegrees + yawStep)
        camera.setPitch(camera.pitchDegrees - pitchStep)
    }

    function panScene(dx, dy, speedMult) {
        const localX = dy * speedMult
        const localY = dx * speedMult
        const yaw = camera.yaw
        const world = Qt.vector3d(localX * Math.cos(yaw) - localY * Math.sin(yaw),
                                  localX * Math.sin(yaw) + localY * Math.cos(yaw), 0)
        const point = limitingPoint()
        if (!point) {
            camera.setViewCenter(camera.viewCenter.plus(world))
            return
        }
        const reach = point.distance * Math.sin(point.fov / 180 * Math.PI / 2) / 4 * point.overshoot
        const target = Qt.vector3d(point.targetX, point.targetY, point.targetZ)
        const factor = reach / (camera.viewCenter.plus(world).minus(target).length() + 1)
        if (factor >= 1)
            camera.setViewCenter(camera.viewCenter.plus(world))
        else if (factor >= 0.1)
            camera.setViewCenter(camera.viewCenter.plus(world.times(factor)))
    }

    function zoomScene(zoom, speedMult) {
        let step = zoom
        const point = limitingPoint()
        if (point) {
            const wanted = camera.distance + zoom * speedMult
            const band = Math.min(Math.max((point.maxDistance - point.minDistance) / 2, 1), 10)
                         * point.overshoot
            let factor = NaN
            if (wanted > point.maxDistance)
                factor = (band + point.maxDistance - wanted) / band
            else if (wanted < point.minDistance)
                factor = (wanted - (point.minDistance - band)) / band
            if (factor >= 0 && factor <= 1)
                step = zoom * factor
            else if (factor < 0)
                step = 0
        }
        camera.setDistance(camera.distance + step * speedMult)
    }

    function gizmoModeOf(objectName) {
        switch (objectName) {
        case "gizmoX": return View3DMouseHandler.MouseMode.GizmoX
        case "gizmoY": return View3DMouseHandler.MouseMode.GizmoY
        case "gizmoZ": return View3DMouseHandler.MouseMode.GizmoZ
        case "gizmoXY": return View3DMouseHandler.MouseMode.GizmoXY
        case "gizmoXZ": return View3DMouseHandler.MouseMode.GizmoXZ
        case "gizmoYZ": return View3DMouseHandler.MouseMode.GizmoYZ
        }
        return View3DMouseHandler.MouseMode.None
    }

    function pickAt(x, y) {
        const scenePoint = scene.mapFromItem(root, x, y)
        return scene.pick(scenePoint.x, scenePoint.y).objectHit
    }

    function press(x, y) {
        px = x
        py = y
        pdist = 0
        handleMode = View3DMouseHandler.MouseMode.Default
        const hit = pickAt(x, y)
        const mode = hit ? gizmoModeOf(hit.objectName) : View3DMouseHandler.MouseMode.None
        if (mode !== View3DMouseHandler.MouseMode.None) {
            handleMode = mode
            gizmo.grab()
        }
    }

    function navigate(dx, dy, buttons, k) {
        const left = buttons === Qt.LeftButton
        const right = buttons === Qt.RightButton
        if (!left && !right)
            return
        const panSpeed = 50 / width * k
        switch (controlButtons.button) {
        case View3DPanZoomButtons.PressedButton.Rotate:
            if (left)
                rotateScene(dx, dy)
            else
                panScene(dx, dy, panSpeed)
            break
        case View3DPanZoomButtons.PressedButton.Pan:
            if (left)
                panScene(dx, dy, panSpeed)
            else
                rotateScene(dx, dy)
            break
        case View3DPanZoomButtons.PressedButton.Zoom:
            if (left)
                zoomScene(dx / width - dy / height, 40 * k)
            else
                rotateScene(dx, dy)
            break
        }
    }

    function moveGizmo(dx, dy, k) {
        const qC = Quat.fromDirection(camera.forward, camera.up)
        const qG = Quat.fromDirection(gizmo.forward, gizmo.up)
        const qZ = Quat.fromDirection(gizmo.up, gizmo.forward)
        const d = Qt.vector3d(dx, dy, 0)
        const translating = gizmo.mode === ObjectControlGizmo.Translate
        let r
        switch (handleMode) {
        case View3DMouseHandler.MouseMode.GizmoX:
            r = Quat.rotatedVector(Quat.mul(qG, qC), d)
            if (translating)
                gizmo.translateRelative(Qt.vector3d(-r.x / 10 * k, 0, 0))
            else
                gizmo.scaleRelative(Qt.vector3d(-r.x / 100 * k, 0, 0))
            break
        case View3DMouseHandler.MouseMode.GizmoY:
            r = Quat.rotatedVector(Quat.mul(qG, qC), d)
            if (translating)
                gizmo.translateRelative(Qt.vector3d(0, r.y / 10 * k, 0))
            else
                gizmo.scaleRelative(Qt.vector3d(0, r.y / 100 * k, 0))
            break
        case View3DMouseHandler.MouseMode.GizmoZ:
            r = Quat.rotatedVector(Quat.mul(qZ, qC), d)
            if (translating)
                gizmo.translateRelative(Qt.vector3d(0, 0, r.y / 10 * k))
            else
                gizmo.scaleRelative(Qt.vector3d(0, 0, r.y / 100 * k))
            break
        case View3DMouseHandler.MouseMode.GizmoXY:
            gizmo.rotateRelative(Quat.fromAxisAndAngle(Qt.vector3d(0, 0, 1), -dx / 10 * k))
            break
        case View3DMouseHandler.MouseMode.GizmoXZ:
            r = Quat.mul(qC, d)
            gizmo.rotateRelative(Quat.fromAxisAndAngle(Qt.vector3d(0, 1, 0), r.x / 10 * k))
            break
        case View3DMouseHandler.MouseMode.GizmoYZ:
            r = Quat.mul(qC, d)
            gizmo.rotateRelative(Quat.fromAxisAndAngle(Qt.vector3d(1, 0, 0), -r.y / 10 * k))
            break
        }
    }

    function move(x, y, buttons, modifiers) {
        if (ignoreNextPos) {
            ignoreNextPos = false
            px = x
            py = y
        }
        const dx = px - x
        const dy = py - y
        // Both components count, so a diagonal drag whose moves cancel is still a drag.
        pdist += Math.abs(dx) + Math.abs(dy)
        const k = (modifiers & Qt.ShiftModifier) ? 0.01
                : (modifiers & Qt.ControlModifier) ? 0.1 : 1
        if (pdist >= clickPDist) {
            if (handleMode === View3DMouseHandler.MouseMode.Default)
                navigate(dx, dy, buttons, k)
            else if (handleMode !== View3DMouseHandler.MouseMode.None)
                moveGizmo(dx, dy, k)
            // The pointer re-enters from the opposite edge, so a drag never runs out of room.
            let ax = x
            let ay = y
            if (x >= width - 1)
                ax = 1
            else if (x <= 0)
                ax = width - 2
            if (y >= height - 1)
                ay = 1
            else if (y <= 0)
                ay = height - 2
            if (ax !== x || ay !== y) {
                ignoreNextPos = true
                px = ax
                py = ay
                const global = root.mapToGlobal(ax, ay)
                View3DHelper.setCursorPosition(Math.round(global.x), Math.round(global.y))
                return
            }
        }
        px = x
        py = y
    }

    function release() {
        if (pdist < clickPDist && handleMode === View3DMouseHandler.MouseMode.Default) {
            const hit = pickAt(px, py)
            handleMode = View3DMouseHandler.MouseMode.None
            if (hit) {
                if (hit.objectName === "gizmoCenter")
                    gizmo.cycleMode()
                else if (hit.uid !== undefined)
                    hit.toggleSelection()
            } else {
                emptySpaceClicked()
            }
        }
        gizmo.release()
        handleMode = View3DMouseHandler.MouseMode.None
    }

    function wheel(angleDeltaY) {
        scrolling = true
        zoomScene(angleDeltaY > 0 ? -1.5 : 1.5, 1)
        scrolling = false
    }

    anchors.fill: parent

    onPinchUpdated: pinch => {
        pinch.accepted = true
        const dx = pinch.center.x - pinch.previousCenter.x
        const dy = pinch.center.y - pinch.previousCenter.y
        zoomScene(-(pinch.scale - pinch.previousScale), 15)
        if (controlButtons.button === View3DPanZoomButtons.PressedButton.Pan)
            panScene(-dx, -dy, 50 / width)
        else
            rotateScene(-dx, -dy)
    }

    MouseArea {
        id: mouseArea
        objectName: "view3DMouseArea"

        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton

        onPressed: mouse => {
            mouse.accepted = true
            root.press(mouse.x, mouse.y)
        }
        onPositionChanged: mouse => root.move(mouse.x, mouse.y, mouse.buttons, mouse.modifiers)
        onReleased: mouse => {
            root.release()
            mouse.accepted = true
        }
        // A press taken away (a popup, a touch grab) ends the gesture without a click.
        onCanceled: {
            root.gizmo.release()
            root.handleMode = View3DMouseHandler.MouseMode.None
        }
        onWheel: wheel => root.wheel(wheel.angleDelta.y)
    }
}
