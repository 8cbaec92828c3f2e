pragma Singleton
import QtQuick
import QtQuick.Controls.Material

// The Material palette colours of ports and port rows, looked up once: a lookup in a port's
// own binding would give each port of a canvas a style object of its own.
QtObject {
    readonly property color inputConnected: Material.color(Material.Green, Material.Shade500)
    readonly property color inputFree: Material.color(Material.Green, Material.Shade100)
    readonly property color outputConnected: Material.color(Material.Orange, Material.Shade500)
    readonly property color outputFree: Material.color(Material.Orange, Material.Shade100)
    readonly property color voidRing: Material.color(Material.DeepPurple, Material.Shade500)
    readonly property color requiredRing: Material.color(Material.Red, Material.Shade500)
    // By the data types a port takes or gives.
    readonly property color anyType: Material.color(Material.Grey, Material.Shade200)
    readonly property color doubleType: Material.color(Material.Blue, Material.Shade200)
    readonly property color integerType: Material.color(Material.Blue, Material.Shade100)
    readonly property color boolType: Material.color(Material.Orange, Material.Shade100)
    readonly property color stringType: Material.color(Material.Yellow, Material.Shade300)
    readonly property color listType: Material.color(Material.DeepPurple, Material.Shade100)
    readonly property color entityType: Material.color(Material.Teal, Material.Shade100)
}
