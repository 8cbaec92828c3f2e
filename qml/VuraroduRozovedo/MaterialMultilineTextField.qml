import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import QtQuick.Layouts
import Fluid.Controls as FluidControls
import VuraroduRozovedo

// The multi-line member of the field family: a wrapping TextEdit that grows the field line by
// line. A character limit is shown and turns the field to the error state when passed, but is
// not enforced, so a pasted text is never cut.
MaterialFieldBase {
    id: field

    property alias text: textEdit.text
    property alias length: textEdit.length
    property alias inputMethodHints: textEdit.inputMethodHints
    property alias readOnly: textEdit.readOnly
    readonly property alias input: textEdit
    readonly property alias characterLimitLabel: charLimitLabel
    property int characterLimit: -1

    hasError: characterLimit > 0 && length > characterLimit
    floatingLabel: (activeFocus && !readOnly) || length > 0
    background.controlHasText: text !== ""
    background.placeholderHasText: label !== "" && !(readOnly && text === "")
    background.enabled: !readOnly

    onClicked: textEdit.forceActiveFocus()
    onRightClicked: openEditMenu()

    heightAnimationDuration: 80

    function openEditMenu() {
        if (!textEdit.canPaste && textEdit.selectedText === "" && textEdit.text === "")
            return;
        GlobalDialogs.openContextMenu(field, [
            { text: qsTr("Выделить все"), enabled: textEdit.text !== "", divider: true },
            { text: qsTr("Вырезать"), enabled: textEdit.selectedText !== "" && !textEdit.readOnly },
            { text: qsTr("Копировать"), enabled: textEdit.selectedText !== "" },
            { text: qsTr("Вставить"), enabled: textEdit.canPaste }
        ], function(index) {
            switch (index) {
            case 0: textEdit.selectAll(); break;
            case 1: textEdit.cut(); break;
            case 2: textEdit.copy(); break;
            case 3: textEdit.paste(); break;
            }
        });
    }

    displayItem: TextEdit {
        id: textEdit

        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        width: parent ? parent.width : implicitWidth
        clip: true
        focus: true
        selectByMouse: true
        leftPadding: 0
        rightPadding: 0
        topPadding: 4
        bottomPadding: 4
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.PlainText
        color: field.Material.primaryTextColor
        selectionColor: field.Material.textSelectionColor
        selectedTextColor: field.Material.primaryHighlightedTextColor
        font.family: "Roboto"
        font.pixelSize: 16
        font.letterSpacing: 0.5
        cursorDelegate: CursorDelegate {
            color: field.hasError ? field.errorColor : field.Material.accentColor
        }
    }

    helperExtraContent: FluidControls.BodyLabel {
        id: charLimitLabel

        Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
        level: 0
        visible: field.characterLimit > 0
        text: field.length + " / " + field.characterLimit
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.NoWrap
        font.pixelSize: 12
        lineHeightMode: Text.FixedHeight
        lineHeight: 16
        color: field.hasError ? field.errorColor : field.Material.secondaryTextColor

        Behavior on color {
            ColorAnimation { duration: 120 }
        }
    }
}
