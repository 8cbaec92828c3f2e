import QtQuick
import QtQuick.Controls as Controls
import Fluid.Controls 1.1 as FluidControls

// A row of an EditorView's list: highlighted while current, its full text as a tool tip when
// elided, and a click selects it in the editor view, then runs `chosen`, once the view's host
// lets the current editor go.
FluidControls.ListItem {
    id: row

    readonly property var parentEditor: ListView.view ? ListView.view.parent : null
    // The label that shows the row's text, to tell when it is elided.
    property Item textLabel: null
    property var chosen: null

    highlighted: ListView.isCurrentItem
    showDivider: !!(parentEditor && parentEditor.mobile)
    dividerInset: 0

    Controls.ToolTip.text: text
    Controls.ToolTip.visible: textLabel !== null && textLabel.truncated
                              && (hoverEnabled ? hovered : pressed)
    Controls.ToolTip.delay: Qt.styleHints.mousePressAndHoldInterval

    onClicked: {
        if (parentEditor)
            parentEditor.chooseRow(index, chosen)
    }

    function findLabel(item) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.truncated !== undefined && child.elide !== undefined && child.text === row.text)
                return child
            const found = findLabel(child)
            if (found)
                return found
        }
        return null
    }

    Component.onCompleted: textLabel = findLabel(contentItem)
}
