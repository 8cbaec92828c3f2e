import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Fluid.Controls as FluidControls
import tiles

// The card of one blueprint node: its name with help and remove buttons, and one field row per
// field. It moves when dragged and snaps to the plan grid on release; a Ctrl-drag moves a copy
// that the host makes. It changes nothing but removing its node: every other event leaves as a
// signal with the node's row index, and the host calls the node model.
Tile {
    id: tile

    required property var model
    required property int index
    readonly property bool dragged: (dragMouseArea.drag.active && forwardingDrag === null) || draggedByOther
    readonly property alias dragArea: dragMouseArea
    property Tile forwardingDrag: null
    property bool draggedByOther: false
    // The snap at release glides; the pointer is followed directly.
    property bool releasing: false
    readonly property alias fieldRepeater: fieldRepeater
    readonly property alias helpButton: helpButton
    readonly property alias removeButton: removeButton
    readonly property alias nodeHeader: nodeHeader
    // The pointer has been over the tile: its header buttons are tool buttons from then on.
    property bool buttonsMade: false
    // Where its fields count their errors (see FieldErrorTally), or null.
    property var errorTally: null

    signal connectionDragStarted(Item outputItem, Item dragable)
    signal connectionDragFinished()
    signal connectionRequest(int sourceIndex, string sourceOutput, int destIndex, string destInput)
    signal disconnectDragStarted(int tileIndex, string inputName, Item dragable)
    signal propertyValueChanged(int tileIndex, string propertyName, var value)
    signal propertyLimitsChanged(int tileIndex, string propertyName, var limits)
    // A text typed into a property's field and not yet confirmed; undefined once none is. By
    // the node's uid, as the host reads it: the row may move meanwhile.
    signal propertyTyped(string propertyName, var value)
    // A property's list taken from its dialog over another station's change of it.
    signal propertyTakenOverAnotherStation(string propertyName)
    signal positionChanged(double x, double y)
    signal openPropertyDialog(string description, var valueModel)
    signal openHelpDialog(string nodeType)
    signal duplicateDragStarted(int index)

    function rowAt(i) {
        return fieldRepeater.itemAt(i);
    }

    function getInput(name) {
        for (let i = 0; i < fieldRepeater.count; ++i) {
            const row = fieldRepeater.itemAt(i);
            if (row && row.inputName === name)
                return row.inputItem;
        }
        return null;
    }

    function getOutput(name) {
        for (let i = 0; i < fieldRepeater.count; ++i) {
            const row = fieldRepeater.itemAt(i);
            if (row && row.outputName === name)
                return row.outputItem;
        }
        return null;
    }

    // Also after a click without movement, so the host stores the snapped place.
    function handleMouseRelease() {
        draggedByOther = false;
        const moved = forwardingDrag ? forwardingDrag : tile;
        moved.releasing = true;
        const snapped = TilesJS.snapPosToGrid(moved.x, moved.y, TilesJS.baseGridSize);
        moved.x = snapped.x;
        moved.y = snapped.y;
        moved.positionChanged(snapped.x, snapped.y);
        if (forwardingDrag) {
            forwardingDrag.draggedByOther = false;
            forwardingDrag = null;
        }
    }

    width: implicitWidth
    implicitWidth: 256
    height: implicitHeight
    implicitHeight: column.implicitHeight + 16
    opacity: draggedByOther ? 0.7 : 1
    enableAnimations: releasing || !(dragMouseArea.drag.active || draggedByOther)
    x: model.x
    y: model.y

    // A drag or the snap writes x and y directly; the model's next value takes them back.
    Binding on x {
        value: tile.model.x
        when: !dragMouseArea.drag.active
        restoreMode: Binding.RestoreNone
    }
    Binding on y {
        value: tile.model.y
        when: !dragMouseArea.drag.active
        restoreMode: Binding.RestoreNone
    }

    HoverHandler {
        // A disabled tile (a palette preview, a system blueprint) keeps its icons.
        enabled: tile.enabled
        onHoveredChanged: if (hovered) tile.buttonsMade = true
    }

    // The card's colours are read from the tile's style object: an item that reads the style
    // itself is given a style object of its own, hundreds of them on a canvas.
    Rectangle {
        anchors.fill: parent
        color: tile.Material.accentColor
        opacity: 0.5
        radius: 4
        visible: tile.draggedByOther
    }

    // The card: its shadows and face. A plain item, not a pane: the control, its style object
    // and its deferred background cost each of hundreds of cards more than what it draws.
    // The style's own elevated background renders each card through two offscreen layers of
    // its size and more, which on a canvas of hundreds of cards costs more than all the rest of
    // them. The same three shadows of elevation 3, with the style's own glow, are drawn straight
    // under the card by one shader instead, and as there only while enabled.
    Item {
        id: backgroundPane

        anchors.fill: parent

        ShaderEffect {
            // The shader's own size arithmetic: the shadows reach 14 units out to the sides,
            // 13 above and 15 below the card.
            readonly property size cardSize: Qt.size(parent.width, parent.height)

            x: -14
            y: -13
            width: parent.width + 28
            height: parent.height + 28
            visible: backgroundPane.enabled
            fragmentShader: "qrc:/shaders/2d/cardshadow.frag.qsb"
        }

        Rectangle {
            anchors.fill: parent
            color: tile.Material.backgroundColor
            radius: 2
        }
    }

    // A header button: its icon alone, placed as the tool button places it, until the pointer
    // has been over the tile; then the tool button itself, whose hover and press feedback is
    // all it adds. The icon takes a click too, for a touch that came without a pointer.
    component HeaderButton: Loader {
        id: button

        property bool made: false
        property string iconName
        property color iconColor
        property real touchTarget: 48

        signal activated()

        sourceComponent: made ? toolButton : iconOnly

        Component {
            id: toolButton

            FluidControls.ToolButton {
                icon.source: FluidControls.Utils.iconUrl(button.iconName)
                onClicked: button.activated()
            }
        }

        Component {
            id: iconOnly

            IconLabel {
                readonly property real inset: (button.touchTarget - 24) / 2

                leftPadding: inset
                rightPadding: inset
                topPadding: inset
                bottomPadding: inset
                icon.source: FluidControls.Utils.iconUrl(button.iconName)
                icon.width: 24
                icon.height: 24
                icon.color: button.iconColor

                MouseArea {
                    anchors.fill: parent
                    onClicked: button.activated()
                }
            }
        }
    }

    MouseArea {
        id: dragMouseArea

        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        enabled: tile.enabled
        drag.target: tile.forwardingDrag ? tile.forwardingDrag : tile
        drag.axis: Drag.XAndYAxis
        drag.threshold: 1
        drag.smoothed: false
        drag.minimumX: 0
        drag.maximumX: tile.parent ? tile.parent.width : 0
        drag.minimumY: 0
        drag.maximumY: tile.parent ? tile.parent.height : 0
        onPressed: mouse => {
            tile.releasing = false;
            tile.draggedByOther = false;
            tile.forwardingDrag = null;
            if (mouse.button === Qt.LeftButton && (mouse.modifiers & Qt.ControlModifier))
                tile.duplicateDragStarted(tile.index);
        }
        onReleased: tile.handleMouseRelease()
    }

    Column {
        id: column

        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 8

        Item {
            id: header

            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.right: parent.right
            height: Math.max(nodeHeader.implicitHeight, removeButton.implicitHeight)

            // The style's subheading label in a plain label: the style's adds bindings that
            // hundreds of cards would pay for.
            T.Label {
                id: nodeHeader

                anchors.left: parent.left
                anchors.right: helpButton.visible ? helpButton.left : removeButton.left
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: 16
                font.weight: Font.Normal
                // One line, elided at the right; the whole name is in the tooltip.
                wrapMode: Text.NoWrap
                maximumLineCount: 1
                text: tile.model.name !== undefined ? tile.model.name : ""
                color: tile.Material.accentColor
                elide: Text.ElideRight

                MouseArea {
                    id: tooltipArea

                    anchors.fill: parent
                    acceptedButtons: Qt.NoButton
                    hoverEnabled: true
                    enabled: nodeHeader.truncated && !dragMouseArea.drag.active

                    Controls.ToolTip.visible: enabled && containsMouse
                    Controls.ToolTip.delay: 1000
                    Controls.ToolTip.text: nodeHeader.text
                }
            }

            HeaderButton {
                id: helpButton

                anchors.right: removeButton.left
                anchors.verticalCenter: parent.verticalCenter
                visible: tile.model.helpText !== undefined && tile.model.helpText !== ""
                made: tile.buttonsMade
                iconName: "action/help_outline"
                iconColor: tile.Material.iconColor
                touchTarget: tile.Material.touchTarget
                onActivated: tile.openHelpDialog(tile.model.type)
            }

            HeaderButton {
                id: removeButton

                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                made: tile.buttonsMade
                iconName: "navigation/close"
                iconColor: tile.Material.iconColor
                touchTarget: tile.Material.touchTarget
                onActivated: actionBlueprintModel.removeNode(tile.index)
            }
        }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            height: 1
            color: tile.Material.dividerColor
        }

        Item {
            width: 1
            height: 1
        }

        Repeater {
            id: fieldRepeater

            model: tile.model.fields

            TileFieldBase {
                required property var modelData
                required property int index

                width: column.width
                fieldModel: modelData
                tileModel: tile.model
                errorTally: tile.errorTally
                tileIndex: tile.index
                connectedCaptionColor: tile.Material.primaryTextColor
                freeCaptionColor: tile.Material.secondaryTextColor
                valueModel: tile.model.fieldValues ? tile.model.fieldValues[index] : ({})
                onConnectionDragStarted: (outputItem, dragable) => tile.connectionDragStarted(outputItem, dragable)
                onConnectionDragFinished: tile.connectionDragFinished()
                onConnectionRequest: (sourceIndex, sourceOutput, destIndex, destInput) =>
                                     tile.connectionRequest(sourceIndex, sourceOutput, destIndex, destInput)
                onDisconnectDragStarted: (tileIndex, inputName, dragable) =>
                                         tile.disconnectDragStarted(tileIndex, inputName, dragable)
                onPropertyValueChanged: (propertyName, value) => {
                    if (!enabled)
                        return;
                    // A password is masked in the log as its editor masks it: the log reaches
                    // the program's console and its files.
                    const secret = limits.inputHint === "password" || declared.inputHint === "password";
                    console.log("Property value changed:", tile.model.name, propertyName,
                                secret ? "\"********\"" : JSON.stringify(value));
                    tile.propertyValueChanged(tile.index, propertyName, value);
                }
                onPropertyLimitsChanged: (propertyName, limits) => {
                    if (enabled)
                        tile.propertyLimitsChanged(tile.index, propertyName, limits);
                }
                onPropertyTyped: (propertyName, value) => tile.propertyTyped(propertyName, value)
                onPropertyTakenOverAnotherStation: propertyName => tile.propertyTakenOverAnotherStation(propertyName)
                onOpenPropertyDialog: (description, valueModel) => tile.openPropertyDialog(description, valueModel)
            }
        }
    }
}
