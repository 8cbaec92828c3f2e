import QtQuick
import QtQuick3D
import QtTest
import controls.controls3d 1.0
import TarvikTest 1.0

// The selection-keeping container of 3D delegates over a small list: what passes the uid
// filter, selection before and after the repeater is ready, select by role (every match, `==`
// comparison), notifications only on real changes, and a selected row leaving the filter or
// being passed by rows that come and go before it.
TestCase {
    id: testCase
    name: "Grid3DView"
    when: windowShown

    ListModel {
        id: rows
    }

    View3D {
        id: view3d
        width: 100
        height: 100
    }

    Component {
        id: viewComponent

        Grid3DView {
            model: rows
            uidRole: "partUid"
            delegate: Node {
                required property string uid
                required property string partUid
                required property int number
                objectName: uid
            }
        }
    }

    SignalSpy {
        id: selectionSpy
        signalName: "selectedChanged"
    }

    function fill() {
        rows.clear()
        rows.append({ "uid": "a", "partUid": "p1", "number": 1 })
        rows.append({ "uid": "b", "partUid": "p1", "number": 2 })
        rows.append({ "uid": "c", "partUid": "p2", "number": 2 })
        rows.append({ "uid": "d", "partUid": "p1", "number": 3 })
    }

    function makeView(allowed) {
        fill()
        const view = createTemporaryObject(viewComponent, view3d.scene, { "allowedUids": allowed })
        verify(view)
        selectionSpy.target = view
        selectionSpy.clear()
        return view
    }

    function names(items) {
        return items.map(node => node.objectName)
    }

    function test_filter_data() {
        return [
            { tag: "a single uid", allowed: "p1", enabled: true, count: 3 },
            { tag: "a list", allowed: ["p2", "p1"], enabled: true, count: 4 },
            { tag: "an empty list", allowed: [], enabled: true, count: 0 },
            { tag: "filter off", allowed: [], enabled: false, count: 4 },
        ]
    }

    function test_filter(data) {
        const view = makeView(data.allowed)
        view.filterEnabled = data.enabled
        compare(view.filteredModel.count, data.count)
        tryVerify(() => view.loaded, TestSupport.waitMs)
        view.selectAll()
        compare(view.selectedCount, data.count)
        compare(view.hasSelected, data.count > 0)
    }

    function test_selectionBeforeTheRepeaterIsReady() {
        const view = makeView("p1")
        view.select("uid", "b")
        compare(view.selectedCount, 1)
        tryVerify(() => view.loaded, TestSupport.waitMs)
        tryVerify(() => view.selectedItems.length === 1, TestSupport.waitMs)
        compare(names(view.selectedItems), ["b"])
        compare(names(view.getSelected()), ["b"])
    }

    function test_selectByRole() {
        const view = makeView(["p1", "p2"])
        tryVerify(() => view.loaded, TestSupport.waitMs)
        // Every row whose number is 2, the text "2" included.
        view.select("number", "2")
        compare(names(view.selectedItems).sort(), ["b", "c"])
        compare(selectionSpy.count, 2)
        // No change, no notice.
        view.select("uid", "a", false)
        view.select("number", 2)
        compare(selectionSpy.count, 2)
        view.select("uid", "nothing")
        view.select("noSuchRole", 2)
        compare(view.selectedCount, 2)
        view.select("uid", "b", false)
        compare(names(view.selectedItems), ["c"])
        view.deselectAll()
        compare(view.selectedCount, 0)
        const notices = selectionSpy.count
        view.deselectAll()
        compare(selectionSpy.count, notices)
    }

    function test_selectedRowsFollowTheModel() {
        const view = makeView("p1")
        tryVerify(() => view.loaded, TestSupport.waitMs)
        view.select("uid", "d")
        compare(names(view.selectedItems), ["d"])
        // Rows going and coming before it move its place.
        rows.remove(0)
        compare(names(view.selectedItems), ["d"])
        rows.insert(0, { "uid": "e", "partUid": "p1", "number": 5 })
        rows.insert(0, { "uid": "f", "partUid": "p1", "number": 6 })
        compare(names(view.selectedItems), ["d"])
        // Leaving the filter takes it out of the selection.
        rows.setProperty(rows.count - 1, "partUid", "p2")
        compare(view.selectedCount, 0)
        compare(view.selectedItems, [])
        verify(selectionSpy.count >= 2)
    }
}
