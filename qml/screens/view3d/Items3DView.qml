import QtQuick
import QtQuick3D
// Quick 3D's Material enums, named apart from the Controls' Material style.
import QtQuick3D as Q3D
// The Controls' Material style under its own name: Quick 3D has a Material type too.
import QtQuick.Controls.Material as Mat
import controls.controls3d 1.0
import VuraroduRozovedo as EM
import ZonesListModel 1.0
import colors 1.0
import Backend 1.0

// The imported 3D models of the shown plan part. Textures and materials are built once per
// row of their models and found by name; an item that stands for a zone is drawn in the zone's
// live colour (checkered while the zone is in manual mode) with an outline, one that stands
// for a button in the button's colour. Outside editing a press runs the item's press actions
// and clicks its zone or button; in editing items are selected and moved by the gizmo.
Grid3DView {
    id: root
    objectName: "items3DView"

    property var opacityOverrides: ({})
    property var selectedZoneUids: new Set()
    property var activeCamera: null
    required property size viewportSize
    // The style's accent: a scene node sees only the style's defaults, so the screen passes
    // its own.
    property color accentColor: Mat.Material.accent
    // A zone none of whose devices reports a power has nothing to switch: drawn in a neutral
    // colour, as on the plan, where the power's default 100 % would read as switched on.
    readonly property color switchlessColor: Qt.rgba(0.74, 0.74, 0.74, 1)
    function switchless(zone) { return zone.hasPower === false && zone.hasCustomColor !== true }
    // What a selected zone's surface is tinted with.
    readonly property color selectionTint: Mat.Material.color(Mat.Material.Blue, Mat.Material.Shade500)
    readonly property alias texturesRepeater: texturesRepeater
    readonly property alias materialsRepeater: materialsRepeater
    readonly property bool editingEnabled: typeof shopController !== "undefined"
                                           && shopController !== null
                                           && shopController.isEditingEnabled
    // The selection outlines blink only while the 3D view page is the one shown.
    readonly property bool pageShown: typeof nav === "undefined" || !nav || nav.currentLink === "3dview"

    signal openEdit(string uid)
    signal zoneClicked(string uid)
    signal buttonClicked(string uid)
    signal setCamera(string uid)
    signal setCameraByZone(string uid)

    // The manual-mode checker cells, in 1/128 scene units: about the size of the visible plan,
    // so they keep their size on screen as the camera moves.
    readonly property int gridSize: {
        const camera = activeCamera
        if (!camera)
            return 16
        const fovy = camera.fieldOfView / 180 * Math.PI
        const fovx = viewportSize.height > 0 ? fovy * viewportSize.width / viewportSize.height : fovy
        const w = Math.tan(fovx) * camera.distance
        const h = Math.tan(fovy) * camera.distance
        return Math.trunc(Math.max(Math.min(w, h), 16))
    }

    model: view3DItemsListModel
    uidRole: "partUid"

    onEdit: items => {
        if (items.length > 0)
            openEdit(items[0].uid)
    }
    onRemove: items => view3DItemsListModel.remove(items.map(item => item.uid), function () {})

    Instantiator {
        id: texturesRepeater

        property var byName: ({})

        model: view3DItemsListModel.texturesModel
        delegate: Texture {
            required property var model
            readonly property string name: model.name

            objectName: name
            generateMipmaps: model.generateMipmaps
            mipFilter: model.mipFilter === "Linear" ? Texture.Linear
                     : model.mipFilter === "Nearest" ? Texture.Nearest : Texture.None
            // No image is asked for before its data is in the cache.
            source: model.ready ? model.uri : ""
        }
        onObjectAdded: (index, object) => {
            byName[object.name] = object
            texturesUpdateTimer.restart()
        }
        onObjectRemoved: (index, object) => {
            if (byName[object.name] === object)
                delete byName[object.name]
            texturesUpdateTimer.restart()
        }
    }

    // A burst of texture rows announces the table once, 100 ms after the last.
    Timer {
        id: texturesUpdateTimer
        interval: 100
        onTriggered: texturesRepeater.byName = texturesRepeater.byName
    }

    Instantiator {
        id: materialsRepeater

        property var byName: ({})

        function texture(name, ready) {
            const table = texturesRepeater.byName
            return ready && name && Object.prototype.hasOwnProperty.call(table, name) ? table[name]
                                                                                     : null
        }

        model: view3DItemsListModel.materialsModel
        delegate: PrincipledMaterial {
            required property var model
            readonly property string name: model.name
            readonly property bool ready: model.ready

            objectName: name
            baseColor: model.hasTexture ? Qt.rgba(1, 1, 1, 1) : model.baseColor
            // With a texture, the base colour names it.
            baseColorMap: model.hasTexture ? materialsRepeater.texture(model.baseColor, ready) : null
            roughness: model.roughness
            metalness: model.metalness
            indexOfRefraction: model.indexOfRefraction
            specularAmount: model.specularAmount
            specularTint: model.specularTint
            clearcoatAmount: model.clearcoatAmount
            clearcoatRoughnessAmount: model.clearcoatRoughnessAmount
            thicknessFactor: model.thicknessFactor
            normalStrength: model.normalStrength
            normalMap: materialsRepeater.texture(model.normalMap, ready)
            roughnessMap: materialsRepeater.texture(model.roughnessMap, ready)
            metalnessMap: materialsRepeater.texture(model.metalnessMap, ready)
            specularMap: materialsRepeater.texture(model.specularMap, ready)
            clearcoatMap: materialsRepeater.texture(model.clearcoatMap, ready)
            thicknessMap: materialsRepeater.texture(model.thicknessMap, ready)
            cullMode: model.cullMode === "FrontFaceCulling" ? Q3D.Material.FrontFaceCulling
                    : model.cullMode === "BackFaceCulling" ? Q3D.Material.BackFaceCulling
                    : Q3D.Material.NoCulling
            alphaMode: model.alphaMode === "Blend" ? PrincipledMaterial.Blend
                     : model.alphaMode === "Opaque" ? PrincipledMaterial.Opaque
                     : model.alphaMode === "Mask" ? PrincipledMaterial.Mask
                     : PrincipledMaterial.Default
            depthDrawMode: alphaMode === PrincipledMaterial.Opaque
                           && (opacity === 1.0 || opacity === 0.0) ? Q3D.Material.OpaqueOnlyDepthDraw
                                                                  : Q3D.Material.OpaquePrePassDepthDraw
        }
        onObjectAdded: (index, object) => {
            byName[object.name] = object
            materialsUpdateTimer.restart()
        }
        onObjectRemoved: (index, object) => {
            if (byName[object.name] === object)
                delete byName[object.name]
            materialsUpdateTimer.restart()
        }
    }

    Timer {
        id: materialsUpdateTimer
        interval: 100
        onTriggered: materialsRepeater.byName = materialsRepeater.byName
    }

    DefaultMaterial {
        id: defaultMaterial
        diffuseColor: Qt.rgba(0.8, 0.8, 0.8, 1)
        emissiveFactor: Qt.vector3d(0, 0, 0)
    }

    DefaultMaterial {
        id: selectedEditMaterial
        diffuseColor: Mat.Material.color(Mat.Material.Blue, Mat.Material.Shade500)
        emissiveFactor: Qt.vector3d(diffuseColor.r, diffuseColor.g, diffuseColor.b)
    }

    DefaultMaterial {
        id: blackOutlineMaterial
        objectName: "blackOutlineMaterial"
        diffuseColor: Qt.rgba(0, 0, 0, 1)
        lighting: DefaultMaterial.NoLighting
    }

    DefaultMaterial {
        id: selectionOutlineMaterial
        objectName: "selectionOutlineMaterial"

        property real alpha: 0.8
        readonly property color accent: root.accentColor

        diffuseColor: Qt.rgba(accent.r, accent.g, accent.b, alpha)
        lighting: DefaultMaterial.NoLighting

        // Ends a loop before it stops, so a stopped pulse leaves the outline fully drawn.
        readonly property alias pulse: pulse
        SequentialAnimation on alpha {
            id: pulse
            running: root.selectedZoneUids.size > 0 && root.pageShown
            loops: Animation.Infinite
            alwaysRunToEnd: true
            NumberAnimation { from: 1; to: 0.1; duration: 300 }
            NumberAnimation { from: 0.1; to: 1; duration: 300 }
        }
    }

    delegate: Node {
        id: view3DItemModel
        objectName: "view3DItemModel"

        required property var model
        required property int index

        readonly property string uid: model.uid
        readonly property bool selected: DelegateModel.inSelected === true
        readonly property bool zoneProxy: model.hasProxy && model.proxyType === "zone"
        readonly property bool buttonProxy: model.hasProxy && model.proxyType === "button"
        readonly property string meshSource: model.meshReady && String(model.modelUri) !== ""
                                             ? model.modelUri : ""
        readonly property alias mesh: item3DMesh
        // The mesh's bounds as its file gave them, known before the scene first draws it, so
        // that the outline stands in that first frame; else the scene's once it has drawn it.
        readonly property vector3d boundsMinimum: model.boundsMinimum ?? item3DMesh.bounds.minimum
        readonly property vector3d boundsMaximum: model.boundsMaximum ?? item3DMesh.bounds.maximum

        function toggleSelection() {
            if (root.editingEnabled) {
                DelegateModel.inSelected = !DelegateModel.inSelected
                return
            }
            const proxyUid = model.proxyUid
            if (versionController.compareVersions(Backend.versionMajor, Backend.versionMinor,
                                                  Backend.versionPatch, 5, 3, 0) < 0) {
                if (zoneProxy) {
                    root.setCameraByZone(proxyUid)
                    root.zoneClicked(proxyUid)
                }
                return
            }
            const actions = model.pressActions || []
            for (let i = 0; i < actions.length; ++i) {
                const action = actions[i] || {}
                const parameters = action.parameters || {}
                if (action.name === "set_camera" && parameters.camera)
                    root.setCamera(parameters.camera)
                else if (action.name === "set_camera_by_zone" && parameters.zone)
                    root.setCameraByZone(parameters.zone)
            }
            if (zoneProxy)
                root.zoneClicked(proxyUid)
            else if (buttonProxy)
                root.buttonClicked(proxyUid)
        }
        // From the gizmo's first move until the server's answer the node stands where the
        // gizmo put it; then where the row has it again, which the model answers once it
        // holds the move, or at once when the server refused it or never answered: a move
        // that did not go through goes back. A drag that ends without a release of the gizmo
        // (editing left, the item no longer the gizmo's) sends nothing and goes back at once.
        property bool held: false
        function change(params) {
            view3DItemsListModel.change(uid, params, function () { view3DItemModel.held = false })
        }
        function gizmoCancel() {
            held = false
        }
        function gizmoTranslate(vec) {
            held = true
            position = vec
        }
        function gizmoRotate(quat) {
            held = true
            rotation = quat
        }
        function gizmoScale(vec) {
            held = true
            scale = vec
        }

        // An override of 0 counts: the camera point hides the item.
        opacity: Object.prototype.hasOwnProperty.call(root.opacityOverrides || {}, uid)
                 ? root.opacityOverrides[uid] : model.opacity
        Behavior on opacity { NumberAnimation { duration: 200 } }

        // The gizmo writes the node directly while it holds it; the row's value wins again when
        // it lets go. These are the node's only bindings of the three: a plain one besides
        // would cost each of hundreds of delegates as much again at every build of the scene.
        Binding on position {
            when: !view3DItemModel.held
            value: view3DItemModel.model.position
            restoreMode: Binding.RestoreNone
        }
        Binding on rotation {
            when: !view3DItemModel.held
            value: view3DItemModel.model.rotation
            restoreMode: Binding.RestoreNone
        }
        Binding on scale {
            when: !view3DItemModel.held
            value: view3DItemModel.model.scale
            restoreMode: Binding.RestoreNone
        }

        Model {
            id: item3DMesh
            objectName: "item3DMesh"

            readonly property alias uid: view3DItemModel.uid
            readonly property alias selected: view3DItemModel.selected
            readonly property bool ready: view3DItemModel.model.meshReady
            function toggleSelection() { view3DItemModel.toggleSelection() }

            source: view3DItemModel.meshSource
            pickable: (root.editingEnabled || view3DItemModel.model.hasProxy
                       || (view3DItemModel.model.pressActions || []).length > 0)
                      && view3DItemModel.opacity > 0
            position: view3DItemModel.zoneProxy && view3DItemModel.model.useProxyColor
                      ? Qt.vector3d(0, 0, 0.01) : Qt.vector3d(0, 0, 0)
            materials: {
                if (view3DItemModel.selected)
                    return [selectedEditMaterial]
                if (view3DItemModel.model.useProxyColor && view3DItemModel.zoneProxy)
                    return [zoneMaterialLoader.item]
                if (view3DItemModel.model.useProxyColor && view3DItemModel.buttonProxy)
                    return [buttonMaterialLoader.item]
                const names = view3DItemModel.model.materials || []
                if (names.length > 0) {
                    const table = materialsRepeater.byName
                    return names.map(name => table[name] ?? null)
                }
                return [defaultMaterial]
            }
        }

        Loader3D {
            id: zoneMaterialLoader
            active: view3DItemModel.zoneProxy
            sourceComponent: CustomMaterial {
                id: zoneMaterial
                objectName: "zoneMaterial"

                readonly property var zone: zoneObserver.item
                property color color: {
                    const base = !zone ? Colors.brightnessToColor(0)
                                       : root.switchless(zone) ? root.switchlessColor : zone.color
                    return root.selectedZoneUids.has(view3DItemModel.model.proxyUid)
                            ? Qt.tint(base, Qt.rgba(root.selectionTint.r, root.selectionTint.g,
                                                    root.selectionTint.b, 0.1)) : base
                }
                property bool manual: zone ? zone.manual === true : false
                property int gridSize: root.gridSize
                property point modelPosition: Qt.point(view3DItemModel.boundsMinimum.x,
                                                       view3DItemModel.boundsMinimum.y)

                Behavior on color { ColorAnimation { duration: 300 } }

                cullMode: Q3D.Material.NoCulling
                fragmentShader: "qrc:/shaders/3d/manual_mode_checkers.frag"

                EM.ModelItemObserver {
                    id: zoneObserver
                    sourceModel: ZonesListModel
                    followRoleName: "uid"
                    followItemAfterSort: true
                    roles: ["color", "manual", "hasPower", "hasCustomColor"]
                    followValue: view3DItemModel.model.proxyUid
                }
            }
        }

        Loader3D {
            id: buttonMaterialLoader
            active: view3DItemModel.buttonProxy
            sourceComponent: DefaultMaterial {
                readonly property var button: buttonObserver.item

                lighting: DefaultMaterial.NoLighting
                cullMode: Q3D.Material.NoCulling
                diffuseColor: !button ? Colors.red
                                      : Number(button.state) !== 0 ? button.onColor : button.offColor

                Behavior on diffuseColor { ColorAnimation { duration: 150 } }

                EM.ModelItemObserver {
                    id: buttonObserver
                    sourceModel: buttonsListModel
                    followRoleName: "uid"
                    followItemAfterSort: true
                    roles: ["onColor", "offColor", "state"]
                    followValue: view3DItemModel.model.proxyUid
                }
            }
        }

        Loader3D {
            id: zoneSelectionOutlineLoader
            active: view3DItemModel.zoneProxy && view3DItemModel.model.useProxyColor
            sourceComponent: Model {
                id: outlineMesh
                objectName: "outlineMesh"

                readonly property bool selected: root.selectedZoneUids.has(view3DItemModel.model.proxyUid)
                readonly property real width: selected ? 0.06 : 0.05
                readonly property vector3d minimum: view3DItemModel.boundsMinimum
                readonly property vector3d maximum: view3DItemModel.boundsMaximum
                readonly property real extentX: maximum.x - minimum.x
                readonly property real extentY: maximum.y - minimum.y
                // A mesh flat in x or y (or not loaded yet) has no band to draw around it.
                readonly property bool drawable: extentX > 0 && extentY > 0
                // The zone as the surface's material follows it: one observer a zone model.
                readonly property var zone: zoneMaterialLoader.item ? zoneMaterialLoader.item.zone
                                                                    : null
                readonly property color zoneColor: !zone ? Colors.brightnessToColor(0)
                                                   : root.switchless(zone) ? root.switchlessColor
                                                                           : zone.color

                source: view3DItemModel.meshSource
                pickable: false
                visible: drawable
                scale: drawable ? Qt.vector3d((extentX + width) / extentX,
                                              (extentY + width) / extentY, 1)
                                : Qt.vector3d(1, 1, 1)
                position: drawable ? Qt.vector3d(minimum.x - minimum.x * scale.x - width / 2,
                                                 minimum.y - minimum.y * scale.y - width / 2, 0)
                                   : Qt.vector3d(0, 0, 0)
                materials: selected ? [selectionOutlineMaterial]
                         : zone && zone.manual === true ? [blackOutlineMaterial]
                         : [darkerZoneMaterial]

                DefaultMaterial {
                    id: darkerZoneMaterial
                    objectName: "darkerZoneMaterial"
                    lighting: DefaultMaterial.NoLighting
                    cullMode: Q3D.Material.NoCulling
                    diffuseColor: Qt.darker(outlineMesh.zoneColor, 2)
                }
            }
        }
    }
}
