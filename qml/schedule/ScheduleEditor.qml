import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtQml.Models
import Fluid.Controls as FluidControls
import Fluid.Core as FluidCore
import VuraroduRozovedo as EM
import SchedulePointsListModel 1.0
import ActionSequenceBuilder 1.0
import ActionWrapper 1.0
import controls 1.0

// One day schedule: its name, the timeline of its points, its week days and its zones. The
// points are edited in a working copy and the boxes hold the choices; save() sends it all as
// one change, and nothing reaches the server before. A change another station publishes is
// taken into what the operator has not changed here, and never over an edit: that stays until
// it is saved or given up, and the operator is told. The point rows reach formatTime,
// formatDuration, swapPoints and pointsModel of this file by name.
Column {
    id: root
    EditorRegistry.editor: "schedule day"

    property var modelData
    readonly property alias pointsModel: pointsModel
    readonly property alias dayNameField: dayNameField
    readonly property alias bargraph: bargraph
    readonly property alias daysRepeater: daysRepeater
    readonly property alias zoneView: zoneView
    readonly property alias pointEditorWindow: pointEditorWindow
    readonly property alias delegateMenu: delegateMenu
    readonly property bool clipboardHoldsPoint: FluidCore.Clipboard.text.indexOf("TarvikDured schedule point data") >= 0
    // The name the server holds.
    readonly property string shownName: modelData ? String(modelData.name) : ""
    // The timeline was edited since the server's points were last taken in.
    property bool pointsEdited: false
    // The server's day as published.
    readonly property var serverDays: modelData && modelData.days ? Array.from(modelData.days, day => Number(day)) : []
    readonly property var serverZones: modelData && modelData.zones ? Array.from(modelData.zones, uid => String(uid)) : []
    readonly property var serverPoints: modelData ? modelData.points : []
    // The server's day as last taken in: a field or box that still shows it follows the server,
    // one the operator changed keeps the change.
    property string heldName: ""
    property var heldDays: []
    property var heldZones: []
    property var heldPoints: []
    // Another station changed what is edited here to something else: saving puts this
    // station's edit in its place.
    property bool changedElsewhere: false
    // What the next notice says: 0 nothing, 1 the day changed elsewhere and the edits here
    // stayed, 2 also in what is edited here.
    property int pendingNotice: 0
    // The server's day has been taken in once, when the editor was made.
    property bool taken: false
    // What is shown differs from what the server holds: the name, the timeline, the days or
    // the zones.
    readonly property bool hasUnsavedEdits: {
        if (!modelData)
            return false
        if (pointsEdited || dayNameField.text !== shownName)
            return true
        daysRepeater.revision
        return !sameSet(daysRepeater.getDays(), modelData.days)
                || !sameSet(zoneView.wantedUids, modelData.zones)
    }

    // Whether the values shown are those held, in any order.
    function sameSet(shown, held) {
        const stored = held ? Array.from(held, value => String(value)) : []
        const now = Array.from(shown, value => String(value))
        return now.length === stored.length && now.every(value => stored.indexOf(value) >= 0)
    }

    // What is shown and differs from what the server holds, in words: the name typed, the
    // timeline, the week days, the zones.
    function editedParts() {
        const parts = []
        if (!modelData)
            return parts
        if (dayNameField.text !== shownName)
            parts.push(qsTr("имя «%1»").arg(dayNameField.text))
        if (pointsEdited)
            parts.push(qsTr("точки времени"))
        if (!sameSet(daysRepeater.getDays(), modelData.days))
            parts.push(qsTr("дни недели"))
        if (!sameSet(zoneView.wantedUids, modelData.zones))
            parts.push(qsTr("зоны"))
        return parts
    }

    // Times of day travel on this day; its date is never shown or stored.
    function referenceTime(h, m, s) {
        return new Date(2010, 1, 1, h, m, s)
    }

    function formatTime(h, m, s) {
        const two = value => {
            const text = String(value)
            return text.length < 2 ? "0" + text : text
        }
        let text = two(h) + ":" + two(m)
        if (s !== undefined)
            text += ":" + two(s)
        return text
    }

    function formatDuration(duration) {
        const h = Math.floor(duration / 3600)
        const m = Math.floor((duration % 3600) / 60)
        const s = (duration % 3600) % 60
        let text = ""
        if (h > 0)
            text += h + " " + qsTr("ч") + " "
        if (m > 0)
            text += m + " " + qsTr("м") + " "
        if (s > 0)
            text += s + " " + qsTr("с")
        return text
    }

    // The operator changed something since the server's day was last taken in.
    function editedHere() {
        if (dayNameField.text !== heldName || pointsEdited)
            return true
        const days = daysRepeater.getDays()
        if (days.length !== heldDays.length || days.some(day => heldDays.indexOf(day) < 0))
            return true
        const zones = zoneView.wantedUids
        return zones.length !== heldZones.length || zones.some(uid => heldZones.indexOf(uid) < 0)
    }

    // A change of the server's day came while the operator edits it.
    function noteChange(clash) {
        pendingNotice = Math.max(pendingNotice, clash ? 2 : 1)
        if (clash)
            changedElsewhere = true
        Qt.callLater(root.announceChange)
    }

    // The point dialog is open on a point of the day with an edit (a text being typed into an
    // action too) that another station's timeline changed or dropped: a clash, said at once as
    // one of the timeline is, and not again when the dialog's OK takes the point in. Only the
    // OK makes it the day's edit: the dialog given up leaves the save nothing to write over.
    function notePointDialogClash() {
        const window = pointEditorWindow
        if (!window.opened || window.pointIndex < 0 || window.clashTold || !window.item
                || !window.item.holdsEdits())
            return
        const opened = window.pointModel
        if (pointsModel.runs(pointsModel.rowAt(opened.hour, opened.minute, opened.second), opened.actions))
            return
        window.clashTold = true
        pendingNotice = 2
        Qt.callLater(root.announceChange)
    }

    // Once for all the roles of one publication.
    function announceChange() {
        const kind = pendingNotice
        pendingNotice = 0
        if (kind === 0 || typeof snackbar === "undefined" || !snackbar)
            return
        // Longer than a short message stays: the operator is to read it through while typing.
        snackbar.open(kind === 2
                      ? qsTr("Расписание «%1» изменено на другой станции в том, что вы правите. Ваши изменения остались; сохранение запишет их вместо изменений другой станции.").arg(shownName)
                      : qsTr("Расписание «%1» изменено на другой станции. Ваши несохранённые изменения остались.").arg(shownName),
                      8000)
    }

    function takeName() {
        const server = shownName
        if (server === heldName)
            return
        if (dayNameField.text === heldName) {
            const others = editedHere()
            dayNameField.text = server
            if (others)
                noteChange(false)
        } else if (dayNameField.text !== server) {
            noteChange(true)
        }
        heldName = server
    }

    function takeDays() {
        const server = serverDays
        const others = editedHere()
        let changed = false
        for (let i = 0; i < daysRepeater.count; ++i) {
            const box = daysRepeater.itemAt(i)
            const wanted = server.indexOf(i) >= 0
            // Only a day the server changed; the operator's tick on it, if any, agrees.
            if (box && wanted !== (heldDays.indexOf(i) >= 0) && box.checked !== wanted) {
                box.checked = wanted
                changed = true
            }
        }
        heldDays = server
        if (changed && others)
            noteChange(false)
    }

    function takeZones() {
        const server = serverZones
        const others = editedHere()
        const shown = zoneView.wantedUids
        const all = server.concat(heldZones, shown).filter((uid, at, list) => list.indexOf(uid) === at)
        // Only a zone the server changed; the operator's tick on it, if any, agrees.
        const wanted = all.filter(uid => (server.indexOf(uid) >= 0) !== (heldZones.indexOf(uid) >= 0)
                                  ? server.indexOf(uid) >= 0 : shown.indexOf(uid) >= 0)
        const changed = wanted.length !== shown.length || wanted.some(uid => shown.indexOf(uid) < 0)
        heldZones = server
        if (changed)
            zoneView.updateSelectedUids(wanted)
        if (changed && others)
            noteChange(false)
    }

    function takePoints() {
        const server = serverPoints
        if (pointsModel.sameTimeline(server, heldPoints))
            return
        if (!pointsEdited) {
            const others = editedHere()
            pointsModel.points = server
            if (others)
                noteChange(false)
        } else if (pointsModel.sameTimeline(server, pointsModel.getPoints())) {
            // This station's own timeline saved: nothing is edited in it any more.
            pointsModel.points = server
        } else {
            noteChange(true)
        }
        heldPoints = server
        notePointDialogClash()
    }

    // True once the change is sent, false when the day is gone. A function `done` gets true
    // once the server stored the day, false once the day was not kept (refused, not answered,
    // never sent for want of a connection), which the operator is told with the reason.
    function save(done) {
        const name = dayNameField.text
        // The answer may come after this editor is gone: the callbacks keep to plain values.
        const bar = typeof snackbar !== "undefined" ? snackbar : null
        const saved = changedElsewhere
                ? qsTr("Расписание '%1' сохранено вместо изменений другой станции").arg(name)
                : qsTr("Расписание '%1' cохранено").arg(name)
        const answer = typeof done === "function" ? done : function () {}
        const sent = modelData && schedulesListModel.changeDay(String(modelData.uid), name, pointsModel.getPoints(),
                                                              daysRepeater.getDays(), zoneView.getSelectedUids(),
                                                              function () {
                                                                  if (bar)
                                                                      bar.open(saved)
                                                                  answer(true)
                                                              },
                                                              function (refusal) {
                                                                  if (bar)
                                                                      bar.open(qsTr("Расписание '%1': %2").arg(name).arg(refusal), 8000)
                                                                  answer(false)
                                                              })
        return sent === true
    }

    function swapPoints(from, to) {
        pointsModel.swap(from, to)
        pointsEdited = true
    }

    function openPointEditor(point, index) {
        pointEditorWindow.pointModel = point
        pointEditorWindow.pointIndex = index
        pointEditorWindow.clashTold = false
        pointEditorWindow.canEditTime = true
        pointEditorWindow.canEditDuration = true
        pointEditorWindow.open()
    }

    function editPoint(index, model) {
        // A plain copy of the row's values: the point editor copies it again and writes into
        // its own copy only.
        openPointEditor({
                            "time": model.time,
                            "duration": model.duration,
                            "actions": model.actions,
                            "hour": model.hour,
                            "minute": model.minute,
                            "second": model.second
                        }, index)
    }

    function addPoint() {
        openPointEditor({
                            "time": referenceTime(0, 0, 0),
                            "duration": 23 * 3600 + 59 * 60 + 59,
                            "hours": 0,
                            "minutes": 0,
                            "seconds": 0,
                            "actions": actionDefaultSetPowerSequence.toSequenceVariant()
                        }, -1)
    }

    function addPointFromClipboard() {
        let point
        try {
            point = JSON.parse(FluidCore.Clipboard.text)
        } catch (error) {
            return
        }
        if (!point || typeof point !== "object" || Array.isArray(point))
            return
        const h = Number(point.hours) || 0
        const m = Number(point.minutes) || 0
        const s = Number(point.seconds) || 0
        point.time = referenceTime(h, m, s)
        // The clipboard carries no length: the rest of the day is proposed, as for a new point.
        point.duration = Math.max(0, (23 * 3600 + 59 * 60 + 59) - (h * 3600 + m * 60 + s))
        if (!Array.isArray(point.actions))
            point.actions = []
        openPointEditor(point, -1)
    }

    spacing: 0
    onShownNameChanged: if (taken) takeName()
    onServerDaysChanged: if (taken) takeDays()
    onServerZonesChanged: if (taken) takeZones()
    onServerPointsChanged: if (taken) takePoints()
    onHasUnsavedEditsChanged: {
        if (!hasUnsavedEdits)
            changedElsewhere = false
    }
    Component.onCompleted: {
        takeName()
        takeDays()
        takeZones()
        pointsModel.points = serverPoints
        heldPoints = serverPoints
        taken = true
    }

    SchedulePointsListModel {
        id: pointsModel

        blueprints: typeof actionsListModel !== "undefined" && actionsListModel ? actionsListModel.blueprints : []
        devicesModel: typeof devicesListModel !== "undefined" ? devicesListModel : null
        // The server's points taken in anew.
        onPointsChanged: root.pointsEdited = false
    }

    ActionSequenceBuilder {
        id: actionDefaultSetPowerSequence

        ActionWrapper {
            id: powerWrapper

            action: actionDefaultSetPowerSequence.getStandardAction(ActionSequenceBuilder.SetPower)
            params: ({ "power": 100 })
        }
    }

    EM.Dialog {
        id: pointEditorWindow

        property var pointModel
        property int pointIndex: -1
        property bool canEditTime: true
        property bool canEditDuration: true
        // This showing's clash with another station's timeline was said while it was open.
        property bool clashTold: false

        objectName: "pointEditorWindow"
        // A point not yet made (no row) is titled as one.
        title: pointIndex < 0 ? qsTr("Новая точка") : qsTr("Редактирование точки")
        positiveButtonText: qsTr("Ок")
        negativeButtonText: qsTr("Отмена")
        implicitWidth: 720
        // The content takes the dialog's width, so the dialog cannot size itself from it.
        width: parent ? Math.min(implicitWidth, parent.width - FluidCore.Device.gridUnit) : implicitWidth
        positiveButton.enabled: item !== null && !item.hasError
        acceptCallback: function () {
            const res = pointEditorWindow.item.accept()
            // The point the dialog was opened on, by its start time, wherever its row stands
            // now: another station's timeline taken in meanwhile moves the rows, and the index
            // would name another point.
            const opened = pointEditorWindow.pointModel
            const row = pointEditorWindow.pointIndex < 0 ? -1
                      : pointsModel.rowAt(opened.hour, opened.minute, opened.second)
            // Another station dropped or changed that point while it was edited here (no row
            // runs its actions, none at all for a point dropped): the edit stays, and the
            // operator is told.
            const changedElsewhere = pointEditorWindow.pointIndex >= 0
                                   && !pointsModel.runs(row, opened.actions)
            if (row >= 0)
                pointsModel.change(row, res)
            else
                pointsModel.add(res.hour, res.minute, res.second, res.duration, res.actions)
            if (changedElsewhere && pointEditorWindow.clashTold)
                root.changedElsewhere = true
            else if (changedElsewhere)
                root.noteChange(true)
            root.pointsEdited = true
        }

        SchedulePointEditor {
            objectName: "pointEditor"
            modelData: pointEditorWindow.pointModel
            canEditTime: pointEditorWindow.canEditTime
            canEditDuration: pointEditorWindow.canEditDuration
        }
    }

    Controls.Menu {
        id: delegateMenu

        // The point the menu was opened on: its start time names it wherever its row stands
        // when an entry is chosen (another station's timeline taken in meanwhile moves the
        // rows, and the index would name another point), and its actions tell whether that
        // station changed it.
        property var point: null

        // The point's row now; -1 when another station dropped it.
        function pointRow() {
            return point ? pointsModel.rowAt(point.hour, point.minute, point.second) : -1
        }

        objectName: "pointMenu"
        width: 240
        modal: true
        dim: false

        Controls.MenuItem {
            objectName: "copyPointEntry"
            text: qsTr("Копировать в буфер")
            onTriggered: {
                const row = delegateMenu.pointRow()
                delegateMenu.close()
                const bar = typeof snackbar !== "undefined" && snackbar ? snackbar : null
                if (row < 0) {
                    if (bar)
                        bar.open(qsTr("Точка удалена на другой станции и не скопирована"))
                    return
                }
                pointsModel.copyToClipboard(row)
                if (bar)
                    bar.open(qsTr("Точка скопирована в буфер обмена"))
            }
        }
        Controls.MenuItem {
            objectName: "removePointEntry"
            text: qsTr("Удалить")
            onTriggered: {
                const row = delegateMenu.pointRow()
                const opened = delegateMenu.point
                delegateMenu.close()
                // Dropped at the other station already: nothing of it is left to remove.
                if (row < 0)
                    return
                // Changed there: it goes all the same, as the operator asked, who is told.
                if (!pointsModel.runs(row, opened.actions))
                    root.noteChange(true)
                pointsModel.remove(row)
                root.pointsEdited = true
            }
        }
    }

    EM.TextField {
        id: dayNameField

        objectName: "dayNameField"
        width: root.width
        label: qsTr("Название расписания дня")
    }

    Item {
        width: 1
        height: 16
    }

    ListView {
        id: bargraph

        objectName: "pointsList"
        width: root.width
        height: contentHeight
        interactive: false
        orientation: ListView.Vertical
        model: pointsModel

        delegate: SchedulePointDelegate {
            onClicked: root.editPoint(index, model)
            onMenuClicked: button => {
                delegateMenu.point = { hour: model.hour, minute: model.minute,
                                       second: model.second, actions: model.actions }
                const point = button.mapToItem(delegateMenu.parent, -delegateMenu.width + 32, 16)
                delegateMenu.x = point.x
                delegateMenu.y = point.y
                delegateMenu.open()
            }
        }

        FluidControls.ThinDivider {
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
        }

        footer: Column {
            width: bargraph.width
            topPadding: 8
            bottomPadding: 8
            spacing: 4

            Controls.Button {
                objectName: "addPointButton"
                anchors.horizontalCenter: parent.horizontalCenter
                flat: true
                highlighted: true
                text: qsTr("Добавить")
                icon.source: FluidControls.Utils.iconUrl("content/add")
                onClicked: root.addPoint()
            }
            Controls.Button {
                objectName: "pastePointButton"
                anchors.horizontalCenter: parent.horizontalCenter
                flat: true
                highlighted: true
                visible: root.clipboardHoldsPoint
                text: qsTr("Из буфера обмена")
                icon.source: FluidControls.Utils.iconUrl("content/content_paste")
                onClicked: root.addPointFromClipboard()
            }
        }

        remove: Transition {
            SequentialAnimation {
                PropertyAction { property: "ListView.delayRemove"; value: true }
                ParallelAnimation {
                    NumberAnimation {
                        property: "x"
                        from: 0
                        to: bargraph.width
                        duration: 200
                        easing.type: Easing.InOutQuad
                    }
                    NumberAnimation {
                        property: "opacity"
                        from: 1
                        to: 0.2
                        duration: 200
                        easing.type: Easing.InOutQuad
                    }
                }
                PropertyAction { property: "ListView.delayRemove"; value: false }
            }
        }
        removeDisplaced: Transition {
            reversible: true
            NumberAnimation { property: "y"; duration: 200 }
        }
        moveDisplaced: Transition {
            reversible: true
            NumberAnimation { property: "y"; duration: 200 }
        }
    }

    FluidControls.ThinDivider {
        width: root.width
    }

    Item {
        width: 1
        height: 16
    }

    FluidControls.CaptionLabel {
        width: root.width
        level: 2
        text: qsTr("Дни активации")
        color: Material.secondaryTextColor
        leftPadding: 16
    }

    Flow {
        id: daysLayout

        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        Repeater {
            id: daysRepeater

            // Ascending indexes of the checked boxes, 0 Monday to 6 Sunday.
            function getDays() {
                const days = []
                for (let i = 0; i < count; ++i) {
                    const box = itemAt(i)
                    if (box && box.checked)
                        days.push(i)
                }
                return days
            }

            // Raised on every tick, so what depends on the checked days is computed again.
            property int revision: 0

            model: [qsTr("Понедельник"), qsTr("Вторник"), qsTr("Среда"), qsTr("Четверг"),
                qsTr("Пятница"), qsTr("Суббота"), qsTr("Воскресенье")]

            EM.CheckBox {
                id: dayBox

                required property int index
                required property string modelData

                objectName: "dayBox " + index
                text: modelData
                leftCheckbox: true
                width: implicitWidth
                onCheckedChanged: ++daysRepeater.revision
                // The editor may have taken the server's days in before this box was made.
                Component.onCompleted: checked = root.heldDays.indexOf(index) >= 0
            }
        }
    }

    Item {
        width: 1
        height: 8
    }

    FluidControls.ThinDivider {
        width: root.width
    }

    Item {
        width: 1
        height: 16
    }

    FluidControls.CaptionLabel {
        width: root.width
        level: 2
        text: qsTr("Зоны действия")
        color: Material.secondaryTextColor
        leftPadding: 16
    }

    ZonesTableView {
        id: zoneView

        objectName: "scheduleZones"
        width: root.width
        height: contentHeight
        interactive: false

        delegate: EM.CheckBox {
            id: zoneRow

            required property var model
            required property int index
            readonly property bool sameSectionNext: {
                zoneView.layoutRevision
                return zoneView.sectionAt(DelegateModel.itemsIndex + 1) === zoneView.sectionAt(DelegateModel.itemsIndex)
            }
            readonly property string usedBy: {
                daysRepeater.revision
                schedulesListModel.count
                if (!root.modelData)
                    return ""
                return schedulesListModel.usedBy(String(model.uid), String(root.modelData.uid),
                                                 daysRepeater.getDays()).join(", ")
            }
            readonly property bool conflict: usedBy !== "" && checked

            objectName: "scheduleZone " + (model[zoneView.displayRole] !== undefined ? String(model[zoneView.displayRole]) : "")
            width: zoneView.width
            text: model[zoneView.displayRole] !== undefined ? String(model[zoneView.displayRole]) : ""
            enabled: usedBy === "" || checked
            subText: usedBy !== "" ? qsTr("Используется: %1").arg(usedBy) : ""
            textColor: conflict ? Material.color(Material.Red, Material.Shade500) : root.Material.primaryTextColor
            subTextColor: conflict ? Material.color(Material.Red, Material.Shade500) : root.Material.secondaryTextColor
            leftPadding: zoneView.delegatePadding
            rightPadding: zoneView.delegatePadding
            showDivider: true
            dividerInset: leftCheckbox && sameSectionNext ? 16 + 24 + 16 : 16
            checked: DelegateModel.inSelected
            onCheckedChanged: {
                if (checked !== DelegateModel.inSelected)
                    zoneView.setTicked(DelegateModel.itemsIndex, checked)
            }

            Binding on checked {
                value: zoneRow.DelegateModel.inSelected
                restoreMode: Binding.RestoreNone
            }
        }
    }
}
