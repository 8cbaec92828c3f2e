import QtQuick
import QtCharts
import charts

// A line chart of one or more value sources. Each source's samples are spread evenly over the
// width (sample k of every source at the same x, the longest source filling the width), drawn
// as a line of `lineWidth` with the area under it filled at `fillOpacity`. With `stacked` each
// series stands on the sum of the ones before it. The value range is `yRange`, fitted to the
// data while `yRange.automatic`. Qt Charts draws the lines; the areas under them are drawn by
// the scene graph (LineFills), beneath all the lines.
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
    readonly property alias fills: fills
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
        // The areas' colours: the fill colour of each line at the chart's fill opacity.
        readonly property var fillColors: {
            const result = [];
            for (const color of colors) {
                const fill = Qt.color(color.fill);
                result.push(Qt.rgba(fill.r, fill.g, fill.b, fill.a * chart.fillOpacity));
            }
            return result;
        }
        readonly property var redraw: [lines.revision, colors, chart.lineWidth, chart.width,
                                       chart.rangeFrom, chart.rangeTo]
        onRedrawChanged: Qt.callLater(draw)

        // What the series were last filled from: a change of colour, width of line or value
        // range needs no new points, and new points make Qt Charts draw every line again.
        property int filledRevision: -1
        property int filledWidth: -1

        function draw() {
            const pixelWidth = Math.max(1, Math.round(chart.width));
            // A time without a reading is a gap in its line: the line is drawn in runs, one
            // series each. Series i draws the first run of line i; the further runs of every
            // line follow after them, in the order of the lines.
            const runs = [];
            let total = lines.count;
            for (let i = 0; i < lines.count; ++i) {
                runs.push(Math.max(1, lines.runCount(i, pixelWidth)));
                total += runs[i] - 1;
            }
            if (view.count !== total) {
                view.removeAllSeries();
                for (let i = 0; i < total; ++i)
                    view.createSeries(ChartView.SeriesTypeLine, "series" + i, axisX, axisY);
                filledRevision = -1;
            }
            const refill = filledRevision !== lines.revision || filledWidth !== pixelWidth;
            const count = Math.max(sampleCount, 2);
            axisX.min = 0;
            axisX.max = count - 1;
            const from = chart.rangeFrom;
            const to = chart.rangeTo;
            if (isFinite(from) && isFinite(to)) {
                axisY.min = from;
                axisY.max = to > from ? to : from + 1;
            }
            let further = lines.count;
            for (let i = 0; i < lines.count; ++i) {
                for (let run = 0; run < runs[i]; ++run) {
                    const series = view.series(run === 0 ? i : further++);
                    series.color = Qt.color(colors[i].line);
                    series.width = chart.lineWidth;
                    // Qt Charts paints other lines into its image with QPainter, segment by
                    // segment on the GUI thread: tens of milliseconds for a year of samples.
                    // Its OpenGL series draw in the scene graph's frame, but only where that
                    // runs on OpenGL.
                    series.useOpenGL = chart.GraphicsInfo.api === GraphicsInfo.OpenGL;
                    if (refill)
                        lines.fillRun(series, i, pixelWidth, run);
                }
            }
            filledRevision = lines.revision;
            filledWidth = pixelWidth;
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

    LineFills {
        id: fills

        anchors.fill: parent
        lines: d.lines
        colors: d.fillColors
        rangeFrom: chart.rangeFrom
        rangeTo: chart.rangeTo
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
