import QtQuick

// A value range of a chart: fixed from `from` to `to`, or, while `automatic`, fitted to the
// data.
QtObject {
    property real from: 0
    property real to: 100
    property bool automatic: true
}
