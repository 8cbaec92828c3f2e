import QtQuick

// A fixed list of values (numbers, colours or texts) as a chart source. With `wrap` an index
// past the end starts again at the beginning; without it, it gives undefined.
QtObject {
    property var array: []
    property bool wrap: false
    readonly property int itemCount: array ? array.length : 0

    function item(index) {
        if (!array || array.length === 0)
            return undefined;
        if (wrap)
            return array[((index % array.length) + array.length) % array.length];
        return array[index];
    }
}
