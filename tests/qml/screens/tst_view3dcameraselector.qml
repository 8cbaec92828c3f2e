import QtQuick
import QtQuick.Controls
import QtTest
import SortFilterProxyModel 0.2
import screens
import TarvikTest 1.0

// The camera point selector on the live site's camera points: a tree A > B > C with B's sibling
// B2, made through the model. The chain of ancestors, going up, a sibling keeping the chain,
// the chain and the selected chip following another station's changes of the family, the fall
// back to the first point for an unknown uid or part, and the zone and opacity sets.
TestCase {
    id: testCase
    name: "View3DCameraSelector"
    when: windowShown
    width: 800
    height: 200

    property string partUid
    property var uids: ({})
    property var zoneUids: []

    SortFilterProxyModel {
        id: parts
        sourceModel: shopPartsListModel
    }
    SortFilterProxyModel {
        id: zones
        sourceModel: zonesListModel
    }

    Component {
        id: selectorComponent
        View3DCameraSelector {
            width: 700
        }
    }

    SortFilterProxyModel {
        id: points
        sourceModel: view3DCameraPointsListModel
    }
    // An opacity override names a 3D item, which the server checks is there.
    SortFilterProxyModel {
        id: items
        sourceModel: view3DItemsListModel
    }
    property string itemUid: ""

    // The shell's models hand callbacks to the shell's engine only, so the new point is found
    // by its name once the server has published it.
    function addPoint(key, params) {
        view3DCameraPointsListModel.add(partUid, params, undefined)
        tryVerify(function() {
            for (let i = 0; i < points.count; ++i) {
                if (points.get(i, "name") === params.name) {
                    uids[key] = points.get(i, "uid")
                    return true
                }
            }
            return false
        }, TestSupport.waitMs, "point " + key)
    }

    function initTestCase() {
        tryVerify(function() { return parts.count > 0 && zones.count > 1 }, TestSupport.waitMs)
        partUid = parts.get(0, "uid")
        zoneUids = [zones.get(0, "uid"), zones.get(1, "uid")]
        tryVerify(function() { return items.count > 0 }, TestSupport.waitMs, "a 3D item")
        itemUid = items.get(0, "uid")
        addPoint("A", { name: "Selector A" })
        addPoint("B", { name: "Selector B", parentCameraUid: uids.A })
        addPoint("B2", { name: "Selector B2", parentCameraUid: uids.A })
        addPoint("C", { name: "Selector C", parentCameraUid: uids.B, zones: zoneUids,
                        opacityOverrides: [{ uid: itemUid, opacity: 0 }] })
    }

    function chainUids(selector) {
        const result = []
        for (let i = 0; i < selector.parentModel.count; ++i)
            result.push(selector.parentModel.get(i).uid)
        return result
    }

    function test_chainAndPop() {
        const selector = createTemporaryObject(selectorComponent, testCase)
        // Start-up selects the first point in sort order.
        tryVerify(function() { return selector.selectedCamera !== null }, TestSupport.waitMs)
        compare(selector.selectedCamera.uid, selector.sortedCamerasModel.get(0, "uid"))

        selector.select(uids.C)
        compare(selector.selectedCamera.uid, uids.C)
        compare(chainUids(selector), [uids.A, uids.B])
        compare(selector.parentModel.get(0).name, "Selector A")
        tryCompare(selector.camerasMenuField, "selectedText", "Selector C", TestSupport.waitMs)

        selector.popCamera()
        compare(selector.selectedCamera.uid, uids.B)
        compare(chainUids(selector), [uids.A])
        // The drop-down holds B and its sibling.
        compare(selector.camerasMenuField.count, 2)

        selector.select(uids.B2)
        compare(selector.selectedCamera.uid, uids.B2)
        compare(chainUids(selector), [uids.A])

        selector.select(uids.A)
        compare(chainUids(selector), [])
        selector.popCamera()
        compare(selector.selectedCamera.uid, uids.A)
    }

    // Another station changes the family while C is selected: the chain and C's chip follow
    // the list as it is now, and going up leaves for C's parent as it is now.
    function test_chainFollowsTheList_data() {
        const nullUid = "{00000000-0000-0000-0000-000000000000}"
        return [
            { tag: "the selected point moved up", point: "C", params: { parentCameraUid: "A" },
              undo: { parentCameraUid: "B" }, chain: [["A", "Selector A"]], siblings: 3, popsTo: "A" },
            { tag: "the selected point moved to the root", point: "C",
              params: { parentCameraUid: nullUid }, undo: { parentCameraUid: "B" }, chain: [],
              popsTo: "C" },
            { tag: "an ancestor renamed", point: "B", params: { name: "Selector B renamed" },
              undo: { name: "Selector B" },
              chain: [["A", "Selector A"], ["B", "Selector B renamed"]], siblings: 1, popsTo: "B" },
            { tag: "an ancestor moved to the root", point: "B", params: { parentCameraUid: nullUid },
              undo: { parentCameraUid: "A" }, chain: [["B", "Selector B"]], siblings: 1,
              popsTo: "B" }
        ]
    }

    // The parameters with the keys of points ("A") as their uids.
    function withUids(params) {
        const result = {}
        for (const key in params)
            result[key] = key === "parentCameraUid" && uids[params[key]] !== undefined
                    ? uids[params[key]] : params[key]
        return result
    }

    // A uid's text, "" for none or the null uid.
    function uidText(uid) {
        const text = uid === undefined || uid === null ? "" : String(uid)
        return /^\{?0{8}-0{4}-0{4}-0{4}-0{12}\}?$/.test(text) ? "" : text
    }

    function heldAs(key, params) {
        const point = view3DCameraPointsListModel.getByUid(uids[key])
        for (const field in params) {
            const same = field === "parentCameraUid"
                    ? uidText(point.parentCameraUid) === uidText(params[field])
                    : point[field] === params[field]
            if (!same)
                return false
        }
        return true
    }

    function test_chainFollowsTheList(data) {
        const selector = createTemporaryObject(selectorComponent, testCase)
        selector.select(uids.C)
        compare(chainUids(selector), [uids.A, uids.B])
        const change = withUids(data.params)
        const undo = withUids(data.undo)
        view3DCameraPointsListModel.change(uids[data.point], change)
        // Put back for the cases after, whatever this one found.
        try {
            tryVerify(function() { return heldAs(data.point, change) }, TestSupport.waitMs,
                      "the change at the server")
            const expected = data.chain.map(entry => uids[entry[0]] + " " + entry[1])
            tryVerify(function() {
                const held = []
                for (let i = 0; i < selector.parentModel.count; ++i)
                    held.push(selector.parentModel.get(i).uid + " " + selector.parentModel.get(i).name)
                return JSON.stringify(held) === JSON.stringify(expected)
            }, TestSupport.waitMs, "the chain " + JSON.stringify(expected))
            compare(selector.selectedCamera.uid, uids.C)
            const menu = selector.camerasMenuField
            tryVerify(function() {
                return menu.selectedIndex >= 0 && menu.selectedIndex < menu.count
                        && menu.get(menu.selectedIndex).uid === uids.C
            }, TestSupport.waitMs, "C chosen in its siblings' list")
            tryCompare(menu, "selectedText", "Selector C", TestSupport.waitMs)
            if (data.siblings !== undefined)
                compare(menu.count, data.siblings)
            selector.popCamera()
            compare(selector.selectedCamera.uid, uids[data.popsTo])
        } finally {
            view3DCameraPointsListModel.change(uids[data.point], undo)
            tryVerify(function() { return heldAs(data.point, undo) }, TestSupport.waitMs,
                      "the family put back")
        }
    }

    function test_fallBackToFirst_data() {
        return [
            { tag: "unknown uid", call: "select", value: "{9b0c4f53-0000-4000-8000-000000000001}" },
            { tag: "part without points", call: "selectByPart",
              value: "{9b0c4f53-0000-4000-8000-000000000002}" }
        ]
    }

    function test_fallBackToFirst(data) {
        const selector = createTemporaryObject(selectorComponent, testCase)
        selector.select(uids.C)
        compare(selector.selectedCamera.uid, uids.C)
        selector[data.call](data.value)
        tryVerify(function() { return selector.selectedCamera !== null }, TestSupport.waitMs)
        compare(selector.selectedCamera.uid, selector.sortedCamerasModel.get(0, "uid"))
    }

    function test_zoneAndOpacitySets() {
        const selector = createTemporaryObject(selectorComponent, testCase)
        selector.select(uids.C)
        verify(selector.cameraZones.has(zoneUids[0]))
        verify(selector.cameraZones.has(zoneUids[1]))
        compare(selector.cameraZones.size, 2)
        compare(selector.cameraOpacities[itemUid], 0)
        selector.select(uids.A)
        compare(selector.cameraZones.size, 0)
        compare(Object.keys(selector.cameraOpacities).length, 0)
    }

    function test_selectByPart() {
        const selector = createTemporaryObject(selectorComponent, testCase)
        selector.select(uids.C)
        selector.selectByPart(partUid)
        compare(selector.selectedCamera.partUid, partUid)
    }
}
