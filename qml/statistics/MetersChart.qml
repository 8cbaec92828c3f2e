import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl as MaterialImpl
import Fluid.Controls as FluidControls
import StatisticsProvider 1.0
import StatisticsChartsHelper 1.0
import charts

// One quantity of one three-phase meter over a range: a line per phase beside tiles with each
// phase's minimum, average and maximum. It loads its own statistics; switching the quantity
// recomputes from the statistics it holds, without a request.
Pane {
    id: meterChart

    required property var from
    required property var to
    required property string intervalType
    property string paramType: "P"
    property bool compact: width < 640
    readonly property string parameterName: {
        switch (paramType) {
        case "I": return "amperage_";
        case "P": return "power_";
        case "C": return "cosphi_";
        default: return "voltage_";
        }
    }
    readonly property int decimals: {
        switch (paramType) {
        case "U": return 0;
        case "I": return 1;
        case "P": return 0;
        case "C": return 2;
        default: return 1;
        }
    }
    property ListModel valuesModel: ListModel {
        ListElement { min: 0; max: 0; avg: 0; color: "#00a84c" }
        ListElement { min: 0; max: 0; avg: 0; color: "#0071c9" }
        ListElement { min: 0; max: 0; avg: 0; color: "#f24941" }
    }
    property StatisticsProvider provider: StatisticsProvider {
        from: meterChart.from
        to: meterChart.to
    }
    readonly property alias phaseHelper: phaseHelper
    readonly property alias chartBackground: chartBackground
    readonly property alias loadingPlaceholder: loadingPlaceholder
    readonly property var lineModels: [phaseA, phaseB, phaseC]
    readonly property var phaseNames: ["A", "B", "C"]
    // The height under which the legend and the tiles would run out of the pane.
    readonly property real detailsHeight: details.height + topPadding + bottomPadding

    function refresh() {
        loadingPlaceholder.visible = true;
        provider.requestStatistics();
    }
    function getLabelFor(phaseName, type) {
        switch (type) {
        case "U": return qsTr("Напряжение по фазе ") + phaseName;
        case "I": return qsTr("Сила тока по фазе ") + phaseName;
        case "P": return qsTr("Мощность по фазе ") + phaseName;
        case "C": return qsTr("cosφ по фазе ") + phaseName;
        default: return "";
        }
    }
    function earliest(dates, fallback) {
        let result = null;
        for (const date of dates ?? []) {
            if (date && !isNaN(date.getTime()) && (result === null || date < result))
                result = date;
        }
        return result ?? fallback;
    }
    function latest(dates, fallback) {
        let result = null;
        for (const date of dates ?? []) {
            if (date && !isNaN(date.getTime()) && (result === null || date > result))
                result = date;
        }
        return result ?? fallback;
    }

    topPadding: 0
    bottomPadding: 0

    Connections {
        target: meterChart.provider
        // The native form: a year of hours would cost seconds as a variant map in JavaScript.
        function onRawStatisticsReceived(statistics) {
            console.log("Received", meterChart.provider.from, meterChart.provider.to);
            loadingPlaceholder.visible = false;
            // A failed query is no empty range: the lines of the last answer stay.
            if (meterChart.provider.failure !== "")
                return;
            phaseHelper.setRawStatistics(statistics);
        }
    }

    StatisticsChartsHelper {
        id: phaseHelper

        fields: [meterChart.parameterName + "0", meterChart.parameterName + "1",
            meterChart.parameterName + "2"]
        // The three lines of a year of hours in one step: every step re-reads each line into
        // the chart and draws it again.
        chunkSize: 3 * 8784
        // Filled natively: a year of hours would cost a JavaScript row per point.
        lines: [phaseA, phaseB, phaseC]
        compression: StatisticsChartsHelper.CompressionNone
        decimals: meterChart.decimals
        chartStart: meterChart.from
        chartEnd: meterChart.to
        interpolation: meterChart.intervalType === "week" ? 600 : meterChart.provider.resolutionSeconds

        // Later, once the decimals of the new quantity are in too: its limits are rounded to them.
        onFieldsChanged: Qt.callLater(calculatePoints)
        onLimitsChanged: {
            if (minimum.length !== 3 || average.length !== 3 || maximum.length !== 3)
                return;
            for (let i = 0; i < 3; ++i) {
                meterChart.valuesModel.setProperty(i, "min", minimum[i]);
                meterChart.valuesModel.setProperty(i, "avg", average[i]);
                meterChart.valuesModel.setProperty(i, "max", maximum[i]);
            }
        }
        onStatisticsChanged: startPlotting()
    }

    ChartLineModel { id: phaseA }
    ChartLineModel { id: phaseB }
    ChartLineModel { id: phaseC }

    ModelSource {
        id: colorSource
        model: meterChart.valuesModel
        roleName: "color"
    }
    ModelSource { id: sourceA; model: phaseA; roleName: "value" }
    ModelSource { id: sourceB; model: phaseB; roleName: "value" }
    ModelSource { id: sourceC; model: phaseC; roleName: "value" }

    Flow {
        id: layout

        anchors.fill: parent
        spacing: 8

        Column {
            id: details

            objectName: "meterChartDetails"
            width: meterChart.compact ? layout.width : 260
            spacing: 8

            Flow {
                width: parent.width
                spacing: 16

                Repeater {
                    model: meterChart.phaseNames

                    Row {
                        required property int index
                        required property string modelData

                        spacing: 16

                        Rectangle {
                            width: 24
                            height: 24
                            radius: 12
                            color: meterChart.valuesModel.get(parent.index).color
                            border.width: 1
                            border.color: meterChart.Material.dividerColor
                        }
                        FluidControls.DialogLabel {
                            objectName: "meterLegendCaption"
                            anchors.verticalCenter: parent.verticalCenter
                            text: meterChart.getLabelFor(parent.modelData, meterChart.paramType).toUpperCase()
                        }
                    }
                }
            }

            Repeater {
                model: meterChart.valuesModel

                Rectangle {
                    id: tile

                    required property var model

                    objectName: "meterValueTile"
                    width: details.width
                    height: meterChart.compact ? 48 : 72
                    color: model.color
                    Material.theme: Material.Dark

                    Row {
                        anchors.fill: parent

                        Repeater {
                            model: [
                                { "caption": qsTr("МИН"), "value": tile.model.min },
                                { "caption": qsTr("СРЕДН"), "value": tile.model.avg },
                                { "caption": qsTr("МАКС"), "value": tile.model.max }
                            ]

                            Item {
                                required property var modelData

                                width: tile.width / 3
                                height: tile.height

                                Column {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width

                                    FluidControls.TitleLabel {
                                        objectName: "meterTileValue"
                                        width: parent.width
                                        horizontalAlignment: Text.AlignHCenter
                                        color: "white"
                                        text: String(parent.parent.modelData.value)
                                    }
                                    FluidControls.CaptionLabel {
                                        width: parent.width
                                        horizontalAlignment: Text.AlignHCenter
                                        color: "white"
                                        font.pixelSize: meterChart.compact ? 8 : 12
                                        text: parent.parent.modelData.caption
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        TimeChartBase {
            id: chartBackground

            objectName: "meterChartPlot"
            width: meterChart.compact ? layout.width : layout.width - 260 - 8
            height: meterChart.compact ? layout.height - 8 - details.height : layout.height
            from: meterChart.from
            to: meterChart.to
            dataStart: meterChart.earliest(phaseHelper.dataStart, meterChart.from)
            dataEnd: meterChart.latest(phaseHelper.dataEnd, meterChart.to)
            chartMinimum: phaseHelper.globalMinimum
            chartMaximum: phaseHelper.globalMaximum
            timespan: meterChart.intervalType
            labelDecimals: 2
            labelSpacing: 48
            yRange.from: 0
            fillOpacity: 0.1
            colorSource: colorSource
            valueSources: [sourceA, sourceB, sourceC]
            color: meterChart.Material.theme === Material.Light
                   ? "white" : Qt.tint(meterChart.Material.backgroundColor, "#80000000")

            BusyIndicator {
                id: loadingPlaceholder

                objectName: "meterChartBusy"
                parent: chartBackground.chartContainer
                anchors.centerIn: parent
                width: 72
                height: 72
                running: visible
                visible: true
                // The style's spinner fades out for a quarter of a second once it stops, and
                // keeps the window drawing frames for it even while hidden: with software
                // rendering those frames hold up the chart's own first frame. This one stops
                // at once.
                contentItem: MaterialImpl.BusyIndicatorImpl {
                    color: loadingPlaceholder.Material.accentColor
                    running: loadingPlaceholder.running
                    opacity: loadingPlaceholder.running ? 1 : 0
                }
            }
        }
    }
}
