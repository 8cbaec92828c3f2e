import QtQuick
import QtQuick3D
import QtTest
import screens 1.0
import TarvikTest 1.0
import AnimationClock 1.0

// The orbit camera: the setters' wrap and clamps at and past their bounds, the placement and
// near plane, the 89 degree cap, flying to a camera point the short way round, letting a point
// go, a setter cutting its own transition short, and the glide back after a gesture outside
// editing only. The suite's animation clock steps, so a transition under load slows down
// instead of leaping to its end, and its first change shows whether it glided.
TestCase {
    id: testCase
    name: "View3DCamera"
    when: windowShown

    Node {
        id: sceneRoot
    }

    Component {
        id: cameraComponent
        View3DCamera {
            viewportWidth: 1600
            viewportHeight: 900
            distance: 30
        }
    }

    function point(fields) {
        const base = {
            uid: "p", partUid: "part", targetX: 0, targetY: 0, targetZ: 0, distance: 30,
            yaw: 0, pitch: 45, fov: 60, minDistance: 1, maxDistance: 300, minPitch: 0,
            maxPitch: 89, minYaw: -180, maxYaw: 180
        }
        for (const key in fields)
            base[key] = fields[key]
        return base
    }

    // The first value the property takes from now on, or null while it has not changed.
    function firstChange(camera, property) {
        const seen = { value: null }
        const signal = camera[property + "Changed"]
        const record = function() {
            if (seen.value === null)
                seen.value = camera[property]
        }
        signal.connect(record)
        seen.stop = function() { signal.disconnect(record) }
        return seen
    }

    function fuzzyVector(actual, expected, tolerance, what) {
        fuzzyCompare(actual.x, expected.x, tolerance, what + " x")
        fuzzyCompare(actual.y, expected.y, tolerance, what + " y")
        fuzzyCompare(actual.z, expected.z, tolerance, what + " z")
    }

    function test_setters_data() {
        return [
            { tag: "yaw 190", setter: "setYaw", property: "yawDegrees", input: 190, expected: -170 },
            { tag: "yaw -180", setter: "setYaw", property: "yawDegrees", input: -180, expected: 180 },
            { tag: "yaw 370", setter: "setYaw", property: "yawDegrees", input: 370, expected: 10 },
            { tag: "yaw -190", setter: "setYaw", property: "yawDegrees", input: -190, expected: 170 },
            { tag: "yaw 180", setter: "setYaw", property: "yawDegrees", input: 180, expected: 180 },
            { tag: "yaw -179", setter: "setYaw", property: "yawDegrees", input: -179, expected: -179 },
            { tag: "yaw 900", setter: "setYaw", property: "yawDegrees", input: 900, expected: 180 },
            { tag: "pitch 95", setter: "setPitch", property: "pitchDegrees", input: 95, expected: 89 },
            { tag: "pitch 89", setter: "setPitch", property: "pitchDegrees", input: 89, expected: 89 },
            { tag: "pitch -5", setter: "setPitch", property: "pitchDegrees", input: -5, expected: 0 },
            { tag: "pitch 0", setter: "setPitch", property: "pitchDegrees", input: 0, expected: 0 },
            { tag: "distance 500", setter: "setDistance", property: "distance", input: 500, expected: 300 },
            { tag: "distance 300", setter: "setDistance", property: "distance", input: 300, expected: 300 },
            { tag: "distance 0.5", setter: "setDistance", property: "distance", input: 0.5, expected: 1 },
            { tag: "distance 1", setter: "setDistance", property: "distance", input: 1, expected: 1 },
            { tag: "fov 5", setter: "setFov", property: "fieldOfView", input: 5, expected: 10 },
            { tag: "fov 10", setter: "setFov", property: "fieldOfView", input: 10, expected: 10 },
            { tag: "fov 200", setter: "setFov", property: "fieldOfView", input: 200, expected: 179 },
            { tag: "fov 179", setter: "setFov", property: "fieldOfView", input: 179, expected: 179 }
        ]
    }

    // Setters apply at once, without a transition, and leave transitions enabled afterwards.
    function test_setters(data) {
        const camera = createTemporaryObject(cameraComponent, sceneRoot)
        camera[data.setter](data.input)
        fuzzyCompare(camera[data.property], data.expected, 1e-9)
        verify(camera.animationsEnabled)
    }

    function test_placementAndNearPlane() {
        const camera = createTemporaryObject(cameraComponent, sceneRoot)
        camera.setPitch(75)
        camera.setYaw(0)
        camera.setFov(60)
        fuzzyVector(camera.position, Qt.vector3d(7.7646, 0, 28.9778), 1e-3, "position")
        fuzzyCompare(camera.closestDistance, 9.6593, 1e-3)
        fuzzyCompare(camera.clipNear, 6.2522, 1e-3)
        compare(camera.clipFar, 600)
        // The camera looks along its -Z at the view centre, with world Z up.
        const back = camera.rotation.times(Qt.vector3d(0, 0, 1))
        fuzzyVector(back, camera.position.normalized(), 1e-4, "local +Z")
        const up = camera.rotation.times(Qt.vector3d(0, 1, 0))
        verify(up.z > 0, "up " + up)

        // A quarter turn of yaw carries the camera onto +Y around a moved centre.
        camera.setViewCenter(Qt.vector3d(1, 2, 3))
        camera.setYaw(90)
        fuzzyVector(camera.position, Qt.vector3d(1, 2 + 7.7646, 3 + 28.9778), 1e-3,
                    "turned position")
        // The near plane never comes closer than the one-unit floor allows.
        camera.setDistance(1)
        fuzzyCompare(camera.closestDistance, 1, 1e-9)
    }

    // A point looking straight down still has a defined orientation: the camera stops at 89.
    function test_pitchCap() {
        const camera = createTemporaryObject(cameraComponent, sceneRoot)
        camera.activeCamera = point({ pitch: 90, distance: 10 })
        tryCompare(camera, "distance", 10, TestSupport.waitMs)
        compare(camera.pitchDegrees, 90)
        const elevation = Math.asin(camera.position.z / camera.position.length()) * 180 / Math.PI
        fuzzyCompare(elevation, 89, 1e-3)
    }

    // Choosing another point flies there in 400 ms; yaw takes the short way through 180 and
    // lands exactly on the stored value.
    function test_flyToPoint() {
        const camera = createTemporaryObject(cameraComponent, sceneRoot)
        camera.activeCamera = point({ yaw: 170, pitch: 40, distance: 20 })
        tryCompare(camera, "yawDegrees", 170, TestSupport.waitMs)
        tryCompare(camera, "distance", 20, TestSupport.waitMs)

        let passedHalfTurn = false
        let wentTheLongWay = false
        const watch = function() {
            const yaw = camera.yawDegrees
            if (Math.abs(yaw) >= 179.9)
                passedHalfTurn = true
            if (Math.abs(yaw) < 160)
                wentTheLongWay = true
        }
        camera.yawDegreesChanged.connect(watch)
        const firstDistance = firstChange(camera, "distance")
        camera.activeCamera = point({ uid: "q", yaw: -170, pitch: 40, distance: 60,
                                      targetX: 5, targetY: -5, targetZ: 1, fov: 45 })
        // The camera does not jump: nothing changes at once, and the first step lies midway.
        compare(camera.yawDegrees, 170)
        compare(camera.distance, 20)
        tryVerify(function() { return firstDistance.value !== null }, TestSupport.waitMs,
                  "the distance never moved")
        verify(firstDistance.value > 20 && firstDistance.value < 60,
               "the distance jumped to " + firstDistance.value)
        firstDistance.stop()
        tryCompare(camera, "yawDegrees", -170, TestSupport.waitMs)
        camera.yawDegreesChanged.disconnect(watch)
        verify(!wentTheLongWay, "yaw went the long way")
        verify(passedHalfTurn, "yaw did not pass 180")
        tryCompare(camera, "distance", 60, TestSupport.waitMs)
        // The field of view is single precision.
        tryVerify(function() { return Math.abs(camera.fieldOfView - 45) < 1e-3 }, TestSupport.waitMs)
        tryVerify(function() { return camera.viewCenter.fuzzyEquals(Qt.vector3d(5, -5, 1), 1e-6) }, TestSupport.waitMs)
    }

    // Dragging during a fly-to: the written angle follows the hand at once, the others go on.
    function test_setterStopsOwnTransition() {
        const camera = createTemporaryObject(cameraComponent, sceneRoot)
        camera.activeCamera = point({ yaw: 0, distance: 20 })
        tryCompare(camera, "distance", 20, TestSupport.waitMs)
        camera.activeCamera = point({ uid: "q", yaw: 90, distance: 80 })
        // Short of 90 the yaw's transition has not ended yet: the setter meets it running.
        tryVerify(function() { return camera.yawDegrees > 0 && camera.yawDegrees < 90 },
                  TestSupport.waitMs, "the yaw never stood on its way to 90")
        verify(camera.distance < 80, "the fly-to was over before the drag")
        camera.setYaw(-30)
        compare(camera.yawDegrees, -30)
        // Once the distance has arrived, the fly-to is over: the yaw never went back to it.
        tryCompare(camera, "distance", 80, TestSupport.waitMs)
        compare(camera.yawDegrees, -30)
    }

    // Letting the point go: the view centre glides back to the origin, the numbers stay.
    function test_releasePoint() {
        const camera = createTemporaryObject(cameraComponent, sceneRoot)
        camera.activeCamera = point({ targetX: 4, targetY: 3, targetZ: 2, distance: 12, yaw: 33,
                                      pitch: 50, fov: 70 })
        tryVerify(function() { return camera.viewCenter.fuzzyEquals(Qt.vector3d(4, 3, 2), 1e-6) }, TestSupport.waitMs)
        tryVerify(function() { return Math.abs(camera.fieldOfView - 70) < 1e-3 }, TestSupport.waitMs)
        const firstCenter = firstChange(camera, "viewCenter")
        camera.activeCamera = null
        tryVerify(function() { return firstCenter.value !== null }, TestSupport.waitMs,
                  "the centre never moved")
        firstCenter.stop()
        verify(firstCenter.value.length() > 1e-3
               && firstCenter.value.length() < Qt.vector3d(4, 3, 2).length(),
               "the centre jumped to " + firstCenter.value + " instead of gliding")
        tryVerify(function() { return camera.viewCenter.length() < 1e-6 }, TestSupport.waitMs,
                  "the centre never reached the origin")
        compare(camera.distance, 12)
        compare(camera.yawDegrees, 33)
        compare(camera.pitchDegrees, 50)
        fuzzyCompare(camera.fieldOfView, 70, 1e-3)
    }

    // A changed record of the active point brings the camera back to the stored view.
    function test_recordChangeReturns() {
        const camera = createTemporaryObject(cameraComponent, sceneRoot)
        camera.activeCamera = point({ distance: 25, yaw: 10 })
        tryCompare(camera, "distance", 25, TestSupport.waitMs)
        camera.setDistance(100)
        camera.setYaw(-60)
        camera.activeCamera = point({ distance: 25, yaw: 10, name: "renamed" })
        tryCompare(camera, "distance", 25, TestSupport.waitMs)
        tryCompare(camera, "yawDegrees", 10, TestSupport.waitMs)
    }

    function test_glideBack_data() {
        return [
            { tag: "viewing", editing: false, distance: 50, pitch: 60, yaw: 20, center: Qt.vector3d(1, 1, 0) },
            { tag: "editing", editing: true, distance: 120, pitch: 85, yaw: 100, center: Qt.vector3d(9, 9, 9) }
        ]
    }

    // At the end of a gesture outside editing the camera glides back into the point's limits
    // (each clamp from the side it was left on) and onto its target; editing leaves it be.
    function test_glideBack(data) {
        const camera = createTemporaryObject(cameraComponent, sceneRoot, { editingEnabled: data.editing })
        camera.activeCamera = point({ targetX: 1, targetY: 1, distance: 30, pitch: 45, yaw: 0,
                                      minDistance: 10, maxDistance: 50, minPitch: 20,
                                      maxPitch: 60, minYaw: -20, maxYaw: 20 })
        tryCompare(camera, "distance", 30, TestSupport.waitMs)
        camera.activeUserInput = true
        camera.setDistance(120)
        camera.setPitch(85)
        camera.setYaw(100)
        camera.setViewCenter(Qt.vector3d(9, 9, 9))
        const firstDistance = firstChange(camera, "distance")
        camera.activeUserInput = false
        if (!data.editing) {
            tryVerify(function() { return firstDistance.value !== null }, TestSupport.waitMs,
                      "the distance never moved")
            verify(firstDistance.value > 50 && firstDistance.value < 120,
                   "the distance jumped to " + firstDistance.value)
        }
        firstDistance.stop()
        tryCompare(camera, "distance", data.distance, TestSupport.waitMs)
        tryCompare(camera, "pitchDegrees", data.pitch, TestSupport.waitMs)
        tryCompare(camera, "yawDegrees", data.yaw, TestSupport.waitMs)
        tryVerify(function() { return camera.viewCenter.fuzzyEquals(data.center, 1e-6) }, TestSupport.waitMs)
        // Once no animation runs any more, nothing can carry it off again.
        tryVerify(function() { return !AnimationClock.running }, TestSupport.waitMs,
                  "the animations never came to rest")
        compare(camera.distance, data.distance)
        verify(camera.viewCenter.fuzzyEquals(data.center, 1e-6))

        // The other side of each limit.
        if (!data.editing) {
            camera.activeUserInput = true
            camera.setDistance(2)
            camera.setPitch(5)
            camera.setYaw(-100)
            camera.activeUserInput = false
            tryCompare(camera, "distance", 10, TestSupport.waitMs)
            tryCompare(camera, "pitchDegrees", 20, TestSupport.waitMs)
            tryCompare(camera, "yawDegrees", -20, TestSupport.waitMs)
        }
    }
}
