import QtQuick
import controls

// What every editor of a stored record holds against the saves of other stations, field by
// field. The editor gives the record as the server holds it now (`server`, in the form its
// fields show it, kept current by a binding on the live row) and a function that reads its
// fields (`fields`); once its fields are filled it calls begin(). From then on a save of
// another station reaches the fields the operator left alone (`takeIn` hands their new
// values to the editor, which writes them into its fields), never a field being edited; a
// field that both changed keeps the edit, and the operator is told at once and again when
// saving (noteSaving(), or with the server's answer: answering()). The save sends
// `changes()` (the fields changed here: the model puts them onto the row as the server last
// published it) or `record()` (the whole record, the server's latest for every field not
// edited here).
FieldMergeState {
    id: merge

    objectName: "fieldMerge"

    // The record as the server holds it now, in the form the fields show it; null while the
    // server's list holds no row of it. A record another station removed is no change of its
    // fields: while connected the merge reads it as last held and says it is `gone`, and the
    // editor keeps its edits, which no save of it can store.
    property var server: ({})
    // The fields as shown now, in the form of `server`.
    property var fields: function () {
        return {}
    }
    // Off while the editor is closed: the server's changes are not taken in then.
    property bool active: true
    // The record in the notices, as "Зона «Переговорная»".
    property string subject: ""
    // Where the record's name is one of its fields: the record in the notices from the
    // server's record (a function of it), in place of `subject`. A binding on the live row
    // may read it only after the server's record that renamed it was taken in, and the
    // notice of that record would name it by its old name.
    property var subjectOf: null
    // Says so when the connection goes while the fields hold edits; off for an editor that
    // says it in its own words.
    property bool tellsLostConnection: true
    // The field names the notices give, by path ("name", "data.pollInterval"), or by the
    // first key of the path.
    property var labels: ({})
    // For a record whose paths hold keys of its own (the uids of a blueprint's nodes), a
    // function giving a path's name, asked before `labels`; an empty name leaves it to them.
    property var labelOf: null

    // The fields of `values` (nested as in the record) are to show these values; `record` is
    // the whole record as merged, for a field that a list of entries stands for.
    signal takeIn(var values, var record)

    function start() {
        holdAnew()
        begin(serverNow(), fields())
    }

    // Begins where some of the fields settle only later, on values that `shown` already
    // holds (as a rule the server's record).
    function startFrom(shown) {
        holdAnew()
        begin(serverNow(), shown)
    }

    // The record the editor opened on: one held for another record before is no longer its.
    function holdAnew() {
        forget()
        hold(server)
    }

    // The server's record as read now, the record a removal left standing in for it.
    function serverNow() {
        return server !== null && server !== undefined ? server : heldRecord()
    }

    function changes() {
        return edits(fields())
    }

    function record() {
        return merged(serverNow(), fields())
    }

    function hasEdits() {
        return edited(fields())
    }

    function subjectNow() {
        return typeof subjectOf === "function" ? String(subjectOf(serverNow())) : subject
    }

    function labelsOf(paths) {
        const names = []
        for (let i = 0; i < paths.length; ++i) {
            const path = String(paths[i])
            const first = path.split(".")[0]
            const own = typeof labelOf === "function" ? labelOf(path) : undefined
            const name = own !== undefined && own !== null && String(own) !== "" ? own
                       : labels[path] !== undefined ? labels[path] : labels[first]
            if (name !== undefined && names.indexOf(String(name)) < 0)
                names.push(String(name))
        }
        return names.join(", ")
    }

    // A clash stays longer than a short message: the operator is to read it through while
    // typing.
    function tell(text, timeout) {
        if (typeof snackbar !== "undefined" && snackbar)
            snackbar.open(text, timeout === undefined ? 8000 : timeout)
    }

    // Says so when the save writes this station's edits over another station's change;
    // `latest` is the server's record at the save when the editor has not taken it in, and
    // `within` the paths of the part of the record that the save sends, where it sends only
    // part (a group saved on its own); the whole record when not given. True when it does.
    function noteSaving(latest, within) {
        const notice = savingNotice(latest, within)
        if (notice === "")
            return false
        tell(notice, 4000)
        return true
    }

    // The answer function of a save whose notice of noteSaving comes with the server's answer:
    // made of the fields as they are sent, told only once the server took the save (`answer`
    // then hears ""); `answer` hears the answer either way. The notice outlives the editor.
    function answering(answer, latest, within) {
        const notice = savingNotice(latest, within)
        const bar = typeof snackbar !== "undefined" ? snackbar : null
        return function (refusal) {
            if (notice !== "" && (refusal === undefined || refusal === "") && bar)
                bar.open(notice, 4000)
            if (typeof answer === "function")
                answer(refusal)
        }
    }

    // The notice of noteSaving; empty where the save writes over no other station's change.
    function savingNotice(latest, within) {
        const clashed = clashesIn(fields(), latest === undefined ? {} : latest).filter(path => {
            if (within === undefined)
                return true
            for (const part of within) {
                if (path === part || path.startsWith(part + "."))
                    return true
            }
            return false
        })
        if (clashed.length === 0)
            return ""
        const names = labelsOf(clashed)
        return names !== ""
             ? qsTr("%1: сохранено вместо изменений другой станции (%2)").arg(subjectNow()).arg(names)
             : qsTr("%1: сохранено вместо изменений другой станции").arg(subjectNow())
    }

    // While a record is taken in, the notice that the edits stayed waits until the editor has
    // written it into its fields: that may leave no edit at all (a wire drawn here at a node
    // another station removed goes with the node), and then the notice would be untrue.
    property bool taking: false
    property bool keptEditsToTell: false

    onServerChanged: {
        hold(server)
        takeServer()
    }
    function takeServer() {
        if (!active || !begun)
            return
        keptEditsToTell = false
        taking = true
        const values = take(serverNow(), fields())
        taking = false
        if (Object.keys(values).length > 0)
            takeIn(values, takenRecord())
        if (keptEditsToTell) {
            keptEditsToTell = false
            if (hasEdits())
                tellKeptEdits()
        }
    }
    function tellKeptEdits() {
        tell(qsTr("%1: другая станция сохранила изменения, они показаны. Ваши несохранённые изменения остались.").arg(subjectNow()), 4000)
    }
    onActiveChanged: {
        if (!active)
            end()
    }
    // While the connection is down the lists are empty, which tells nothing of the server
    // (`take` leaves the fields alone then); once it is back, the server's record is read
    // against the one taken in before.
    onConnectedChanged: {
        if (!active || !begun)
            return
        if (connected)
            takeServer()
        else if (tellsLostConnection && hasEdits()) {
            tell(qsTr("%1: связи с сервером нет. Ваши изменения остались, сохранить их можно после подключения.").arg(subjectNow()))
        }
    }
    onChangedElsewhere: clashes => {
        if (clashes.length === 0) {
            if (taking)
                keptEditsToTell = true
            else
                tellKeptEdits()
            return
        }
        const names = labelsOf(clashes)
        tell(names !== ""
             ? qsTr("%1: другая станция изменила то, что вы правите (%2). Ваши изменения остались; сохранение запишет их вместо изменений другой станции.").arg(subjectNow()).arg(names)
             : qsTr("%1: другая станция изменила то, что вы правите. Ваши изменения остались; сохранение запишет их вместо изменений другой станции.").arg(subjectNow()))
    }
}
