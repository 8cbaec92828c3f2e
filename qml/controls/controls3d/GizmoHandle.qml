import QtQuick3D

// One handle model of the gizmo: unlit, without shadows, and drawn over the scene.
Model {
    castsShadows: false
    receivesShadows: false
    depthBias: -100000
}
