import QtQuick
import QtCharts
import charts

// A line chart of one or more value sources. Each source's samples are spread evenly over the
// width (sample k of every source at the same x, the longest source filling the width), drawn
// as a line of `lineWidth` with the area under it filled at `fillOpacity`. With `stacked` each
// series stands on the sum of the ones before it. The value range is `yRange`, fitted to the
// data while `yRange.automatic`.
Item {
    id: chart

    property list<QtObject> valueSources
    property QtObject colorSource: null
    property QtObject fillColorSource: null
    property QtObject nameSource: null
    property QtObject shortNameSource: null
    // Accepted for compatibility; every source is indexed by sample.
    property int indexingMode: 0
    property bool stacked: false
    property real fillOpacity: 0.1
    property real lineWidth: 2
    readonly property ChartRange yRange: ChartRange {}
    // The value range in use: yRange, or the data's when it is automatic.
    readonly property real rangeFrom: yRange.automatic ? d.dataMinimum : yRange.from
    readonly property real rangeTo: yRange.automatic ? d.dataMaximum : yRange.to
    // The number of samples that spans the width.
    readonly property int sampleCount: d.sampleCount
    readonly property alias view: view
    // How often the series were handed to Qt Charts, for waiting on a redraw.
    readonly property int drawCount: d.drawCount

    function colorAt(source, index, fallback) {
        if (!source)
            return fallback;
        const value = source.item(index);
        return value === undefined ? fallback : value;
    }

    QtObject {
        id: d

        property int drawCount: 0

        // The sources' values, read, stacked and bounded natively: a year of samples would
        // cost a JavaScript value per sample, several times over.
        readonly property LineSources lines: LineSources {
            // A list property converts to the native list only as an array.
            sources: Array.from(chart.valueSources)
            stacked: chart.stacked
        }
        readonly property int sampleCount: lines.sampleCount
        readonly property real dataMinimum: lines.minimum
        readonly property real dataMaximum: lines.maximum
        readonly property var colors: {
            // item() is a call, not a property: the sources' arrays make a changed colour
            // reach the series even when their values stay.
            void (chart.colorSource ? chart.colorSource.array : null);
            void (chart.fillColorSource ? chart.fillColorSource.array : null);
            const result = [];
            for (let i = 0; i < chart.valueSources.length; ++i) {
                const line = chart.colorAt(chart.colorSource, i, "#2196f3");
                result.push({line: line, fill: chart.colorAt(chart.fillColorSource, i, line)});
            }
            return result;
        }
        readonly property var redraw: [lines.revision, colors, chart.fillOpacity, chart.lineWidth,
                                       chart.width, chart.rangeFrom, chart.rangeTo]
        onRedrawChanged: Qt.callLater(draw)

        function draw() {
            if (view.count !== lines.count) {
                view.removeAllSeries();
                for (let i = 0; i < lines.count; ++i)
                    view.createSeries(ChartView.SeriesTypeArea, "series" + i, axisX, axisY);
            }
            const count = Math.max(sampleCount, 2);
            axisX.min = 0;
            axisX.max = count - 1;
            const from = chart.rangeFrom;
            const to = chart.rangeTo;
            if (isFinite(from) && isFinite(to)) {
                axisY.min = from;
                axisY.max = to > from ? to : from + 1;
            }
            for (let i = 0; i < lines.count; ++i) {
                const series = view.series(i);
                const color = Qt.color(colors[i].line);
                const fill = Qt.color(colors[i].fill);
                series.borderColor = color;
                series.borderWidth = chart.lineWidth;
                series.color = Qt.rgba(fill.r, fill.g, fill.b, fill.a * chart.fillOpacity);
                lines.fill(series, i, Math.max(1, Math.round(chart.width)));
            }
            ++drawCount;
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

        ValueAxis {
            id: axisX

            visible: false
            gridVisible: false
            lineVisible: false
            labelsVisible: false
        }
        ValueAxis {
            id: axisY

            visible: false
            gridVisible: false
            lineVisible: false
            labelsVisible: false
        }
    }
}
