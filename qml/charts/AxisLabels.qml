import QtQuick

// Labels along one edge of a chart, one per item of `source`, spread evenly over the length:
// the first at its start and the last at its end (counted from the bottom for
// VerticalBottomTop). Each label is made from `delegate`, which reads its text as `modelData`
// and its number as `index`. A label that would overlap the one before it is hidden. With
// `constrainToBounds` the end labels are kept inside the item; without, they are centred on
// their position and may reach past the ends.
Item {
    id: axis

    enum Direction { HorizontalLeftRight, HorizontalRightLeft, VerticalTopBottom, VerticalBottomTop }

    property int direction: AxisLabels.HorizontalLeftRight
    property QtObject source: null
    property Component delegate: null
    property bool constrainToBounds: true
    readonly property var labels: source && source.array ? Array.from(source.array) : []
    readonly property bool horizontal: direction === AxisLabels.HorizontalLeftRight
                                       || direction === AxisLabels.HorizontalRightLeft
    readonly property int count: repeater.count
    // The label items, for checks.
    function labelItem(index) { return repeater.itemAt(index); }

    function layout() {
        const n = repeater.count;
        let widest = 0;
        let tallest = 0;
        let lastEnd = -Infinity;
        for (let i = 0; i < n; ++i) {
            const item = repeater.itemAt(i);
            if (!item)
                continue;
            widest = Math.max(widest, item.width);
            tallest = Math.max(tallest, item.height);
            const reversed = direction === AxisLabels.HorizontalRightLeft
                    || direction === AxisLabels.VerticalBottomTop;
            const length = horizontal ? width : height;
            const size = horizontal ? item.width : item.height;
            let at = n > 1 ? i / (n - 1) * length : 0;
            if (reversed)
                at = length - at;
            let start = at - size / 2;
            if (constrainToBounds)
                start = Math.max(0, Math.min(length - size, start));
            if (horizontal) {
                item.x = start;
                item.y = 0;
            } else {
                item.y = start;
                item.x = width - item.width;
            }
            // Labels are compared in the order they are read along the axis.
            const readStart = reversed ? length - start - size : start;
            item.visible = readStart >= lastEnd;
            if (item.visible)
                lastEnd = readStart + size;
        }
        implicitWidth = widest;
        implicitHeight = tallest;
    }

    onWidthChanged: Qt.callLater(layout)
    onHeightChanged: Qt.callLater(layout)
    onDirectionChanged: Qt.callLater(layout)
    onConstrainToBoundsChanged: Qt.callLater(layout)

    Repeater {
        id: repeater

        model: axis.labels
        delegate: axis.delegate
        onItemAdded: (index, item) => {
            item.widthChanged.connect(axis.layout);
            item.heightChanged.connect(axis.layout);
            Qt.callLater(axis.layout);
        }
        onItemRemoved: Qt.callLater(axis.layout)
    }
}
