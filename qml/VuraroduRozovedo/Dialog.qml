import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import Fluid.Core as FluidCore
import VuraroduRozovedo

// The client's modal dialog: centred in the window overlay; its content component is created
// only when the dialog is about to show (and destroyed once it has closed, unless
// unloadOnClose is false), scrolls between thin dividers when taller than the dialog, and
// takes part through its optional functions aboutToShow() and accept().
// The keyboard: a dialog with one field to fill opens with the keyboard in it (unless its
// content gave the keyboard to an item of its own), and Enter, the keypad's too, that no field
// or button used confirms the dialog as its positive button does, and only while that button
// is shown and enabled. A field whose own Enter took the keyboard on to the next field, or
// closed the dialog, has used the key; so has a field whose text it cannot take.
// A dialog whose content saves to the server (`closesOnAnswer`) closes only once the server has
// taken the save: OK calls the content's accept(answer), which returns true when it sent the
// save and later calls answer(refusal), with "" once the server took it. A refusal, no answer
// or a lost connection leaves the dialog open with its edits and shows the reason
// (`refusal`); an accept that sends nothing closes the dialog at once.
Controls.Dialog {
    id: dialog

    property string positiveButtonText: qsTr("Ок")
    property string negativeButtonText: qsTr("Отмена")
    readonly property alias positiveButton: positiveButton
    readonly property alias negativeButton: negativeButton
    default property alias delegate: loader.sourceComponent
    readonly property alias item: loader.item
    readonly property alias loader: loader
    property bool unloadOnClose: true
    property bool focusOnOpen: true
    property bool closesOnAnswer: false
    // A save of this showing waits for the server's answer.
    readonly property bool saving: d.waiting !== 0
    // Why the last save of this showing was not kept; empty otherwise.
    readonly property string refusal: d.refusal
    readonly property alias flickable: flickable
    readonly property alias flickableScrollbar: scrollBar
    readonly property alias hardScroll: hardScroll
    readonly property real maxContentHeight: (parent ? parent.height : 0) - FluidCore.Device.gridUnit
                                             - (header && header.visible ? header.height : 0)
                                             - (footer && footer.visible ? footer.height : 0)
    property var acceptCallback: function() {
        if (loader.status === Loader.Ready && loader.item && loader.item.hasOwnProperty("accept")
                && typeof loader.item.accept === "function")
            loader.item.accept();
    }
    property var aboutToShowCallback: function() {
        if (loader.status === Loader.Ready && loader.item && loader.item.hasOwnProperty("aboutToShow")
                && typeof loader.item.aboutToShow === "function")
            loader.item.aboutToShow();
    }

    parent: Controls.Overlay.overlay
    x: parent ? Math.floor((parent.width - width) / 2) : 0
    y: parent ? Math.floor((parent.height - height) / 2) : 0
    width: parent ? Math.min(naturalWidth, parent.width - FluidCore.Device.gridUnit) : naturalWidth
    height: parent ? Math.min(implicitHeight, parent.height - FluidCore.Device.gridUnit) : implicitHeight
    modal: true
    bottomPadding: 0

    onAboutToShow: {
        loader.active = true;
        if (typeof aboutToShowCallback === "function")
            aboutToShowCallback();
    }
    onOpened: {
        if (!focusOnOpen || !loader.item)
            return;
        contentScope.forceActiveFocus();
        const focused = contentScope.Window.activeFocusItem;
        if (focused === contentScope || focused === loader || focused === loader.item) {
            const field = EnterPress.soleField(loader.item);
            if (field)
                field.forceActiveFocus(Qt.TabFocusReason);
        }
    }
    onAccepted: {
        if (typeof acceptCallback === "function")
            acceptCallback();
    }
    onClosed: {
        // An answer that comes later belongs to a showing that is over.
        ++d.showing;
        d.waiting = 0;
        d.refusal = "";
        if (unloadOnClose)
            loader.active = false;
    }

    // OK of a dialog that closes on the server's answer; a second OK while a save waits does
    // nothing.
    function confirm() {
        if (saving)
            return;
        d.refusal = "";
        const content = loader.status === Loader.Ready ? loader.item : null;
        if (!content || typeof content.accept !== "function") {
            close();
            return;
        }
        const showing = d.showing;
        const save = ++d.saves;
        d.waiting = save;
        const sent = content.accept(function (refusal) {
            if (showing !== d.showing || d.waiting !== save)
                return;
            d.waiting = 0;
            if (refusal === undefined || refusal === null || String(refusal) === "")
                dialog.close();
            else
                d.refusal = String(refusal);
        });
        if (sent !== true && d.waiting === save) {
            d.waiting = 0;
            close();
        }
    }

    QtObject {
        id: d

        property int showing: 0
        property int saves: 0
        // The number of the save that waits; 0 while none does.
        property int waiting: 0
        property string refusal: ""
    }

    // The width follows the widths of the content, the buttons and the title's text rather
    // than implicitWidth: the elided title re-reports its implicit width whenever its own width
    // changes, which would make the width clamp a binding loop.
    readonly property real naturalWidth: Math.max(contentWidth + leftPadding + rightPadding,
                                                  implicitFooterWidth,
                                                  title !== "" ? titleMetrics.advanceWidth + 48 : 0)

    TextMetrics {
        id: titleMetrics

        font.bold: true
        font.pixelSize: 16
        font.family: dialog.font.family
        text: dialog.title
    }

    header: Controls.Control {
        visible: dialog.title !== "" || dialog.refusal !== ""
        padding: 24
        bottomPadding: 0
        background: Rectangle {
            radius: 2
            color: dialog.Material.dialogColor
        }
        contentItem: Column {
            spacing: 8

            Controls.Label {
                width: parent.width
                text: dialog.title
                visible: dialog.title !== ""
                elide: Text.ElideRight
                font.bold: true
                font.pixelSize: 16
            }
            Controls.Label {
                objectName: "dialogRefusal"
                width: parent.width
                text: dialog.refusal
                visible: dialog.refusal !== ""
                wrapMode: Text.Wrap
                color: dialog.Material.color(Material.Red)
            }
        }
    }

    // "Отмена", then the positive button at the right edge, on every platform and whichever
    // way the dialog closes: where it waits for the server both buttons take roles that close
    // nothing by themselves, in the same order, and close it as their clicks say. The roles
    // place them; Tab reaches the positive button first, as it is declared first.
    footer: Controls.DialogButtonBox {
        buttonLayout: Controls.DialogButtonBox.GnomeLayout

        Controls.Button {
            id: positiveButton

            flat: true
            text: dialog.positiveButtonText
            Controls.DialogButtonBox.buttonRole: dialog.closesOnAnswer ? Controls.DialogButtonBox.ApplyRole
                                                                       : Controls.DialogButtonBox.AcceptRole
            onClicked: {
                if (dialog.closesOnAnswer)
                    dialog.confirm();
            }
        }
        Controls.Button {
            id: negativeButton

            flat: true
            text: dialog.negativeButtonText
            Controls.DialogButtonBox.buttonRole: dialog.closesOnAnswer ? Controls.DialogButtonBox.ActionRole
                                                                       : Controls.DialogButtonBox.RejectRole
            onClicked: {
                if (dialog.closesOnAnswer)
                    dialog.reject();
            }
        }
    }

    // Enter reaching the content: pressed on an item that kept the keyboard, while the dialog
    // is open (not closing after a field's own Enter accepted it), with the positive button of
    // the footer that is shown. The modal dialog keeps the key either way.
    function confirmByEnter(event) {
        event.accepted = true;
        const focused = contentScope.Window.activeFocusItem;
        if (!opened || !focused || EnterPress.pressedOn() !== focused)
            return;
        if (focused.acceptableInput === false)
            return;
        let shown = false;
        for (let holder = positiveButton.parent; holder && !shown; holder = holder.parent)
            shown = holder === footer;
        if (shown && positiveButton.visible && positiveButton.enabled)
            positiveButton.clicked();
    }

    contentItem: FocusScope {
        id: contentScope

        implicitWidth: loader.implicitWidth
        implicitHeight: loader.implicitHeight
        Keys.onReturnPressed: event => dialog.confirmByEnter(event)
        Keys.onEnterPressed: event => dialog.confirmByEnter(event)

        FluidControls.ThinDivider {
            anchors.bottom: flickable.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: -dialog.leftPadding
            anchors.rightMargin: -dialog.rightPadding
            visible: !flickable.atYBeginning
        }

        Flickable {
            id: flickable

            anchors.fill: parent
            clip: true
            contentWidth: width
            contentHeight: loader.implicitHeight
            implicitWidth: loader.implicitWidth
            implicitHeight: loader.implicitHeight
            interactive: loader.implicitHeight > height
            boundsBehavior: Flickable.StopAtBounds

            Loader {
                id: loader

                width: flickable.width
                active: false
                focus: true
            }
        }

        Controls.ScrollBar {
            id: scrollBar

            parent: contentScope
            anchors.top: flickable.top
            anchors.bottom: flickable.bottom
            anchors.right: flickable.right
            anchors.rightMargin: -dialog.rightPadding
            width: 8
            orientation: Qt.Vertical
            policy: loader.implicitHeight > flickable.height ? Controls.ScrollBar.AlwaysOn
                                                             : Controls.ScrollBar.AlwaysOff
            size: flickable.visibleArea.heightRatio
            position: flickable.visibleArea.yPosition
            active: true
            onPositionChanged: {
                if (pressed)
                    flickable.contentY = position * flickable.contentHeight;
            }
        }

        HardMouseScroll {
            id: hardScroll

            anchors.fill: parent
            flickable: flickable
            scrollbar: scrollBar
        }

        FluidControls.ThinDivider {
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: -dialog.leftPadding
            anchors.rightMargin: -dialog.rightPadding
            visible: !flickable.atYEnd
            z: 1
        }
    }
}
