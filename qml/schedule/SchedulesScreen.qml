import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import Fluid.Core as FluidCore
import VuraroduRozovedo as EM
import SortFilterProxyModel 0.2
import controls 1.0

// The day schedules of the server, searchable and sorted by name, beside the editor of the
// chosen one. Every change goes through schedulesListModel and shows once the server has
// published it; the saved and removed messages wait for the server's confirmation. A day
// left for another with edits not saved asks first whether to save them.
EM.EditorView {
    id: editor

    property string followUid: ""
    property string filterString: ""
    // The uids of the days this station asked the server to remove.
    property var removedHere: []
    readonly property Controls.ApplicationWindow window: Controls.ApplicationWindow.window
    readonly property bool clipboardHoldsSchedule: FluidCore.Clipboard.text.indexOf("TarvikDured schedule data") >= 0
    readonly property alias sortModel: sortModel
    readonly property alias observer: observer
    readonly property alias searchField: searchField
    readonly property alias listMenu: listMenu
    readonly property alias saveAction: saveAction
    readonly property alias placeholder: placeholder

    function showMessage(text) {
        if (typeof snackbar !== "undefined" && snackbar)
            snackbar.open(text)
    }

    // Shows the schedule of that uid once its row is there, when the day shown now may be
    // left.
    function follow(uid) {
        editor.confirmLeave(function () { editor.followUid = uid })
    }

    // Shows the first new schedule once its row arrives; an empty answer changes nothing.
    function followAdded(uids) {
        if (uids && uids.length > 0)
            editor.follow(String(uids[0]))
    }

    function addSchedule() {
        schedulesListModel.addDay(editor.followAdded)
    }

    // The day `step` rows after the shown one (before it for a negative step; from none, the
    // first), chosen as a click on its row chooses it; nothing past either end.
    function chooseByKey(step) {
        const index = currentIndex + step
        if (index < 0 || index >= list.count)
            return
        // The row is made and in view once the list has been positioned on it.
        list.positionViewAtIndex(index, ListView.Contain)
        chooseRow(index, list.itemAtIndex(index).chosen)
    }

    function removeSchedule(uid, name) {
        editor.removedHere = editor.removedHere.concat([String(uid)])
        // The answer may come after this screen is gone: the callback keeps to plain values.
        const bar = typeof snackbar !== "undefined" ? snackbar : null
        const removed = qsTr("Расписание '%1' удалено").arg(name)
        schedulesListModel.removeDay(uid, function () {
            if (bar)
                bar.open(removed)
        })
    }

    // The shown day's save button and the list's add buttons, where they lie at the bottom: a
    // message stands above them, so that a press meant for them (a message may ask for the
    // save) reaches them.
    messagesKeepClear: [list.footerItem].concat(currentItem && currentItem.saveFab ? [currentItem.saveFab] : [])
    objectName: "schedulesEditor"
    Material.primary: "black"
    listWidth: 320
    mobile: window && window.mobileAspect !== undefined ? window.mobileAspect : false
    model: sortModel

    // A day removed at another station takes the editor with it: what it held unsaved is
    // named to the operator rather than gone without a word.
    Connections {
        target: schedulesListModel

        function onRowsAboutToBeRemoved(parent, first, last) {
            editor.rowsGoing(schedulesListModel, first, last, editor.removedHere)
        }
    }

    SortFilterProxyModel {
        id: sortModel

        sourceModel: schedulesListModel
        sorters: RoleSorter {
            roleName: "name"
        }
        filters: RegExpFilter {
            id: searchFilter

            roleName: "name"
            syntax: RegExpFilter.FixedString
            caseSensitivity: Qt.CaseInsensitive
            // Read as a pattern before the syntax is set, a text like "(" would be refused.
            pattern: syntax === RegExpFilter.FixedString ? editor.filterString : ""
            enabled: editor.filterString !== ""
        }
    }

    EM.ModelItemObserver {
        id: observer

        sourceModel: sortModel
        followRoleName: "uid"
        followValue: editor.followUid
        followItemAfterSort: true
    }

    Binding {
        target: editor
        property: "currentIndex"
        value: observer.currentIndex
    }

    Connections {
        target: editor.list

        function onCountChanged() {
            if (editor.followUid === "" && editor.list.count > 0 && !editor.mobile)
                editor.followUid = String(sortModel.get(0, "uid"))
        }
    }

    FluidControls.Action {
        id: saveAction

        text: qsTr("Сохранить")
        icon.source: FluidControls.Utils.iconUrl("content/save")
        onTriggered: {
            if (editor.currentItem)
                editor.currentItem.save()
        }
    }

    // Ctrl+S saves the editor shown, as its save button does, in every editor alike. A tab
    // beside the shown one is disabled, and takes no key.
    Shortcut {
        sequences: [StandardKey.Save]
        enabled: editor.enabled && saveAction.enabled
        onActivated: saveAction.trigger()
    }

    Binding {
        target: editor.page
        property: "actions"
        value: [saveAction]
    }

    Controls.Menu {
        id: listMenu

        property var model: null

        objectName: "scheduleRowMenu"

        Controls.MenuItem {
            objectName: "copyEntry"
            text: qsTr("Копировать в буфер")
            onTriggered: {
                const uid = String(listMenu.model.uid)
                const name = String(listMenu.model.name)
                listMenu.close()
                schedulesListModel.copyToClipboard(uid)
                editor.showMessage(qsTr("Расписание '%1' скопировано в буфер обмена").arg(name))
            }
        }
        Controls.MenuItem {
            objectName: "removeEntry"
            text: qsTr("Удалить")
            onTriggered: {
                const uid = String(listMenu.model.uid)
                const name = String(listMenu.model.name)
                listMenu.close()
                if (typeof mainWindow === "undefined" || !mainWindow)
                    return
                mainWindow.openConfirmationDialog(qsTr("Удалить расписание '%1'?").arg(name),
                                                  qsTr("Удалить"), qsTr("Отмена"),
                                                  function () { editor.removeSchedule(uid, name) })
            }
        }
    }

    listDelegate: EM.EditorViewDelegate {
        id: row

        required property var model
        required property int index

        objectName: "scheduleRow " + model.name
        width: ListView.view ? ListView.view.width : 0
        text: model.name
        focus: false
        // The shown day's row (the first while none is shown) is the list's one stop for Tab,
        // and Up and Down choose the day before or after from there. No row takes the keyboard
        // by a click, and the list gives it to none while it has it not: the search field keeps
        // it while rows come and go.
        focusPolicy: index === (editor.list.currentIndex >= 0 ? editor.list.currentIndex : 0)
                     ? Qt.TabFocus : Qt.NoFocus
        Keys.onUpPressed: editor.chooseByKey(-1)
        Keys.onDownPressed: editor.chooseByKey(1)
        // The uid as the row shows it now: the list may sort the rows anew before the step.
        chosen: {
            const uid = String(model.uid)
            return function () { editor.followUid = uid }
        }
        onClicked: {
            if (searchField.activeFocus)
                searchField.focus = false
        }
        // Where the keyboard is.
        Rectangle {
            objectName: "scheduleRowFocus"
            anchors.fill: parent
            color: "transparent"
            border.width: 2
            border.color: Material.accentColor
            visible: row.activeFocus
        }

        rightItem: Item {
            width: 40
            height: 40

            Controls.ToolButton {
                objectName: "menuButton"
                anchors.centerIn: parent
                focusPolicy: Qt.NoFocus
                icon.source: FluidControls.Utils.iconUrl("navigation/more_vert")
                icon.color: Material.iconColor
                onClicked: {
                    // The day's own values, not the row's model: another station's rename
                    // taken in while the menu is open re-sorts the rows, and the row's model
                    // then shows the day that took the row.
                    listMenu.model = { "uid": String(row.model.uid), "name": String(row.model.name) }
                    const point = mapToItem(listMenu.parent, width - 16, 16)
                    listMenu.x = point.x - listMenu.width
                    listMenu.y = point.y
                    listMenu.open()
                }
            }
        }
    }

    Component.onCompleted: {
        list.header = listHeader
        list.footer = listFooter
        // The list's own Up and Down (from a row or from "Добавить" below them) would show
        // another day past the question about the shown one's edits, and leave the followed
        // day behind: the rows choose by keys themselves.
        list.keyNavigationEnabled = false
    }

    Component {
        id: listHeader

        Item {
            z: 10
            width: editor.list.width
            height: searchField.height + 16
        }
    }

    Component {
        id: listFooter

        Column {
            width: editor.list.width
            topPadding: 8
            bottomPadding: 8
            spacing: 4

            Controls.Button {
                objectName: "addScheduleButton"
                anchors.horizontalCenter: parent.horizontalCenter
                flat: true
                highlighted: true
                text: qsTr("Добавить")
                icon.source: FluidControls.Utils.iconUrl("content/add")
                onClicked: editor.addSchedule()
            }
            Controls.Button {
                objectName: "pasteScheduleButton"
                anchors.horizontalCenter: parent.horizontalCenter
                flat: true
                highlighted: true
                visible: editor.clipboardHoldsSchedule
                text: qsTr("Из буфера обмена")
                icon.source: FluidControls.Utils.iconUrl("content/content_paste")
                onClicked: schedulesListModel.addFromClipboard(editor.followAdded)
            }
        }
    }

    // Over the list rather than in it: the list hands the keyboard focus to its current row
    // whenever that changes, and the field keeps it while the filtered rows come and go.
    EM.SearchField {
        id: searchField

        readonly property real listOffset: (editor.list.originY - editor.list.contentY) + 8

        objectName: "scheduleSearchField"
        z: 20
        x: editor.list.x
        width: editor.list.width
        y: editor.list.y + listOffset
        visible: listOffset >= -height
        // A search that hides the day being edited leaves it.
        onTextChanged: editor.confirmSearch(text, editor.currentItem ? editor.currentItem.weekEditor.shownName : "",
                                            () => { editor.filterString = text },
                                            () => { searchField.text = editor.filterString })
    }

    delegate: Item {
        id: delegateRoot

        required property var model
        readonly property alias weekEditor: weekEditor
        readonly property alias flickable: delegateFlickable
        readonly property alias saveFab: saveFab

        readonly property bool hasUnsavedEdits: weekEditor.hasUnsavedEdits
        readonly property string unsavedEditsText: qsTr("Изменения расписания «%1» не сохранены. Сохранить их?")
                                                   .arg(weekEditor.shownName)
        readonly property string recordUid: model.uid

        function lostEditsText() {
            return qsTr("Расписание «%1» удалено на другой станции. Его несохранённые изменения потеряны: %2.")
                    .arg(weekEditor.shownName).arg(weekEditor.editedParts().join(", "))
        }

        function save() {
            weekEditor.save()
        }

        function saveEdits(done) {
            return weekEditor.save(done)
        }

        anchors.fill: parent

        Flickable {
            id: delegateFlickable

            objectName: "scheduleFlickable"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            // The save button has a strip of its own below the day: over the day it would hide
            // a box or a field wherever the day is scrolled to.
            anchors.bottomMargin: saveFab.reservedHeight + 2 * saveFab.anchors.margins
            contentHeight: schedulePane.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Controls.ScrollBar.vertical: Controls.ScrollBar {
                id: delegateScrollBar
                width: 8
            }

            Controls.Pane {
                id: schedulePane

                width: delegateFlickable.width
                padding: 8

                ScheduleEditor {
                    id: weekEditor

                    objectName: "scheduleEditor"
                    width: parent.width
                    modelData: delegateRoot.model
                }
            }
        }

        EM.HardMouseScroll {
            anchors.fill: delegateFlickable
            flickable: delegateFlickable
            scrollbar: delegateScrollBar
        }

        FluidControls.ThinDivider {
            anchors.left: delegateFlickable.left
            anchors.right: delegateFlickable.right
            anchors.top: delegateFlickable.bottom
            visible: !delegateFlickable.atYEnd
        }

        EM.ExtendedFAB {
            id: saveFab

            objectName: "saveFab"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 16
            highlighted: true
            action: saveAction
            extended: delegateFlickable.visibleArea.yPosition <= 0
                      || delegateFlickable.visibleArea.yPosition
                         >= 1 - delegateFlickable.visibleArea.heightRatio * 1.1
        }
    }

    PlaceholderControl {
        id: placeholder

        objectName: "schedulesPlaceholder"
        z: 100
        anchors.fill: parent
        visible: schedulesListModel.count === 0
        title: qsTr("Расписания отсутствуют")
        text: qsTr("Для начала работы, добавьте новое дневное расписание, задайте ему временной график и выберите зоны действия")
        onClicked: editor.addSchedule()
    }
}
