import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import statistics

// The meter chart of the benchmark: one meter over the leap year 2024 at hourly steps, in a
// 1280 × 800 window, as the meter graph page shows it; the harness sets the meter and calls
// refresh().
ApplicationWindow {
    id: mainWindow

    readonly property alias chart: chart

    width: 1280
    height: 800
    visible: true
    title: "meter year"
    Material.accent: Material.Blue

    MetersChart {
        id: chart

        objectName: "meterChart"
        anchors.fill: parent
        from: new Date(2024, 0, 1)
        to: new Date(2025, 0, 1)
        intervalType: "year"
        paramType: "P"
    }
}
