import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import statistics 1.0
import TarvikTest 1.0

// The device statistics chart: colours from the palette by field index, its four states, the
// legend with and without comparison, and the line style of a year.
Item {
    id: root

    width: 800
    height: 600

    readonly property var palette: ["#000000", "#010101", "#020202", "#030303", "#040404",
                                    "#050505", "#060606", "#070707", "#080808", "#090909",
                                    "#0a0a0a", "#0b0b0b", "#0c0c0c", "#0d0d0d", "#0e0e0e"]

    function row(changes) {
        const base = {deviceName: "Цех", fieldName: "Мощность, %", fieldIndex: 0,
                      from: new Date(2026, 5, 1, 0, 0), to: new Date(2026, 5, 1, 23, 59),
                      minValue: 0, maxValue: 100, points: [0, 50, 100],
                      comparisonPoints: [10, 20, 30], loaded: true}
        return Object.assign(base, changes || {})
    }

    Component {
        id: chartComponent

        DevicesChart {
            index: 0
            model: root.row()
            splineColors: root.palette
            comparisonEnabled: false
            comparisonFrom: new Date(2026, 4, 31, 0, 0)
            timespan: "day"
            from: new Date(2026, 5, 1, 0, 0)
            to: new Date(2026, 5, 1, 23, 59, 59, 999)
            height: 400
        }
    }

    TestCase {
        name: "DevicesChart"
        when: windowShown

        function make(properties, parent) {
            const chart = createTemporaryObject(chartComponent, parent === undefined ? root
                                                                                       : parent,
                                                properties || {})
            verify(chart)
            return chart
        }

        function test_colors_data() {
            return [
                {tag: "field 0", field: 0, main: 0, comparison: 14},
                {tag: "field 7", field: 7, main: 7, comparison: 7},
                {tag: "field 14", field: 14, main: 14, comparison: 0},
                {tag: "field 20", field: 20, main: 5, comparison: 6}
            ]
        }
        function test_colors(data) {
            const chart = make({model: root.row({fieldIndex: data.field})})
            compare(chart.mainColor, Qt.color(root.palette[data.main]))
            compare(chart.comparisonColor, Qt.color(root.palette[data.comparison]))
            compare(chart.colorSource.item(0), chart.mainColor)
            compare(chart.colorSource.item(1), chart.comparisonColor)
        }

        function test_states_data() {
            return [
                {tag: "loading", loaded: false, points: [], busy: true, placeholder: false,
                 series: 0},
                {tag: "reloading", loaded: false, points: [1, 2], busy: false,
                 placeholder: false, series: 1},
                {tag: "no data", loaded: true, points: [], busy: false, placeholder: true,
                 series: 0},
                {tag: "data", loaded: true, points: [1, 2], busy: false, placeholder: false,
                 series: 1},
                {tag: "comparison without data", loaded: true, points: [], comparison: true,
                 busy: false, placeholder: true, series: 0},
                {tag: "comparison", loaded: true, points: [1, 2], comparison: true,
                 busy: false, placeholder: false, series: 2},
                {tag: "failed", loaded: true, points: [], error: "Не удалось прочитать статистику",
                 busy: false, placeholder: true, series: 0},
                {tag: "comparison failed", loaded: true, points: [], comparison: true,
                 error: "Сервер не ответил на запрос статистики", busy: false,
                 placeholder: true, series: 0}
            ]
        }
        function test_states(data) {
            const chart = make({model: root.row({loaded: data.loaded, points: data.points,
                                                 error: data.error ?? ""}),
                                comparisonEnabled: !!data.comparison})
            compare(chart.busyIndicator.visible, data.busy)
            compare(chart.placeholder.visible, data.placeholder)
            compare(chart.valueSources.length, data.series)
            compare(chart.legend.visible, true)
            if (data.placeholder) {
                compare(chart.placeholder.text, data.error ? "Статистика не получена: " + data.error
                                                           : "Нет данных")
                compare(chart.placeholder.y, chart.chartTopMargin)
                compare(chart.placeholder.height, chart.height - chart.chartTopMargin - 12)
                compare(chart.placeholder.x, 1)
            }
            if (data.tag === "failed") {
                waitForRendering(chart, TestSupport.waitMs)
                verify(TestSupport.screenshot(chart, "DevicesChartFailed"))
            }
        }

        // A chart read before its period's end says so in its legend, with the time it was
        // read; a period over, or a chart with nothing to show, says nothing of the kind.
        function test_legendSaysThePeriodIsOpen_data() {
            return [
                {tag: "open, with points", open: true, points: [1, 2], shown: true},
                {tag: "open, no points", open: true, points: [], shown: false},
                {tag: "over, with points", open: false, points: [1, 2], shown: false},
                {tag: "not yet read", open: undefined, points: [1, 2], shown: false}
            ]
        }
        function test_legendSaysThePeriodIsOpen(data) {
            const chart = make({model: root.row({points: data.points, periodOpen: data.open,
                                                 readAt: new Date(2026, 5, 1, 14, 7, 30)})})
            const note = findChild(chart, "periodOpenNote")
            verify(note)
            compare(note.visible, data.shown)
            compare(note.text, data.shown ? "Период ещё не закончился: данные на 14:07" : "")
        }

        // Comparison adds its legend entry with the comparison start; switching it off takes
        // the entry and the series away again.
        function test_comparisonLegend() {
            const chart = make()
            const main = findChild(chart, "mainLegend")
            const comparison = findChild(chart, "comparisonLegend")
            compare(main.text, "Цех; Мощность, %")
            verify(!comparison.visible)
            chart.comparisonEnabled = true
            verify(comparison.visible)
            compare(comparison.text, "Данные от 2026-05-31 00:00")
            compare(chart.valueSources.length, 2)
            waitForRendering(chart, TestSupport.waitMs)
            verify(TestSupport.screenshot(chart, "DevicesChart"))
            chart.comparisonEnabled = false
            verify(!comparison.visible)
            compare(chart.valueSources.length, 1)
        }

        // A long name wraps inside the legend and pushes the plot down.
        function test_longNameWraps() {
            const chart = make()
            const oneLine = chart.chartTopMargin
            chart.model = root.row({deviceName: "Очень длинное название устройства ".repeat(6)})
            const caption = findChild(findChild(chart, "mainLegend"), "legendCaption")
            verify(caption.width <= chart.legend.width - 24)
            tryVerify(() => chart.legend.implicitHeight + 16 > oneLine, TestSupport.waitMs)
            compare(chart.chartTopMargin, chart.legend.implicitHeight + 16)
            compare(chart.width, root.width)
        }

        function test_lineStyle_data() {
            return [
                {tag: "hour", kind: "hour", width: 2, opacity: 0.1},
                {tag: "day", kind: "day", width: 2, opacity: 0.1},
                {tag: "week", kind: "week", width: 2, opacity: 0.1},
                {tag: "month", kind: "month", width: 2, opacity: 0.1},
                {tag: "year", kind: "year", width: 1, opacity: 0.5}
            ]
        }
        function test_lineStyle(data) {
            const chart = make({timespan: data.kind})
            compare(chart.lineWidth, data.width)
            compare(chart.fillOpacity, data.opacity)
        }

        function test_noParentIs400Wide() {
            const chart = make({}, null)
            compare(chart.width, 400)
        }
    }
}
