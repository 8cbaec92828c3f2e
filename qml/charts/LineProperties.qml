import QtQuick

// How one set of grid lines looks. `count` lines spread evenly with a spacing of length /
// (count + 1); a count of 0 or less spaces them `frequency` pixels apart instead (none while
// that is 0 or less).
QtObject {
    property bool visible: true
    property color color: "#bdbdbd"
    property real lineWidth: 1
    property int count: -1
    property real frequency: 0
}
