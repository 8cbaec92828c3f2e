import QtQuick
import QtTest
import controls 1.0
import controls.controls3d 1.0
import TarvikTest 1.0

// The 3D controls' tile canvas over two tile views: the edit and remove flags counted over
// both, edit and removal asked of every view that has a selection, the highest z, and the
// grid's tint.
TestCase {
    id: testCase
    name: "Grid3DCanvas"
    when: windowShown
    visible: true
    width: 400
    height: 400

    // The plan controller the tile views read.
    QtObject {
        id: shopController
        property bool isEditingEnabled: true
    }

    ListModel {
        id: rows
        ListElement { uid: "a"; partUid: "p" }
        ListElement { uid: "b"; partUid: "p" }
    }

    Component {
        id: canvasComponent

        Grid3DCanvas {
            property alias first: first
            property alias second: second

            GridTilesView {
                id: first
                model: rows
                allowedUids: ["p"]
                uidRole: "partUid"
                delegate: Item { required property var model; width: 16; height: 16 }
            }
            GridTilesView {
                id: second
                model: rows
                allowedUids: ["p"]
                uidRole: "partUid"
                delegate: Item { required property var model; width: 16; height: 16 }
            }
        }
    }
    Component {
        id: emptyCanvasComponent
        Grid3DCanvas {}
    }

    SignalSpy { id: editSpy; signalName: "edit" }

    function test_selectionOverTwoViews() {
        const canvas = createTemporaryObject(canvasComponent, testCase)
        compare(canvas.objectName, "GridCanvas")
        compare([canvas.width, canvas.height], [4096, 4096])
        compare(canvas.views.length, 2)
        compare([canvas.removePossible, canvas.editPossible], [false, false])
        canvas.first.select("uid", "a")
        compare([canvas.removePossible, canvas.editPossible], [true, true])
        canvas.second.select("uid", "b")
        compare([canvas.removePossible, canvas.editPossible], [true, false])
        verify(canvas.hasSelected())

        editSpy.target = canvas.second
        editSpy.clear()
        canvas.editSelected()
        compare(editSpy.count, 1)
        canvas.deselectAll()
        verify(!canvas.hasSelected())
        compare(canvas.removePossible, false)
    }

    function test_emptyCanvas() {
        const canvas = createTemporaryObject(emptyCanvasComponent, testCase)
        compare(canvas.maxZ(), 2)
        verify(!canvas.hasSelected())
        canvas.onSelectedChanged()
        compare([canvas.removePossible, canvas.editPossible], [false, false])
        compare(canvas.background, Qt.color("#ced8f7"))
        canvas.showGrid = false
        verify(!canvas.grid.visible)
        tryCompare(canvas, "background", Qt.color("#edf0f3"), TestSupport.waitMs)
    }
}
