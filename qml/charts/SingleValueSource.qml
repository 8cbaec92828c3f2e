import QtQuick

// One value as a chart source of one item.
QtObject {
    property var value
    readonly property var array: value === undefined ? [] : [value]
    readonly property int itemCount: array.length
    property bool wrap: false

    function item(index) {
        return wrap || index === 0 ? value : undefined;
    }
}
