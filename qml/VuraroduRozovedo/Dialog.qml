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
        if (unloadOnClose)
            loader.active = false;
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

    header: Controls.Label {
        text: dialog.title
        visible: dialog.title !== ""
        elide: Text.ElideRight
        padding: 24
        bottomPadding: 0
        font.bold: true
        font.pixelSize: 16
        background: Rectangle {
            radius: 2
            color: dialog.Material.dialogColor
        }
    }

    footer: Controls.DialogButtonBox {
        Controls.Button {
            id: positiveButton

            flat: true
            text: dialog.positiveButtonText
            Controls.DialogButtonBox.buttonRole: Controls.DialogButtonBox.AcceptRole
        }
        Controls.Button {
            id: negativeButton

            flat: true
            text: dialog.negativeButtonText
            Controls.DialogButtonBox.buttonRole: Controls.DialogButtonBox.RejectRole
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
