import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import ModelToArrayAdapter 1.0
import StatisticsProvider 1.0
import StatisticsChartsHelper 1.0
import charts
import statistics

// The hourly average power of the lamps of every zone over the 24 hours that end at the start
// of the current hour, on a fixed 0 to 100 axis. The window is fixed when the column is made
// and moves only on refresh().
Column {
    id: column

    property alias provider: provider
    readonly property alias helper: helper
    readonly property alias seriesModel: seriesModel
    readonly property alias chart: chart

    // The current local time cut to the start of its hour.
    function hourStart() {
        const now = new Date();
        now.setMinutes(0, 0, 0);
        return now;
    }
    // The same clock time one calendar day earlier (23 or 25 hours across a clock change).
    function dayBefore(date) {
        const result = new Date(date.getTime());
        result.setDate(result.getDate() - 1);
        return result;
    }

    function refresh() {
        provider.to = hourStart();
        provider.requestStatistics();
    }

    ModelToArrayAdapter {
        id: zonesAdapter

        model: zonesListModel
        roles: "uid"
    }

    StatisticsProvider {
        id: provider

        to: column.hourStart()
        from: column.dayBefore(to)
        objects: zonesAdapter.array
        types: ["Lamp.qml"]
        resolution: StatisticsProvider.Hour
        onStatisticsReceived: (statistics) => { helper.statistics = statistics; }
    }

    StatisticsChartsHelper {
        id: helper

        chunkSize: 256
        decimals: 0
        chartStart: provider.from
        chartEnd: provider.to
        fields: ["power"]
        interpolation: 3600
        onStatisticsChanged: {
            seriesModel.clear();
            startPlotting();
        }
        // Each point but a chunk's first is entered twice, so the line holds each hour's
        // value as a step.
        onPlot: (points, index, field) => {
            for (let i = 0; i < points.length; ++i) {
                if (i > 0)
                    seriesModel.append({ value: points[i].y });
                seriesModel.append({ value: points[i].y });
            }
            continuePlotting();
        }
    }

    ListModel {
        id: seriesModel
    }

    FluidControls.HeadlineLabel {
        text: qsTr("Средняя мощность зон за 24 часа")
    }

    TimeChartBase {
        id: chart

        objectName: "avgDayPowerChart"
        from: helper.chartStart
        to: helper.chartEnd
        dataStart: helper.dataStart.length > 0 ? helper.dataStart[0] : from
        dataEnd: helper.dataEnd.length > 0 ? helper.dataEnd[0] : to
        chartMinimum: helper.minimum.length > 0 ? helper.minimum[0] : 0
        chartMaximum: helper.maximum.length > 0 ? helper.maximum[0] : 100
        timespan: "day"
        width: column.width
        height: 480
        color: "transparent"
        border.width: 0
        labelDecimals: 0
        yRange.from: 0
        yRange.to: 100
        colorSource: SingleValueSource { value: Material.color(Material.Green, Material.Shade500) }
        valueSources: ModelSource { model: seriesModel; roleName: "value" }

        QC2.BusyIndicator {
            objectName: "avgDayPowerBusy"
            anchors.centerIn: parent
            running: provider.loading
            visible: running
        }

        FluidControls.Placeholder {
            objectName: "avgDayPowerPlaceholder"
            anchors.fill: parent
            visible: !provider.loading && seriesModel.count === 0
            enabled: false
            icon.source: FluidControls.Utils.iconUrl("action/timeline")
            text: qsTr("Нет данных")
        }
    }
}
