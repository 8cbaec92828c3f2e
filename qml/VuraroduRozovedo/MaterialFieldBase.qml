import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls as FluidControls
import VuraroduRozovedo

// The common frame of the single-value fields: the painted container (filled unless the field
// itself is set to MaterialStyle.Outlined), the label resting inside it or floating at its top,
// one content item of the subtype, and the helper line under it.
FocusScope {
    id: field

    property string label
    property string helperText
    property string errorText
    property bool hasError: false
    property color errorColor: Material.theme === Material.Light
                               ? Material.color(Material.Red, Material.Shade500)
                               : Material.color(Material.Red, Material.Shade200)
    property bool floatingLabel: activeFocus
    property real leftPadding: 16
    property real rightPadding: 16
    readonly property real verticalTextCenter: column.y + displayContainer.y + displayContainer.height / 2
    property alias background: backgroundDelegate
    property alias displayItem: displayContainer.children
    property alias displayContainer: displayContainer
    property alias helperExtraContent: helperLayout.children

    // Milliseconds over which the field's height and its container's follow a change of the
    // content's height; 0 changes them at once. The multi-line field grows this way.
    property int heightAnimationDuration: 0
    readonly property bool outlined: MaterialStyle.containerStyle === MaterialStyle.Outlined
    readonly property int containerTopMargin: outlined ? 6 : 0

    signal accepted()
    signal clicked()
    signal rightClicked()

    activeFocusOnTab: true
    opacity: enabled ? 1 : 0.5
    implicitHeight: column.height + containerTopMargin
    implicitWidth: Math.max(120, fieldLabel.implicitWidth)
    baselineOffset: column.y + displayContainer.y + displayContainer.baselineOffset

    Behavior on implicitHeight {
        enabled: field.heightAnimationDuration > 0
        NumberAnimation { duration: field.heightAnimationDuration; easing.type: Easing.Linear }
    }

    MouseArea {
        id: backgroundMouseArea

        anchors.fill: backgroundDelegate
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: Qt.styleHints.useHoverEffects
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton)
                field.rightClicked();
            else
                field.clicked();
        }
        // A touch long press stands for the right button where there is no pointer to hover.
        onPressAndHold: mouse => {
            if (!Qt.styleHints.useHoverEffects && Qt.platform.os !== "android"
                    && Qt.platform.os !== "ios" && mouse.button === Qt.LeftButton)
                field.rightClicked();
        }
    }

    MaterialTextContainer {
        id: backgroundDelegate

        readonly property bool highlighted: enabled && (backgroundMouseArea.containsMouse || field.activeFocus)

        anchors.top: field.top
        anchors.topMargin: field.containerTopMargin
        anchors.left: field.left
        anchors.right: field.right
        height: mainBody.height
        filled: !field.outlined

        Behavior on height {
            enabled: field.heightAnimationDuration > 0
            NumberAnimation { duration: field.heightAnimationDuration; easing.type: Easing.Linear }
        }

        fillColor: field.Material.theme === Material.Light
                   ? Qt.rgba(0, 0, 0, highlighted ? 0.1 : 0.05)
                   : Qt.rgba(1, 1, 1, highlighted ? 0.1 : 0.05)
        outlineColor: field.hasError ? field.errorColor
                                     : enabled && backgroundMouseArea.containsMouse
                                       ? field.Material.primaryTextColor : field.Material.hintTextColor
        focusedOutlineColor: field.hasError ? field.errorColor : field.Material.accentColor
        placeholderTextWidth: Math.min(fieldLabel.width, fieldLabel.implicitWidth) * fieldLabel.scale
        controlHasActiveFocus: field.activeFocus
        controlHasText: false
        placeholderHasText: field.label !== ""
        horizontalPadding: field.outlined ? 16 : Math.floor(field.leftPadding)
        animationDuration: 120
        enabled: true
    }

    // Laid out by hand rather than by a Column: the helper row takes room only while one of its
    // children is shown, which a Column cannot tell from the row's own visibility.
    Item {
        id: column

        readonly property bool helperShown: helperLayout.visible && helperLayout.implicitHeight > 0

        anchors.top: backgroundDelegate.top
        anchors.left: field.left
        anchors.right: field.right
        height: mainBody.height + (helperShown ? 4 + helperLayout.implicitHeight : 0)

        Item {
            id: mainBody

            width: column.width
            height: displayContainer.height + 32

            Item {
                id: fieldLabelContainer

                anchors.left: displayContainer.left
                anchors.right: displayContainer.right
                anchors.verticalCenter: field.outlined ? displayContainer.verticalCenter : mainBody.verticalCenter
                height: 24
                visible: field.label !== ""

                FluidControls.DialogLabel {
                    id: fieldLabel

                    y: (fieldLabelContainer.height - height) / 2
                    width: Math.floor(fieldLabelContainer.width / scale)
                    text: field.label
                    elide: Text.ElideRight
                    wrapMode: Text.NoWrap
                    maximumLineCount: 1
                    font.pixelSize: 16
                    font.weight: Font.Normal
                    lineHeightMode: Text.ProportionalHeight
                    lineHeight: 1
                    transformOrigin: Item.Left
                    color: field.hasError ? field.errorColor
                         : backgroundDelegate.controlHasActiveFocus && field.label !== ""
                           && field["readOnly"] !== true
                           ? field.Material.accent : field.Material.secondaryTextColor
                }

                states: [
                    State {
                        name: "floating_filled"
                        when: !field.outlined && field.floatingLabel
                        AnchorChanges {
                            target: fieldLabelContainer
                            anchors.verticalCenter: undefined
                            anchors.top: mainBody.top
                        }
                        PropertyChanges {
                            target: fieldLabelContainer
                            anchors.topMargin: 8
                            height: 16
                        }
                        PropertyChanges {
                            target: fieldLabel
                            scale: 0.75
                        }
                    },
                    State {
                        name: "floating_outlined"
                        when: field.outlined && field.floatingLabel
                        AnchorChanges {
                            target: fieldLabelContainer
                            anchors.verticalCenter: mainBody.top
                            anchors.left: mainBody.left
                        }
                        PropertyChanges {
                            target: fieldLabelContainer
                            anchors.leftMargin: 16
                            height: 16
                        }
                        PropertyChanges {
                            target: fieldLabel
                            scale: 0.75
                        }
                    }
                ]

                transitions: Transition {
                    id: floatingTransition

                    enabled: false

                    ParallelAnimation {
                        AnchorAnimation {
                            duration: 120
                            easing.type: Easing.Linear
                        }
                        NumberAnimation {
                            targets: [fieldLabelContainer, fieldLabel]
                            properties: "anchors.leftMargin,anchors.rightMargin,height,scale"
                            duration: 120
                            easing.type: Easing.Linear
                        }
                    }
                }

                // A value given at creation shows the label floating from the first frame.
                Component.onCompleted: floatingTransition.enabled = true
            }

            Item {
                id: displayContainer

                anchors.left: mainBody.left
                anchors.right: mainBody.right
                anchors.leftMargin: field.leftPadding
                anchors.rightMargin: field.rightPadding
                // Placed by y, not anchors: switching the style would leave both vertical
                // anchors set for a moment, and the height would follow them.
                y: field.outlined ? (mainBody.height - height) / 2 : mainBody.height - 8 - height
                height: children.length === 1 ? Math.max(24, children[0].implicitHeight) : 24
                baselineOffset: children.length === 1 ? children[0].baselineOffset : 0
            }
        }

        RowLayout {
            id: helperLayout

            anchors.top: mainBody.bottom
            anchors.topMargin: 4
            anchors.left: column.left
            anchors.right: column.right
            anchors.leftMargin: field.leftPadding
            anchors.rightMargin: field.rightPadding
            // From the label's own condition, not its visibility: that one is false while this
            // row is hidden, and the row would then never be shown once a helper text came.
            visible: field.helperText !== "" || helperTextLabel.showsError || children.length > 1

            FluidControls.BodyLabel {
                id: helperTextLabel

                readonly property bool showsError: field.hasError && field.errorText !== ""

                Layout.fillWidth: true
                level: 0
                visible: field.helperText !== "" || showsError
                text: showsError ? field.errorText : field.helperText
                font.pixelSize: 12
                lineHeightMode: Text.FixedHeight
                lineHeight: 16
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                color: field.hasError ? field.errorColor : field.Material.secondaryTextColor

                Behavior on color {
                    ColorAnimation { duration: 200 }
                }
            }
        }
    }
}
