import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import VuraroduRozovedo

// Short messages at the bottom of the window, one at a time from a queue, each with an optional
// action button. A backlog of four or more drains at 1000/n ms per message.
Item {
    id: snackbar

    readonly property var queueTop: popupsQueueModel.count > 0 ? popupsQueueModel.get(0)
                                                              : popupsQueueModel.makeQueueItem()
    // The theme of the window around the snackbar: the popup itself is always dark.
    readonly property bool lightSurroundings: Material.theme === Material.Light
    // Items at the window's bottom that a message must leave free for presses, such as a
    // page's panel of buttons: a message stands above the highest of those shown.
    property var keepClear: []
    // The top of the highest shown item of keepClear that reaches down to where a message
    // stands, in the overlay; Infinity without one. One higher up is not under a message.
    readonly property real clearTop: {
        const overlay = popup.parent
        const usualTop = popup.overlayHeight - popup.height - snackbar.queueTop.yOffset
        let top = Infinity
        for (const item of snackbar.keepClear ?? []) {
            if (!item || !item.visible || !overlay || item.height <= 0)
                continue
            // Read for the binding's sake: the item's place and size, and the window's.
            const moved = item.y + item.height + popup.overlayHeight
            const itemTop = item.mapToItem(overlay, 0, 0).y + moved * 0
            if (itemTop + item.height > usualTop)
                top = Math.min(top, itemTop)
        }
        // The buttons of an open dialog that reaches down to where a message stands: a
        // message over them would take the press meant for Save or OK.
        const shownItems = overlay ? overlay.children : []
        for (let i = 0; i < shownItems.length; ++i) {
            const shown = shownItems[i]
            if (!shown || !shown.visible || shown === popup.popupItem)
                continue
            const parts = shown.children
            for (let j = 0; j < parts.length; ++j) {
                const part = parts[j]
                const buttons = part && part.visible && part.standardButtons !== undefined
                        && part.buttonLayout !== undefined
                if (!buttons || part.height <= 0)
                    continue
                const partTop = part.mapToItem(overlay, 0, 0).y + (shown.y + shown.height + part.y) * 0
                if (partTop + part.height > usualTop)
                    top = Math.min(top, partTop)
            }
        }
        return top
    }

    function open(text, timeout, buttonText, callback, yOffset) {
        popup.callbacks.push(callback === undefined ? function() {} : callback);
        popupsQueueModel.append(popupsQueueModel.makeQueueItem(text, buttonText, timeout, yOffset));
        if (popupsQueueModel.count === 1)
            popup.open();
    }

    ListModel {
        id: popupsQueueModel

        function makeQueueItem(text, buttonText, timeout, yOffset) {
            return {
                text: text === undefined ? "" : text,
                buttonText: buttonText === undefined ? "" : buttonText,
                timeout: timeout === undefined ? 4000 : timeout,
                yOffset: yOffset === undefined ? 16 : yOffset
            };
        }
    }

    // On the steady clock: a Timer follows the animation clock, which falls behind while the
    // window draws slowly and then catches up at once, and so ended a message early, at times
    // as it came.
    SteadyTimer {
        id: queueTimer

        interval: popupsQueueModel.count >= 4 ? 1000 / popupsQueueModel.count : snackbar.queueTop.timeout
        repeat: true
        running: popupsQueueModel.count > 0
        onIntervalChanged: {
            if (running)
                restart();
        }
        onTriggered: {
            console.debug("Snackbar timer trigger");
            // The next message enters once this one has gone, not after a time that a slow
            // frame can end together with the exit: an entry then broke the exit off, the
            // message stayed first in the queue and came back at every tick.
            if (popup.visible) {
                popup.closingForNext = true;
                popup.close();
            } else if (popupsQueueModel.count > 0) {
                popup.open();
            }
        }
    }

    // The gap between one message's exit and the next one's entry.
    SteadyTimer {
        id: gapTimer

        interval: 120
        onTriggered: {
            if (popupsQueueModel.count > 0 && !popup.visible)
                popup.open();
        }
    }

    Controls.Popup {
        id: popup

        objectName: "snackbarPopup"
        property var callbacks: []
        // The queue's timer closed the message: the next one follows after the gap. One the
        // operator closed waits for the timer's next tick.
        property bool closingForNext: false
        // How long a message takes to fade out.
        property int exitDuration: 100
        readonly property bool longAction: snackButton.visible && snackButton.width > popup.width / 3
        readonly property real overlayWidth: parent ? parent.width : 0
        readonly property real overlayHeight: parent ? parent.height : 0
        // The item the popup draws in, among the overlay's children.
        readonly property Item popupItem: contentItem ? contentItem.parent : null

        parent: Controls.Overlay.overlay
        Material.theme: Material.Dark
        MaterialStyle.roundedScale: MaterialStyle.SmallScale
        modal: false
        closePolicy: Controls.Popup.NoAutoClose
        leftPadding: 16
        rightPadding: 8
        topPadding: 0
        bottomPadding: 0
        contentWidth: Math.min(snackText.implicitWidth + (snackButton.visible ? snackButton.width : 0) + 8,
                               (snackbar.parent ? snackbar.parent.width : overlayWidth) - 64)
        contentHeight: longAction ? 48 + snackButton.implicitHeight
                                  : snackText.implicitHeight > 1.4 * snackText.font.pixelSize ? 68 : 48
        width: contentWidth + leftPadding + rightPadding
        height: contentHeight
        x: Math.floor((overlayWidth - width) / 2)
        y: Math.min(overlayHeight - height - snackbar.queueTop.yOffset, snackbar.clearTop - height - 8)

        onClosed: {
            if (popupsQueueModel.count > 0)
                popupsQueueModel.remove(0);
            if (callbacks.length > 0)
                callbacks.shift();
            if (closingForNext && popupsQueueModel.count > 0)
                gapTimer.restart();
            closingForNext = false;
        }

        background: Rectangle {
            radius: popup.MaterialStyle.radius
            color: snackbar.lightSurroundings ? "#FF1C1B1F" : Qt.tint("#FF1C1B1F", Qt.rgba(1, 1, 1, 0.16))
        }

        enter: Transition {
            ParallelAnimation {
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 140 }
                NumberAnimation { property: "scale"; from: 0.9; to: 1; duration: 140 }
            }
        }
        exit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: popup.exitDuration }
        }

        contentItem: Item {
            id: content

            states: State {
                name: "longaction"
                when: popup.longAction
                AnchorChanges {
                    target: snackText
                    anchors.right: content.right
                    anchors.bottom: snackButton.top
                }
                AnchorChanges {
                    target: snackButton
                    anchors.verticalCenter: undefined
                    anchors.bottom: content.bottom
                }
            }

            Controls.Label {
                id: snackText

                anchors.left: content.left
                anchors.top: content.top
                anchors.bottom: content.bottom
                anchors.right: snackButton.visible ? snackButton.left : content.right
                anchors.rightMargin: 8
                text: snackbar.queueTop.text
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }

            Controls.Button {
                id: snackButton

                anchors.right: content.right
                anchors.verticalCenter: content.verticalCenter
                flat: true
                visible: snackbar.queueTop.buttonText !== ""
                text: snackbar.queueTop.buttonText
                Material.foreground: Material.accent
                onClicked: {
                    const callback = popup.callbacks.length > 0 ? popup.callbacks[0] : undefined;
                    if (typeof callback === "function")
                        callback();
                    popup.close();
                }
            }
        }
    }
}
