import QtQuick
import QtQuick3D
import QuaternionHelper 1.0

// Move, rotate or scale handles for the selected scene objects (its attachments), and the
// operations that apply them. It stands just beyond the camera's near plane, on the line to
// the attachments' centre, at a size that follows the near-plane distance, so it is drawn in
// front of the scene at one apparent size whatever the camera does. It handles no pointer
// input: the scene's pointer handler picks its handles by object name and calls it.
// An attachment offers what it allows (gizmoTranslate, gizmoRotate, gizmoScale, gizmoNoZ,
// change, gizmoCancel), found by member name, never by type. One that leaves the gizmo while
// it is grabbed gets no change: its gizmoCancel says the drag is dropped.
Node {
    id: root

    enum GizmoMode { Translate = 0, Rotate = 1, Scale = 2 }

    property var attachments: []
    property PerspectiveCamera activeCamera: null
    property int mode: ObjectControlGizmo.Translate
    property vector3d attachmentCenter: Qt.vector3d(0, 0, 0)
    readonly property bool zAxisActive: {
        for (let i = 0; i < attachments.length; ++i) {
            if (has(attachments[i], "gizmoNoZ") && attachments[i].gizmoNoZ)
                return false
        }
        return true
    }
    property vector3d staticCenter: Qt.vector3d(0, 0, 0)
    property bool grabbed: false
    // The attachments of the running grab, which it may have moved: those of its start and
    // any that came since.
    property var grabbedAttachments: []
    property real gizmoScale: 0.1 * scale.x

    function has(attachment, member) {
        return !!attachment && typeof attachment[member] !== "undefined"
    }

    function isModeAllowed(requested) {
        const member = requested === ObjectControlGizmo.Translate ? "gizmoTranslate"
                     : requested === ObjectControlGizmo.Rotate ? "gizmoRotate"
                     : requested === ObjectControlGizmo.Scale ? "gizmoScale" : ""
        if (member === "")
            return true
        for (let i = 0; i < attachments.length; ++i) {
            if (!has(attachments[i], member))
                return false
        }
        return true
    }

    // The two other modes in the order Translate, Rotate, Scale, from the current one on; the
    // first allowed one is taken, and none keeps the mode.
    function cycleMode() {
        if (attachments.length === 0)
            return
        for (let step = 1; step < 3; ++step) {
            const next = (mode + step) % 3
            if (isModeAllowed(next)) {
                mode = next
                return
            }
        }
    }

    function getAttachmentsCenter() {
        if (attachments.length === 0)
            return Qt.vector3d(0, 0, 0)
        let sum = Qt.vector3d(0, 0, 0)
        for (let i = 0; i < attachments.length; ++i)
            sum = sum.plus(attachments[i].scenePosition)
        return sum.times(1 / attachments.length)
    }

    function grab() {
        grabbed = true
        grabbedAttachments = attachments.slice()
        attachmentCenter = getAttachmentsCenter()
        staticCenter = attachmentCenter
    }

    // The release will not store what the grab did to those that have left meanwhile.
    function dropLeftAttachments() {
        for (let i = 0; i < grabbedAttachments.length; ++i) {
            const attachment = grabbedAttachments[i]
            if (attachments.indexOf(attachment) < 0 && has(attachment, "gizmoCancel"))
                attachment.gizmoCancel()
        }
        grabbedAttachments = attachments.slice()
    }

    // Stores the final transform of every attachment that can; nothing without a grab, so the
    // pointer handler may call it on every release.
    function release() {
        if (!grabbed)
            return
        grabbed = false
        grabbedAttachments = []
        for (let i = 0; i < attachments.length; ++i) {
            const attachment = attachments[i]
            if (has(attachment, "change"))
                attachment.change({ "position": attachment.position,
                                    "rotation": attachment.rotation,
                                    "scale": attachment.scale })
        }
    }

    function translateAbsolute(vec) {
        for (let i = 0; i < attachments.length; ++i) {
            if (has(attachments[i], "gizmoTranslate"))
                attachments[i].gizmoTranslate(vec)
        }
        attachmentCenter = vec
    }

    // The gizmo moves with the vector too, even where an attachment keeps a component.
    function translateRelative(vec) {
        for (let i = 0; i < attachments.length; ++i) {
            const attachment = attachments[i]
            if (has(attachment, "gizmoTranslate"))
                attachment.gizmoTranslate(attachment.position.plus(vec))
        }
        attachmentCenter = attachmentCenter.plus(vec)
    }

    function scaleAbsolute(vec) {
        for (let i = 0; i < attachments.length; ++i) {
            if (has(attachments[i], "gizmoScale"))
                attachments[i].gizmoScale(vec)
        }
        attachmentCenter = getAttachmentsCenter()
    }

    function scaleRelative(vec) {
        for (let i = 0; i < attachments.length; ++i) {
            const attachment = attachments[i]
            if (has(attachment, "gizmoScale"))
                attachment.gizmoScale(attachment.scale.plus(vec))
        }
        attachmentCenter = getAttachmentsCenter()
    }

    function rotateAbsolute(quaternion) {
        for (let i = 0; i < attachments.length; ++i) {
            if (has(attachments[i], "gizmoRotate"))
                attachments[i].gizmoRotate(quaternion)
        }
        attachmentCenter = getAttachmentsCenter()
    }

    // Carries each attachment round the pivot frozen at the grab, so that the small turns of
    // one drag add up about one point, and turns it in the scene's frame.
    function rotateRelative(quaternion) {
        for (let i = 0; i < attachments.length; ++i) {
            const attachment = attachments[i]
            if (has(attachment, "gizmoTranslate")) {
                const offset = attachment.position.minus(staticCenter)
                attachment.gizmoTranslate(staticCenter.plus(Quat.mul(quaternion, offset)))
            }
            if (has(attachment, "gizmoRotate"))
                attachment.gizmoRotate(Quat.mul(quaternion, attachment.rotation))
        }
        attachmentCenter = getAttachmentsCenter()
    }

    onAttachmentsChanged: {
        if (grabbed)
            dropLeftAttachments()
        attachmentCenter = getAttachmentsCenter()
        if (attachments.length > 0 && !isModeAllowed(mode))
            cycleMode()
    }
    onModeChanged: {
        attachmentCenter = getAttachmentsCenter()
        staticCenter = attachmentCenter
    }

    visible: attachments.length > 0 && !!activeCamera
    position: {
        if (!visible)
            return Qt.vector3d(0, 0, 0)
        const centre = grabbed && mode !== ObjectControlGizmo.Translate ? staticCenter
                                                                         : attachmentCenter
        const camera = activeCamera.scenePosition
        return camera.plus(centre.minus(camera).normalized()
                           .times(activeCamera.clipNear + gizmoScale))
    }
    scale: activeCamera ? Qt.vector3d(activeCamera.clipNear / 0.2, activeCamera.clipNear / 0.2,
                                      activeCamera.clipNear / 0.2)
                        : Qt.vector3d(1, 1, 1)
    eulerRotation: mode === ObjectControlGizmo.Scale && attachments.length > 0
                   ? attachments[0].eulerRotation : Qt.vector3d(0, 0, 0)

    // The colours are the Material palette's (yellow 200; blue, red and green 600): its attached
    // colour function reaches no scene node, so they are written out.
    Model {
        id: centerModel
        objectName: "gizmoCenter"
        source: "#Sphere"
        scale: Qt.vector3d(0.00005, 0.00005, 0.00005)
        castsShadows: false
        receivesShadows: false
        pickable: true
        depthBias: -100000
        materials: DefaultMaterial {
            diffuseColor: "#fff59d"
            lighting: DefaultMaterial.NoLighting
            opacity: 1
        }
    }

    DefaultMaterial {
        id: zAxisMaterial
        diffuseColor: "#1e88e5"
        lighting: DefaultMaterial.NoLighting
    }
    DefaultMaterial {
        id: xAxisMaterial
        diffuseColor: "#e53935"
        lighting: DefaultMaterial.NoLighting
    }
    DefaultMaterial {
        id: yAxisMaterial
        diffuseColor: "#43a047"
        lighting: DefaultMaterial.NoLighting
    }

    Node {
        id: translateControl
        objectName: "gizmoTranslateControl"

        readonly property bool handlesPickable: root.visible && visible
        readonly property string tip: root.mode === ObjectControlGizmo.Translate ? "#Cone" : "#Cube"

        scale: Qt.vector3d(0.0001, 0.0001, 0.0001)
        visible: root.mode === ObjectControlGizmo.Translate || root.mode === ObjectControlGizmo.Scale

        GizmoHandle {
            objectName: "gizmoZ"
            source: "#Cylinder"
            scale: Qt.vector3d(0.08, 2, 0.08)
            eulerRotation.x: 90
            position: Qt.vector3d(0, 0, 100)
            visible: root.zAxisActive
            pickable: translateControl.handlesPickable
            materials: zAxisMaterial
        }
        GizmoHandle {
            objectName: "gizmoZ"
            source: translateControl.tip
            scale: Qt.vector3d(0.3, 0.3, 0.3)
            eulerRotation.x: 90
            position: Qt.vector3d(0, 0, 200)
            visible: root.zAxisActive
            pickable: translateControl.handlesPickable
            materials: zAxisMaterial
        }
        GizmoHandle {
            objectName: "gizmoX"
            source: "#Cylinder"
            scale: Qt.vector3d(0.08, 2, 0.08)
            eulerRotation.z: -90
            position: Qt.vector3d(100, 0, 0)
            pickable: translateControl.handlesPickable
            materials: xAxisMaterial
        }
        GizmoHandle {
            objectName: "gizmoX"
            source: translateControl.tip
            scale: Qt.vector3d(0.3, 0.3, 0.3)
            eulerRotation.z: -90
            position: Qt.vector3d(200, 0, 0)
            pickable: translateControl.handlesPickable
            materials: xAxisMaterial
        }
        GizmoHandle {
            objectName: "gizmoY"
            source: "#Cylinder"
            scale: Qt.vector3d(0.08, 2, 0.08)
            position: Qt.vector3d(0, 100, 0)
            pickable: translateControl.handlesPickable
            materials: yAxisMaterial
        }
        GizmoHandle {
            objectName: "gizmoY"
            source: translateControl.tip
            scale: Qt.vector3d(0.3, 0.3, 0.3)
            position: Qt.vector3d(0, 200, 0)
            pickable: translateControl.handlesPickable
            materials: yAxisMaterial
        }
    }

    Node {
        id: rotateControl
        objectName: "gizmoRotateControl"

        readonly property bool handlesPickable: root.visible && visible

        scale: Qt.vector3d(0.0001, 0.0001, 0.0001)
        visible: root.mode === ObjectControlGizmo.Rotate

        GizmoHandle {
            objectName: "gizmoXY"
            source: "qrc:/meshes/torus100.mesh"
            scale: Qt.vector3d(2, 2, 2)
            pickable: rotateControl.handlesPickable
            materials: zAxisMaterial
        }
        GizmoHandle {
            objectName: "gizmoYZ"
            source: "qrc:/meshes/torus100.mesh"
            scale: Qt.vector3d(2, 2, 2)
            eulerRotation.y: 90
            visible: root.zAxisActive
            pickable: rotateControl.handlesPickable
            materials: xAxisMaterial
        }
        GizmoHandle {
            objectName: "gizmoXZ"
            source: "qrc:/meshes/torus100.mesh"
            scale: Qt.vector3d(2, 2, 2)
            eulerRotation.x: 90
            visible: root.zAxisActive
            pickable: rotateControl.handlesPickable
            materials: yAxisMaterial
        }
    }
}
