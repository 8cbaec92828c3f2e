import QtQuick
import QtQuick3D
import QuaternionHelper 1.0

// The orbit camera of the 3D building screen. Its state is the view centre and four numbers;
// position, rotation and the near plane follow from them. While a camera point is active the
// camera flies to it and, outside editing, glides back into its limits after every gesture.
// Z is up; yaw runs in the X-Y plane from +X toward +Y, pitch above that plane.
PerspectiveCamera {
    id: root

    required property real viewportWidth
    required property real viewportHeight
    property var activeCamera: null
    property bool animationsEnabled: true
    property int animationDuration: 400
    property bool activeUserInput: false
    // Editing turns the glide back off, so that new camera points can be framed. The guard
    // keeps the camera usable where the shell's controller is not published.
    property bool editingEnabled: typeof shopController !== "undefined" && shopController !== null
                                  && shopController.isEditingEnabled

    property real yawDegrees: 0
    property real pitchDegrees: 75
    readonly property real yaw: yawDegrees / 180 * Math.PI
    // Placing the camera stops short of the zenith, where the view direction would be
    // parallel to the up vector and the orientation undefined.
    readonly property real pitch: Math.min(pitchDegrees, 89) / 180 * Math.PI
    property real distance: 1
    // A binding rather than a plain value: it is what comes back when the active point clears.
    property vector3d viewCenter: Qt.vector3d(0, 0, 0)

    readonly property real closestDistance: Math.max(distance / 3 * Math.sin(pitch), 1)

    fieldOfView: 60
    clipFar: 600
    clipNear: {
        const aspect = viewportHeight > 0 ? viewportWidth / viewportHeight : 1
        const halfTan = Math.tan(fieldOfView / 180 * Math.PI / 2)
        return closestDistance / Math.sqrt(1 + halfTan * halfTan * (aspect * aspect + 1))
    }
    position: {
        const xy = Math.cos(pitch) * distance
        return viewCenter.plus(Qt.vector3d(xy * Math.cos(yaw), xy * Math.sin(yaw),
                                           Math.sin(pitch) * distance))
    }
    rotation: Quat.fromDirection(position.minus(viewCenter).normalized(), Qt.vector3d(0, 0, 1))

    function clamp(value, min, max) {
        return Math.min(max, Math.max(min, value))
    }

    function setYaw(degrees) {
        let value = degrees
        while (value > 180)
            value -= 360
        while (value <= -180)
            value += 360
        animationsEnabled = false
        yawDegrees = value
        animationsEnabled = true
    }

    function setPitch(degrees) {
        animationsEnabled = false
        pitchDegrees = clamp(degrees, 0, 89)
        animationsEnabled = true
    }

    function setDistance(dist) {
        animationsEnabled = false
        distance = clamp(dist, 1, 300)
        animationsEnabled = true
    }

    function setFov(degrees) {
        animationsEnabled = false
        fieldOfView = clamp(degrees, 10, 179)
        animationsEnabled = true
    }

    function setViewCenter(vector) {
        animationsEnabled = false
        viewCenter = vector
        animationsEnabled = true
    }

    onActiveUserInputChanged: {
        if (activeUserInput || !activeCamera || editingEnabled)
            return
        distance = clamp(distance, activeCamera.minDistance, activeCamera.maxDistance)
        pitchDegrees = clamp(pitchDegrees, activeCamera.minPitch, activeCamera.maxPitch)
        yawDegrees = clamp(yawDegrees, activeCamera.minYaw, activeCamera.maxYaw)
        viewCenter = Qt.vector3d(activeCamera.targetX, activeCamera.targetY, activeCamera.targetZ)
    }

    // The point's values are re-applied whenever the point's record changes, so a change in
    // the model brings the view back to the stored viewpoint; releasing restores the origin
    // binding of the view centre and leaves the plain values where they are.
    Binding {
        target: root
        property: "viewCenter"
        when: root.activeCamera !== null && root.activeCamera !== undefined
        value: root.activeCamera ? Qt.vector3d(root.activeCamera.targetX, root.activeCamera.targetY,
                                               root.activeCamera.targetZ)
                                 : Qt.vector3d(0, 0, 0)
        restoreMode: Binding.RestoreBinding
    }
    Binding {
        target: root
        property: "distance"
        when: root.activeCamera !== null && root.activeCamera !== undefined
        value: root.activeCamera ? root.activeCamera.distance : 0
        restoreMode: Binding.RestoreBinding
    }
    Binding {
        target: root
        property: "yawDegrees"
        when: root.activeCamera !== null && root.activeCamera !== undefined
        value: root.activeCamera ? root.activeCamera.yaw : 0
        restoreMode: Binding.RestoreBinding
    }
    Binding {
        target: root
        property: "pitchDegrees"
        when: root.activeCamera !== null && root.activeCamera !== undefined
        value: root.activeCamera ? root.activeCamera.pitch : 0
        restoreMode: Binding.RestoreBinding
    }
    Binding {
        target: root
        property: "fieldOfView"
        when: root.activeCamera !== null && root.activeCamera !== undefined
        value: root.activeCamera ? root.activeCamera.fov : 0
        restoreMode: Binding.RestoreBinding
    }

    Behavior on viewCenter {
        enabled: root.animationsEnabled
        Vector3dAnimation {
            duration: root.animationDuration
            easing.type: Easing.InOutQuad
        }
    }
    Behavior on distance {
        enabled: root.animationsEnabled
        NumberAnimation {
            duration: root.animationDuration
            easing.type: Easing.InOutQuad
        }
    }
    Behavior on yawDegrees {
        enabled: root.animationsEnabled
        // The shortest arc may run past ±180; the closing action lands on the written value.
        SequentialAnimation {
            RotationAnimation {
                direction: RotationAnimation.Shortest
                duration: root.animationDuration
                easing.type: Easing.InOutQuad
            }
            PropertyAction {}
        }
    }
    // A pitch change near the zenith or without an active point applies at once.
    Behavior on pitchDegrees {
        enabled: root.activeCamera !== null && root.activeCamera !== undefined
                 && root.animationsEnabled && root.pitchDegrees < 85
        // The shortest arc may run past ±180; the closing action lands on the written value.
        SequentialAnimation {
            RotationAnimation {
                direction: RotationAnimation.Shortest
                duration: root.animationDuration
                easing.type: Easing.InOutQuad
            }
            PropertyAction {}
        }
    }
    Behavior on fieldOfView {
        enabled: root.animationsEnabled
        NumberAnimation {
            duration: root.animationDuration
            easing.type: Easing.InOutQuad
        }
    }
}
