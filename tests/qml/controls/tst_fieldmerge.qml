import QtQuick
import QtTest
import controls 1.0
import TarvikTest 1.0

// What every editor's FieldMerge does with the server's record as it changes under the
// fields: a field left alone takes each new value, and again after taking one; an edited
// field keeps the edit and the clash is told, until the server comes round to the same
// value; the save's record and its edits alone; the notice on saving over a change; and
// nothing taken before the start or while the editor is closed.
TestCase {
    id: testCase
    name: "FieldMerge"

    // The main window's snack bar, as the merge reaches it by name.
    QtObject {
        id: snackbar

        property var texts: []

        function open(text, timeout) {
            texts = texts.concat([text])
        }
    }

    Component {
        id: editorComponent

        Item {
            id: editorItem

            // The record as the server holds it, and the fields of the editor.
            property var stored: ({ "name": "Переговорная", "rotation": 0, "data": { "repeat": 15000, "poll": true } })
            // Filled once, as an editor's fields are.
            property string name
            property real rotation
            property var parameters: ({ "repeat": 15000, "poll": true })
            property var taken: []
            // The whole record the last take-in handed over.
            property var takenRecord: null
            readonly property alias merge: merge

            Component.onCompleted: {
                name = stored.name
                rotation = stored.rotation
            }

            FieldMerge {
                id: merge

                editor: "zone presentation"
                server: editorItem.stored
                fields: () => ({ "name": editorItem.name, "rotation": editorItem.rotation, "data": editorItem.parameters })
                subject: "Зона «Переговорная»"
                labels: ({ "name": "Название", "data": "Параметры" })
                onTakeIn: (values, record) => {
                    editorItem.taken = editorItem.taken.concat([JSON.stringify(values)])
                    editorItem.takenRecord = record
                    if (values.name !== undefined)
                        editorItem.name = values.name
                    if (values.rotation !== undefined)
                        editorItem.rotation = values.rotation
                    if (values.data !== undefined) {
                        const parameters = Object.assign({}, editorItem.parameters)
                        for (const key in values.data)
                            parameters[key] = values.data[key]
                        editorItem.parameters = parameters
                    }
                }
            }
        }
    }

    function publish(editor, changes) {
        const record = JSON.parse(JSON.stringify(editor.stored))
        for (const key in changes)
            record[key] = changes[key]
        editor.stored = record
    }

    function init() {
        snackbar.texts = []
    }

    // Every merge names its editor, which registers the object that holds the merge as that
    // editor; a merge that names none is said at once.
    function test_mergeWithoutAnEditorIsSaid_data() {
        return [
            { tag: "named", editor: "zone presentation", said: false },
            { tag: "none", editor: "", said: true }
        ]
    }

    function test_mergeWithoutAnEditorIsSaid(data) {
        const warning = "a merge that names no editor"
        TestSupport.expectWarnings(warning)
        const before = TestSupport.warningsSeen(warning)
        const merge = Qt.createQmlObject('import controls; FieldMerge { editor: "' + data.editor + '" }', testCase)
        verify(merge)
        compare(merge.editor, data.editor)
        if (data.said)
            tryVerify(() => TestSupport.warningsSeen(warning) === before + 1, 5000)
        compare(TestSupport.warningsSeen(warning), data.said ? before + 1 : before)
        merge.destroy()
    }

    function test_leftAloneTakesEachValue() {
        const editor = createTemporaryObject(editorComponent, testCase)
        editor.merge.start()
        publish(editor, { "name": "Meeting A" })
        compare(editor.name, "Meeting A")
        // Taken once, the field follows the server still: the second value is no clash.
        publish(editor, { "name": "Meeting B" })
        compare(editor.name, "Meeting B")
        compare(editor.taken.length, 2)
        verify(!editor.merge.hasEdits())
        compare(snackbar.texts, [])
        compare(editor.merge.changes(), {})
    }

    Component {
        id: nestedEditorComponent

        // An editor whose record holds entries by key, each with fields of its own (a
        // blueprint's nodes), and an edit of its own elsewhere that goes again.
        Item {
            id: nested

            property var stored: ({ "nodes": { "a": { "x": 1, "properties": { "time": { "value": "08:00" } } },
                                               "b": { "x": 2 } },
                                    "links": {} })
            property var nodes: JSON.parse(JSON.stringify(stored.nodes))
            property var links: ({})
            readonly property alias merge: merge

            FieldMerge {
                id: merge
                editor: "blueprint"

                server: nested.stored
                fields: () => ({ "nodes": nested.nodes, "links": nested.links })
                onTakeIn: (values, record) => {
                    nested.nodes = JSON.parse(JSON.stringify(record.nodes || {}))
                    nested.links = JSON.parse(JSON.stringify(record.links || {}))
                }
            }
        }
    }

    // An entry the server removes, left alone here, goes as a whole: once the editor shows
    // the server's record nothing counts as edited, also after a wire drawn here into the
    // entry was dropped with it, and also where the server removed the last of its entries.
    function test_entryRemovedThereLeavesNoEdit_data() {
        return [
            { tag: "an entry of two", removed: ["a"], drawn: false },
            { tag: "an entry of two, with a wire drawn here from it", removed: ["a"], drawn: true },
            { tag: "every entry", removed: ["a", "b"], drawn: false }
        ]
    }

    function test_entryRemovedThereLeavesNoEdit(data) {
        const editor = createTemporaryObject(nestedEditorComponent, testCase)
        editor.merge.start()
        if (data.drawn) {
            editor.links = { "b|in": "a|out" }
            verify(editor.merge.hasEdits())
        }
        const record = JSON.parse(JSON.stringify(editor.stored))
        for (const key of data.removed)
            delete record.nodes[key]
        editor.stored = record
        // The editor drops what stood on the entry gone, as the blueprint model drops a wire.
        if (data.drawn)
            editor.links = {}
        compare(editor.nodes, record.nodes)
        verify(!editor.merge.hasEdits(), JSON.stringify(editor.merge.beganRecord()))
        compare(editor.merge.changes(), {})
        // Nor is the operator told that edits of theirs stayed where none were made.
        if (!data.drawn)
            compare(snackbar.texts, [])
    }

    function test_editKeptBesideATakenField() {
        const editor = createTemporaryObject(editorComponent, testCase)
        editor.merge.start()
        editor.rotation = 15
        publish(editor, { "name": "Meeting A" })
        compare(editor.name, "Meeting A")
        compare(editor.rotation, 15)
        compare(editor.merge.changes(), { "rotation": 15 })
        // The record handed over with the values is what the fields show once they took them:
        // the server's name beside the edit.
        compare(editor.takenRecord.name, "Meeting A")
        compare(editor.takenRecord.rotation, 15)
        const record = editor.merge.record()
        compare(record.name, "Meeting A")
        compare(record.rotation, 15)
        compare(snackbar.texts, ["Зона «Переговорная»: другая станция сохранила изменения, они показаны. Ваши несохранённые изменения остались."])
        // Nothing went over another station's change.
        verify(!editor.merge.noteSaving())
        compare(snackbar.texts.length, 1)
    }

    function test_clashToldUntilTheServerAgrees() {
        const editor = createTemporaryObject(editorComponent, testCase)
        editor.merge.start()
        editor.name = "Meeting A"
        publish(editor, { "name": "Meeting B" })
        compare(editor.name, "Meeting A")
        compare(editor.taken, [])
        compare(editor.merge.clashes, ["name"])
        compare(snackbar.texts, ["Зона «Переговорная»: другая станция изменила то, что вы правите (Название). Ваши изменения остались; сохранение запишет их вместо изменений другой станции."])
        verify(editor.merge.noteSaving())
        compare(snackbar.texts[1], "Зона «Переговорная»: сохранено вместо изменений другой станции (Название)")
        compare(editor.merge.record().name, "Meeting A")
        // The server comes to the same name: no edit, no clash any more.
        publish(editor, { "name": "Meeting A" })
        compare(editor.merge.clashes, [])
        verify(!editor.merge.hasEdits())
        verify(!editor.merge.noteSaving())
    }

    function test_savingNoticeComesWithTheAnswer_data() {
        return [
            { tag: "taken", refusal: "", told: true },
            { tag: "refused", refusal: "Не сохранено: Хранилище отказало в записи", told: false },
            { tag: "unanswered", refusal: "Не сохранено: Сервер не ответил", told: false },
            { tag: "connection lost", refusal: "Не сохранено: соединение с сервером прервалось", told: false }
        ]
    }

    // A save over another station's change says so once the server took it, never at the
    // send, nor for a save it did not keep; the editor's own answer hears the answer either way.
    function test_savingNoticeComesWithTheAnswer(data) {
        const editor = createTemporaryObject(editorComponent, testCase)
        editor.merge.start()
        editor.name = "Meeting A"
        publish(editor, { "name": "Meeting B" })
        snackbar.texts = []
        const heard = []
        const answer = editor.merge.answering(refusal => heard.push(refusal))
        compare(snackbar.texts, [])
        // The fields change after the send: the notice is of what was sent.
        editor.name = "Meeting B"
        answer(data.refusal)
        compare(heard, [data.refusal])
        compare(snackbar.texts, data.told ? ["Зона «Переговорная»: сохранено вместо изменений другой станции (Название)"] : [])
    }

    function test_parametersByKey() {
        const editor = createTemporaryObject(editorComponent, testCase)
        editor.merge.start()
        editor.parameters = { "repeat": 15000, "poll": false }
        publish(editor, { "data": { "repeat": 20000, "poll": true } })
        compare(editor.parameters.repeat, 20000)
        compare(editor.parameters.poll, false)
        compare(editor.merge.changes(), { "data": { "poll": false } })
        // A save whose latest the editor has not taken in tells the clash it finds.
        const latest = { "name": "Переговорная", "rotation": 0, "data": { "repeat": 20000, "poll": true } }
        verify(!editor.merge.noteSaving(latest))
        latest.data.poll = "off"
        verify(editor.merge.noteSaving(latest))
        compare(snackbar.texts[snackbar.texts.length - 1], "Зона «Переговорная»: сохранено вместо изменений другой станции (Параметры)")
    }

    function test_nothingTakenBeforeTheStartOrWhileClosed() {
        const editor = createTemporaryObject(editorComponent, testCase)
        publish(editor, { "name": "Before" })
        compare(editor.taken, [])
        editor.merge.start()
        editor.merge.active = false
        verify(!editor.merge.begun)
        publish(editor, { "name": "Closed" })
        compare(editor.taken, [])
        // Begun while closed, as an editor that merges a save of its own does: still nothing.
        editor.merge.start()
        verify(editor.merge.begun)
        publish(editor, { "name": "Still closed" })
        compare(editor.taken, [])
        compare(snackbar.texts, [])
    }

    // A save the server kept: the values sent count as the server's and as the fields began,
    // so its next record, which writes a value in its own form, is taken in without a word, and
    // no clash stands on them; the fields not settled keep their edits and their clashes.
    function test_settledSaveTakesTheServersForm() {
        const editor = createTemporaryObject(editorComponent, testCase)
        editor.merge.start()
        editor.name = "Meeting 01"
        editor.parameters = { "repeat": 15000, "poll": false }
        publish(editor, { "name": "Meeting B", "data": { "repeat": 15000, "poll": "off" } })
        compare(editor.merge.clashes.slice().sort(), ["data.poll", "name"])
        const revision = editor.merge.revision
        editor.merge.settle({ "name": "Meeting 01" })
        verify(editor.merge.revision > revision)
        compare(editor.merge.clashes, ["data.poll"])
        compare(editor.merge.changes(), { "data": { "poll": false } })
        snackbar.texts = []
        publish(editor, { "name": "Meeting 1" })
        compare(editor.name, "Meeting 1")
        compare(editor.parameters.poll, false)
        // Taken beside the edit that stays: the operator is told of it, and of no clash.
        compare(snackbar.texts, ["Зона «Переговорная»: другая станция сохранила изменения, они показаны. Ваши несохранённые изменения остались."])
        compare(editor.merge.changes(), { "data": { "poll": false } })
    }

    // The revision moves with each change of what the fields began with, so that a binding on
    // the edits follows the merge: begin, a record taken in, a settled save, the end.
    function test_revisionFollowsTheBeginning() {
        const editor = createTemporaryObject(editorComponent, testCase)
        let revision = editor.merge.revision
        editor.merge.start()
        verify(editor.merge.revision > revision)
        revision = editor.merge.revision
        publish(editor, { "name": "Meeting A" })
        verify(editor.merge.revision > revision)
        revision = editor.merge.revision
        editor.merge.settle({ "rotation": 5 })
        verify(editor.merge.revision > revision)
        revision = editor.merge.revision
        editor.merge.active = false
        verify(editor.merge.revision > revision)
    }

    // A save of a part of the record tells only of the clashes in that part.
    function test_noticeOfAPartSaved() {
        const editor = createTemporaryObject(editorComponent, testCase)
        editor.merge.start()
        editor.name = "Meeting A"
        editor.parameters = { "repeat": 16000, "poll": true }
        publish(editor, { "name": "Meeting B" })
        snackbar.texts = []
        verify(!editor.merge.noteSaving(undefined, ["data"]))
        compare(snackbar.texts, [])
        const latest = { "name": "Meeting B", "rotation": 0, "data": { "repeat": 17000, "poll": true } }
        verify(editor.merge.noteSaving(latest, ["data"]))
        compare(snackbar.texts, ["Зона «Переговорная»: сохранено вместо изменений другой станции (Параметры)"])
        // A path that only begins like the part's is no part of it.
        verify(!editor.merge.noteSaving(undefined, ["nam"]))
        verify(editor.merge.noteSaving(undefined, ["name"]))
        compare(snackbar.texts[1], "Зона «Переговорная»: сохранено вместо изменений другой станции (Название)")
    }

    // A record keyed by its own entries names a clash by the editor's function, before the
    // labels; a path it leaves unnamed goes to them.
    function test_clashNamedByTheEditorsFunction() {
        const editor = createTemporaryObject(editorComponent, testCase)
        editor.merge.labelOf = path => path === "data.poll" ? "Опрос узла" : ""
        editor.merge.start()
        editor.parameters = { "repeat": 15000, "poll": false }
        editor.name = "Meeting A"
        publish(editor, { "name": "Meeting B", "data": { "repeat": 15000, "poll": null } })
        compare(editor.merge.clashes.slice().sort(), ["data.poll", "name"])
        compare(snackbar.texts, ["Зона «Переговорная»: другая станция изменила то, что вы правите (Опрос узла, Название). Ваши изменения остались; сохранение запишет их вместо изменений другой станции."])
    }

    // A field labelled by its whole path is named by that label; one without a label of its own
    // by its record's first key.
    function test_clashNamedByTheFieldsWholePath() {
        const editor = createTemporaryObject(editorComponent, testCase)
        editor.merge.labels = { "name": "Название", "data": "Параметры", "data.repeat": "Интервал повтора" }
        editor.merge.start()
        editor.parameters = { "repeat": 16000, "poll": false }
        publish(editor, { "data": { "repeat": 17000, "poll": "off" } })
        compare(editor.merge.clashes.slice().sort(), ["data.poll", "data.repeat"])
        compare(snackbar.texts, ["Зона «Переговорная»: другая станция изменила то, что вы правите (Параметры, Интервал повтора). Ваши изменения остались; сохранение запишет их вместо изменений другой станции."])
        compare(editor.merge.labelsOf(["data.repeat"]), "Интервал повтора")
        compare(editor.merge.labelsOf(["data.poll"]), "Параметры")
    }

    // A record another station removed (the editor hands in null for it) is no change of its
    // fields: the merge reads it as last held, says it is gone, takes nothing in and tells no
    // change; the edits count and stay. Once the server holds it again it is no longer gone,
    // and what the server then holds is taken in as any other record.
    function test_recordRemovedThereIsHeld_data() {
        return [
            { tag: "back as it was", back: {}, taken: [] },
            { tag: "back renamed", back: { "name": "Meeting A" }, taken: ['{"name":"Meeting A"}'] }
        ]
    }

    function test_recordRemovedThereIsHeld(data) {
        const editor = createTemporaryObject(editorComponent, testCase)
        editor.merge.start()
        verify(!editor.merge.gone)
        publish(editor, { "name": "Meeting" })
        editor.rotation = 15
        const held = editor.stored
        editor.stored = null
        verify(editor.merge.gone)
        compare(editor.taken, ['{"name":"Meeting"}'])
        compare(editor.name, "Meeting")
        compare(editor.rotation, 15)
        verify(editor.merge.hasEdits())
        compare(editor.merge.changes(), { "rotation": 15 })
        const record = editor.merge.record()
        compare(record.name, "Meeting")
        compare(record.rotation, 15)
        compare(record.data, held.data)
        compare(editor.merge.heldRecord(), held)
        compare(editor.merge.clashes, [])
        // Named by the name it last had, not told as a change of every field.
        editor.merge.subjectOf = record => "Зона «" + record.name + "»"
        compare(editor.merge.subjectNow(), "Зона «Meeting»")
        compare(snackbar.texts, [])
        verify(!editor.merge.noteSaving())

        const back = JSON.parse(JSON.stringify(held))
        for (const key in data.back)
            back[key] = data.back[key]
        editor.stored = back
        verify(!editor.merge.gone)
        compare(editor.taken.slice(1), data.taken)
        compare(editor.merge.changes(), { "rotation": 15 })
        compare(editor.merge.record().name, back.name)
    }

    // A record the merge never held is not gone (a uid the client does not know: the editor
    // says that in its own words), nor is the record of another editor opened before: the
    // merge begins anew on each start and lets go of it at the end.
    function test_goneOnlyForTheRecordHeld() {
        const editor = createTemporaryObject(editorComponent, testCase)
        editor.stored = null
        editor.merge.start()
        verify(!editor.merge.gone)
        compare(editor.merge.heldRecord(), {})

        editor.stored = { "name": "Другая", "rotation": 30, "data": {} }
        verify(!editor.merge.gone)
        editor.merge.active = false
        editor.stored = null
        verify(!editor.merge.gone)
        editor.merge.active = true
        editor.merge.start()
        verify(!editor.merge.gone)
        compare(editor.merge.heldRecord(), {})
        // Opened on a record, removed there: gone with that record.
        editor.stored = { "name": "Третья", "rotation": 45, "data": {} }
        editor.merge.start()
        editor.stored = null
        verify(editor.merge.gone)
        compare(editor.merge.heldRecord().name, "Третья")
    }
}
