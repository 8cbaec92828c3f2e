import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Window
import Fluid.Controls as FluidControls
import charts
import controls

// One chart card of the device charts tab: one statistics field of one device (or zone) over
// the tab's range, with the same field over the comparison range on top when comparison is
// on. It follows its row's roles and sends no request of its own.
TimeChartBase {
    id: card

    required property int index
    required property var model
    required property var splineColors
    required property bool comparisonEnabled
    required property var comparisonFrom
    required timespan
    required from
    required to
    required height

    readonly property color mainColor: colorAt(model.fieldIndex)
    readonly property color comparisonColor: colorAt(splineColors.length - 1 - model.fieldIndex)
    readonly property bool hasPoints: (model.points ?? []).length > 0
    // Read before its period's end: the chart is of a time still running.
    readonly property bool periodOpen: model.periodOpen === true && hasPoints
    readonly property alias legend: legend
    readonly property alias busyIndicator: busyIndicator
    readonly property alias placeholder: placeholder

    function colorAt(index) {
        const n = splineColors.length;
        if (n === 0)
            return "black";
        return splineColors[((Math.abs(index) % n) + n) % n];
    }

    dataStart: model.from
    dataEnd: model.to
    chartMinimum: model.minValue
    chartMaximum: model.maxValue
    width: parent ? parent.width : 400
    lineWidth: timespan === "year" ? 1 : defaultLineWidth
    fillOpacity: timespan === "year" ? 0.5 : 0.1
    chartTopMargin: legend.implicitHeight + 16
    colorSource: ArraySource {
        array: [card.mainColor, card.comparisonColor]
        wrap: true
    }
    valueSources: comparisonEnabled && hasPoints ? [valueSource, comparisonSource]
                                                 : hasPoints ? [valueSource] : []

    ArraySource {
        id: valueSource
        array: card.model.points ?? []
    }
    ArraySource {
        id: comparisonSource
        array: card.model.comparisonPoints ?? []
    }

    component LegendEntry: Row {
        property alias color: circle.color
        property alias text: caption.text
        property real maxTextWidth: 0
        property color borderColor
        property real borderWidth: 1
        spacing: 8

        Rectangle {
            id: circle
            width: 16
            height: 16
            radius: 8
            anchors.verticalCenter: parent.verticalCenter
            border.color: parent.borderColor
            border.width: parent.borderWidth
        }
        FluidControls.CaptionLabel {
            id: caption
            objectName: "legendCaption"
            level: 2
            width: Math.min(implicitWidth, parent.maxTextWidth)
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Flow {
        id: legend

        objectName: "chartLegend"
        x: 16
        y: 16
        width: card.width - 32
        spacing: 16

        LegendEntry {
            objectName: "mainLegend"
            maxTextWidth: legend.width - 24
            borderColor: card.Material.dividerColor
            borderWidth: card.hairline
            color: card.mainColor
            text: (card.model.deviceName ?? "") + "; " + (card.model.fieldName ?? "")
        }
        LegendEntry {
            objectName: "comparisonLegend"
            maxTextWidth: legend.width - 24
            borderColor: card.Material.dividerColor
            borderWidth: card.hairline
            visible: card.comparisonEnabled
            color: card.comparisonColor
            text: qsTr("Данные от %1").arg(Qt.formatDateTime(card.comparisonFrom, "yyyy-MM-dd HH:mm"))
        }
        // The period still runs: its last point is of a time not over, and nothing yet
        // stands after it.
        FluidControls.CaptionLabel {
            objectName: "periodOpenNote"
            level: 2
            visible: card.periodOpen
            width: Math.min(implicitWidth, legend.width)
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            color: Material.secondaryTextColor
            text: card.periodOpen ? qsTr("Период ещё не закончился: данные на %1")
                            .arg(Qt.formatDateTime(card.model.readAt, "HH:mm"))
                          : ""
        }
    }

    BusyIndicator {
        id: busyIndicator

        objectName: "chartBusy"
        parent: card.chartContainer
        anchors.centerIn: parent
        running: visible
        visible: !card.model.loaded && !card.hasPoints
    }

    PlaceholderControl {
        id: placeholder

        objectName: "chartPlaceholder"
        visible: card.model.loaded && !card.hasPoints
        color: card.color
        anchors.topMargin: card.chartTopMargin
        anchors.bottomMargin: 12
        anchors.leftMargin: 1
        anchors.rightMargin: 1
        // A query that failed is no empty period: the reason stands where the chart would.
        text: card.model.error ? qsTr("Статистика не получена: %1").arg(card.model.error)
                               : qsTr("Нет данных")
        icon.source: FluidControls.Utils.iconUrl("action/timeline")
        button.visible: false
    }
}
