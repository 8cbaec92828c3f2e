import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtQml.Models
import Fluid.Controls as FluidControls
import VuraroduRozovedo

// The drop-down selection field: shows the text of the chosen entry of a model and opens a
// list of all entries below it, or over it where twice the list's height does not fit below.
MaterialFieldBase {
    id: field

    required property var model
    property alias delegate: delegateModel.delegate
    readonly property alias delegateModel: delegateModel
    readonly property int count: delegateModel.count
    property int selectedIndex: 0
    property int maxVisibleItems: 4
    readonly property alias popup: popup
    readonly property alias list: listView
    property Component popupHeader: null
    readonly property alias popupHeaderItem: headerLoader.item
    property Component popupFooter: null
    readonly property alias popupFooterItem: footerLoader.item
    readonly property alias scrollbar: scrollBar
    property string textRole
    property string iconNameRole
    property string iconSourceRole
    property string selectedText
    property string selectedIcon
    readonly property alias fieldDisplayLabel: displayLabel
    property int elide: Text.ElideRight

    signal itemSelected(int index)

    function get(index) {
        return delegateModel.items.get(index).model;
    }

    function select(role, value) {
        const items = delegateModel.items;
        // Loose comparison on purpose: a number equals its decimal text.
        if (selectedIndex >= 0 && selectedIndex < items.count && items.get(selectedIndex).model[role] == value)
            return;
        for (let i = 0; i < items.count; ++i) {
            if (items.get(i).model[role] == value) {
                selectedIndex = i;
                return;
            }
        }
        selectedIndex = -1;
        selectedText = "";
    }

    function roleValue(model, usesModelData, role) {
        if (usesModelData) {
            const value = model.modelData;
            return value !== undefined && value !== null ? value[role] : undefined;
        }
        return model[role];
    }

    function extractText(model, usesModelData) {
        let value;
        if (textRole !== "")
            value = roleValue(model, usesModelData, textRole);
        else
            value = usesModelData ? model.modelData : "";
        return value ? String(value) : "";
    }

    function extractIcon(model, usesModelData) {
        if (iconSourceRole === "")
            return "";
        const value = roleValue(model, usesModelData, iconSourceRole);
        return value ? String(value) : "";
    }

    function extractIconName(model, usesModelData) {
        if (iconNameRole === "")
            return "";
        const value = roleValue(model, usesModelData, iconNameRole);
        return value ? String(value) : "";
    }

    function updateWatchedEntry() {
        if (currentGroup.count > 0)
            currentGroup.remove(0, currentGroup.count);
        const entries = watcherModel.items.count;
        if (entries > 0 && selectedIndex >= 0 && selectedIndex < entries)
            watcherModel.items.addGroups(selectedIndex, 1, ["current"]);
    }

    // An entry put into "current" while the delegate model takes in an insertion may get no
    // watcher object: it is put in again.
    function watchAfterCountChange() {
        if ((currentGroup.count === 0 || watcherRepeater.count === 0) && selectedIndex >= 0
                && selectedIndex < watcherModel.items.count)
            updateWatchedEntry();
    }

    function step(delta) {
        if (count === 0)
            return;
        let index = selectedIndex + delta;
        if (index < 0)
            index = count - 1;
        else if (index >= count)
            index = 0;
        selectedIndex = index;
        itemSelected(index);
    }

    // Moves the open list's current row by `delta` rows, stopping at either end; from no row,
    // to the first.
    function moveCurrent(delta) {
        if (listView.count === 0)
            return;
        const at = listView.currentIndex < 0 ? 0
                                             : Math.max(0, Math.min(listView.count - 1, listView.currentIndex + delta));
        listView.currentIndex = at;
        listView.positionViewAtIndex(at, ListView.Contain);
    }

    // Picks the open list's current row as a click on it does.
    function pickCurrent() {
        if (listView.currentItem && typeof listView.currentItem.clicked === "function")
            listView.currentItem.clicked();
    }

    // Where the list opens, in the field's coordinates: below the container, or covering the
    // field and growing upward where twice its height does not fit below.
    function popupY() {
        const bottom = background.y + background.height;
        const overlay = Controls.Overlay.overlay;
        if (!overlay)
            return bottom;
        const point = field.mapToItem(overlay, 0, bottom + popup.height);
        if (point.y + popup.height > overlay.height)
            return bottom - popup.height;
        return bottom;
    }

    floatingLabel: activeFocus || popup.visible || (selectedIndex >= 0 && count > 0) || selectedText !== ""
    background.controlHasText: selectedText !== "" || (selectedIndex >= 0 && count > 0)
    background.controlHasActiveFocus: popup.visible || activeFocus
    rightPadding: 52

    onSelectedIndexChanged: updateWatchedEntry()
    // Later: while the number of entries is reported, the delegate models are still taking in
    // the change and ignore group changes.
    onCountChanged: watchLater.restart()
    // Later: the watcher's delegate model takes the new model through its own binding.
    onModelChanged: updateLater.restart()
    onClicked: {
        forceActiveFocus();
        if (count > 0 && !popup.visible)
            popup.open();
    }
    onActiveFocusChanged: {
        // A list window that took the keyboard hands it back as it finishes closing: that
        // focus is no request to open it again.
        if (activeFocus && !placement.closing) {
            // Later: a list window that takes the keyboard can have it only once the field's
            // own focus change is complete.
            openLater.restart();
        } else if (popup.visible) {
            // Later: a list window that takes the keyboard itself has it only once the focus
            // change is complete.
            closeLater.restart();
        }
    }

    Keys.onUpPressed: step(-1)
    Keys.onDownPressed: step(1)
    // Escape and Enter close an open list; with the list closed they are left to the dialog
    // around, which Escape cancels and Enter confirms.
    Keys.onEscapePressed: event => {
        event.accepted = popup.visible;
        popup.close();
    }
    Keys.onReturnPressed: event => {
        event.accepted = popup.visible;
        popup.close();
    }
    Keys.onEnterPressed: event => {
        event.accepted = popup.visible;
        popup.close();
    }

    displayItem: FluidControls.BodyLabel {
        id: displayLabel

        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        width: parent ? parent.width : implicitWidth
        level: 2
        text: field.selectedText
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        elide: field.elide
        wrapMode: Text.NoWrap
        maximumLineCount: 1
        font.family: "Roboto"
        font.pixelSize: 16
        font.letterSpacing: 0.5
        font.weight: Font.Normal
        color: field.Material.primaryTextColor
    }

    FluidControls.Icon {
        id: arrow

        anchors.right: field.background.right
        anchors.rightMargin: 12
        anchors.verticalCenter: field.background.verticalCenter
        size: 24
        name: "navigation/arrow_drop_down"
        rotation: popup.visible ? 180 : 0
        color: popup.visible ? field.Material.accentColor : field.Material.iconColor

        Behavior on rotation {
            RotationAnimator { duration: 200 }
        }
        Behavior on color {
            ColorAnimation { duration: 200 }
        }
    }

    DelegateModel {
        id: delegateModel

        model: field.model
        delegate: FluidControls.ListItem {
            readonly property bool usesModelData: model.modelData !== undefined

            width: ListView.view ? ListView.view.width : implicitWidth
            implicitHeight: 56
            text: field.extractText(model, usesModelData)
            icon.name: field.extractIconName(model, usesModelData)
            icon.source: field.extractIcon(model, usesModelData)
            textColor: field.Material.primaryTextColor
            highlighted: index === field.selectedIndex
            onClicked: {
                const entry = DelegateModel.itemsIndex;
                popup.close();
                field.selectedIndex = entry;
                field.itemSelected(entry);
            }
        }
    }

    // The watcher of the chosen entry: the one member of the group "current" has a live object
    // that copies the entry's text and icon into the field whenever they change.
    DelegateModel {
        id: watcherModel

        model: field.model
        groups: [
            DelegateModelGroup {
                id: currentGroup

                name: "current"
                includeByDefault: false
            }
        ]
        filterOnGroup: "current"
        delegate: Item {
            readonly property bool usesModelData: model.modelData !== undefined
            readonly property string entryText: field.extractText(model, usesModelData)
            readonly property string entryIcon: field.extractIcon(model, usesModelData)

            onEntryTextChanged: field.selectedText = entryText
            onEntryIconChanged: field.selectedIcon = entryIcon
            Component.onCompleted: {
                field.selectedText = entryText;
                field.selectedIcon = entryIcon;
            }
        }
    }

    // The field's place in the window is not observable: the list window's placement is
    // recomputed each time it opens. Whether it is closing tells a focus that comes back from
    // it from one the user gives the field.
    QtObject {
        id: placement

        property int revision: 0
        // From the start of closing until closed.
        property bool closing: false
    }

    Item {
        visible: false

        Repeater {
            id: watcherRepeater

            model: watcherModel
        }
    }

    Controls.Popup {
        id: popup

        x: field.background.x
        y: {
            placement.revision;
            return field.popupY();
        }
        width: field.width
        height: Math.min(field.maxVisibleItems * 56 + 24, implicitHeight)
        implicitHeight: listView.contentHeight
                        + (headerLoader.status === Loader.Ready ? headerLoader.implicitHeight : 0)
                        + (footerLoader.status === Loader.Ready ? footerLoader.implicitHeight : 0)
        padding: 0
        modal: false
        closePolicy: Controls.Popup.CloseOnPressOutside | Controls.Popup.CloseOnEscape
        // The rows take the field's colours, and so does the list window: it would take the
        // window's, and under a dark part of a light window drew white rows on white. A field
        // on a see-through pane (the settings pages) gives the window the theme's own dialog
        // colour: a see-through list would show the page's texts through its rows.
        Material.theme: field.Material.theme
        Material.background: field.Material.background.a > 0 ? field.Material.background
                                                             : field.Material.theme === Material.Dark
                                                               ? "#424242" : "#ffffff"
        Material.primary: field.Material.primaryTextColor

        onAboutToHide: placement.closing = true
        onClosed: placement.closing = false
        onAboutToShow: {
            placement.closing = false;
            ++placement.revision;
            // The list moves its current index itself when a filter shrinks it.
            listView.currentIndex = Qt.binding(function() { return field.selectedIndex; });
            listView.positionViewAtIndex(field.selectedIndex, ListView.Center);
        }

        contentItem: Item {
            id: popupContent

            // A list window that takes the keyboard (the one with a search field) is walked by
            // the keys: Up and Down move the list's current row, which the ring marks, and
            // Enter picks it as a click does. The search field leaves these keys to it.
            focus: true
            Keys.onUpPressed: field.moveCurrent(-1)
            Keys.onDownPressed: field.moveCurrent(1)
            Keys.onReturnPressed: field.pickCurrent()
            Keys.onEnterPressed: field.pickCurrent()

            Loader {
                id: headerLoader

                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                sourceComponent: field.popupHeader
            }

            ListView {
                id: listView

                anchors.top: headerLoader.bottom
                anchors.bottom: footerLoader.top
                anchors.left: parent.left
                anchors.right: parent.right
                model: delegateModel
                clip: true
                interactive: true
                boundsBehavior: Flickable.StopAtBounds
                currentIndex: field.selectedIndex
                highlightFollowsCurrentItem: false
            }

            FocusRing {
                objectName: "listKeyboardRing"
                parent: listView.currentItem
                control: listView.currentItem
                shown: popup.activeFocus && listView.currentItem !== null
            }

            Loader {
                id: footerLoader

                anchors.bottom: parent.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                sourceComponent: field.popupFooter
            }

            // A list window opened from a modal dialog gets no wheel of its own.
            WheelRelay {
                target: listView
                active: popup.visible
            }

            Controls.ScrollBar {
                id: scrollBar

                anchors.top: listView.top
                anchors.bottom: listView.bottom
                anchors.right: parent.right
                width: 8
                orientation: Qt.Vertical
                policy: listView.contentHeight > listView.height ? Controls.ScrollBar.AlwaysOn
                                                                 : Controls.ScrollBar.AlwaysOff
                size: listView.visibleArea.heightRatio
                position: listView.visibleArea.yPosition
                onPositionChanged: {
                    if (pressed)
                        listView.contentY = position * listView.contentHeight + listView.originY;
                }
            }
        }
    }

    Component.onCompleted: updateWatchedEntry()

    // The later calls go through timers of the field's own: a call queued with Qt.callLater
    // still runs when the field is destroyed meanwhile (a tile's row taken away), and then
    // finds none of the field's functions.
    Timer {
        id: watchLater
        interval: 0
        onTriggered: field.watchAfterCountChange()
    }
    Timer {
        id: updateLater
        interval: 0
        onTriggered: field.updateWatchedEntry()
    }
    Timer {
        id: openLater
        interval: 0
        onTriggered: {
            if (field.activeFocus && field.count > 0 && !popup.visible)
                popup.open();
        }
    }
    Timer {
        id: closeLater
        interval: 0
        onTriggered: {
            if (!field.activeFocus && popup.visible && !popup.activeFocus)
                popup.close();
        }
    }
}
