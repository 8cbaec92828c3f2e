import QtQuick
import QtQml.Models
import QtTest
import TarvikTest 1.0
import tiles 1.0

// The image tile over a 400 × 300 picture written for the run: its own size, the aspect
// keeping and its rounding, the keep-aspect and lock buttons, the reloads after an error.
TestCase {
    id: testCase
    name: "ImageItemTile"
    when: windowShown
    visible: true
    width: 700
    height: 600

    QtObject {
        id: shopController
        property bool isEditingEnabled: false
    }
    QtObject {
        id: imageItemsListModel
        property var changes: []
        function change(uid, item) { changes.push([uid, item]) }
    }

    ListModel {
        id: rows
    }

    // The picture: 400 × 300, drawn and saved once.
    Rectangle {
        id: pictureSource
        width: 400
        height: 300
        color: "#4a90d9"
        Rectangle { x: 100; y: 75; width: 200; height: 150; color: "#f5a623" }
    }
    property string folder: ""

    Component {
        id: fixtureComponent

        Item {
            id: fixture

            readonly property Item tile: repeater.count > 0 ? repeater.itemAt(0) : null
            // The tile's size as a text, which a failed wait shows.
            readonly property string size: tile ? tile.width + "x" + tile.height : ""
            property alias delegateModel: delegateModel

            width: 700
            height: 600

            DelegateModel {
                id: delegateModel
                model: rows
                groups: [ DelegateModelGroup { name: "selected" } ]
                delegate: ImageItemTile { }
            }
            Repeater {
                id: repeater
                model: delegateModel
            }
        }
    }

    function initTestCase() {
        // A file that is no picture, to fail every load.
        folder = TestSupport.makeTemporaryTree(["broken.png:10"]).toString()
        verify(folder !== "")
        let saved = null
        verify(pictureSource.grabToImage(result => {
            saved = result.saveToFile(folder.replace("file://", "") + "/picture.png")
        }))
        tryVerify(() => saved !== null, TestSupport.waitMs)
        verify(saved)
        pictureSource.visible = false
    }

    function init() {
        shopController.isEditingEnabled = false
        imageItemsListModel.changes = []
        rows.clear()
    }

    function makeTile(row) {
        const values = { uid: "{00000000-0000-0000-0000-0000000000d1}", x: 32, y: 32,
                         width: 200, height: 150, url: folder + "/picture.png", opacity: 1,
                         locked: false }
        for (const key in row)
            values[key] = row[key]
        rows.append(values)
        const fixture = createTemporaryObject(fixtureComponent, testCase)
        tryVerify(() => fixture.tile !== null, TestSupport.waitMs)
        return fixture
    }

    function picture(tile) {
        return findChild(tile, "imagePicture")
    }

    function test_ownSizeWhenRowHasNone() {
        const fixture = makeTile({ width: 0, height: 0 })
        tryCompare(picture(fixture.tile), "status", Image.Ready, TestSupport.waitMs)
        compare([fixture.tile.width, fixture.tile.height], [400, 300])
        compare(fixture.tile.aspectRatio, 400 / 300)
        compare(fixture.tile.keepAspectRatio, true)
    }

    function test_keepingFromLoad_data() {
        return [
            { tag: "200 × 150 keeps", w: 200, h: 150, keep: true },
            { tag: "201 × 150 keeps (1 off)", w: 201, h: 150, keep: true },
            { tag: "202 × 150 frees (2 off)", w: 202, h: 150, keep: false },
            { tag: "200 × 100 frees", w: 200, h: 100, keep: false },
        ]
    }

    function test_keepingFromLoad(data) {
        const fixture = makeTile({ width: data.w, height: data.h })
        tryCompare(picture(fixture.tile), "status", Image.Ready, TestSupport.waitMs)
        compare(fixture.tile.keepAspectRatio, data.keep)
        // The loaded flag never touches the geometry.
        compare([fixture.tile.width, fixture.tile.height], [data.w, data.h])
    }

    function test_rightHandleKeepsRatio() {
        const fixture = makeTile({ width: 400, height: 300 })
        tryCompare(picture(fixture.tile), "status", Image.Ready, TestSupport.waitMs)
        shopController.isEditingEnabled = true
        mouseClick(fixture.tile, 40, 150)
        compare(fixture.tile.control.selected, true)
        const reports = []
        fixture.tile.geometryChanged.connect(rect => reports.push(rect))
        const handle = findChild(fixture.tile.control, "rightHandle")
        const start = handle.mapToItem(testCase, handle.width / 2, handle.height / 2)
        mousePress(testCase, start.x, start.y)
        mouseMove(testCase, start.x - 150, start.y, 0, Qt.LeftButton)
        // While resizing the other side follows at once: 250 → 188 → 251 → 188.
        compare([fixture.tile.width, fixture.tile.height], [251, 188])
        mouseRelease(testCase, start.x - 150, start.y)
        compare([fixture.tile.width, fixture.tile.height], [251, 188])
        // No snapping without Ctrl.
        compare(reports.length, 1)
        compare([reports[0].x, reports[0].y, reports[0].width, reports[0].height], [32, 32, 251, 188])
    }

    function test_ctrlSnapsThenRatioFollows() {
        const fixture = makeTile({ x: 37, y: 37, width: 400, height: 300 })
        tryCompare(picture(fixture.tile), "status", Image.Ready, TestSupport.waitMs)
        shopController.isEditingEnabled = true
        fixture.tile.enableAnimations = false
        mouseClick(fixture.tile, 40, 150)
        const start = fixture.tile.mapToItem(testCase, 60, 60)
        mousePress(testCase, start.x, start.y)
        mouseMove(testCase, start.x + 5, start.y + 5, 0, Qt.LeftButton)
        mouseRelease(testCase, start.x + 5, start.y + 5, Qt.LeftButton, Qt.ControlModifier)
        compare([fixture.tile.x, fixture.tile.y], [48, 48])
        // 400 → 400 and 300 → 304 by the grid; the height was written last and decides.
        compare([fixture.tile.width, fixture.tile.height], [405, 304])
    }

    function test_keepAspectButton() {
        const fixture = makeTile({ width: 300, height: 150 })
        tryCompare(picture(fixture.tile), "status", Image.Ready, TestSupport.waitMs)
        compare(fixture.tile.keepAspectRatio, false)
        shopController.isEditingEnabled = true
        const reports = []
        fixture.tile.geometryChanged.connect(rect => reports.push(rect))
        const button = findChild(fixture.tile, "keepAspectButton")
        compare(button.checked, false)
        mouseClick(button)
        compare(fixture.tile.keepAspectRatio, true)
        compare(button.checked, true)
        // At once, without the glide.
        compare(fixture.tile.width, 200)
        compare(reports.length, 1)
        compare([reports[0].x, reports[0].y, reports[0].width, reports[0].height], [32, 32, 200, 150])
        compare(fixture.tile.enableAnimations, true)
        // Turning it off changes nothing else.
        mouseClick(button)
        compare(fixture.tile.keepAspectRatio, false)
        compare(button.checked, false)
        compare(reports.length, 1)
        // Later drags still run without animations.
        mouseClick(fixture.tile, 20, 100)
        const start = fixture.tile.mapToItem(testCase, 20, 100)
        mousePress(testCase, start.x, start.y)
        mouseMove(testCase, start.x + 20, start.y, 0, Qt.LeftButton)
        compare(fixture.tile.enableAnimations, false)
        compare(fixture.tile.x, 52)
        mouseRelease(testCase, start.x + 20, start.y)
    }

    function test_lockedCannotBeSelected() {
        const fixture = makeTile({ locked: true })
        shopController.isEditingEnabled = true
        compare(fixture.tile.control.enabled, false)
        mouseClick(fixture.tile, 40, 100)
        compare(fixture.tile.control.selected, false)
        compare(fixture.delegateModel.groups[2].count, 0)
        compare(findChild(fixture.tile, "keepAspectButton").visible, false)
        const lock = findChild(fixture.tile, "lockButton")
        compare(lock.checked, true)
        compare(lock.icon.source, "image://materialicons/action/lock")
        mouseClick(lock)
        compare(imageItemsListModel.changes, [["{00000000-0000-0000-0000-0000000000d1}", { locked: false }]])
        // Unchanged until the server publishes the row.
        compare(lock.checked, true)
        rows.setProperty(0, "locked", false)
        compare(lock.checked, false)
        compare(lock.icon.source, "image://materialicons/action/lock_open")
        compare(fixture.tile.control.enabled, true)
        mouseClick(fixture.tile, 40, 100)
        compare(fixture.tile.control.selected, true)
    }

    function test_lockingDeselects() {
        const fixture = makeTile({})
        shopController.isEditingEnabled = true
        mouseClick(fixture.tile, 40, 100)
        compare(fixture.tile.control.selected, true)
        rows.setProperty(0, "locked", true)
        compare(fixture.tile.control.selected, false)
    }

    function test_editBar() {
        const fixture = makeTile({})
        const bar = findChild(fixture.tile, "imageEditBar")
        compare(bar.visible, false)
        shopController.isEditingEnabled = true
        compare(bar.visible, true)
        const lock = findChild(fixture.tile, "lockButton")
        compare(bar.width, lock.width * 2)
        compare(bar.x + bar.width, fixture.tile.width - 8)
        compare(bar.y, 8)
        rows.setProperty(0, "locked", true)
        // Shrinks to the lock button alone over 200 ms.
        tryCompare(bar, "width", lock.width, TestSupport.waitMs)
    }

    function test_opacityZeroHidesPictureOnly() {
        const fixture = makeTile({ opacity: 0 })
        shopController.isEditingEnabled = true
        compare(picture(fixture.tile).visible, false)
        compare(fixture.tile.visible, true)
        compare(findChild(fixture.tile, "imageEditBar").visible, true)
        compare(fixture.tile.control.enabled, true)
        rows.setProperty(0, "opacity", 0.4)
        compare(picture(fixture.tile).visible, true)
        fuzzyCompare(picture(fixture.tile).opacity, 0.4, 1e-6)
    }

    // A size that comes while the animations are on glides there and ends there: the ratio
    // rule takes none of the glide's steps for a new size.
    function test_glideEndsAtTheRowSize_data() {
        return [
            { tag: "own size once the picture arrives", from: { width: 0, height: 0, url: "" },
              to: { url: "/picture.png" }, size: [400, 300] },
            { tag: "a larger stored size", from: { width: 200, height: 150 },
              to: { width: 400, height: 300 }, size: [400, 300] },
            { tag: "a smaller stored size", from: { width: 400, height: 300 },
              to: { width: 100, height: 75 }, size: [100, 75] },
            { tag: "the stored size taken away", from: { width: 200, height: 150 },
              to: { width: 0, height: 0 }, size: [400, 300] },
        ]
    }

    function test_glideEndsAtTheRowSize(data) {
        const fixture = makeTile(data.from)
        const tile = fixture.tile
        if (data.from.url !== "")
            tryCompare(picture(tile), "status", Image.Ready, TestSupport.waitMs)
        compare(tile.keepAspectRatio, true)
        compare(tile.enableAnimations, true)
        const before = [tile.width, tile.height]
        for (const key in data.to)
            rows.setProperty(0, key, key === "url" ? folder + data.to[key] : data.to[key])
        // It glides: the first step comes with the next frame.
        compare([tile.width, tile.height], before)
        tryCompare(fixture, "size", data.size[0] + "x" + data.size[1], TestSupport.waitMs)
    }

    function test_rowChangesAreTakenAgain() {
        const fixture = makeTile({})
        fixture.tile.enableAnimations = false
        fixture.tile.x = 100
        rows.setProperty(0, "x", 160)
        compare(fixture.tile.x, 160)
    }

    // A file that fails to load is loaded again three times in a row, then left empty.
    function test_reloadsAfterError() {
        TestSupport.expectWarnings("broken.png: Unsupported image format")
        const fixture = makeTile({ url: folder + "/broken.png" })
        const shown = picture(fixture.tile)
        compare(shown.status, Image.Error)
        let errors = 0
        shown.statusChanged.connect(() => { if (shown.status === Image.Error) ++errors })
        tryCompare(shown, "tries", 3, TestSupport.waitMs)
        tryVerify(() => errors === 3, TestSupport.waitMs)
        // No fourth reload.
        wait(200)
        compare(errors, 3)
        // Each load really read the file again: four decoding failures.
        compare(TestSupport.warningsSeen("broken.png: Unsupported image format"), 4)
        compare(shown.status, Image.Error)
        // A good picture later counts the reloads from 0 again.
        rows.setProperty(0, "url", folder + "/picture.png")
        tryCompare(shown, "status", Image.Ready, TestSupport.waitMs)
        compare(shown.tries, 0)
    }
}
