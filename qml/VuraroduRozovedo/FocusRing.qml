import QtQuick
import QtQuick.Controls.Material

// The mark of the control that the keys have reached: a ring in the control's text colour,
// which stands out from whatever the control is drawn on, light theme or dark, a coloured bar
// included. KeyboardFocus puts one into each control of Qt Quick Controls the first time the
// keys reach it; an item that is no such control (a row of its own) declares one and says when
// it shows. Around a button's face when `outward`, else just inside the control's edges.
Rectangle {
    id: ring

    // The item marked; the ring's parent unless set.
    property Item control: parent
    property bool shown: control !== null && control.visualFocus === true
    property bool outward: false

    readonly property real faceX: control && control.leftInset !== undefined ? control.leftInset : 0
    readonly property real faceY: control && control.topInset !== undefined ? control.topInset : 0
    readonly property real faceWidth: control ? control.width - faceX
                                                - (control.rightInset !== undefined ? control.rightInset : 0) : 0
    readonly property real faceHeight: control ? control.height - faceY
                                                 - (control.bottomInset !== undefined ? control.bottomInset : 0) : 0
    readonly property real faceRadius: control && control.background && control.background.radius !== undefined
                                       ? Math.min(control.background.radius, Math.min(faceWidth, faceHeight) / 2)
                                       : -1
    // An icon button's face is its round ripple: the ring is a circle inside its square.
    readonly property bool round: faceRadius < 0 && Math.abs(faceWidth - faceHeight) < 1
    readonly property real grow: outward && !round ? 3 : -2
    readonly property color markColor: control ? control.Material.foreground : Material.foreground

    objectName: "keyboardFocusRing"
    visible: shown
    z: 1000
    x: faceX - grow
    y: faceY - grow
    width: Math.max(0, faceWidth + 2 * grow)
    height: Math.max(0, faceHeight + 2 * grow)
    radius: round ? width / 2 : Math.max(2, faceRadius + grow)
    color: Qt.rgba(markColor.r, markColor.g, markColor.b, 0.08)
    border.width: 2
    border.color: markColor
    antialiasing: true
}
