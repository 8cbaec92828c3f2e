import QtQuick
import QtQuick.Controls
import QtTest
import blueprints
import FakeBlueprints 1.0
import TarvikTest 1.0

// The blueprint a click on "Добавить" or "Из буфера обмена" adds is the one the editor shows,
// whichever comes first: the server's answer naming it, or the published list that holds it.
// On a loaded machine the two come in the same pass of the event loop, the list holding the
// new row but not yet having laid it out when the answer says to show it. The list is one of
// the test's own (FakeBlueprints), so the test gives the two in the order each row names.
TestCase {
    id: testCase

    name: "BlueprintSelection"
    when: windowShown
    visible: true
    width: 1200
    height: 800

    readonly property string systemUid: "{00000d9a-0001-0000-0000-000000000001}"
    readonly property string ownUid: "{0d9a5e1e-0000-4000-8000-000000000001}"
    readonly property string addedUid: "{0d9a5e1e-0000-4000-8000-000000000002}"
    readonly property var shown: [
        { "uid": systemUid, "name": "Включить свет", "system": true },
        { "uid": ownUid, "name": "Свет в цехе", "system": false }
    ]

    Component {
        id: editorComponent

        BlueprintEditor {
            anchors.fill: parent
        }
    }

    function findByName(item, objectName) {
        if (!item)
            return null
        if (item.objectName === objectName && item.visible)
            return item
        const children = item.children || []
        for (let i = 0; i < children.length; ++i) {
            const found = findByName(children[i], objectName)
            if (found)
                return found
        }
        return null
    }

    function shownUid(editor) {
        return editor.currentItem ? String(editor.currentItem.blueprintUid) : ""
    }

    function test_newBlueprintShown_data() {
        return [
            { tag: "added, listed just before the answer", button: "addButton",
              name: "Новое действие", listedFirst: true },
            { tag: "added, listed after the answer", button: "addButton",
              name: "Новое действие", listedFirst: false },
            { tag: "pasted, listed just before the answer", button: "clipboardButton",
              name: "Включить свет (1)", listedFirst: true },
            { tag: "pasted, listed after the answer", button: "clipboardButton",
              name: "Включить свет (1)", listedFirst: false }
        ]
    }

    function test_newBlueprintShown(data) {
        FakeBlueprints.publish(shown)
        const editor = FakeBlueprints.create(editorComponent, testCase)
        verify(editor !== null)
        tryCompare(editor.list, "count", shown.length, TestSupport.waitMs)
        tryVerify(() => shownUid(editor) === systemUid, TestSupport.waitMs)
        if (data.button === "clipboardButton") {
            editor.listMenu.model = { "uid": systemUid, "name": shown[0].name }
            const copy = editor.listMenu.itemAt(0)
            compare(copy.objectName, "copyEntry")
            copy.triggered()
        }
        let button = null
        tryVerify(() => (button = findByName(editor.list, data.button)) !== null, TestSupport.waitMs)
        waitForRendering(editor, TestSupport.waitMs)
        mouseClick(button)
        compare(FakeBlueprints.takeAdd(), data.name)

        const listed = shown.concat([{ "uid": addedUid, "name": data.name, "system": false }])
        if (data.listedFirst) {
            FakeBlueprints.publish(listed)
            FakeBlueprints.answerAdd(addedUid)
        } else {
            FakeBlueprints.answerAdd(addedUid)
            waitForRendering(editor, TestSupport.waitMs)
            FakeBlueprints.publish(listed)
        }
        tryCompare(editor.list, "count", listed.length, TestSupport.waitMs)
        tryVerify(() => shownUid(editor) === addedUid, TestSupport.waitMs,
                  "the editor shows the blueprint added")
        compare(editor.currentItem.blueprintName, data.name)
        compare(editor.list.currentIndex, editor.currentIndex)
        compare(editor.list.currentItem.blueprintUid, addedUid)
        editor.destroy()
        FakeBlueprints.publish([])
    }
}
