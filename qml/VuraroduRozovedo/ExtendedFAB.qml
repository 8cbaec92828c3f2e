import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import Fluid.Controls 1.1 as FluidControls
import VuraroduRozovedo

// The extended floating action button: icon and label, compressing with an animation into a
// square icon-only button (56, or 40 when mini) and expanding back.
Controls.Button {
    id: fab

    property bool extended: true
    property bool mini: false
    // The height the button takes in either state. A view that keeps clear of the button
    // reserves this, not `height`: that follows the animation, so the view would resize as the
    // button extends and compresses, and with it what decides whether the button is extended.
    readonly property real reservedHeight: Math.max(48, mini ? 40 : 56)

    readonly property real cornerRadius: MaterialStyle.roundedScale === MaterialStyle.FullScale
                                         ? height / 2 : MaterialStyle.radius
    readonly property color foregroundColor: !enabled ? Material.hintTextColor
                                             : flat && highlighted ? Material.accentColor
                                             : highlighted ? Material.primaryHighlightedTextColor
                                             : Material.foreground

    leftPadding: 12
    rightPadding: 20
    topPadding: 0
    bottomPadding: 0
    leftInset: 0
    rightInset: 0
    topInset: 0
    bottomInset: 0
    display: Controls.AbstractButton.TextBesideIcon
    opacity: 1
    height: 48
    width: contentItem.implicitWidth + leftPadding + rightPadding
    implicitWidth: background.implicitWidth

    Material.elevation: 6
    Material.background: flat ? "transparent" : undefined
    MaterialStyle.roundedScale: MaterialStyle.LargeScale

    contentItem: Item {
        id: content
        clip: true
        LayoutMirroring.enabled: fab.mirrored
        LayoutMirroring.childrenInherit: true
        implicitWidth: (buttonIcon.visible ? buttonIcon.width + fab.spacing : 0) + buttonText.implicitWidth
        implicitHeight: Math.max(buttonIcon.height, buttonText.implicitHeight)

        FluidControls.Icon {
            id: buttonIcon
            objectName: "buttonIcon"
            name: fab.icon.name
            source: fab.icon.source.toString() !== "" ? fab.icon.source
                                                      : FluidControls.Utils.iconUrl(fab.icon.name)
            width: fab.icon.width
            height: fab.icon.height
            color: fab.foregroundColor
            visible: fab.display !== Controls.AbstractButton.TextOnly
            anchors.left: content.left
            anchors.top: content.top
            anchors.topMargin: (content.height - height) / 2
        }

        Text {
            id: buttonText
            objectName: "buttonText"
            text: fab.text
            font: fab.font
            color: fab.foregroundColor
            visible: fab.display !== Controls.AbstractButton.IconOnly
            anchors.left: buttonIcon.right
            anchors.leftMargin: buttonIcon.visible ? fab.spacing : -buttonIcon.width
            anchors.top: content.top
            anchors.topMargin: (content.height - height) / 2
        }
    }

    background: Rectangle {
        id: backgroundRect
        implicitWidth: fab.width
        implicitHeight: fab.height
        radius: fab.cornerRadius
        // The dark theme draws the button in the switch's handle colour, as the Material
        // style does for its own highlighted buttons there.
        Material.accent: fab.Material.theme === Material.Light ? fab.Material.accent
                                                               : fab.Material.switchCheckedHandleColor
        // The plain colours come from the button: this rectangle is no control, and its own
        // attached Material reads as transparent for them.
        color: !fab.enabled ? fab.Material.buttonDisabledColor
               : fab.highlighted ? (fab.checked ? Material.highlightedCheckedButtonColor
                                                : Material.highlightedButtonColor)
               : fab.Material.buttonColor

        layer.enabled: fab.enabled && !fab.flat && color.a > 0
        layer.effect: ElevationEffect {
            elevation: fab.Material.elevation
        }

        Ripple {
            clipRadius: backgroundRect.radius
            width: parent.width
            height: parent.height
            pressed: fab.pressed
            anchor: fab
            active: fab.enabled && (fab.down || fab.visualFocus || fab.hovered)
            color: fab.flat && fab.highlighted ? fab.Material.highlightedRippleColor
                                               : fab.Material.rippleColor
        }
    }

    states: State {
        name: "compressed"
        when: !fab.extended

        PropertyChanges {
            target: fab
            width: fab.mini ? 40 : 56
            height: fab.mini ? 40 : 56
            leftPadding: 0
            rightPadding: 0
        }
        PropertyChanges {
            target: buttonIcon
            visible: true
        }
        AnchorChanges {
            target: buttonIcon
            anchors.left: undefined
            anchors.horizontalCenter: content.horizontalCenter
        }
        PropertyChanges {
            target: buttonText
            opacity: 0
        }
    }

    transitions: Transition {
        to: "compressed"
        reversible: true

        ParallelAnimation {
            NumberAnimation { target: fab; properties: "width,height"; duration: 200 }
            NumberAnimation { target: fab; properties: "leftPadding,rightPadding"; duration: 200 }
            AnchorAnimation { duration: 200 }
            NumberAnimation { target: buttonText; property: "opacity"; duration: 100 }
        }
    }
}
