import QtQuick

// Grid lines over a chart's area. `Horizontal` spreads the lines across the width (vertical
// lines), `Vertical` down the height (horizontal lines). `major.count` lines are spread evenly
// with a spacing of length / (count + 1); a count of 0 or less spaces them `major.frequency`
// pixels apart instead. Minor lines, when visible, lie halfway between the major ones.
Item {
    id: grid

    enum Direction { Horizontal, Vertical }

    property Item chart: null
    property int direction: GridLines.Horizontal
    readonly property LineProperties major: LineProperties {}
    readonly property LineProperties minor: LineProperties { visible: false }
    readonly property real length: direction === GridLines.Horizontal ? width : height

    // Positions along the length of the lines of `lines`.
    function positions(lines) {
        const result = [];
        if (!lines.visible || length <= 0)
            return result;
        if (lines.count > 0) {
            const spacing = length / (lines.count + 1);
            for (let i = 1; i <= lines.count; ++i)
                result.push(i * spacing);
        } else if (lines.frequency > 0) {
            for (let at = lines.frequency; at < length; at += lines.frequency)
                result.push(at);
        }
        return result;
    }
    readonly property var majorPositions: positions(major)
    readonly property var minorPositions: {
        if (!minor.visible)
            return [];
        const all = [0].concat(positions({visible: true, count: major.count,
                                          frequency: major.frequency})).concat([length]);
        const result = [];
        for (let i = 1; i < all.length; ++i)
            result.push((all[i - 1] + all[i]) / 2);
        return result;
    }

    Repeater {
        model: grid.minorPositions
        delegate: Rectangle {
            required property real modelData
            color: grid.minor.color
            x: grid.direction === GridLines.Horizontal ? modelData - width / 2 : 0
            y: grid.direction === GridLines.Horizontal ? 0 : grid.height - modelData - height / 2
            width: grid.direction === GridLines.Horizontal ? grid.minor.lineWidth : grid.width
            height: grid.direction === GridLines.Horizontal ? grid.height : grid.minor.lineWidth
        }
    }
    Repeater {
        model: grid.majorPositions
        delegate: Rectangle {
            required property real modelData
            color: grid.major.color
            x: grid.direction === GridLines.Horizontal ? modelData - width / 2 : 0
            y: grid.direction === GridLines.Horizontal ? 0 : grid.height - modelData - height / 2
            width: grid.direction === GridLines.Horizontal ? grid.major.lineWidth : grid.width
            height: grid.direction === GridLines.Horizontal ? grid.height : grid.major.lineWidth
        }
    }
}
