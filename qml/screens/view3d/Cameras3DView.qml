import QtQuick
import QtQuick3D
// Quick 3D's Material enums, named apart from the Controls' Material style.
import QtQuick3D as Q3D
// The Controls' Material style under its own name: Quick 3D has a Material type too.
import QtQuick.Controls.Material as Mat
import Fluid.Controls as FluidControls
import controls.controls3d 1.0

// A pin with a name label at the target of every camera point of the shown part, while
// editing only, so that camera points can be picked, edited, removed and moved by the gizmo
// (translation only).
Grid3DView {
    id: root
    objectName: "cameras3DView"

    readonly property bool editingEnabled: typeof shopController !== "undefined"
                                           && shopController !== null
                                           && shopController.isEditingEnabled

    signal openEdit(string uid)

    model: view3DCameraPointsListModel
    uidRole: "partUid"

    onEdit: items => {
        if (items.length > 0)
            openEdit(items[0].uid)
    }
    onRemove: items => view3DCameraPointsListModel.remove(items.map(item => item.uid), function () {})

    delegate: Node {
        id: cameraIndicatorNode
        objectName: "cameraIndicatorNode"

        required property var model

        readonly property string uid: model.uid
        readonly property bool selected: DelegateModel.inSelected === true
        readonly property color pinColor: selected ? Mat.Material.color(Mat.Material.Blue, Mat.Material.Shade500)
                                                   : Qt.rgba(0.1, 0.1, 0.1, 1)
        readonly property alias label: labelItem

        // Where the gizmo holds the pin while it drags it; otherwise the pin stands where the
        // server has the point's target.
        property bool held: false
        property vector3d heldPosition: Qt.vector3d(0, 0, 0)

        function toggleSelection() { DelegateModel.inSelected = !DelegateModel.inSelected }
        // The drag ends: the move goes to the server and the pin back to what the server
        // holds, so that a refused move leaves it where it was and an accepted one moves it
        // with the publication.
        function change(params) {
            // Read before the pin lets go: the position may be read through the node.
            view3DCameraPointsListModel.change(uid, { "targetX": params.position.x,
                                                      "targetY": params.position.y,
                                                      "targetZ": params.position.z })
            held = false
        }
        function gizmoTranslate(vec) {
            heldPosition = vec
            held = true
        }
        // A drag that ends without a release of the gizmo (editing left) stores nothing.
        function gizmoCancel() {
            held = false
        }

        visible: root.editingEnabled
        position: held ? heldPosition : Qt.vector3d(model.targetX, model.targetY, model.targetZ)
        eulerRotation.z: model.yaw + 90

        Model {
            objectName: "cameraPin"

            readonly property alias uid: cameraIndicatorNode.uid
            readonly property alias selected: cameraIndicatorNode.selected
            function toggleSelection() { cameraIndicatorNode.toggleSelection() }

            source: "qrc:/meshes/pin.mesh"
            scale: Qt.vector3d(2, 2, 2)
            pickable: root.editingEnabled
            castsShadows: false
            receivesShadows: false
            materials: DefaultMaterial {
                diffuseColor: cameraIndicatorNode.pinColor
                emissiveFactor: cameraIndicatorNode.selected
                                ? Qt.vector3d(diffuseColor.r, diffuseColor.g, diffuseColor.b)
                                : Qt.vector3d(0, 0, 0)
            }
        }

        Model {
            objectName: "cameraLabel"

            readonly property alias uid: cameraIndicatorNode.uid
            readonly property alias selected: cameraIndicatorNode.selected
            function toggleSelection() { cameraIndicatorNode.toggleSelection() }

            source: "qrc:/meshes/plane.mesh"
            eulerRotation.x: 90
            z: 3
            // One unit high, as wide as the label's proportions ask.
            scale: Qt.vector3d(labelItem.height > 0 ? labelItem.width / labelItem.height : 1, 1, 1)
            pickable: root.editingEnabled
            castsShadows: false
            receivesShadows: false
            materials: DefaultMaterial {
                cullMode: Q3D.Material.NoCulling
                lighting: DefaultMaterial.NoLighting
                // The label is drawn into the texture only, out of the window's sight.
                diffuseMap: Texture {
                    sourceItem: Rectangle {
                        id: labelItem
                        objectName: "cameraLabelItem"

                        width: labelText.implicitWidth + 16
                        height: labelText.implicitHeight + 16
                        x: -width - 1000
                        y: -height - 1000
                        color: cameraIndicatorNode.pinColor
                        layer.enabled: true
                        // Three texels a pixel, but never more than the screen holds: a long
                        // name would otherwise ask for a texture of any size.
                        readonly property real textureScale: {
                            // The item is drawn into the texture only and is in no window:
                            // the largest screen stands for the one it is shown on.
                            let screenWidth = 0
                            let screenHeight = 0
                            const screens = Qt.application.screens
                            for (let i = 0; i < screens.length; ++i) {
                                screenWidth = Math.max(screenWidth, screens[i].width * screens[i].devicePixelRatio)
                                screenHeight = Math.max(screenHeight, screens[i].height * screens[i].devicePixelRatio)
                            }
                            if (screenWidth <= 0 || screenHeight <= 0) {
                                screenWidth = 1920
                                screenHeight = 1080
                            }
                            return Math.min(3, screenWidth / Math.max(1, width),
                                            screenHeight / Math.max(1, height))
                        }
                        layer.textureSize: Qt.size(Math.max(1, Math.floor(width * textureScale)),
                                                   Math.max(1, Math.floor(height * textureScale)))

                        FluidControls.DialogLabel {
                            id: labelText
                            anchors.centerIn: parent
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            Mat.Material.theme: Mat.Material.Dark
                            text: cameraIndicatorNode.model.name
                            // A texture of the old size would stretch the new text.
                            onTextChanged: {
                                labelItem.layer.enabled = false
                                labelItem.layer.enabled = true
                            }
                        }
                    }
                }
            }
        }
    }
}
