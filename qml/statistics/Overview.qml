import QtQuick
import QtQuick.Controls as QC2
import VuraroduRozovedo as EM
import StatisticsInfoProvider 1.0

// The overview tab: six summary columns in a grid of two columns, one in a narrow window,
// scrolling vertically. It has no range of its own; the page's hidden time row still tells it
// when to reload (the refresh action, a reconnection).
QC2.Pane {
    id: tab

    property var timeRow: null
    readonly property bool mobileAspect: QC2.ApplicationWindow.window?.mobileAspect ?? false
    readonly property alias flickable: flickable
    readonly property alias flow: flow
    readonly property alias infoColumn: infoColumn
    readonly property alias sensorsColumn: sensorsColumn
    readonly property alias lightsDistributionColumn: lightsDistributionColumn
    readonly property alias metersColumn: metersColumn
    readonly property alias schedulesColumn: schedulesColumn
    readonly property alias avgDayPowerColumn: avgDayPowerColumn

    // Reloads the server's data; nothing while the tab is hidden.
    function refresh() {
        if (!visible)
            return;
        StatisticsInfoProvider.refresh();
        avgDayPowerColumn.refresh();
        lightsDistributionColumn.refresh();
    }

    topPadding: 16
    bottomPadding: 0
    leftPadding: 0
    rightPadding: 0

    onVisibleChanged: refresh()
    Component.onCompleted: refresh()

    Connections {
        target: tab.timeRow
        function onDateChanged(from, to) { tab.refresh(); }
    }

    Flickable {
        id: flickable

        objectName: "overviewFlickable"
        anchors.fill: parent
        contentWidth: width
        contentHeight: flow.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        clip: true
        QC2.ScrollBar.vertical: scrollBar

        Grid {
            id: flow

            readonly property real cellWidth: columns === 1 ? width : (width - columnSpacing) / 2

            objectName: "overviewGrid"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            columns: tab.mobileAspect ? 1 : 2
            rowSpacing: 16
            columnSpacing: 24

            InfoColumn {
                id: infoColumn

                objectName: "infoColumn"
                width: flow.cellWidth
            }
            SensorsColumn {
                id: sensorsColumn

                objectName: "sensorsColumn"
                width: flow.cellWidth
                height: flow.columns === 1 ? implicitHeight
                                           : Math.max(implicitHeight, infoColumn.height)
            }
            LightsDistributionColumn {
                id: lightsDistributionColumn

                objectName: "lightsDistributionColumn"
                width: flow.cellWidth
            }
            MetersColumn {
                id: metersColumn

                objectName: "metersColumn"
                width: flow.cellWidth
                height: flow.columns === 1 ? implicitHeight
                                           : Math.max(implicitHeight, lightsDistributionColumn.height)
            }
            SchedulesColumn {
                id: schedulesColumn

                objectName: "schedulesColumn"
                width: flow.cellWidth
                height: flow.columns === 1 ? implicitHeight
                                           : Math.max(implicitHeight, avgDayPowerColumn.height)
            }
            AvgDayPowerColumn {
                id: avgDayPowerColumn

                objectName: "avgDayPowerColumn"
                width: flow.cellWidth
            }
        }
    }

    EM.HardMouseScroll {
        flickable: flickable
        scrollbar: scrollBar
    }

    QC2.ScrollBar {
        id: scrollBar

        parent: tab
        x: tab.width - width
        y: 0
        width: 8
        height: tab.height
        policy: QC2.ScrollBar.AsNeeded
    }
}
