import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtQml.Models
import Fluid.Controls 1.1 as FluidControls

// Master and detail: a list of records and, beside it, the editor of the selected row only.
// Narrower than 500 the list stands alone and the editor of a tapped row is pushed as a page
// of its own on the window's page stack; going back clears the selection. A view that becomes
// narrow with its editor holding edits not saved shows that editor as its page, as if tapped.
// An editor that can hold edits not yet saved says so through its `hasUnsavedEdits`, saves
// them through `saveEdits(done)`, which calls `done(true)` only once the server (or the PIN
// lock) has answered that they are kept (the whole contract is UnsavedEditsDialog's), may name
// them in `unsavedEditsText` and may drop edits it keeps outside itself in `discardEdits()`.
// Whatever gives such an editor up (another row, Back, a search that hides its row, and
// through the window another tab or screen or closing) first asks save, discard or stay, and
// after "Сохранить" goes only on that answer: a refused or unanswered save keeps the editor
// with its edits. A host whose records another station can delete calls `rowsGoing` before
// their rows go, so that edits lost with the shown one are not lost silently.
FocusScope {
    id: view

    property int currentIndex: mobile ? -1 : 0
    property alias model: listView.model
    property alias listDelegate: listView.delegate
    property alias delegate: delegateModel.delegate
    property alias header: viewHeader.children
    property alias footer: viewFooter.children
    property var currentItem: null
    // The controls at the window's bottom that the window's messages leave free for presses
    // (a host's save and add buttons), as a page on the window's stack names them; the
    // narrow layout's page names them too.
    property var messagesKeepClear: []
    // Called with the step that gives the current editor up for another row's, which it
    // takes at once, later, or never, and the step that brings back what already moved for
    // staying; asks about the editor's unsaved edits unless a host puts its own here.
    property var confirmLeave: function (step, stay) {
        view.askBeforeLeaving(step, stay, false)
    }
    // Edits the host holds for an editor that is not made (its record not listed meanwhile),
    // as an object with the editor's `hasUnsavedEdits`, `unsavedEditsText`, `saveEdits(done)`
    // and `discardEdits()`: they are the view's edits, asked about as the shown editor's are
    // when the view is left. Null: none.
    property var heldEdits: null
    readonly property bool hasUnsavedEdits: (!!currentItem && currentItem.hasUnsavedEdits === true)
                                            || (!!heldEdits && heldEdits.hasUnsavedEdits === true)
    readonly property alias unsavedEditsDialog: unsavedEditsDialog
    readonly property alias list: listView
    property real listWidth: 200
    property bool mobile: width < 500
    readonly property alias page: pageView
    property var stackPush: function (item, prop, op) {
        const stack = view.windowPageStack
        if (!stack || stack.currentItem === item)
            return
        let args = [item]
        if (prop !== undefined)
            args.push(prop)
        if (op !== undefined)
            args.push(op)
        stack.push.apply(stack, args)
    }

    // The narrow layout holds while the view is narrow or its page is on the stack, so a
    // widening window keeps the editor in the page until the page leaves. Plain bindings
    // rather than a state: reverting a state with a parent change leaks under Qt 6.4.
    readonly property bool narrowLayout: mobile || pageView.stacked
    readonly property Item windowOverlay: Controls.Overlay.overlay
    readonly property var windowPageStack: Controls.ApplicationWindow.window
                                           && Controls.ApplicationWindow.window.pageStack
                                           ? Controls.ApplicationWindow.window.pageStack : null

    implicitWidth: viewLoader.implicitWidth
    implicitHeight: viewLoader.implicitHeight

    function deactivateView() {
        currentIndex = -1
    }

    // Makes the row current, and then does what the host's `chosen` does, once the host lets
    // the current editor go.
    function chooseRow(index, chosen) {
        const step = function () {
            view.currentIndex = index
            if (typeof chosen === "function")
                chosen()
        }
        if (index !== currentIndex && typeof confirmLeave === "function")
            confirmLeave(step, function () {})
        else
            step()
    }

    // Takes the step once the current editor may go. `renew`: the view itself stays, so edits
    // that were not saved are dropped by making the editor anew from what the record holds.
    function askBeforeLeaving(step, stay, renew) {
        const shown = !!currentItem && currentItem.hasUnsavedEdits === true
        const item = shown ? currentItem
                           : !!heldEdits && heldEdits.hasUnsavedEdits === true ? heldEdits : null
        if (!item) {
            step()
            return
        }
        unsavedEditsDialog.ask(item.unsavedEditsText !== undefined ? String(item.unsavedEditsText) : "",
                               function (done) { return item.saveEdits(done) },
                               step, stay,
                               function () {
                                   if (typeof item.discardEdits === "function")
                                       item.discardEdits()
                                   if (renew && shown)
                                       view.renewEditor()
                               })
    }

    // Calls `done` once with the answer that `page` gives to the save `start` begins: true on
    // its `saved()`, false on its `failed(message)` or when `start` returns false. For pages
    // whose saving reports its end by those signals; a page without `saved()` saved when
    // `start` returned.
    function awaitSaveAnswer(page, start, done) {
        if (!page || typeof page.saved !== "function") {
            const result = start()
            done(result !== false)
            return result !== false
        }
        let answered = false
        const finish = function (kept) {
            if (answered)
                return
            answered = true
            page.saved.disconnect(onSaved)
            if (typeof page.failed === "function")
                page.failed.disconnect(onFailed)
            done(kept)
        }
        const onSaved = function () { finish(true) }
        const onFailed = function () { finish(false) }
        page.saved.connect(onSaved)
        if (typeof page.failed === "function")
            page.failed.connect(onFailed)
        const result = start()
        if (result === false)
            finish(false)
        return result
    }

    // The host's list model `source` (keyed by uid: getIndexByUid) is about to remove its rows
    // `first` to `last`, records gone from the server. Where one is the shown editor's record
    // (its `recordUid`) and the editor holds edits not saved, the operator is told what went
    // with it (its `lostEditsText()`), unless this station removed the record itself (its uid
    // text in `removedHere`).
    function rowsGoing(source, first, last, removedHere) {
        const item = currentItem
        if (!item || item.hasUnsavedEdits !== true || item.recordUid === undefined
                || typeof item.lostEditsText !== "function")
            return
        const uid = String(item.recordUid)
        const row = source.getIndexByUid(uid)
        if (row < first || row > last || (removedHere && removedHere.indexOf(uid) >= 0))
            return
        if (typeof snackbar !== "undefined" && snackbar)
            snackbar.open(item.lostEditsText(), 15000)
    }

    // The view is left as a whole (another tab or screen, closing the window) while it stays.
    function confirmLeaveView(step, stay) {
        askBeforeLeaving(step, stay !== undefined ? stay : function () {}, true)
    }

    // A search whose text no longer finds the edited row (its text `rowText`) leaves that row:
    // `apply` filters once the editor may go, `revert` puts the former search back for
    // staying. A search that still finds it asks nothing.
    function confirmSearch(text, rowText, apply, revert) {
        if (text === "" || String(rowText).toLowerCase().indexOf(String(text).toLowerCase()) >= 0)
            apply()
        else
            confirmLeave(apply, revert)
    }

    function renewEditor() {
        if (displayGroup.count > 0)
            displayGroup.remove(0, displayGroup.count)
        showDetail(listView.currentIndex)
    }

    function showDetail(index) {
        if (index < 0)
            return
        if (index >= delegateModel.items.count) {
            // Every row lies before a row past the end, so none keeps its editor.
            if (displayGroup.count > 0)
                displayGroup.remove(0, displayGroup.count)
            return
        }
        delegateModel.items.addGroups(index, 1, "display")
        delegateModel.items.removeGroups(0, index, "display")
        const after = delegateModel.items.count - index - 1
        if (after > 0)
            delegateModel.items.removeGroups(index + 1, after, "display")
    }

    function bindListIndex() {
        listView.currentIndex = Qt.binding(function () { return view.currentIndex })
    }

    // Narrower, the list stands alone: an editor that holds edits not saved is no row given up
    // but the same editor shown as its row's page, or kept while the view is not shown (a tab
    // out of sight), until it is shown or the window is wide again.
    onMobileChanged: {
        if (mobile) {
            if (currentIndex >= 0 && !!currentItem && currentItem.hasUnsavedEdits === true)
                showAsPage()
            else
                currentIndex = -1
        } else if (currentIndex === -1) {
            currentIndex = 0
        }
    }
    onEnabledChanged: showAsPage()
    onVisibleChanged: showAsPage()

    // The narrow layout's editor on the window's page stack, once the view is shown.
    function showAsPage() {
        if (!mobile || currentIndex < 0 || pageView.stacked || !enabled || !visible)
            return
        stackPush(pageView)
        pushCheckTimer.restart()
    }

    Column {
        id: viewHeader
        anchors.top: view.top
        anchors.left: listView.left
        anchors.right: listView.right
    }

    ListView {
        id: listView
        objectName: "editorList"

        readonly property bool compact: view.mobile

        z: 2
        x: view.narrowLayout ? 6 : 0
        width: view.narrowLayout ? view.width - 12 : view.listWidth
        anchors.top: viewHeader.bottom
        anchors.bottom: viewFooter.top
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        currentIndex: view.currentIndex
        delegate: EditorViewDelegate {
            text: typeof modelData === "string" ? modelData
                  : model && model.text !== undefined ? model.text : ""
        }

        Controls.ScrollBar.vertical: Controls.ScrollBar {
            id: listScrollBar
            parent: view
            x: listView.x + listView.width
            y: listView.y
            width: 6
            height: listView.height
        }

        onCurrentIndexChanged: {
            if (currentIndex >= 0) {
                if (view.mobile && view.currentIndex >= 0) {
                    view.stackPush(pageView)
                    pushCheckTimer.restart()
                }
                view.showDetail(currentIndex)
            } else if (displayGroup.count > 0) {
                displayGroup.remove(0, displayGroup.count)
            }
            // A host may pick a row from inside a change of the list's index (it picks a row
            // the moment the list counts it, and the list counts rows while it takes that
            // change): the outer change ends last and leaves the list on the index it began
            // with. The view's index, the one picked last, is put back once it is over.
            if (currentIndex !== view.currentIndex)
                Qt.callLater(view.bindListIndex)
        }
        onModelChanged: {
            delegateModel.model = listView.model
            view.bindListIndex()
            if (currentIndex >= 0)
                view.showDetail(currentIndex)
        }
        onCountChanged: {
            view.bindListIndex()
            if (count > 0 && viewRepeater.count === 0 && currentIndex >= 0)
                view.showDetail(currentIndex)
        }
    }

    HardMouseScroll {
        z: 4
        anchors.fill: listView
        flickable: listView
        scrollbar: listScrollBar
    }

    Column {
        id: viewFooter
        anchors.bottom: view.bottom
        anchors.left: listView.left
        anchors.right: listView.right
    }

    Rectangle {
        id: divider
        z: 3
        x: listView.x + listView.width + 6
        width: 1
        height: view.height
        visible: !view.narrowLayout
        color: view.Material.dividerColor
    }

    Item {
        id: viewLoader
        objectName: "editorDetail"
        z: 1
        parent: view.narrowLayout ? pageView.contentItem : view
        x: view.narrowLayout ? 0 : divider.x + divider.width
        y: 0
        width: parent ? parent.width - x : 0
        height: parent ? parent.height : 0

        Repeater {
            id: viewRepeater
            model: delegateModel

            onItemAdded: function (index, item) {
                item.anchors.fill = viewLoader
                view.currentItem = item
            }
            onItemRemoved: {
                if (count === 0)
                    view.currentItem = null
            }
        }
    }

    DelegateModel {
        id: delegateModel
        filterOnGroup: "display"
        groups: DelegateModelGroup {
            id: displayGroup
            name: "display"
            includeByDefault: false
        }
    }

    FluidControls.Page {
        id: pageView
        objectName: "editorPage"
        parent: view.windowOverlay
        visible: false
        title: listView.currentItem ? listView.currentItem.text : ""
        leftAction: FluidControls.Action {
            icon.source: FluidControls.Utils.iconUrl("navigation/arrow_back")
            text: qsTr("Назад")
            toolTip: qsTr("Назад")
            shortcut: StandardKey.Back
            visible: pageView.canGoBack
            // Back gives the editor up as a click on another row does: once the host lets it.
            onTriggered: {
                if (typeof view.confirmLeave === "function")
                    view.confirmLeave(function () { pageView.pop() }, function () {})
                else
                    pageView.pop()
            }
        }

        readonly property bool stacked: Controls.StackView.view !== null
        readonly property var messagesKeepClear: view.messagesKeepClear

        // Gone from the stack, not covered by a page above it (the loading page while the
        // connection is down): the editor, with any edits, stays until its page is left.
        Controls.StackView.onRemoved: {
            if (view.mobile)
                view.currentIndex = -1
        }
    }

    UnsavedEditsDialog {
        id: unsavedEditsDialog
    }

    Timer {
        id: pushCheckTimer
        interval: 100
        repeat: true
        onTriggered: {
            const stack = view.windowPageStack
            if (stack && view.mobile && listView.currentIndex >= 0) {
                if (!pageView.stacked)
                    view.stackPush(pageView)
                else
                    stop()
            } else if (!view.mobile || listView.currentIndex < 0) {
                stop()
            }
        }
    }
}
