import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtQml.Models
import Fluid.Controls 1.1 as FluidControls

// Master and detail: a list of records and, beside it, the editor of the selected row only.
// Narrower than 500 the list stands alone and the editor of a tapped row is pushed as a page
// of its own on the window's page stack; going back clears the selection.
FocusScope {
    id: view

    property int currentIndex: mobile ? -1 : 0
    property alias model: listView.model
    property alias listDelegate: listView.delegate
    property alias delegate: delegateModel.delegate
    property alias header: viewHeader.children
    property alias footer: viewFooter.children
    property var currentItem: null
    // Set by a host whose editors can hold edits not yet saved: called with the step that
    // gives the current editor up for another row's, which it takes at once, later, or never.
    property var confirmLeave: null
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
            confirmLeave(step)
        else
            step()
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

    onMobileChanged: {
        if (mobile)
            currentIndex = -1
        else if (currentIndex === -1)
            currentIndex = 0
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
                    view.confirmLeave(function () { pageView.pop() })
                else
                    pageView.pop()
            }
        }

        readonly property bool stacked: Controls.StackView.view !== null

        Controls.StackView.onStatusChanged: {
            if (Controls.StackView.status !== Controls.StackView.Active
                    && Controls.StackView.status !== Controls.StackView.Activating && view.mobile)
                view.currentIndex = -1
        }
    }

    Timer {
        id: pushCheckTimer
        interval: 100
        repeat: true
        onTriggered: {
            const stack = view.windowPageStack
            if (stack && view.mobile && listView.currentIndex >= 0) {
                if (stack.currentItem !== pageView)
                    view.stackPush(pageView)
                else
                    stop()
            } else if (!view.mobile || listView.currentIndex < 0) {
                stop()
            }
        }
    }
}
