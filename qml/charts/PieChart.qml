import QtQuick
import QtCharts

// A pie or ring chart: one slice per item of the first value source (or, with several sources,
// one slice per source from its first item), coloured by `colorSource`. While not `filled` it
// is a ring `thickness` pixels wide. The slices run from `fromAngle` to `toAngle` degrees,
// clockwise from the top.
Item {
    id: chart

    property list<QtObject> valueSources
    property QtObject colorSource: null
    property QtObject nameSource: null
    property bool filled: false
    property real thickness: 10
    property real fromAngle: 0
    property real toAngle: 360
    readonly property alias view: view

    QtObject {
        id: d

        readonly property real diameter: Math.min(chart.width, chart.height)
        // What the slices depend on. The slices themselves are worked out once per redraw:
        // a source whose model is rewritten row by row changes many times before it.
        readonly property var redraw: [chart.valueSources.length,
                                       Array.prototype.map.call(chart.valueSources,
                                                                source => source ? source.itemCount : 0),
                                       chart.colorSource ? chart.colorSource.itemCount : 0,
                                       chart.filled, chart.thickness, diameter,
                                       chart.fromAngle, chart.toAngle]
        onRedrawChanged: Qt.callLater(draw)

        function values() {
            if (chart.valueSources.length === 1)
                return chart.valueSources[0] && chart.valueSources[0].array
                        ? Array.from(chart.valueSources[0].array) : [];
            const result = [];
            for (let i = 0; i < chart.valueSources.length; ++i)
                result.push(chart.valueSources[i] ? chart.valueSources[i].item(0) : 0);
            return result;
        }

        function colors(count) {
            const result = [];
            for (let i = 0; i < count; ++i) {
                const color = chart.colorSource ? chart.colorSource.item(i) : undefined;
                result.push(color === undefined ? "#2196f3" : color);
            }
            return result;
        }

        function draw() {
            const values = d.values();
            const colors = d.colors(values.length);
            pie.clear();
            for (let i = 0; i < values.length; ++i) {
                const value = Number(values[i]);
                const slice = pie.append(chart.nameSource ? String(chart.nameSource.item(i)) : "",
                                         isFinite(value) && value > 0 ? value : 0);
                slice.color = colors[i];
                slice.borderWidth = 0;
                slice.borderColor = colors[i];
            }
        }
    }

    // Qt Charts keeps a few pixels around its plot area even without margins: the view
    // reaches past the item by as much, so that the plot area is exactly the item.
    QtObject {
        id: insets

        property real left: 0
        property real top: 0
        property real right: 0
        property real bottom: 0

        function measure() {
            if (view.width <= 0 || view.height <= 0 || view.plotArea.width <= 0)
                return;
            const area = view.plotArea;
            const l = area.x;
            const t = area.y;
            const r = view.width - area.x - area.width;
            const b = view.height - area.y - area.height;
            if (Math.abs(l - left) > 0.25 || Math.abs(t - top) > 0.25
                    || Math.abs(r - right) > 0.25 || Math.abs(b - bottom) > 0.25) {
                left = l;
                top = t;
                right = r;
                bottom = b;
            }
        }
    }

    ChartView {
        id: view

        x: -insets.left
        y: -insets.top
        width: chart.width + insets.left + insets.right
        height: chart.height + insets.top + insets.bottom
        onPlotAreaChanged: Qt.callLater(insets.measure)
        antialiasing: true
        legend.visible: false
        backgroundColor: "transparent"
        plotAreaColor: "transparent"
        backgroundRoundness: 0
        dropShadowEnabled: false
        margins.top: 0
        margins.bottom: 0
        margins.left: 0
        margins.right: 0
        animationOptions: ChartView.NoAnimation

        PieSeries {
            id: pie

            size: 1
            holeSize: chart.filled || d.diameter <= 0
                      ? 0 : Math.max(0, Math.min(1, 1 - 2 * chart.thickness / d.diameter))
            startAngle: chart.fromAngle
            endAngle: chart.toAngle
        }
    }
}
