import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import statistics 1.0

// A window of the client for the device charts tab's screen test: the statistics page's time
// row (with its hour and comparison controls, as the page shows them on this tab) above the
// tab, which the page hands the row.
ApplicationWindow {
    id: mainWindow

    property bool mobileAspect: width < 960
    readonly property alias timeRow: timeRow
    readonly property alias devicesTab: devicesTab

    width: 1280
    height: 800
    visible: true
    title: "Devices"
    Material.accent: Material.Blue

    TimeRow {
        id: timeRow

        objectName: "timeRow"
        width: parent.width
        hourVisible: true
        comparisonVisible: true
    }

    Devices {
        id: devicesTab

        objectName: "devicesTab"
        anchors.top: timeRow.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        timeRow: timeRow
        Component.onCompleted: refresh()
    }
}
