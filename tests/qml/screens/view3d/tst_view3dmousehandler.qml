import QtQuick
import QtQuick3D
import QtTest
import screens 1.0
import controls.controls3d 1.0

// The 3D screen's pointer handler: the damping of rotation, pan and zoom inside a camera
// point's overshoot band (at the limit, inside the band, past its last tenth, both
// directions, an empty band), the upward angle distance, the click rule (11 px a click,
// 12 px and a cancelling diagonal a drag), a drag turning the free camera, and the mode
// buttons switching a left drag from rotation to panning.
TestCase {
    id: testCase
    name: "View3DMouseHandler"
    when: windowShown
    visible: true
    width: 800
    height: 500

    Item {
        id: host
        width: 800
        height: 500

        View3D {
            id: scene
            anchors.fill: parent
            enabled: false
            camera: camera

            View3DCamera {
                id: camera
                viewportWidth: scene.width
                viewportHeight: scene.height
                animationDuration: 0
                distance: 30
            }
            ObjectControlGizmo {
                id: gizmo
                activeCamera: camera
            }
        }

        View3DPanZoomButtons {
            id: buttons
            anchors.top: parent.top
            anchors.right: parent.right
            z: 3
        }

        View3DMouseHandler {
            id: handler
            gizmo: gizmo
            camera: camera
            scene: scene
            controlButtons: buttons
        }
    }

    SignalSpy {
        id: emptySpy
        target: handler
        signalName: "emptySpaceClicked"
    }

    function point(fields) {
        const base = {
            uid: "p", partUid: "part", targetX: 0, targetY: 0, targetZ: 0, distance: 20,
            yaw: 0, pitch: 45, fov: 60, minDistance: 1, maxDistance: 300, minPitch: 0,
            maxPitch: 89, minYaw: -180, maxYaw: 180, overshoot: 1
        }
        for (const key in fields)
            base[key] = fields[key]
        return base
    }

    function init() {
        camera.activeCamera = null
        buttons.buttons.itemAt(0).checked = true
        camera.setViewCenter(Qt.vector3d(0, 0, 0))
        camera.setYaw(0)
        camera.setPitch(45)
        camera.setDistance(30)
        emptySpy.clear()
    }

    // Sets the point, then the camera where the case starts (the setters stop the flight).
    function start(fields, yaw, pitch, distance) {
        camera.activeCamera = point(fields)
        camera.setYaw(yaw)
        camera.setPitch(pitch)
        camera.setDistance(distance)
    }

    function test_rotationDistance_data() {
        return [
            { tag: "up", from: 10, to: 20, expected: 10 },
            { tag: "round", from: 20, to: 10, expected: 350 },
            { tag: "through 180", from: 170, to: -170, expected: 20 },
            { tag: "equal", from: 30, to: 30, expected: 0 }
        ]
    }

    function test_rotationDistance(data) {
        fuzzyCompare(handler.rotationDistance(data.from, data.to), data.expected, 1e-9)
    }

    // A yaw step of "step" degrees is a pointer delta of step / 180 of the width.
    function test_yawDamping_data() {
        const limits = { minYaw: -30, maxYaw: 30, overshoot: 0.5 }
        return [
            { tag: "inside the limits", limits: limits, yaw: 20, step: 10, expected: 30 },
            { tag: "at the limit", limits: limits, yaw: 30, step: 10, expected: 40 },
            { tag: "in the band", limits: limits, yaw: 60, step: 10, expected: 66.6667 },
            { tag: "in the band, downward", limits: limits, yaw: -60, step: -10, expected: -66.6667 },
            { tag: "past the last tenth", limits: limits, yaw: 115, step: 10, expected: 115 },
            { tag: "overshoot 1", limits: { minYaw: -30, maxYaw: 30, overshoot: 1 }, yaw: 170,
              step: 10, expected: 180 },
            { tag: "empty band", limits: { minYaw: -30, maxYaw: 30, overshoot: 0 }, yaw: 100,
              step: 10, expected: 110 },
            { tag: "no yaw limits", limits: { overshoot: 0.5 }, yaw: 100, step: 10, expected: 110 }
        ]
    }

    function test_yawDamping(data) {
        start(data.limits, data.yaw, 45, 30)
        handler.rotateScene(data.step / 180 * handler.width, 0)
        fuzzyCompare(camera.yawDegrees, data.expected, 1e-3)
    }

    // A pitch rise of "rise" degrees is an upward pointer delta (negative dy).
    function test_pitchDamping_data() {
        const limits = { minPitch: 30, maxPitch: 60, overshoot: 0.5 }
        return [
            { tag: "rise in the band", pitch: 65, rise: 5, expected: 68.2759 },
            { tag: "rise past the last tenth", pitch: 74, rise: 5, expected: 74 },
            { tag: "fall in the band", pitch: 20, rise: -5, expected: 18.3333 },
            { tag: "fall past the last tenth", pitch: 16, rise: -5, expected: 16 },
            { tag: "fall inside the limits", pitch: 50, rise: -5, expected: 45 }
        ].map(row => Object.assign(row, { limits: limits }))
    }

    function test_pitchDamping(data) {
        start(data.limits, 0, data.pitch, 30)
        handler.rotateScene(0, -data.rise / 90 * handler.height)
        fuzzyCompare(camera.pitchDegrees, data.expected, 1e-3)
    }

    // Yaw 0: a vertical delta moves the view centre along x, one to one with speed 1.
    function test_panDamping_data() {
        return [
            { tag: "ending on the target", from: 3, step: -3, overshoot: 0.5, expected: 0 },
            { tag: "ending 2 away", from: 0, step: 2, overshoot: 0.5, expected: 0.83333 },
            { tag: "ending 12 away", from: 0, step: 12, overshoot: 0.5, expected: 0 },
            { tag: "empty band", from: 0, step: 0.1, overshoot: 0, expected: 0 },
            { tag: "overshoot 1", from: 0, step: 12, overshoot: 1, expected: 12 }
        ]
    }

    function test_panDamping(data) {
        start({ distance: 20, fov: 60, overshoot: data.overshoot }, 0, 45, 20)
        camera.setViewCenter(Qt.vector3d(data.from, 0, 0))
        handler.panScene(0, data.step, 1)
        fuzzyCompare(camera.viewCenter.x, data.expected, 1e-4)
        fuzzyCompare(camera.viewCenter.y, 0, 1e-9)
        fuzzyCompare(camera.viewCenter.z, 0, 1e-9)
    }

    function test_wheelDamping_data() {
        return [
            { tag: "out past the maximum", distance: 32, delta: -120, overshoot: 0.5, expected: 32.45 },
            { tag: "in past the minimum", distance: 9, delta: 120, overshoot: 0.5, expected: 8.25 },
            { tag: "inside the range", distance: 20, delta: 120, overshoot: 0.5, expected: 18.5 },
            { tag: "beyond the band", distance: 36, delta: -120, overshoot: 0.5, expected: 36 },
            { tag: "empty band", distance: 30, delta: -120, overshoot: 0, expected: 30 },
            { tag: "horizontal wheel zooms out", distance: 20, delta: 0, overshoot: 0.5, expected: 21.5 }
        ]
    }

    function test_wheelDamping(data) {
        start({ minDistance: 10, maxDistance: 30, overshoot: data.overshoot }, 0, 45, data.distance)
        handler.wheel(data.delta)
        fuzzyCompare(camera.distance, data.expected, 1e-4)
        verify(!handler.scrolling)
    }

    // A press on empty space, moves of the given steps with the left button held, a release.
    function drag(steps) {
        let x = 400
        let y = 250
        mousePress(handler, x, y, Qt.LeftButton)
        for (const step of steps) {
            x += step[0]
            y += step[1]
            mouseMove(handler, x, y, -1, Qt.LeftButton)
        }
        mouseRelease(handler, x, y, Qt.LeftButton)
    }

    function test_clickOrDrag_data() {
        return [
            { tag: "11 px is a click", steps: [[11, 0]], clicks: 1 },
            { tag: "11 px in steps is a click", steps: [[5, 0], [6, 0]], clicks: 1 },
            { tag: "12 px is a drag", steps: [[12, 0]], clicks: 0 },
            { tag: "there and back is a drag", steps: [[6, 0], [-6, 0]], clicks: 0 },
            { tag: "a cancelling diagonal is a drag", steps: [[-6, 6]], clicks: 0 }
        ]
    }

    function test_clickOrDrag(data) {
        drag(data.steps)
        compare(emptySpy.count, data.clicks)
        compare(handler.handleMode, View3DMouseHandler.MouseMode.None)
    }

    // Past the right edge the pointer is put back at x 1 and the next move only re-bases, so
    // the jump across adds no turn; the drag goes on from there.
    function test_edgeWarpRebases() {
        handler.press(400, 250)
        handler.move(799, 250, Qt.LeftButton, Qt.NoModifier)
        const afterEdge = camera.yawDegrees
        fuzzyCompare(afterEdge, -399 / 800 * 180, 1e-3)
        compare(handler.px, 1)
        compare(handler.py, 250)
        verify(handler.ignoreNextPos)
        handler.move(1, 250, Qt.LeftButton, Qt.NoModifier)
        compare(camera.yawDegrees, afterEdge)
        verify(!handler.ignoreNextPos)
        handler.move(31, 250, Qt.LeftButton, Qt.NoModifier)
        fuzzyCompare(camera.yawDegrees, afterEdge - 30 / 800 * 180, 1e-3)
        // The top edge likewise, to the far bottom.
        handler.move(31, 0, Qt.LeftButton, Qt.NoModifier)
        compare(handler.py, 498)
        handler.release()
        compare(handler.handleMode, View3DMouseHandler.MouseMode.None)
    }

    function test_dragTurnsAndPans() {
        // Free camera: a drag 100 px to the left turns yaw by 100 / 800 · 180 = 22.5 degrees.
        drag([[-100, 0]])
        fuzzyCompare(camera.yawDegrees, 22.5, 1e-3)
        compare(emptySpy.count, 0)

        // The pan button makes the left button pan: 80 px up moves the view centre by
        // 80 · 50 / 800 = 5 along x at yaw 0; the yaw stays.
        camera.setYaw(0)
        mouseClick(buttons.buttons.itemAt(1))
        compare(buttons.button, View3DPanZoomButtons.PressedButton.Pan)
        verify(!buttons.buttons.itemAt(0).checked)
        drag([[0, -80]])
        fuzzyCompare(camera.viewCenter.x, 5, 1e-3)
        fuzzyCompare(camera.yawDegrees, 0, 1e-9)

        // While a button is held the handler drives the camera's gesture.
        mousePress(handler, 400, 250, Qt.LeftButton)
        compare(handler.handleMode, View3DMouseHandler.MouseMode.Default)
        mouseRelease(handler, 400, 250, Qt.LeftButton)
        compare(handler.handleMode, View3DMouseHandler.MouseMode.None)
    }
}
