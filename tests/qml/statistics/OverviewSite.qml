import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import statistics 1.0

// A window of the client for the overview tab's screen test: the statistics page's time row,
// hidden as the page hides it on this tab, and the tab, which the page hands the row.
ApplicationWindow {
    id: mainWindow

    property bool mobileAspect: width < 960
    readonly property alias timeRow: timeRow
    readonly property alias overviewTab: overviewTab

    width: 1280
    height: 800
    visible: true
    title: "Overview"
    Material.accent: Material.Blue

    TimeRow {
        id: timeRow

        objectName: "timeRow"
        visible: false
        width: parent.width
    }

    Overview {
        id: overviewTab

        objectName: "overviewTab"
        anchors.fill: parent
        timeRow: timeRow
    }
}
