import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import Fluid.Core as FluidCore
import VuraroduRozovedo as EM
import SortFilterProxyModel 0.2
import controls

// The server's blueprints beside the canvas of the chosen one: search, add, paste from the
// clipboard, copy and remove in the list; paste, layout and save on the canvas. System
// blueprints come first and stay read-only. Messages go to the window's snack bar; a removal is
// reported once the server confirmed it, a refusal with the server's own words. A blueprint
// left for another with edits not saved asks first whether to save them. A lost connection
// empties the list: the edits of the blueprint shown are kept here, said so, and shown again
// on its canvas once the server's list has it again, to be saved or left through the question;
// meanwhile they count as the editor's unsaved edits.
EM.EditorView {
    id: editor

    property string followUid: ""
    property string filterString: ""
    // The uids of the blueprints this station asked the server to remove.
    property var removedHere: []
    // The edits of the blueprint shown when the connection was lost (its canvas's
    // keptEdits()), until its canvas takes them back; null: none.
    property var keptEdits: null
    readonly property var globalActions: mobile ? [] : globalActionsAdapter.visibleActions
    readonly property Controls.ApplicationWindow window: Controls.ApplicationWindow.window
    readonly property bool clipboardHoldsBlueprint: FluidCore.Clipboard.text.indexOf("TarvikDured blueprint data") >= 0
    readonly property bool blueprintEditable: currentItem !== null && !currentItem.systemBlueprint
    readonly property alias nodesMenu: nodesMenu
    readonly property alias searchField: searchField
    readonly property alias sortModel: sortModel
    readonly property alias listMenu: listMenu
    readonly property alias pasteAction: pasteAction
    readonly property alias layoutAction: layoutAction
    readonly property alias saveAction: saveAction

    // Shows the blueprint of that uid, when the one shown now may be left.
    function follow(uid) {
        editor.confirmLeave(function() {
            editor.followUid = uid;
            editor.selectByUid(uid);
        });
    }

    function selectByUid(uid) {
        const uidRole = sortModel.roleForName("uid");
        for (let i = 0; i < list.count; ++i) {
            if (sortModel.data(sortModel.index(i, 0), uidRole) === uid) {
                currentIndex = i;
                return;
            }
        }
    }

    function showMessage(text) {
        if (window && window.snackbar)
            window.snackbar.open(text);
    }

    // The kept edits of that blueprint, given once.
    function takeKeptEdits(uid) {
        const kept = editor.keptEdits;
        if (!kept || kept.uid !== String(uid))
            return null;
        editor.keptEdits = null;
        return kept;
    }

    // The list is emptied by a lost connection: the shown blueprint's edits wait for it.
    function keepEditsOfShown() {
        const item = currentItem;
        if (!item)
            return;
        // What a field's open dialog holds is not yet the canvas's: it goes with the dialog.
        const open = item.blueprintDisplay ? item.blueprintDisplay.fieldEditsOpen() : [];
        if (open.length > 0 && window && window.snackbar)
            window.snackbar.open(qsTr("Связь с сервером потеряна. Окно поля закрыто, его изменения не применены: %1.")
                                 .arg(open.join("; ")), 15000);
        if (item.hasUnsavedEdits !== true)
            return;
        const kept = item.blueprintDisplay.keptEdits();
        const told = editor.keptEdits !== null && editor.keptEdits.uid === kept.uid;
        editor.keptEdits = kept;
        // Followed, so that the editor opens it again once the list has it.
        editor.followUid = kept.uid;
        if (!told && window && window.snackbar)
            window.snackbar.open(qsTr("Связь с сервером потеряна. Несохранённые изменения схемы действия «%1» сохранены на этой станции: после подключения они будут показаны снова, сохраните их.")
                                 .arg(kept.name), 15000);
    }

    function removeBlueprint(uid, name) {
        editor.removedHere = editor.removedHere.concat([String(uid)]);
        // The answer may come after this screen is gone: the callback keeps to plain values and
        // the window's snack bar.
        const bar = window ? window.snackbar : null;
        const removed = qsTr("Схема действия '%1' удалена").arg(name);
        const refused = qsTr("Схема действия '%1' не удалена: %2").arg(name);
        actionsListModel.remove(uid, function(message) {
            if (bar)
                bar.open(message === "" ? removed : refused.arg(message));
        });
    }

    // The kept edits are the editor's unsaved edits while the connection is down: leaving the
    // settings page or closing the window asks about them. Only the server can keep them, so
    // a save meanwhile is refused, said so, and they stay.
    heldEdits: QtObject {
        EditorRegistry.editor: "blueprint"
        readonly property bool hasUnsavedEdits: editor.keptEdits !== null && !actionsListModel.connected
        readonly property string unsavedEditsText: editor.keptEdits === null ? ""
            : qsTr("Изменения схемы действия «%1», сделанные до потери связи с сервером, не сохранены. Сохранить их?")
              .arg(editor.keptEdits.name)

        function saveEdits(done) {
            if (editor.keptEdits !== null)
                editor.showMessage(qsTr("Схема действия «%1» не сохранена: связи с сервером нет. Изменения остались на этой станции, сохраните их после подключения.")
                                   .arg(editor.keptEdits.name));
            return false;
        }

        function discardEdits() {
            editor.keptEdits = null;
        }
    }

    // The shown blueprint's save button and the list's add buttons, where they lie at the
    // bottom: a message stands above them, so that a press meant for them (the kept edits'
    // message itself asks for a save) reaches them.
    messagesKeepClear: [list.footerItem].concat(currentItem && currentItem.saveFab ? [currentItem.saveFab] : [])

    objectName: "blueprintsEditor"
    Material.primary: "black"
    listWidth: 320
    mobile: window && window.mobileAspect !== undefined ? window.mobileAspect : false
    model: sortModel

    SortFilterProxyModel {
        id: sortModel

        sourceModel: actionsListModel
        sorters: RoleSorter {
            roleName: "sort"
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

    Connections {
        target: editor.list

        function onCountChanged() { editor.selectByUid(editor.followUid); }
    }

    // A blueprint removed at another station takes the canvas with it: what it held unsaved is
    // named to the operator rather than gone without a word.
    Connections {
        target: actionsListModel

        function onRowsAboutToBeRemoved(parent, first, last) {
            if (!actionsListModel.connected)
                editor.keepEditsOfShown();
            else
                editor.rowsGoing(actionsListModel, first, last, editor.removedHere);
        }
    }

    // The row of the followed blueprint as the search and the sorting move it: otherwise the
    // index stays where the row was, and shows another blueprint in place of the one followed.
    EM.ModelItemObserver {
        id: followObserver

        sourceModel: sortModel
        followRoleName: "uid"
        followValue: editor.followUid
        followItemAfterSort: true
    }

    // A search that hides the followed blueprint shows none rather than another one.
    Binding {
        target: editor
        property: "currentIndex"
        value: followObserver.currentIndex
        when: editor.followUid !== ""
        restoreMode: Binding.RestoreNone
    }

    FluidControls.Action {
        id: pasteAction

        text: qsTr("Вставить из буффера")
        icon.source: FluidControls.Utils.iconUrl("content/content_paste")
        enabled: editor.blueprintEditable
        visible: editor.clipboardHoldsBlueprint
        onTriggered: editor.currentItem.pasteReplace()
    }

    FluidControls.Action {
        id: layoutAction

        text: qsTr("Авто-расстановка")
        icon.source: FluidControls.Utils.iconUrl("action/dashboard")
        enabled: editor.blueprintEditable
        onTriggered: editor.currentItem.autoLayout()
    }

    FluidControls.Action {
        id: saveAction

        text: qsTr("Сохранить")
        icon.source: FluidControls.Utils.iconUrl("content/save")
        enabled: editor.blueprintEditable
        onTriggered: editor.currentItem.save()
    }

    // Ctrl+S saves the editor shown, as its save button does, in every editor alike. A tab
    // beside the shown one is disabled, and takes no key.
    Shortcut {
        sequences: [StandardKey.Save]
        enabled: editor.enabled && saveAction.enabled
        onActivated: saveAction.trigger()
    }

    EM.ActionsVisibilityAdapter {
        id: globalActionsAdapter

        actions: [pasteAction, layoutAction]
    }

    EM.ActionsVisibilityAdapter {
        id: actionsAdapter

        actions: [pasteAction, layoutAction, saveAction]
    }

    Binding {
        target: editor.page
        property: "actions"
        value: actionsAdapter.visibleActions
    }

    BlueprintNodesDialog {
        id: nodesMenu

        onAddNode: type => {
            if (editor.currentItem && editor.currentItem.blueprintDisplay)
                editor.currentItem.blueprintDisplay.addNode(type);
        }
    }

    Controls.Menu {
        id: listMenu

        property var model: null

        objectName: "blueprintRowMenu"

        Controls.MenuItem {
            objectName: "copyEntry"
            text: qsTr("Копировать в буфер")
            onTriggered: {
                const row = listMenu.model;
                listMenu.close();
                actionsListModel.copyToClipboard(row.uid);
                editor.showMessage(qsTr("Схема действия '%1' скопирована в буфер обмена").arg(row.name));
            }
        }
        Controls.MenuItem {
            objectName: "removeEntry"
            text: qsTr("Удалить")
            enabled: listMenu.model !== null && !listMenu.model.system
            onTriggered: {
                const uid = String(listMenu.model.uid);
                const name = String(listMenu.model.name);
                listMenu.close();
                if (!editor.window || typeof editor.window.openConfirmationDialog !== "function")
                    return;
                // What runs it would run nothing after: the question names it.
                const uses = actionsListModel.usesOf(uid);
                const question = uses.length === 0 ? qsTr("Удалить схему действия '%1'?").arg(name)
                    : qsTr("Удалить схему действия '%1'? Её запускают: %2. После удаления они её не запустят.")
                      .arg(name).arg(uses.join("; "));
                editor.window.openConfirmationDialog(question,
                                                     qsTr("Удалить"), qsTr("Отмена"),
                                                     function() { editor.removeBlueprint(uid, name); });
            }
        }
    }

    listDelegate: EM.EditorViewDelegate {
        id: row

        required property var model
        required property int index
        readonly property string blueprintUid: model.uid

        objectName: "blueprintRow"
        width: ListView.view ? ListView.view.width : 0
        text: model.name
        subText: model.system ? qsTr("Системное действие") : ""
        icon.source: model.system ? FluidControls.Utils.iconUrl("action/lock") : ""
        focus: false
        focusPolicy: Qt.NoFocus
        // The uid as the row shows it now: the list may sort the rows anew before the step.
        chosen: {
            const uid = String(model.uid);
            return function() {
                editor.followUid = uid;
                editor.selectByUid(uid);
            };
        }
        onClicked: {
            if (searchField.activeFocus)
                searchField.focus = false;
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
                    listMenu.model = row.model;
                    const point = mapToItem(listMenu.parent, width - 16, 16);
                    listMenu.x = point.x - listMenu.width;
                    listMenu.y = point.y;
                    listMenu.open();
                }
            }
        }
    }

    Component.onCompleted: {
        list.header = listHeader;
        list.footer = listFooter;
        searchField.forceActiveFocus();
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
                objectName: "addButton"
                anchors.horizontalCenter: parent.horizontalCenter
                flat: true
                highlighted: true
                action: FluidControls.Action {
                    text: qsTr("Добавить")
                    icon.source: FluidControls.Utils.iconUrl("content/add")
                    onTriggered: actionsListModel.add(function(uids) {
                        if (uids.length > 0)
                            editor.follow(String(uids[0]));
                    })
                }
            }
            Controls.Button {
                objectName: "clipboardButton"
                anchors.horizontalCenter: parent.horizontalCenter
                flat: true
                highlighted: true
                visible: editor.clipboardHoldsBlueprint
                action: FluidControls.Action {
                    text: qsTr("Из буфера обмена")
                    icon.source: FluidControls.Utils.iconUrl("content/content_paste")
                    onTriggered: actionsListModel.addFromClipboard(function(uids) {
                        if (uids.length > 0)
                            editor.follow(String(uids[0]));
                    })
                }
            }
        }
    }

    // Over the list rather than in it: the list hands the keyboard focus to its current row
    // whenever that changes, as a search that moves the shown row makes it do, and the field
    // keeps it while the filtered rows come and go.
    EM.SearchField {
        id: searchField

        readonly property real listOffset: (editor.list.originY - editor.list.contentY) + 8

        objectName: "blueprintSearchField"
        z: 20
        x: editor.list.x
        width: editor.list.width
        y: editor.list.y + listOffset
        visible: listOffset >= -height
        focus: true
        // A search that hides the blueprint being edited leaves it: the list would otherwise
        // show another one in its place.
        onTextChanged: editor.confirmSearch(text, editor.currentItem ? editor.currentItem.blueprintName : "",
                                            () => { editor.filterString = text; },
                                            () => { searchField.text = editor.filterString; })
    }

    delegate: FocusScope {
        id: delegateRoot
        EditorRegistry.editor: "blueprint"

        required property var model
        readonly property string blueprintUid: model.uid
        readonly property string blueprintName: model.name
        readonly property bool systemBlueprint: !!model.system
        readonly property alias blueprintDisplay: display
        readonly property alias flickable: bpFlickable
        readonly property alias zoomPanArea: zoomPanArea
        readonly property alias saveFab: saveFab
        // A field whose text is no value keeps the value it had: its text is an edit too.
        readonly property bool hasUnsavedEdits: !systemBlueprint
                                                && (display.blueprintModel.modified || display.fieldsInError > 0)
        readonly property string unsavedEditsText: qsTr("Изменения схемы действия «%1» не сохранены. Сохранить их?")
                                                   .arg(blueprintName)
        readonly property string recordUid: blueprintUid

        function lostEditsText() {
            return qsTr("Схема действия «%1» удалена на другой станции. Её несохранённые изменения узлов и связей потеряны.")
                    .arg(blueprintName);
        }

        // False, sending nothing, while a field shows its error.
        function saveEdits(done) {
            return display.sendAsItIs(done);
        }

        function save() {
            display.save();
            editor.followUid = model.uid;
        }

        function autoLayout() {
            display.autoLayout();
        }

        function pasteReplace() {
            display.pasteReplace();
        }

        anchors.fill: parent
        focus: true

        EM.ZoomPanArea {
            id: zoomPanArea

            flickable: bpFlickable
            width: Math.max(bpFlickable.width, bpFlickable.contentWidth)
            height: Math.max(bpFlickable.height, bpFlickable.contentHeight)
            minimumWidth: delegateRoot.width
            minimumHeight: delegateRoot.height
            maximumWidth: display.grid.width * 4
            maximumHeight: display.grid.height * 4
            mouseZoomStep: 0.1

            Flickable {
                id: bpFlickable

                objectName: "blueprintFlickable"
                width: delegateRoot.width
                height: delegateRoot.height
                boundsBehavior: Flickable.StopAtBounds
                pixelAligned: true
                clip: true
                focus: true
                contentWidth: display.grid.width
                contentHeight: display.grid.height
                Controls.ScrollBar.vertical: Controls.ScrollBar {
                    width: 8
                }
                Controls.ScrollBar.horizontal: Controls.ScrollBar {
                    height: 8
                }

                BlueprintDisplay {
                    id: display

                    uid: delegateRoot.model.uid
                    keptEditsHolder: editor
                    grid.scale: bpFlickable.contentWidth / display.grid.width
                    enabled: !delegateRoot.systemBlueprint
                    onOpenNodesMenu: uid => {
                        nodesMenu.selfUid = uid;
                        nodesMenu.open();
                    }
                }
            }
        }

        // Over the canvas while edits from before a lost connection wait to be saved.
        Rectangle {
            objectName: "restoredEditsBanner"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 8
            height: restoredLabel.implicitHeight + 16
            radius: 4
            visible: display.restoredEdits && delegateRoot.hasUnsavedEdits
            color: Material.color(Material.Amber, Material.Shade100)

            Controls.Label {
                id: restoredLabel

                objectName: "restoredEditsText"
                anchors.fill: parent
                anchors.margins: 8
                wrapMode: Text.Wrap
                text: qsTr("Изменения схемы действия «%1», сделанные до потери связи с сервером, не сохранены. Сохраните их или оставьте схему.")
                      .arg(delegateRoot.blueprintName)
            }
        }

        EM.ExtendedFAB {
            id: saveFab

            objectName: "saveFab"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 16
            highlighted: true
            extended: !editor.mobile
            action: saveAction
        }
    }
}
