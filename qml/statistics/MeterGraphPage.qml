import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import SortFilterProxyModel 0.2
import DateTools 1.0

// The phases of one electricity meter over a range of its own, opened from the hourly meter
// table on the period of the clicked row; a tab per meter, the quantity to show, and a second
// chart for a comparison range of the same length.
FluidControls.Page {
    id: page

    property string graphObject: ""
    property bool compact: ApplicationWindow.window?.mobileAspect ?? false
    property string period: "day"
    property date initialDate: new Date()
    readonly property alias meterTabs: meterTabs
    readonly property alias graphTimeRow: graphTimeRow
    readonly property alias paramSelector: paramSelector
    readonly property alias chart: chart
    readonly property alias comparisonChart: comparisonChart
    readonly property real chartHeight: {
        let h = flickable.height - paramSelector.height - 16;
        if (graphTimeRow.comparisonEnabled)
            h = (h - cmpLabel1.height - cmpLabel2.height - 48) / 2;
        // Never shorter than the legend and tiles beside the plot, which would run into the next
        // chart's label.
        return compact ? Math.max(1024, h) : Math.max(h, chart.detailsHeight);
    }

    // The window of the comparison's last request, so a move that keeps it asks nothing again.
    property string fetchedComparison: ""

    function comparisonWindow(meterChart) {
        return meterChart.from.getTime() + "-" + meterChart.to.getTime();
    }
    function refreshComparison() {
        fetchedComparison = comparisonWindow(comparisonChart);
        comparisonChart.refresh();
    }

    title: qsTr("Электроэнергия")

    Component.onCompleted: {
        switch (period) {
        case "day":
            graphTimeRow.setHour(initialDate);
            break;
        case "week":
        case "month":
            graphTimeRow.setDay(initialDate);
            break;
        case "year":
            graphTimeRow.setMonth(initialDate);
            break;
        }
    }

    // The back action of the main window's pages; loaded by URL, as the main view's module
    // builds on this one.
    Loader {
        Component.onCompleted: setSource("qrc:/qt/qml/mainView/TarvikSidebarActions.qml", { "page": page })
    }

    SortFilterProxyModel {
        id: tabsModel

        sourceModel: devicesListModel
        filters: [
            RegExpFilter {
                roleName: "commonType"
                pattern: "polling_rs_electric_meter"
                syntax: RegExpFilter.Wildcard
                caseSensitivity: Qt.CaseInsensitive
            },
            ZoneAccessFilter { roleName: "zoneUid" }
        ]
        sorters: RoleSorter {
            roleName: "sort"
        }
    }

    EM.ModelItemObserver {
        id: tabObserver

        sourceModel: tabsModel
        followItemAfterSort: true
        followRoleName: "uid"
        followValue: page.graphObject
    }

    appBar.customContent: EM.TabBar {
        id: meterTabs

        objectName: "meterTabs"
        anchors.left: parent ? parent.left : undefined
        anchors.right: parent ? parent.right : undefined
        position: TabBar.Header
        clip: true

        Component.onCompleted: {
            Qt.callLater(() => {
                if (contentItem && typeof contentItem.positionViewAtIndex === "function")
                    contentItem.positionViewAtIndex(currentIndex, ListView.Beginning);
            });
        }

        Repeater {
            model: tabsModel

            TabButton {
                required property string uid
                required property string prettyString

                objectName: "meterTab"
                text: prettyString
                width: Math.max(implicitWidth, 96)
                onClicked: {
                    page.graphObject = uid;
                    graphTimeRow.refresh();
                }
            }
        }
    }
    Binding {
        target: meterTabs
        property: "currentIndex"
        value: tabObserver.currentIndex >= 0 && tabObserver.currentIndex < meterTabs.count
               ? tabObserver.currentIndex : 0
    }

    TimeRow {
        id: graphTimeRow

        objectName: "graphTimeRow"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        z: 1
        hourVisible: true
        comparisonVisible: true

        // The comparison keeps its start when the range moves but takes the range's length:
        // a month or a year of another length is another window, whose data is fetched anew.
        onDateChanged: (from, to) => {
            chart.refresh();
            if (comparisonEnabled && comparisonVisible
                    && page.comparisonWindow(comparisonChart) !== page.fetchedComparison)
                page.refreshComparison();
        }
        onComparisonChanged: (enabled, from) => {
            if (enabled)
                page.refreshComparison();
        }
    }

    FluidControls.ThinDivider {
        anchors.top: graphTimeRow.bottom
        width: parent.width
        z: 1
        visible: !flickable.atYBeginning
    }

    Flickable {
        id: flickable

        objectName: "meterGraphFlickable"
        anchors.top: graphTimeRow.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        contentWidth: width
        contentHeight: column.height
        ScrollBar.vertical: ScrollBar {
            width: 8
            policy: ScrollBar.AsNeeded
        }

        Column {
            id: column

            width: flickable.width
            spacing: 16

            MeterParameterSelector {
                id: paramSelector

                objectName: "paramSelector"
                x: graphTimeRow.leftPadding
                width: parent.width - graphTimeRow.leftPadding - graphTimeRow.rightPadding
                type: "P"
            }
            FluidControls.DialogLabel {
                id: cmpLabel1

                objectName: "cmpLabel1"
                x: graphTimeRow.leftPadding
                visible: graphTimeRow.comparisonEnabled
                text: qsTr("Данные от %1").arg(Qt.formatDateTime(graphTimeRow.from, "yyyy-MM-dd HH:mm"))
            }
            MetersChart {
                id: chart

                objectName: "meterChart"
                width: column.width
                height: page.chartHeight
                from: graphTimeRow.from
                to: graphTimeRow.to
                intervalType: graphTimeRow.type
                paramType: paramSelector.type
                leftPadding: graphTimeRow.leftPadding
                compact: page.compact
                provider.objects: [page.graphObject]
            }
            FluidControls.DialogLabel {
                id: cmpLabel2

                objectName: "cmpLabel2"
                x: graphTimeRow.leftPadding
                visible: graphTimeRow.comparisonEnabled
                text: qsTr("Данные от %1").arg(Qt.formatDateTime(graphTimeRow.comparisonFrom,
                                                                  "yyyy-MM-dd HH:mm"))
            }
            MetersChart {
                id: comparisonChart

                objectName: "comparisonMeterChart"
                width: column.width
                height: page.chartHeight
                visible: graphTimeRow.comparisonEnabled
                from: graphTimeRow.comparisonFrom
                to: new Date(graphTimeRow.comparisonFrom.getTime()
                             + DateTools.msecTo(graphTimeRow.from, graphTimeRow.to))
                intervalType: graphTimeRow.type
                paramType: paramSelector.type
                leftPadding: graphTimeRow.leftPadding
                compact: page.compact
                provider.objects: [page.graphObject]
            }
        }
    }

    EM.HardMouseScroll {
        anchors.fill: flickable
        flickable: flickable
    }
}
