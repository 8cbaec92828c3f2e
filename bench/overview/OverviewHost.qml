import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import statistics

// The window of the benchmark: no column, the overview's light distribution column or its
// meters column, each over the client's own devicesListModel, as the harness asks.
ApplicationWindow {
    id: mainWindow

    property string mode: ""
    readonly property Item lights: lightsLoader.item
    readonly property Item meters: metersLoader.item
    readonly property int meterBlocks: meters ? meters.metersRepeater.count : 0

    width: 1280
    height: 800
    visible: true
    title: "overview columns"
    Material.accent: Material.Blue

    Row {
        x: 16
        y: 16
        spacing: 16

        Loader {
            id: lightsLoader

            active: mainWindow.mode === "lights"
            sourceComponent: LightsDistributionColumn { width: 600 }
        }
        Loader {
            id: metersLoader

            active: mainWindow.mode === "meters"
            sourceComponent: MetersColumn { width: 600 }
        }
    }
}
