import QtQuick
import QtQuick3D
import QtTest
import controls.controls3d 1.0

// The gizmo's arithmetic on attachments shaped like the 3D view's: zones (translate and scale,
// no Z), 3D items (all three) and camera points (translate only). Which modes a selection
// allows and how clicks cycle them, the mode fixed up when the selection changes, the Z
// handles, the relative and absolute operations, grab and release, and where it stands in
// front of the camera.
TestCase {
    id: testCase
    name: "ObjectControlGizmo"
    when: windowShown

    component Zone: Node {
        readonly property bool gizmoNoZ: true
        property var changes: []
        function gizmoTranslate(vec) { position = Qt.vector3d(vec.x, vec.y, 0) }
        function gizmoScale(vec) { scale = vec }
        function change(params) { changes.push(params) }
    }
    component Item3D: Node {
        property var changes: []
        property int cancels: 0
        function gizmoTranslate(vec) { position = vec }
        function gizmoRotate(quat) { rotation = quat }
        function gizmoScale(vec) { scale = vec }
        function change(params) { changes.push(params) }
        function gizmoCancel() { ++cancels }
    }
    // A 3D item that also asks for no Z handles.
    component FlatItem3D: Item3D {
        readonly property bool gizmoNoZ: true
    }
    component CameraPoint: Node {
        property var changes: []
        property int cancels: 0
        function gizmoTranslate(vec) { position = vec }
        function change(params) { changes.push(params) }
        function gizmoCancel() { ++cancels }
    }
    // Offers nothing the gizmo calls.
    component Plain: Node {}

    Component { id: zoneComponent; Zone {} }
    Component { id: itemComponent; Item3D {} }
    Component { id: flatItemComponent; FlatItem3D {} }
    Component { id: cameraPointComponent; CameraPoint {} }
    Component { id: plainComponent; Plain {} }
    Component { id: gizmoComponent; ObjectControlGizmo {} }
    Component { id: cameraComponent; PerspectiveCamera {} }

    View3D {
        id: view3d
        width: 100
        height: 100
    }

    readonly property var kinds: ({ "zone": zoneComponent, "item": itemComponent,
                                    "flat": flatItemComponent, "camera": cameraPointComponent,
                                    "plain": plainComponent })

    function make(kind, position) {
        const node = createTemporaryObject(kinds[kind], view3d.scene,
                                           { "position": position ?? Qt.vector3d(0, 0, 0) })
        verify(node, kind)
        return node
    }

    function makeGizmo(attachments) {
        const gizmo = createTemporaryObject(gizmoComponent, view3d.scene)
        verify(gizmo)
        gizmo.attachments = attachments
        return gizmo
    }

    function compareVector(actual, expected, message) {
        fuzzyCompare(actual.x, expected.x, 1e-4, message + " x")
        fuzzyCompare(actual.y, expected.y, 1e-4, message + " y")
        fuzzyCompare(actual.z, expected.z, 1e-4, message + " z")
    }

    // allowed: Translate, Rotate, Scale; cycle: the modes after each click from Translate.
    function test_modes_data() {
        return [
            { tag: "zone alone", kinds: ["zone"], allowed: [true, false, true],
              zAxis: false, cycle: [2, 0, 2] },
            { tag: "3D item alone", kinds: ["item"], allowed: [true, true, true],
              zAxis: true, cycle: [1, 2, 0] },
            { tag: "camera point alone", kinds: ["camera"], allowed: [true, false, false],
              zAxis: true, cycle: [0, 0, 0] },
            { tag: "two 3D items", kinds: ["item", "item"], allowed: [true, true, true],
              zAxis: true, cycle: [1, 2, 0] },
            { tag: "zone and 3D item", kinds: ["zone", "item"], allowed: [true, false, true],
              zAxis: false, cycle: [2, 0, 2] },
            { tag: "3D item and camera point", kinds: ["item", "camera"],
              allowed: [true, false, false], zAxis: true, cycle: [0, 0, 0] },
            { tag: "3D items, one without Z", kinds: ["item", "flat"],
              allowed: [true, true, true], zAxis: false, cycle: [1, 2, 0] },
            { tag: "an attachment offering nothing", kinds: ["item", "plain"],
              allowed: [false, false, false], zAxis: true, cycle: [0, 0, 0] },
            { tag: "nothing attached", kinds: [], allowed: [true, true, true],
              zAxis: true, cycle: [0, 0, 0] },
        ]
    }

    function test_modes(data) {
        const gizmo = makeGizmo(data.kinds.map(kind => make(kind)))
        for (let mode = 0; mode < 3; ++mode)
            compare(gizmo.isModeAllowed(mode), data.allowed[mode], "mode " + mode)
        compare(gizmo.isModeAllowed(7), true)
        compare(gizmo.zAxisActive, data.zAxis)
        compare(gizmo.mode, ObjectControlGizmo.Translate)
        for (let i = 0; i < data.cycle.length; ++i) {
            gizmo.cycleMode()
            compare(gizmo.mode, data.cycle[i], "click " + (i + 1))
        }
    }

    function test_handlesFollowModeAndZ() {
        const gizmo = makeGizmo([make("item")])
        const translate = findChild(gizmo, "gizmoTranslateControl")
        const rotate = findChild(gizmo, "gizmoRotateControl")
        verify(translate && rotate)
        compare([translate.visible, rotate.visible], [true, false])
        gizmo.mode = ObjectControlGizmo.Rotate
        compare([translate.visible, rotate.visible], [false, true])
        gizmo.mode = ObjectControlGizmo.Scale
        compare([translate.visible, rotate.visible], [true, false])
        // One rotatable attachment without Z: the XY ring alone stays.
        gizmo.attachments = [make("item"), make("flat")]
        gizmo.mode = ObjectControlGizmo.Rotate
        const rings = {}
        for (let i = 0; i < rotate.children.length; ++i)
            rings[rotate.children[i].objectName] = rotate.children[i].visible
        compare(rings, { "gizmoXY": true, "gizmoYZ": false, "gizmoXZ": false })
    }

    function test_selectionChangeFixesTheMode() {
        const first = make("item")
        const gizmo = makeGizmo([first])
        gizmo.mode = ObjectControlGizmo.Rotate
        gizmo.attachments = [first, make("zone")]
        compare(gizmo.mode, ObjectControlGizmo.Scale)
        gizmo.attachments = [first, make("camera")]
        compare(gizmo.mode, ObjectControlGizmo.Translate)
        // An allowed mode stays.
        gizmo.mode = ObjectControlGizmo.Translate
        gizmo.attachments = [first]
        compare(gizmo.mode, ObjectControlGizmo.Translate)
    }

    function test_quarterTurnAboutZ() {
        const right = make("item", Qt.vector3d(1, 0, 0))
        const left = make("item", Qt.vector3d(-1, 0, 0))
        const tilt = Qt.quaternion(Math.cos(Math.PI / 8), Math.sin(Math.PI / 8), 0, 0)
        right.rotation = tilt
        const gizmo = makeGizmo([right, left])
        gizmo.mode = ObjectControlGizmo.Rotate
        gizmo.grab()
        compareVector(gizmo.staticCenter, Qt.vector3d(0, 0, 0), "pivot")
        const quarter = Qt.quaternion(Math.SQRT1_2, 0, 0, Math.SQRT1_2)
        gizmo.rotateRelative(quarter)
        compareVector(right.position, Qt.vector3d(0, 1, 0), "right")
        compareVector(left.position, Qt.vector3d(0, -1, 0), "left")
        // The turn acts after the item's own rotation.
        const expected = quarter.times(tilt)
        fuzzyCompare(right.rotation.scalar, expected.scalar, 1e-5)
        fuzzyCompare(right.rotation.x, expected.x, 1e-5)
        fuzzyCompare(right.rotation.y, expected.y, 1e-5)
        fuzzyCompare(right.rotation.z, expected.z, 1e-5)
        compare(right.changes.length, 0)
        gizmo.release()
        compare(gizmo.grabbed, false)
        compare(right.changes.length, 1)
        compareVector(right.changes[0].position, Qt.vector3d(0, 1, 0), "stored")
        fuzzyCompare(right.changes[0].rotation.z, expected.z, 1e-5)
        compareVector(right.changes[0].scale, Qt.vector3d(1, 1, 1), "stored scale")
    }

    function test_rotationCarriesTranslateOnlyAttachments() {
        const point = make("camera", Qt.vector3d(2, 0, 0))
        const item = make("item", Qt.vector3d(0, 0, 0))
        const gizmo = makeGizmo([point, item])
        gizmo.grab()
        compareVector(gizmo.staticCenter, Qt.vector3d(1, 0, 0), "pivot")
        gizmo.rotateRelative(Qt.quaternion(Math.SQRT1_2, 0, 0, Math.SQRT1_2))
        compareVector(point.position, Qt.vector3d(1, 1, 0), "camera point")
        compareVector(item.position, Qt.vector3d(1, -1, 0), "item")
        compareVector(gizmo.attachmentCenter, Qt.vector3d(1, 0, 0), "centre")
    }

    function test_releaseWithoutGrabStoresNothing() {
        const item = make("item")
        const gizmo = makeGizmo([item, make("plain")])
        gizmo.release()
        compare(item.changes.length, 0)
        gizmo.grab()
        gizmo.release()
        gizmo.release()
        compare(item.changes.length, 1)
    }

    // An attachment that leaves while the gizmo is grabbed (editing left, the selection
    // changed) hears that its drag is dropped, and the release stores nothing for it; one
    // that came during the grab counts as grabbed. Outside a grab leaving drops nothing.
    function test_leavingAGrabCancelsTheDrag() {
        const item = make("item", Qt.vector3d(0, 0, 0))
        const point = make("camera", Qt.vector3d(2, 0, 0))
        const late = make("item", Qt.vector3d(4, 0, 0))
        const gizmo = makeGizmo([item, point])
        gizmo.attachments = [point]
        gizmo.attachments = [item, point]
        compare(item.cancels + point.cancels, 0, "no grab, nothing to drop")

        gizmo.grab()
        gizmo.translateRelative(Qt.vector3d(1, 0, 0))
        gizmo.attachments = [point, late]
        compare(item.cancels, 1, "the item left the grab")
        compare(point.cancels, 0, "the point is still held")
        gizmo.translateRelative(Qt.vector3d(1, 0, 0))
        gizmo.attachments = []
        compare(point.cancels, 1, "the point left")
        compare(late.cancels, 1, "the late one left")
        compare(item.cancels, 1, "left once")
        gizmo.release()
        compare(item.changes.length + point.changes.length + late.changes.length, 0,
                "nothing stored")

        // The next grab stores what it holds at its release.
        gizmo.attachments = [item]
        gizmo.grab()
        gizmo.translateRelative(Qt.vector3d(1, 0, 0))
        gizmo.release()
        compare(item.changes.length, 1)
        compare(item.cancels, 1)
        gizmo.attachments = []
        compare(item.cancels, 1, "released: leaving drops nothing")
    }

    function test_translation() {
        const zone = make("zone", Qt.vector3d(0, 0, 0))
        const item = make("item", Qt.vector3d(2, 2, 2))
        const gizmo = makeGizmo([zone, item])
        compareVector(gizmo.attachmentCenter, Qt.vector3d(1, 1, 1), "start")
        gizmo.translateRelative(Qt.vector3d(1, 2, 3))
        // The zone keeps z at 0; the centre moves by the whole vector all the same.
        compareVector(zone.position, Qt.vector3d(1, 2, 0), "zone")
        compareVector(item.position, Qt.vector3d(3, 4, 5), "item")
        compareVector(gizmo.attachmentCenter, Qt.vector3d(2, 3, 4), "moved centre")
        gizmo.translateAbsolute(Qt.vector3d(5, 5, 5))
        compareVector(zone.position, Qt.vector3d(5, 5, 0), "zone at the point")
        compareVector(item.position, Qt.vector3d(5, 5, 5), "item at the point")
        compareVector(gizmo.attachmentCenter, Qt.vector3d(5, 5, 5), "centre at the point")
    }

    function test_scaling() {
        const zone = make("zone", Qt.vector3d(0, 0, 0))
        const point = make("camera", Qt.vector3d(4, 0, 0))
        const gizmo = makeGizmo([zone, point])
        gizmo.scaleRelative(Qt.vector3d(0.5, 1, 0))
        compareVector(zone.scale, Qt.vector3d(1.5, 2, 1), "zone")
        compareVector(point.scale, Qt.vector3d(1, 1, 1), "camera point keeps its scale")
        gizmo.scaleAbsolute(Qt.vector3d(3, 3, 3))
        compareVector(zone.scale, Qt.vector3d(3, 3, 3), "zone absolute")
        compareVector(gizmo.attachmentCenter, Qt.vector3d(2, 0, 0), "centre")
        gizmo.rotateAbsolute(Qt.quaternion(0, 0, 0, 1))
        compareVector(point.position, Qt.vector3d(4, 0, 0), "absolute rotation moves nothing")
    }

    function test_eulerRotationInScaleModeOnly() {
        const item = make("item")
        item.eulerRotation = Qt.vector3d(0, 30, 0)
        const gizmo = makeGizmo([item])
        compareVector(gizmo.eulerRotation, Qt.vector3d(0, 0, 0), "translate")
        gizmo.mode = ObjectControlGizmo.Scale
        compareVector(gizmo.eulerRotation, Qt.vector3d(0, 30, 0), "scale")
        gizmo.mode = ObjectControlGizmo.Rotate
        compareVector(gizmo.eulerRotation, Qt.vector3d(0, 0, 0), "rotate")
    }

    function test_standsBeyondTheNearPlane() {
        const camera = createTemporaryObject(cameraComponent, view3d.scene,
                                             { "position": Qt.vector3d(0, 0, 100), "clipNear": 10 })
        const item = make("item", Qt.vector3d(0, 0, 0))
        const gizmo = makeGizmo([item])
        compare(gizmo.visible, false)
        compareVector(gizmo.position, Qt.vector3d(0, 0, 0), "no camera")
        gizmo.activeCamera = camera
        compare(gizmo.visible, true)
        compareVector(gizmo.scale, Qt.vector3d(50, 50, 50), "five near-plane distances")
        // 1.5 near-plane distances from the camera towards the centre.
        compareVector(gizmo.position, Qt.vector3d(0, 0, 85), "in front")
        camera.clipNear = 20
        compareVector(gizmo.position, Qt.vector3d(0, 0, 70), "follows the near plane")

        // A Rotate drag lines up with the centre where it began; a Translate drag follows.
        gizmo.mode = ObjectControlGizmo.Rotate
        gizmo.grab()
        item.position = Qt.vector3d(100, 0, 100)
        gizmo.rotateAbsolute(Qt.quaternion(1, 0, 0, 0))
        compareVector(gizmo.position, Qt.vector3d(0, 0, 70), "during a rotate drag")
        gizmo.release()
        compareVector(gizmo.position, Qt.vector3d(30, 0, 100), "after it")
        gizmo.mode = ObjectControlGizmo.Translate
        gizmo.grab()
        gizmo.translateRelative(Qt.vector3d(0, 0, -100))
        compareVector(gizmo.position, Qt.vector3d(21.2132, 0, 78.7868), "during a translate drag")
        gizmo.release()

        // The centre on the camera: no direction, so at the camera.
        item.position = Qt.vector3d(0, 0, 100)
        gizmo.attachments = [item]
        compareVector(gizmo.position, Qt.vector3d(0, 0, 100), "at the camera")
        gizmo.attachments = []
        compare(gizmo.visible, false)
    }
}
