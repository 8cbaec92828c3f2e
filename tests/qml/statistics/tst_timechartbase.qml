import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import charts
import statistics 1.0
import TarvikTest 1.0

// The time chart base: rounding of the value bounds, the value range and grid, the value
// labels, the time axis of every period kind, and where the line is placed on it. Also runs in
// Europe/Berlin, where a day around a daylight-saving change is not 24 hours long.
Item {
    id: root

    width: 800
    height: 600

    Component {
        id: chartComponent

        TimeChartBase {
            from: new Date(2026, 5, 1, 0, 0)
            to: new Date(2026, 5, 1, 23, 59, 59, 999)
            dataStart: from
            dataEnd: to
            chartMinimum: 0
            chartMaximum: 100
            width: 600
            height: 400
            valueSources: [ArraySource { array: [0, 50, 100, 25] }]
            colorSource: ArraySource { array: ["#4caf50"]; wrap: true }
        }
    }

    TestCase {
        name: "TimeChartBase"
        when: windowShown

        property var chart: null

        function init() {
            chart = createTemporaryObject(chartComponent, root)
            verify(chart)
        }
        function at(text) {
            const p = text.split(/[- :.]/).map(Number)
            return new Date(p[0], p[1] - 1, p[2], p[3] || 0, p[4] || 0, p[5] || 0, p[6] || 0)
        }
        function labelTexts(axis) {
            const texts = []
            for (let i = 0; i < axis.count; ++i)
                texts.push(axis.labelItem(i).text)
            return texts
        }

        function test_alignYMax_data() {
            return [
                {tag: "105", value: 105, expected: 110},
                {tag: "120", value: 120, expected: 200},
                {tag: "25.5", value: 25.5, expected: 30},
                {tag: "2.5", value: 2.5, expected: 3},
                {tag: "0", value: 0, expected: 0},
                {tag: "0.07", value: 0.07, expected: 0.07},
                {tag: "0.5", value: 0.5, expected: 0.5},
                {tag: "10", value: 10, expected: 10},
                {tag: "11", value: 11, expected: 20},
                {tag: "-3.5", value: -3.5, expected: -3}
            ]
        }
        function test_alignYMax(data) {
            compare(chart.alignYMax(data.value), data.expected)
        }

        function test_alignYMin_data() {
            return [
                {tag: "219", value: 219, expected: 200},
                {tag: "-3.5", value: -3.5, expected: -4},
                {tag: "-0.8", value: -0.8, expected: -0.8},
                {tag: "0", value: 0, expected: 0},
                {tag: "0.3", value: 0.3, expected: 0.3},
                {tag: "19.5", value: 19.5, expected: 10}
            ]
        }
        function test_alignYMin(data) {
            compare(chart.alignYMin(data.value), data.expected)
        }

        // The value axis fitted to the data, with its grid and labels on a 400 px card.
        function test_valueRange_data() {
            return [
                {tag: "0 to 100", min: 0, max: 100, from: 0, to: 110},
                {tag: "20 to 25", min: 20, max: 25, from: 10, to: 30},
                {tag: "220 to 240", min: 220, max: 240, from: 200, to: 250},
                {tag: "-3 to 2", min: -3, max: 2, from: -4, to: 3},
                {tag: "1000 to 1500", min: 1000, max: 1500, from: 900, to: 1600},
                {tag: "4 to 100", min: 4, max: 100, from: 0, to: 110},
                {tag: "0 to 0", min: 0, max: 0, from: 0, to: 0.5},
                {tag: "0.5 to 1.5", min: 0.5, max: 1.5, from: 0, to: 2}
            ]
        }
        function test_valueRange(data) {
            chart.chartMinimum = data.min
            chart.chartMaximum = data.max
            compare(chart.yRange.from, data.from)
            compare(chart.yRange.to, data.to)
        }

        function test_valueIntervals_data() {
            return [
                {tag: "0 to 110 on 400 px", magnitude: 110, height: 400, intervals: 11},
                {tag: "0 to 110 on 152 px", magnitude: 110, height: 152, intervals: 10},
                {tag: "200 to 250", magnitude: 50, height: 400, intervals: 10},
                {tag: "0 to 30 on 600 px", magnitude: 30, height: 600, intervals: 15},
                // 0.5 has no step that is a multiple of 5 or of 2: the fallback.
                {tag: "0 to 0.5", magnitude: 0.5, height: 400, intervals: 10},
                {tag: "not a number", magnitude: NaN, height: 400, intervals: 10},
                {tag: "no spacing", magnitude: 0.5, height: 400, spacing: 0, intervals: 10}
            ]
        }
        function test_valueIntervals(data) {
            compare(chart.valueIntervals(data.magnitude, data.height,
                                         data.spacing === undefined ? 48 : data.spacing),
                    data.intervals)
        }

        // 0 to 100 on a grid of 400 px: 0 to 110 in 11 intervals of 10, labelled from the bottom.
        function test_valueGridOnCard() {
            chart.height = 400 + 16 + 8 + chart.xLabels.implicitHeight + 8
            tryCompare(chart.yLines, "height", 400, TestSupport.waitMs)
            compare(chart.yLines.major.count, 10)
            const expected = ["0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100",
                              "110"]
            compare(chart.yLabels.source.array, expected)
            tryVerify(() => chart.yLabels.count === 12, TestSupport.waitMs)
            compare(labelTexts(chart.yLabels), expected)
            // The first label at the bottom.
            tryVerify(() => chart.yLabels.labelItem(0).y > chart.yLabels.labelItem(11).y, TestSupport.waitMs)
            chart.yLines.major.count = 0
            compare(chart.yLabels.source.array, ["0", "110"])
        }

        function test_makeValueLabels_data() {
            return [
                {tag: "tenths", from: 0, to: 1, count: 4, decimals: 2,
                 labels: ["0", "0.25", "0.5", "0.75", "1"]},
                {tag: "half up", from: 0, to: 0.125, count: 1, decimals: 2,
                 labels: ["0", "0.13"]},
                {tag: "negative half up", from: -0.125, to: 0, count: 1, decimals: 2,
                 labels: ["-0.12", "0"]},
                {tag: "no decimals", from: 0, to: 5, count: 2, decimals: 0,
                 labels: ["0", "3", "5"]},
                {tag: "0.05", from: 0, to: 0.1, count: 2, decimals: 2,
                 labels: ["0", "0.05", "0.1"]},
                {tag: "not a number", from: NaN, to: 1, count: 1, decimals: 2, labels: ["", ""]}
            ]
        }
        function test_makeValueLabels(data) {
            compare(chart.yLabels.makeValueLabels(data.from, data.to, data.count, data.decimals),
                    data.labels)
        }

        function test_defaultTimespan_data() {
            return [
                {tag: "hour", from: "2026-06-01 10:00", to: "2026-06-01 11:00", kind: "hour"},
                {tag: "hour over midnight", from: "2026-06-01 23:00", to: "2026-06-02 00:00",
                 kind: "hour"},
                {tag: "exactly 2 hours", from: "2026-06-01 10:00", to: "2026-06-01 12:00",
                 kind: "hour"},
                {tag: "2 hours and a minute", from: "2026-06-01 10:00", to: "2026-06-01 12:01",
                 kind: "day"},
                {tag: "day", from: "2026-06-01 00:00", to: "2026-06-01 23:59:59.999", kind: "day"},
                {tag: "2 days", from: "2026-06-01 00:00", to: "2026-06-03 00:00", kind: "day"},
                {tag: "3 days", from: "2026-06-01 00:00", to: "2026-06-04 00:00", kind: "week"},
                {tag: "week", from: "2026-06-01 00:00", to: "2026-06-07 23:59:59.999",
                 kind: "week"},
                {tag: "8 days", from: "2026-06-01 00:00", to: "2026-06-09 00:00", kind: "month"},
                {tag: "month", from: "2026-07-01 00:00", to: "2026-07-31 23:59:59.999",
                 kind: "month"},
                {tag: "32 days", from: "2026-07-01 00:00", to: "2026-08-02 00:00", kind: "year"}
            ]
        }
        function test_defaultTimespan(data) {
            compare(chart.defaultTimespan(at(data.from), at(data.to)), data.kind)
        }

        // Lines and labels of the time axis for every kind of period.
        function test_timeAxis_data() {
            const hourLabels = []
            for (let m = 0; m < 60; ++m)
                hourLabels.push("23:" + (m < 10 ? "0" : "") + m)
            hourLabels.push("24:00")
            return [
                {tag: "hour from 23:00", kind: "hour", from: "2026-06-01 23:00",
                 to: "2026-06-02 00:00", lines: 59, labels: hourLabels},
                {tag: "day from 00:00", kind: "day", from: "2026-06-01 00:00",
                 to: "2026-06-01 23:59:59.999", lines: 23,
                 labels: ["00:00", "01:00", "02:00", "03:00", "04:00", "05:00", "06:00",
                          "07:00", "08:00", "09:00", "10:00", "11:00", "12:00", "13:00",
                          "14:00", "15:00", "16:00", "17:00", "18:00", "19:00", "20:00",
                          "21:00", "22:00", "23:00", "24:00"]},
                {tag: "day from 14:00", kind: "day", from: "2026-06-01 14:00",
                 to: "2026-06-02 14:00", lines: 23,
                 labels: ["14:00", "15:00", "16:00", "17:00", "18:00", "19:00", "20:00",
                          "21:00", "22:00", "23:00", "24:00", "01:00", "02:00", "03:00",
                          "04:00", "05:00", "06:00", "07:00", "08:00", "09:00", "10:00",
                          "11:00", "12:00", "13:00", "14:00"]},
                {tag: "week", kind: "week", from: "2026-06-01 00:00",
                 to: "2026-06-07 23:59:59.999", lines: 6,
                 labels: ["2026-06-01", "2026-06-02", "2026-06-03", "2026-06-04", "2026-06-05",
                          "2026-06-06", "2026-06-07", "2026-06-08"]},
                {tag: "week over the clock change", kind: "week", from: "2026-03-23 00:00",
                 to: "2026-03-29 23:59:59.999", lines: 6,
                 labels: ["2026-03-23", "2026-03-24", "2026-03-25", "2026-03-26", "2026-03-27",
                          "2026-03-28", "2026-03-29", "2026-03-30"]},
                {tag: "month of 31 days", kind: "month", from: "2026-07-01 00:00",
                 to: "2026-07-31 23:59:59.999", lines: 30, count: 32,
                 first: "2026-07-01", last: "2026-08-01"},
                {tag: "February", kind: "month", from: "2026-02-01 00:00",
                 to: "2026-02-28 23:59:59.999", lines: 27, count: 29,
                 first: "2026-02-01", last: "2026-03-01"},
                {tag: "year", kind: "year", from: "2026-01-01 00:00",
                 to: "2026-12-31 23:59:59.999", lines: 11,
                 labels: ["2026-01-01", "2026-02-01", "2026-03-01", "2026-04-01", "2026-05-01",
                          "2026-06-01", "2026-07-01", "2026-08-01", "2026-09-01", "2026-10-01",
                          "2026-11-01", "2026-12-01", "2027-01-01"]},
                {tag: "unknown kind", kind: "decade", from: "2026-01-01 00:00",
                 to: "2026-12-31 23:59:59.999", lines: 0, labels: []}
            ]
        }
        function test_timeAxis(data) {
            chart.from = at(data.from)
            chart.to = at(data.to)
            chart.timespan = data.kind
            compare(chart.xLines.major.count, data.lines)
            const labels = chart.xLabels.source.array
            if (data.labels !== undefined) {
                compare(labels, data.labels)
            } else {
                compare(labels.length, data.count)
                compare(labels[0], data.first)
                compare(labels[labels.length - 1], data.last)
            }
            verify(!labels.includes("00:00") || data.from.endsWith("00:00") && data.kind === "day"
                   && labels[0] === "00:00")
        }

        // A week drawn: 6 vertical lines across the plot and 8 date labels under it.
        function test_weekDrawn() {
            chart.from = at("2026-06-01 00:00")
            chart.to = at("2026-06-07 23:59:59.999")
            chart.timespan = "week"
            tryCompare(chart.xLabels, "count", 8, TestSupport.waitMs)
            const lines = []
            for (let i = 0; i < chart.xLines.children.length; ++i) {
                const line = chart.xLines.children[i]
                if (line.width === chart.xLines.major.lineWidth && line.visible)
                    lines.push(line)
            }
            lines.sort((a, b) => a.x - b.x)
            compare(lines.length, 6)
            const spacing = chart.xLines.width / 7
            for (let i = 0; i < 6; ++i)
                fuzzyCompare(lines[i].x + lines[i].width / 2, (i + 1) * spacing, 0.01)
            // The first date label centred at the plot's left edge, the last at its right.
            const first = chart.xLabels.labelItem(0)
            const last = chart.xLabels.labelItem(7)
            tryVerify(() => Math.abs(first.x + first.width / 2) < 0.01, TestSupport.waitMs)
            tryVerify(() => Math.abs(last.x + last.width / 2 - chart.xLabels.width) < 0.01, TestSupport.waitMs)
        }

        // Where the line lies on the axis.
        function test_placement_data() {
            return [
                {tag: "whole span", start: "2026-06-01 00:00", end: "2026-06-02 00:00",
                 left: 0, right: 0},
                {tag: "from the middle", start: "2026-06-01 12:00", end: "2026-06-02 00:00",
                 left: 0.5, right: 0},
                {tag: "ends early", start: "2026-06-01 00:00", end: "2026-06-01 06:00",
                 left: 0, right: 0.75},
                {tag: "starts before the axis", start: "2026-05-31 12:00",
                 end: "2026-06-01 12:00", left: -0.5, right: 0.5},
                {tag: "starts after the axis", start: "2026-06-03 00:00",
                 end: "2026-06-04 00:00", left: 1, right: -2}
            ]
        }
        function test_placement(data) {
            chart.from = at("2026-06-01 00:00")
            chart.to = at("2026-06-02 00:00")
            chart.dataStart = at(data.start)
            chart.dataEnd = at(data.end)
            const plot = chart.chartClipper.width
            verify(plot > 0)
            fuzzyCompare(chart.chart.x, data.left * plot, 0.001)
            fuzzyCompare(chart.chart.width, plot - data.left * plot - data.right * plot, 0.001)
            compare(chart.chart.visible, chart.chart.width > 0)
        }

        // An axis without a span draws no line rather than dividing by zero.
        function test_noSpanNoLine() {
            chart.from = at("2026-06-01 10:00")
            chart.to = at("2026-06-01 10:00")
            chart.dataStart = chart.from
            chart.dataEnd = chart.to
            compare(chart.chartClipper.placement, null)
            compare(chart.chart.width, 0)
            verify(!chart.chart.visible)
            verify(isFinite(chart.chart.x))
        }

        // Bounds that are not numbers: no labels' texts, a grid of 10 intervals.
        function test_notFiniteBounds() {
            chart.chartMinimum = NaN
            verify(isNaN(chart.yRange.from))
            compare(chart.yLines.major.count, 9)
            for (const text of chart.yLabels.source.array)
                compare(text, "")
        }

        function test_margins_data() {
            return [
                {tag: "day", kind: "day", right: 32},
                {tag: "hour", kind: "hour", right: 32},
                {tag: "week", kind: "week", right: 40},
                {tag: "month", kind: "month", right: 40},
                {tag: "year", kind: "year", right: 40}
            ]
        }
        function test_margins(data) {
            chart.timespan = data.kind
            chart.chartTopMargin = 30
            chart.chartRightMargin = 5
            const area = chart.chartContainer
            compare(area.y, 16 + 30)
            compare(area.x, 16)
            compare(chart.width - area.x - area.width, data.right + 5)
            compare(chart.height - area.y - area.height, 8)
        }

        // The card in both themes; the title of the value axis pushes the value labels right.
        function test_lookAndTitle() {
            compare(chart.color, Qt.color("white"))
            compare(chart.defaultLineWidth, 2)
            compare(chart.lineWidth, 2)
            compare(chart.fillOpacity, 0.1)
            const labelsX = chart.yLabels.x
            chart.yAxisLabel = "кВт"
            verify(chart.yLabels.x > labelsX)
            chart.Material.theme = Material.Dark
            const background = chart.Material.backgroundColor
            compare(chart.color, Qt.tint(background, Qt.rgba(0, 0, 0, 0.5)))
            verify(chart.color !== background)
        }

        // The drawn chart: the line chart fills its place with the first value source in the
        // colour of the colour source.
        function test_drawn() {
            chart.yAxisLabel = "Мощность, %"
            waitForRendering(chart, TestSupport.waitMs)
            tryCompare(chart.chart.view, "count", 1, TestSupport.waitMs)
            const series = chart.chart.view.series(0)
            compare(series.color, Qt.color("#4caf50"))
            compare(series.count, 4)
            compare(series.at(3).y, 25)
            verify(TestSupport.screenshot(chart, "TimeChartBase"))
        }
    }
}
