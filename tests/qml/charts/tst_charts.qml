import QtQuick
import QtTest
import charts
import TarvikTest 1.0

// The chart types: sources, the thinning of long series to the plot's pixel columns, grid line
// spacing, label placement and hiding, and the series the line and pie charts hand to Qt
// Charts.
Item {
    id: root

    width: 800
    height: 600

    Component {
        id: lineComponent

        LineChart {
            width: 400
            height: 200
            colorSource: ArraySource { array: ["#ff0000", "#00ff00"]; wrap: true }
        }
    }
    Component {
        id: arrayComponent
        ArraySource {}
    }
    Component {
        id: gridComponent
        GridLines { width: 400; height: 200 }
    }
    Component {
        id: labelsComponent

        AxisLabels {
            width: 400
            height: 200
            delegate: Text {
                required property var modelData
                text: modelData
                width: 40
                height: 10
            }
        }
    }
    Component {
        id: pieComponent

        PieChart {
            width: 200
            height: 200
            colorSource: ArraySource { array: ["#ff0000", "#00ff00", "#0000ff"] }
        }
    }
    ListModel {
        id: listModel
        ListElement { value: 3 }
        ListElement { value: 5 }
    }
    Component {
        id: modelSourceComponent
        ModelSource { model: listModel; roleName: "value" }
    }

    TestCase {
        name: "Charts"
        when: windowShown

        function test_arraySource_data() {
            return [
                {tag: "inside", wrap: false, index: 1, expected: "b"},
                {tag: "past the end", wrap: false, index: 3, expected: undefined},
                {tag: "wrapped past the end", wrap: true, index: 3, expected: "a"},
                {tag: "wrapped negative", wrap: true, index: -1, expected: "c"}
            ]
        }
        function test_arraySource(data) {
            const source = createTemporaryObject(arrayComponent, root,
                                                 {array: ["a", "b", "c"], wrap: data.wrap})
            compare(source.item(data.index), data.expected)
        }

        function test_modelSource() {
            const source = createTemporaryObject(modelSourceComponent, root)
            compare(source.array, [3, 5])
            listModel.append({value: 8})
            compare(source.array, [3, 5, 8])
            listModel.setProperty(0, "value", 1)
            compare(source.array, [1, 5, 8])
            listModel.remove(2)
            compare(source.array, [1, 5])
        }

        // A row rewritten in place is read alone; only a new value of the source's own role
        // announces a new array.
        function test_modelSourceRowChanges() {
            const rows = createTemporaryQmlObject("import QtQuick; ListModel {"
                    + " ListElement { value: 1; other: 'a' } ListElement { value: 2; other: 'b' } }", root)
            const source = createTemporaryQmlObject(
                    "import charts; ModelSource { roleName: 'value' }", root)
            source.model = rows
            const spy = createTemporaryQmlObject(
                    "import QtTest; SignalSpy { signalName: 'arrayChanged' }", root)
            spy.target = source
            rows.setProperty(1, "other", "c")
            rows.setProperty(1, "value", 2)
            compare(spy.count, 0)
            rows.setProperty(1, "value", 7)
            compare(spy.count, 1)
            compare(source.array, [1, 7])
            rows.set(0, {value: 4, other: "d"})
            compare(spy.count, 2)
            compare(source.array, [4, 7])
        }

        // Every sample while there are at most two per pixel column; beyond, the lowest and
        // highest of each column in their order, so a spike survives.
        function test_spread() {
            const few = [1, 2, NaN, 4]
            compare(ChartSeries.spreadPoints(few, 2), [{x: 0, y: 1}, {x: 1, y: 2}, {x: 3, y: 4}])
            const many = []
            for (let i = 0; i < 1000; ++i)
                many.push(i === 517 ? 1000 : i % 10)
            const points = ChartSeries.spreadPoints(many, 100)
            verify(points.length <= 200)
            verify(points.some(p => p.x === 517 && p.y === 1000))
            for (let i = 1; i < points.length; ++i)
                verify(points[i].x > points[i - 1].x)
            // Exactly two per column is not thinned yet.
            compare(ChartSeries.spreadPoints(many.slice(0, 200), 100).length, 200)
            verify(ChartSeries.spreadPoints(many.slice(0, 201), 100).length <= 200)
        }

        function test_gridLines_data() {
            return [
                {tag: "6 across", direction: GridLines.Horizontal, count: 6, frequency: 0,
                 positions: [400 / 7, 800 / 7, 1200 / 7, 1600 / 7, 2000 / 7, 2400 / 7]},
                {tag: "1 down", direction: GridLines.Vertical, count: 1, frequency: 0,
                 positions: [100]},
                {tag: "by frequency", direction: GridLines.Vertical, count: 0, frequency: 60,
                 positions: [60, 120, 180]},
                {tag: "none", direction: GridLines.Horizontal, count: 0, frequency: 0,
                 positions: []}
            ]
        }
        function test_gridLines(data) {
            const grid = createTemporaryObject(gridComponent, root, {direction: data.direction})
            grid.major.count = data.count
            grid.major.frequency = data.frequency
            compare(grid.majorPositions.length, data.positions.length)
            for (let i = 0; i < data.positions.length; ++i)
                fuzzyCompare(grid.majorPositions[i], data.positions[i], 1e-9)
            grid.major.visible = false
            compare(grid.majorPositions, [])
        }

        // Spread from start to end; a label that would overlap the one before it is hidden.
        function test_axisLabels() {
            const labels = createTemporaryObject(labelsComponent, root,
                    {constrainToBounds: false,
                     source: createTemporaryObject(arrayComponent, root, {array: ["a", "b", "c"]})})
            tryCompare(labels, "count", 3, TestSupport.waitMs)
            waitForRendering(labels, TestSupport.waitMs)
            compare(labels.labelItem(0).x, -20)
            compare(labels.labelItem(1).x, 180)
            compare(labels.labelItem(2).x, 380)
            labels.constrainToBounds = true
            tryCompare(labels.labelItem(0), "x", 0, TestSupport.waitMs)
            compare(labels.labelItem(2).x, 360)
            // 11 labels 40 wide on 400 px touch and all show; 50 wide, every other one shows.
            labels.constrainToBounds = false
            labels.source = createTemporaryObject(arrayComponent, root,
                    {array: ["0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"]})
            tryCompare(labels, "count", 11, TestSupport.waitMs)
            const shown = () => {
                const result = []
                for (let i = 0; i < 11; ++i)
                    result.push(labels.labelItem(i).visible)
                return result
            }
            tryCompare(labels.labelItem(10), "x", 380, TestSupport.waitMs)
            compare(shown(), [true, true, true, true, true, true, true, true, true, true, true])
            for (let i = 0; i < 11; ++i)
                labels.labelItem(i).width = 50
            compare(shown(), [true, false, true, false, true, false, true, false, true, false,
                              true])
            // Bottom to top: the first at the bottom.
            labels.direction = AxisLabels.VerticalBottomTop
            tryVerify(() => labels.labelItem(0).y > labels.labelItem(10).y, TestSupport.waitMs)
        }

        // Series as Qt Charts gets them: colours from the wrapping source, the areas' colours
        // at the fill opacity, a stacked series standing on the one before. The lines are
        // OpenGL series exactly where the scene graph runs on OpenGL.
        // A value that is no number (a time without a reading) is a gap: the line is drawn in
        // runs, the first run of each line in its own series in line order, the further runs
        // after them, all in the line's colour; a lone value between gaps shows as its point.
        // Thinned to pixel columns, a gap narrower than a column is bridged.
        function test_lineGaps() {
            const chart = createTemporaryObject(lineComponent, root)
            chart.valueSources = [createTemporaryObject(arrayComponent, root, {array: [1, NaN, NaN, 3, 4]}),
                                  createTemporaryObject(arrayComponent, root, {array: [2, 2]})]
            tryCompare(chart.view, "count", 3, TestSupport.waitMs)
            const drawn = (series) => {
                const result = []
                for (let k = 0; k < series.count; ++k)
                    result.push([series.at(k).x, series.at(k).y])
                return JSON.stringify(result)
            }
            tryCompare(chart.view.series(2), "count", 2, TestSupport.waitMs)
            compare(drawn(chart.view.series(0)), "[[0,1]]")
            compare(drawn(chart.view.series(1)), "[[0,2],[1,2]]")
            compare(drawn(chart.view.series(2)), "[[3,3],[4,4]]")
            compare(chart.view.series(2).color, Qt.color("#ff0000"))
            compare(chart.view.series(1).color, Qt.color("#00ff00"))
            verify(chart.view.series(0).pointsVisible)
            verify(!chart.view.series(2).pointsVisible)
            compare(chart.rangeFrom, 0)
            compare(chart.rangeTo, 4)

            // The gap closed again: one series per line.
            chart.valueSources[0].array = [1, 2, 2, 3, 4]
            tryCompare(chart.view, "count", 2, TestSupport.waitMs)
            compare(drawn(chart.view.series(0)), "[[0,1],[1,2],[2,2],[3,3],[4,4]]")
            verify(!chart.view.series(0).pointsVisible)

            // 1000 samples on 400 pixels: a sample a column wide opens a gap, one alone does not.
            const many = []
            for (let i = 0; i < 1000; ++i)
                many.push(i === 500 ? NaN : i % 10)
            chart.valueSources = [createTemporaryObject(arrayComponent, root, {array: many})]
            tryCompare(chart.view, "count", 1, TestSupport.waitMs)
            const wide = many.slice()
            for (let i = 600; i < 603; ++i)
                wide[i] = NaN
            chart.valueSources[0].array = wide
            tryCompare(chart.view, "count", 2, TestSupport.waitMs)
            verify(chart.view.series(0).at(chart.view.series(0).count - 1).x < 600)
            verify(chart.view.series(1).at(0).x >= 603)
        }

        function test_lineChart() {
            const chart = createTemporaryObject(lineComponent, root)
            chart.valueSources = [createTemporaryObject(arrayComponent, root, {array: [1, 2, 3]}),
                                  createTemporaryObject(arrayComponent, root, {array: [1, 1, 1]}),
                                  createTemporaryObject(arrayComponent, root, {array: [0]})]
            chart.fillOpacity = 0.5
            chart.lineWidth = 3
            tryCompare(chart.view, "count", 3, TestSupport.waitMs)
            waitForRendering(chart, TestSupport.waitMs)
            const first = chart.view.series(0)
            compare(first.color, Qt.color("#ff0000"))
            compare(chart.view.series(1).color, Qt.color("#00ff00"))
            compare(chart.view.series(2).color, Qt.color("#ff0000"))
            compare(first.width, 3)
            compare(first.useOpenGL, chart.GraphicsInfo.api === GraphicsInfo.OpenGL)
            tryCompare(chart.fills.colors, "length", 3, TestSupport.waitMs)
            fuzzyCompare(chart.fills.colors[0].a, 0.5, 0.01)
            fuzzyCompare(chart.fills.colors[0].r, 1, 0.01)
            fuzzyCompare(chart.fills.colors[1].g, 1, 0.01)
            compare(first.count, 3)
            // The plot area is the item's whole rectangle, so sample 0 lies on its left edge.
            tryVerify(() => Math.abs(chart.view.x + chart.view.plotArea.x) < 0.5
                      && Math.abs(chart.view.plotArea.width - chart.width) < 0.5
                      && Math.abs(chart.view.y + chart.view.plotArea.y) < 0.5
                      && Math.abs(chart.view.plotArea.height - chart.height) < 0.5, TestSupport.waitMs)
            compare(chart.sampleCount, 3)
            compare(chart.rangeFrom, 0)
            compare(chart.rangeTo, 3)
            chart.stacked = true
            tryCompare(chart, "rangeTo", 4, TestSupport.waitMs)
            tryVerify(() => chart.view.series(1).at(2).y === 4, TestSupport.waitMs)
            chart.yRange.automatic = false
            chart.yRange.from = 10
            chart.yRange.to = 20
            compare(chart.rangeFrom, 10)
            compare(chart.rangeTo, 20)
            chart.valueSources = []
            tryCompare(chart.view, "count", 0, TestSupport.waitMs)
        }

        // The data's bounds count each value as Number() does (null and empty text 0, text
        // that is no number and undefined not at all); the line leaves out what is no number.
        function test_lineChartValues_data() {
            return [
                {tag: "numbers", sources: [[2, 5, 3]], stacked: false, from: 0, to: 5,
                 drawn: 3},
                {tag: "negative", sources: [[-2, 5]], stacked: false, from: -2, to: 5, drawn: 2},
                {tag: "numeric text", sources: [["7", "8"]], stacked: false, from: 0, to: 8,
                 drawn: 2},
                {tag: "null is 0", sources: [[null, -1]], stacked: false, from: -1, to: 0,
                 drawn: 1},
                {tag: "empty text is 0", sources: [["", -3]], stacked: false, from: -3, to: 0,
                 drawn: 1},
                {tag: "booleans", sources: [[false, -4]], stacked: false, from: -4, to: 0,
                 drawn: 2},
                {tag: "no number at all", sources: [["x", undefined]], stacked: false, from: 0,
                 to: 1, drawn: 0},
                {tag: "stacked, null and text", sources: [[1, 2], ["3", null, 6]],
                 stacked: true, from: 0, to: 6, drawn: 3},
                {tag: "stacked on no number", sources: [["x", 2], [1, 1]], stacked: true,
                 from: 0, to: 3, drawn: 1}
            ]
        }
        function test_lineChartValues(data) {
            const chart = createTemporaryObject(lineComponent, root, {stacked: data.stacked})
            const sources = []
            for (const values of data.sources)
                sources.push(createTemporaryObject(arrayComponent, root, {array: values}))
            chart.valueSources = sources
            tryCompare(chart.view, "count", data.sources.length, TestSupport.waitMs)
            const last = chart.view.series(data.sources.length - 1)
            tryCompare(last, "count", data.drawn, TestSupport.waitMs)
            compare(chart.rangeFrom, data.from)
            compare(chart.rangeTo, data.to)
            let longest = 0
            for (const values of data.sources)
                longest = Math.max(longest, values.length)
            compare(chart.sampleCount, longest)
        }

        // The areas under the lines (chart 400 × 200): each from its line down to the bottom
        // edge, or down to the line before when stacked, on the chart's value range; a line
        // without a visible fill colour has none. Points are item coordinates.
        function test_fillEdges_data() {
            return [
                {tag: "down to the bottom", sources: [[0, 10, 5]], stacked: false, opacity: 0.1,
                 line: 0, upper: [[0, 200], [200, 0], [400, 100]],
                 lower: [[0, 200], [200, 200], [400, 200]]},
                {tag: "stacked on the line before", sources: [[2, 2], [1, 3]], stacked: true,
                 opacity: 0.1, line: 1, upper: [[0, 80], [400, 0]], lower: [[0, 120], [400, 120]]},
                {tag: "the first stacked line stands on the bottom", sources: [[2, 2], [1, 3]],
                 stacked: true, opacity: 0.1, line: 0, upper: [[0, 120], [400, 120]],
                 lower: [[0, 200], [400, 200]]},
                {tag: "a lone sample spans the width", sources: [[4]], stacked: false,
                 opacity: 0.1, line: 0, upper: [[0, 0], [400, 0]], lower: [[0, 200], [400, 200]]},
                {tag: "a value that is no number leaves the area open", sources: [[1, "x", 2]],
                 stacked: false, opacity: 0.1, line: 0,
                 upper: [[0, 100], [0, 200], [400, 200], [400, 0]],
                 lower: [[0, 200], [0, 200], [400, 200], [400, 200]]},
                {tag: "a gap of a stacked line closes on the line below", sources: [[1, 1, 1], [1, NaN, 1]],
                 stacked: true, opacity: 0.1, line: 1,
                 upper: [[0, 0], [0, 100], [400, 100], [400, 0]],
                 lower: [[0, 100], [0, 100], [400, 100], [400, 100]]},
                {tag: "no fill at opacity 0", sources: [[1, 2]], stacked: false, opacity: 0,
                 line: 0, upper: [], lower: []}
            ]
        }
        function test_fillEdges(data) {
            const chart = createTemporaryObject(lineComponent, root,
                                                {stacked: data.stacked, fillOpacity: data.opacity})
            const sources = []
            for (const values of data.sources)
                sources.push(createTemporaryObject(arrayComponent, root, {array: values}))
            chart.valueSources = sources
            const points = (list) => list.map((point) => [Math.round(point.x), Math.round(point.y)])
            tryVerify(() => JSON.stringify(points(chart.fills.upperEdge(data.line)))
                      === JSON.stringify(data.upper), TestSupport.waitMs)
            compare(points(chart.fills.lowerEdge(data.line)), data.lower)
        }

        // The edges follow the value range and the chart's size, and a value far beyond the
        // range stays a finite coordinate.
        function test_fillFollowsRangeAndSize() {
            const chart = createTemporaryObject(lineComponent, root)
            chart.valueSources = [createTemporaryObject(arrayComponent, root, {array: [5, 1e300]})]
            chart.yRange.automatic = false
            chart.yRange.from = 0
            chart.yRange.to = 10
            tryVerify(() => chart.fills.upperEdge(0).length === 2
                      && Math.round(chart.fills.upperEdge(0)[0].y) === 100, TestSupport.waitMs)
            compare(chart.fills.upperEdge(0)[1].y, -1e6)
            chart.height = 100
            tryVerify(() => Math.round(chart.fills.upperEdge(0)[0].y) === 50, TestSupport.waitMs)
            compare(chart.fills.lowerEdge(0)[0].y, 100)
            chart.width = 200
            tryVerify(() => Math.round(chart.fills.upperEdge(0)[1].x) === 200, TestSupport.waitMs)
            // An empty range is widened by 1, as the value axis is.
            chart.yRange.to = 0
            chart.yRange.from = 5
            tryVerify(() => Math.round(chart.fills.upperEdge(0)[0].y) === 100, TestSupport.waitMs)
        }

        // The area is drawn: tinted under the line in its colour at the fill opacity, untouched
        // above it.
        function test_fillDrawn() {
            const backdrop = createTemporaryQmlObject(
                    "import QtQuick; Rectangle { width: 400; height: 200; color: 'white' }", root)
            const chart = createTemporaryObject(lineComponent, backdrop, {fillOpacity: 0.5})
            chart.valueSources = [createTemporaryObject(arrayComponent, root, {array: [5, 5]})]
            chart.yRange.automatic = false
            chart.yRange.from = 0
            chart.yRange.to = 10
            tryVerify(() => chart.fills.upperEdge(0).length === 2, TestSupport.waitMs)
            waitForRendering(backdrop, TestSupport.waitMs)
            const image = grabImage(backdrop)
            const below = image.pixel(200, 160)
            fuzzyCompare(below.r, 1, 0.02)
            fuzzyCompare(below.g, 0.5, 0.02)
            fuzzyCompare(below.b, 0.5, 0.02)
            verify(Qt.colorEqual(image.pixel(200, 40), "white"))
        }

        // New points go to Qt Charts only with new values or a new width: a change of colour
        // or line width leaves the series' points as they are.
        function test_refillOnlyForNewPoints() {
            const chart = createTemporaryObject(lineComponent, root)
            const values = createTemporaryObject(arrayComponent, root, {array: [1, 2, 3]})
            chart.valueSources = [values]
            tryCompare(chart.view, "count", 1, TestSupport.waitMs)
            const series = chart.view.series(0)
            tryCompare(series, "count", 3, TestSupport.waitMs)
            let replaced = 0
            series.pointsReplaced.connect(() => ++replaced)
            let drawn = chart.drawCount
            chart.colorSource.array = ["#0000ff"]
            tryVerify(() => chart.drawCount > drawn, TestSupport.waitMs)
            compare(series.color, Qt.color("#0000ff"))
            drawn = chart.drawCount
            chart.lineWidth = 4
            tryVerify(() => chart.drawCount > drawn, TestSupport.waitMs)
            compare(series.width, 4)
            compare(replaced, 0)
            values.array = [1, 2, 7]
            tryCompare(series, "count", 3, TestSupport.waitMs)
            tryVerify(() => replaced === 1, TestSupport.waitMs)
            compare(series.at(2).y, 7)
            chart.width = 300
            tryVerify(() => replaced === 2, TestSupport.waitMs)
        }

        // A line of a list model follows its rows, and a lone sample spans the width.
        function test_lineChartFromModel() {
            const rows = createTemporaryQmlObject(
                    "import QtQuick; ListModel { ListElement { value: 4 } }", root)
            const source = createTemporaryQmlObject(
                    "import charts; ModelSource { roleName: 'value' }", root)
            source.model = rows
            const chart = createTemporaryObject(lineComponent, root)
            chart.valueSources = [source]
            tryCompare(chart.view, "count", 1, TestSupport.waitMs)
            const series = chart.view.series(0)
            tryCompare(series, "count", 2, TestSupport.waitMs)
            compare(series.at(1), Qt.point(1, 4))
            const drawn = chart.drawCount
            rows.append({value: 9})
            rows.append({value: -2})
            tryVerify(() => chart.drawCount > drawn, TestSupport.waitMs)
            tryCompare(series, "count", 3, TestSupport.waitMs)
            compare(series.at(2), Qt.point(2, -2))
            compare(chart.sampleCount, 3)
            compare(chart.rangeFrom, -2)
            compare(chart.rangeTo, 9)
            rows.clear()
            tryCompare(series, "count", 0, TestSupport.waitMs)
            compare(chart.sampleCount, 0)
            compare(chart.rangeTo, 1)
        }

        // A ring of three slices; a value that is no positive number takes no room.
        function test_pieChart() {
            const pie = createTemporaryObject(pieComponent, root)
            pie.valueSources = [createTemporaryObject(arrayComponent, root, {array: [1, 3, -2]})]
            pie.thickness = 20
            const series = pie.view.series(0)
            tryCompare(series, "count", 3, TestSupport.waitMs)
            compare(series.at(0).color, Qt.color("#ff0000"))
            fuzzyCompare(series.at(1).percentage, 0.75, 1e-9)
            compare(series.at(2).value, 0)
            fuzzyCompare(series.holeSize, 0.8, 1e-9)
            pie.filled = true
            compare(series.holeSize, 0)
            waitForRendering(pie, TestSupport.waitMs)
            verify(TestSupport.screenshot(pie, "PieChart"))
        }

        // A slice takes its new colour from a model row even when its value stays.
        function test_pieColourFollowsModel() {
            const slices = createTemporaryQmlObject(
                    "import QtQuick; ListModel { ListElement { count: 2; color: '#090909' } }", root)
            const pie = createTemporaryObject(pieComponent, root)
            pie.valueSources = [createTemporaryQmlObject(
                    "import charts; ModelSource { roleName: 'count' }", root)]
            pie.valueSources[0].model = slices
            pie.colorSource = createTemporaryQmlObject(
                    "import charts; ModelSource { roleName: 'color' }", root)
            pie.colorSource.model = slices
            const sliceColour = () => {
                const series = pie.view.series(0)
                return series && series.count === 1 ? String(series.at(0).color) : ""
            }
            tryVerify(() => sliceColour() === "#090909", TestSupport.waitMs)
            slices.set(0, {count: 2, color: "#00c34a"})
            tryVerify(() => sliceColour() === "#00c34a", TestSupport.waitMs)
            // Rows rewritten one by one, as the overview recounts: the slices end with the last.
            slices.append({count: 1, color: "#ff0000"})
            slices.set(0, {count: 6, color: "#0000ff"})
            slices.set(1, {count: 3, color: "#00ff00"})
            const sliceValues = () => {
                const series = pie.view.series(0)
                return series && series.count === 2
                        ? [series.at(0).value, series.at(1).value, String(series.at(1).color)] : []
            }
            tryCompare(pie, "visible", true, TestSupport.waitMs)
            tryVerify(() => JSON.stringify(sliceValues()) === JSON.stringify([6, 3, "#00ff00"]), TestSupport.waitMs)
        }
    }
}
