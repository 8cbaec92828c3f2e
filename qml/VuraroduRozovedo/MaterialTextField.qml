import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import QtQuick.Layouts
import Fluid.Controls as FluidControls
import VuraroduRozovedo

// The one-line text entry of every screen: a TextInput in the field frame, with an optional
// character limit and counter, validator, input mask, echo mode, read-only look and an edit
// menu on the right button.
MaterialFieldBase {
    id: field

    property int characterLimit: -1
    property alias text: textInput.text
    property alias validator: textInput.validator
    property alias acceptableInput: textInput.acceptableInput
    property alias length: textInput.length
    property alias inputMethodHints: textInput.inputMethodHints
    property alias echoMode: textInput.echoMode
    property alias inputMask: textInput.inputMask
    property alias readOnly: textInput.readOnly
    property alias textInput: textInput
    property alias characterLimitLabel: charLimitLabel

    hasError: (characterLimit > 0 && length > characterLimit) || !acceptableInput
    floatingLabel: (activeFocus && !readOnly) || length > 0
    background.controlHasText: text !== ""
    background.placeholderHasText: label !== "" && !(readOnly && text === "")
    background.enabled: !readOnly
    background.controlHasActiveFocus: activeFocus && !readOnly

    onClicked: textInput.forceActiveFocus()
    onRightClicked: openEditMenu()

    // Nothing on password fields, and nothing when no entry could do anything.
    function openEditMenu() {
        if (textInput.echoMode !== TextInput.Normal)
            return;
        if (!textInput.canPaste && textInput.selectedText === "" && textInput.text === "")
            return;
        GlobalDialogs.openContextMenu(field, [
            { text: qsTr("Выделить все"), enabled: textInput.text !== "", divider: true },
            { text: qsTr("Вырезать"), enabled: textInput.selectedText !== "" && !textInput.readOnly },
            { text: qsTr("Копировать"), enabled: textInput.selectedText !== "" },
            { text: qsTr("Вставить"), enabled: textInput.canPaste }
        ], function(index) {
            switch (index) {
            case 0: textInput.selectAll(); break;
            case 1: textInput.cut(); break;
            case 2: textInput.copy(); break;
            case 3: textInput.paste(); break;
            }
        });
    }

    displayItem: TextInput {
        id: textInput

        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        width: parent ? parent.width : implicitWidth
        // TextInput takes no negative length: below 0 there is no limit.
        maximumLength: field.characterLimit < 0 ? 32767 : field.characterLimit
        clip: true
        focus: true
        selectByMouse: true
        color: field.Material.primaryTextColor
        selectionColor: field.Material.textSelectionColor
        selectedTextColor: field.Material.primaryHighlightedTextColor
        // "Default" names none of the program's fonts, so the platform's default font draws the
        // mask characters, which Roboto lacks.
        font.family: echoMode === TextInput.Password ? "Default" : "Roboto"
        font.pixelSize: 16
        font.letterSpacing: 0.5
        cursorDelegate: CursorDelegate {
            color: field.hasError ? field.errorColor : field.Material.accentColor
        }
        onAccepted: field.accepted()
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
