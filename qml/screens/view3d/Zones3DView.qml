import QtQuick
import QtQuick3D
import controls.controls3d 1.0

// The zones' selection in the 3D view: a node per zone, drawing nothing (the 3D models that
// stand for zones draw them), read by the zone panel, the brightness sheet and the editor
// sidebar. It also picks the camera point that shows a zone.
// Zones stay out of gizmo editing: their nodes hold no plan rectangle to move, so the screen
// never hands them to the gizmo.
Grid3DView {
    id: root
    objectName: "zones3DView"

    property string currentCameraUid: ""
    property var activeZonesSet: new Set()

    signal cameraChange(string uid)

    // The first camera point that shows the zone, then each next one on further presses; the
    // last one stays (no wrap-around).
    function setCameraForZone(uid) {
        const cameras = view3DCameraPointsListModel.camerasForZone(uid, "")
        const next = cameras.indexOf(currentCameraUid) + 1
        if (cameras.length > 0 && next < cameras.length) {
            cameraChange(cameras[next])
            deselectAll()
        }
    }

    model: zonesListModel
    uidRole: "partUid"

    onEdit: items => {
        if (items.length > 0 && typeof nav !== "undefined" && nav)
            nav.show("zone", { "uid": items[0].uid })
    }
    onRemove: items => zonesListModel.removeZones(items.map(item => item.uid))

    delegate: Node {
        id: zoneNode
        objectName: "zoneNode"

        required property var model

        readonly property string uid: model.uid
        readonly property bool selected: DelegateModel.inSelected === true
        readonly property bool manual: model.manual === true
        readonly property bool gizmoNoZ: true

        scale: Qt.vector3d(1 / 32, 1 / 32, 1 / 32)
    }
}
