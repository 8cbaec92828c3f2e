import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The clock face of the time picker: hours (a 24-hour face has 0 to 11 outside and 12 to 23
// inside, a 12-hour face 1 to 12), minutes or seconds. A press or drag on the face picks the
// value under the pointer; the release reports that the part was chosen.
Item {
    id: selector

    enum Mode { None, Hour, Minute, Second }

    property int mode: TimeSelector.Hour
    property bool prefer24Hour: true
    property int hours: 0
    property int minutes: 0
    property int seconds: 0
    readonly property int value: mode === TimeSelector.Hour ? hours
                               : mode === TimeSelector.Minute ? minutes
                               : mode === TimeSelector.Second ? seconds : -1
    readonly property real radius: Math.min(width, height) / 2

    // The part of the time shown by mode was picked and the pointer released.
    signal valuePicked(int mode, int value)

    implicitWidth: 256
    implicitHeight: 256

    function labelPosition(index, count, ringRadius) {
        const angle = index / count * 2 * Math.PI;
        return Qt.point(selector.width / 2 + ringRadius * Math.sin(angle),
                        selector.height / 2 - ringRadius * Math.cos(angle));
    }

    // The value that a point of the face stands for in the current mode.
    function valueAt(x, y) {
        const dx = x - width / 2;
        const dy = y - height / 2;
        let angle = Math.atan2(dx, -dy);
        if (angle < 0)
            angle += 2 * Math.PI;
        if (mode === TimeSelector.Hour) {
            let hour = Math.round(angle / (2 * Math.PI) * 12) % 12;
            if (prefer24Hour) {
                const inner = Math.sqrt(dx * dx + dy * dy) < radius * 0.62;
                return inner ? hour + 12 : hour;
            }
            return hours >= 12 ? hour + 12 : hour;
        }
        return Math.round(angle / (2 * Math.PI) * 60) % 60;
    }

    function pick(x, y) {
        const v = valueAt(x, y);
        if (mode === TimeSelector.Hour)
            hours = v;
        else if (mode === TimeSelector.Minute)
            minutes = v;
        else if (mode === TimeSelector.Second)
            seconds = v;
    }

    Rectangle {
        id: face

        anchors.centerIn: parent
        width: selector.radius * 2
        height: width
        radius: width / 2
        color: Qt.rgba(selector.Material.foreground.r, selector.Material.foreground.g,
                       selector.Material.foreground.b, 0.08)
    }

    // The hand from the centre to the picked value.
    Rectangle {
        id: hand

        readonly property bool inner: selector.mode === TimeSelector.Hour && selector.prefer24Hour
                                      && selector.hours >= 12
        readonly property real length: selector.radius * (inner ? 0.5 : 0.8)
        readonly property real angle: selector.mode === TimeSelector.Hour ? (selector.hours % 12) * 30
                                                                          : selector.value * 6

        visible: selector.mode !== TimeSelector.None
        x: selector.width / 2 - 1
        y: selector.height / 2 - length
        width: 2
        height: length
        color: selector.Material.accentColor
        transform: Rotation { origin.x: 1; origin.y: hand.length; angle: hand.angle }
        antialiasing: true
    }

    Repeater {
        model: selector.mode === TimeSelector.Hour ? (selector.prefer24Hour ? 24 : 12)
               : selector.mode === TimeSelector.None ? 0 : 12

        Label {
            readonly property bool innerRing: selector.mode === TimeSelector.Hour && index >= 12
            readonly property int number: selector.mode === TimeSelector.Hour
                                          ? (selector.prefer24Hour ? index : (index === 0 ? 12 : index))
                                          : index * 5
            readonly property point position: selector.labelPosition(index % 12, 12,
                                                                     selector.radius * (innerRing ? 0.5 : 0.8))

            x: position.x - width / 2
            y: position.y - height / 2
            text: selector.mode === TimeSelector.Hour ? String(number) : (number < 10 ? "0" : "") + number
            font.pixelSize: innerRing ? 12 : 14
            color: number === selector.value ? selector.Material.accentColor
                                             : innerRing ? selector.Material.secondaryTextColor
                                                         : selector.Material.foreground
        }
    }

    MouseArea {
        anchors.fill: face
        enabled: selector.mode !== TimeSelector.None
        onPressed: mouse => selector.pick(mouse.x + face.x, mouse.y + face.y)
        onPositionChanged: mouse => selector.pick(mouse.x + face.x, mouse.y + face.y)
        onReleased: selector.valuePicked(selector.mode, selector.value)
    }
}
