import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Window
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import DateTools 1.0
import charts

// The framed line chart over a time axis on which every time-series chart of the statistics
// screens builds: time grid and labels from `timespan`, a value axis rounded from the data's
// bounds, and the line chart placed over the span its data covers. A derived chart gives the
// sources, the axis and the data bounds, and adds its legend, busy indicator and placeholder.
Rectangle {
    id: base

    required property var from
    required property var to
    required property var dataStart
    required property var dataEnd
    required property real chartMinimum
    required property real chartMaximum
    property string timespan: defaultTimespan(from, to)

    property alias colorSource: chart.colorSource
    property alias valueSources: chart.valueSources
    property alias fillColorSource: chart.fillColorSource
    property alias nameSource: chart.nameSource
    property alias shortNameSource: chart.shortNameSource
    property alias indexingMode: chart.indexingMode
    property alias stacked: chart.stacked
    property alias yRange: chart.yRange
    property alias fillOpacity: chart.fillOpacity
    property alias lineWidth: chart.lineWidth
    readonly property real defaultLineWidth: 2

    property alias yAxisLabel: yAxisTitle.text
    property alias labelDecimals: yLabels.decimals
    property alias labelSpacing: yLabels.step
    property alias xLabels: xLabels
    property alias yLabels: yLabels
    property alias xLines: xLines
    property alias yLines: yLines
    property real chartTopMargin: 0
    property real chartLeftMargin: 0
    property real chartRightMargin: 0
    property real chartBottomMargin: 0
    readonly property alias chartContainer: chartContainer
    // The plot area and the line chart inside it, for derived charts and checks.
    readonly property alias chartClipper: chartClipper
    readonly property alias chart: chart

    readonly property real hairline: Math.round(4 / Screen.devicePixelRatio) / 4

    // A number without the rounding noise of binary fractions (0.1 × 3 is 0.3).
    function clean(value) {
        return Number(Number(value).toPrecision(12));
    }
    function alignYMax(max) {
        if (max === 0)
            return 0;
        const p = Math.floor(Math.log10(Math.abs(max)));
        if (p > 0) {
            const m = Math.pow(10, p - 1);
            const r = clean(Math.ceil(clean(max / m)) * m);
            if (r > max && r % 10 === 0)
                return r;
        }
        const m = Math.pow(10, p);
        return clean(Math.ceil(clean(max / m)) * m);
    }
    function alignYMin(min) {
        if (min === 0)
            return 0;
        const m = Math.pow(10, Math.floor(Math.log10(Math.abs(min))));
        return clean(Math.floor(clean(min / m)) * m);
    }
    function lowerBound(minimum, maximum) {
        const delta = Math.max(maximum - minimum, 1);
        const pad = Math.max(0.05 * delta, 0.5);
        const a = Math.max(alignYMin(minimum - pad), alignYMin(minimum - 4));
        if (minimum >= 0 && a < 0)
            return 0;
        if (minimum >= 0 && delta > 5 && a <= 5)
            return 0;
        return a;
    }
    function upperBound(minimum, maximum) {
        const delta = Math.max(maximum - minimum, 1);
        const pad = Math.max(0.05 * delta, 0.5);
        return Math.min(alignYMax(maximum + pad), alignYMax(maximum + 4));
    }
    // The number of value intervals for a range of `magnitude` on a grid `height` high.
    function valueIntervals(magnitude, height, spacing) {
        const isMultiple = (value, of) => {
            const q = clean(value / of);
            return isFinite(q) && q >= 1 && q === Math.round(q);
        };
        // Past this the intervals are under a pixel; it also ends the search for a spacing of 0.
        const limit = 10 + Math.max(0, Math.ceil(height));
        let n = 10;
        while (!isMultiple(magnitude / n, 5)) {
            ++n;
            if (height / n < spacing / 2 || n > limit) {
                n = 10;
                while (!isMultiple(magnitude / n, 2)) {
                    ++n;
                    if (height / n < spacing / 2 || n > limit)
                        return 10;
                }
                return n;
            }
        }
        return n;
    }
    function defaultTimespan(from, to) {
        const days = DateTools.daysTo(from, to);
        if (days > 31)
            return "year";
        if (days > 7)
            return "month";
        if (days > 2)
            return "week";
        if (DateTools.msecTo(from, to) > 7200000)
            return "day";
        return "hour";
    }
    function timeLines(kind, from, to) {
        switch (kind) {
        case "hour": return 59;
        case "day": return 23;
        case "week":
        case "month": return DateTools.daysTo(from, to);
        case "year": return 11;
        }
        return 0;
    }
    function timeLabels(kind, from, to) {
        const two = n => (n < 10 ? "0" : "") + n;
        const start = new Date(from);
        const labels = [];
        switch (kind) {
        case "hour":
            for (let minute = 0; minute < 60; ++minute)
                labels.push(two(start.getHours()) + ":" + two(minute));
            labels.push(two(start.getHours() + 1) + ":00");
            break;
        case "day":
            for (let k = 0; k <= 24; ++k) {
                const hour = start.getHours() + k;
                labels.push(two(hour > 24 ? hour - 24 : hour) + ":" + two(start.getMinutes()));
            }
            break;
        case "week":
        case "month": {
            const days = DateTools.daysTo(from, to);
            for (let day = 0; day <= days + 1; ++day) {
                labels.push(Qt.formatDate(new Date(start.getFullYear(), start.getMonth(),
                                                   start.getDate() + day), "yyyy-MM-dd"));
            }
            break;
        }
        case "year":
            for (let month = 0; month <= 12; ++month)
                labels.push(Qt.formatDate(new Date(start.getFullYear(), month, 1), "yyyy-MM-dd"));
            break;
        }
        return labels;
    }
    // Left and right margins of the line inside a plot `width` wide; null when the axis has no
    // span to place the data on.
    function placement(from, to, dataStart, dataEnd, width) {
        const span = DateTools.msecTo(from, to);
        if (!(span > 0))
            return null;
        const left = Math.min(DateTools.msecTo(from, dataStart) / span * width, width);
        const right = Math.min(DateTools.msecTo(dataEnd, to) / span * width, width - left);
        return {left: left, right: right};
    }

    implicitWidth: 400
    implicitHeight: 200
    color: Material.theme === Material.Light ? "white"
                                             : Qt.tint(Material.backgroundColor, Qt.rgba(0, 0, 0, 0.5))
    radius: EM.MaterialStyle.MediumScale
    border.color: Material.dividerColor
    border.width: hairline
    clip: true

    Item {
        id: chartContainer

        readonly property real labelsWidth: yLabels.implicitWidth + 20 + yLabels.x
        readonly property real labelsHeight: xLabels.implicitHeight + 8
        readonly property color lineColor: Material.color(Material.Grey,
                Material.theme === Material.Light ? Material.Shade900 : Material.Shade400)

        anchors.fill: parent
        anchors.topMargin: 16 + base.chartTopMargin
        anchors.leftMargin: 16 + base.chartLeftMargin
        anchors.rightMargin: (["week", "month", "year"].includes(base.timespan) ? 40 : 32)
                             + base.chartRightMargin
        anchors.bottomMargin: 8 + base.chartBottomMargin

        GridLines {
            id: xLines

            chart: chart
            direction: GridLines.Horizontal
            x: chartContainer.labelsWidth
            width: Math.max(0, chartContainer.width - x)
            height: Math.max(0, chartContainer.height - chartContainer.labelsHeight)
            major.count: base.timeLines(base.timespan, base.from, base.to)
            major.color: chartContainer.lineColor
            minor.visible: false
        }

        GridLines {
            id: yLines

            chart: chart
            direction: GridLines.Vertical
            x: chartContainer.labelsWidth - 16
            width: Math.max(0, chartContainer.width - x)
            height: Math.max(0, chartContainer.height - chartContainer.labelsHeight)
            major.count: base.valueIntervals(Math.abs(chart.yRange.to - chart.yRange.from),
                                             height, yLabels.step) - 1
            major.color: chartContainer.lineColor
            minor.visible: false
        }

        Item {
            id: chartClipper

            readonly property var placement: base.placement(base.from, base.to, base.dataStart,
                                                            base.dataEnd, width)

            x: chartContainer.labelsWidth
            width: Math.max(0, chartContainer.width - x)
            height: Math.max(0, chartContainer.height - chartContainer.labelsHeight)
            clip: true

            LineChart {
                id: chart

                x: chartClipper.placement ? chartClipper.placement.left : 0
                width: chartClipper.placement
                       ? chartClipper.width - chartClipper.placement.left - chartClipper.placement.right
                       : 0
                height: parent.height
                visible: width > 0
                lineWidth: base.defaultLineWidth
                fillOpacity: 0.1
                yRange.automatic: false
                yRange.from: base.lowerBound(base.chartMinimum, base.chartMaximum)
                yRange.to: base.upperBound(base.chartMinimum, base.chartMaximum)
            }
        }

        AxisLabels {
            id: xLabels

            x: chartContainer.labelsWidth
            y: chartContainer.height - implicitHeight
            width: Math.max(0, chartContainer.width - x)
            height: implicitHeight
            direction: AxisLabels.HorizontalLeftRight
            constrainToBounds: false
            source: ArraySource { array: base.timeLabels(base.timespan, base.from, base.to) }
            delegate: FluidControls.CaptionLabel {
                required property var modelData
                text: modelData
                wrapMode: Text.NoWrap
            }
        }

        AxisLabels {
            id: yLabels

            property real step: 48
            property int decimals: 2

            // Texts of the value labels from the bottom up: `count` intervals from `from` to
            // `to`, each rounded to `decimals` (halves upwards) in its shortest form.
            function makeValueLabels(from, to, count, decimals) {
                const intervals = Math.max(1, count);
                const factor = Math.pow(10, decimals);
                const labels = [];
                for (let i = 0; i <= intervals; ++i) {
                    const value = from + (to - from) * i / intervals;
                    if (!isFinite(value)) {
                        labels.push("");
                        continue;
                    }
                    const rounded = Math.floor(base.clean(value * factor) + 0.5) / factor;
                    labels.push(String(base.clean(rounded) + 0));
                }
                return labels;
            }

            x: yAxisTitle.text !== "" ? yAxisTitle.visualX + yAxisTitle.height : 0
            width: implicitWidth
            height: Math.max(0, chartContainer.height - chartContainer.labelsHeight)
            direction: AxisLabels.VerticalBottomTop
            constrainToBounds: false
            source: ArraySource {
                array: yLabels.makeValueLabels(chart.yRange.from, chart.yRange.to,
                                               yLines.major.count + 1, yLabels.decimals)
            }
            delegate: FluidControls.CaptionLabel {
                required property var modelData
                text: modelData
                wrapMode: Text.NoWrap
            }
        }

        FluidControls.CaptionLabel {
            id: yAxisTitle

            // Where the rotated title's left edge stands.
            readonly property real visualX: 16

            level: 2
            visible: text !== ""
            wrapMode: Text.NoWrap
            rotation: 90
            x: visualX - (width - height) / 2
            y: chartClipper.height / 2 - height / 2
        }
    }
}
