import QtQuick
import QtQuick.Controls.Material
import QtTest
import statistics 1.0

// The colours of the fault kinds: every named code, the spare palette for the others and the
// one colour that depends on the theme.
TestCase {
    name: "DeviceFaultColors"

    function shade(colour, level) {
        return Material.color(colour, level)
    }

    function test_color_data() {
        return [
            { tag: "0 normal operation", fault: 0, colour: Material.Green, level: Material.Shade700 },
            { tag: "1 communication", fault: 1, colour: Material.Orange, level: Material.Shade700 },
            { tag: "3 device", fault: 3, colour: Material.Red, level: Material.Shade700 },
            { tag: "4 power usage", fault: 4, colour: Material.Purple, level: Material.Shade500 },
            { tag: "5 configuration", fault: 5, colour: Material.Red, level: Material.Shade100 },
            { tag: "6 duplicate address", fault: 6, colour: Material.Red, level: Material.Shade400 },
            { tag: "7 no gateway", fault: 7, colour: Material.DeepOrange, level: Material.Shade700 },
            { tag: "8 corrupt data", fault: 8, colour: Material.DeepPurple, level: Material.Shade700 },
            { tag: "9 gateway disconnected", fault: 9, colour: Material.Brown, level: Material.Shade700 },
            { tag: "10 authentication", fault: 10, colour: Material.Blue, level: Material.Shade700 },
            { tag: "11", fault: 11, colour: Material.Cyan, level: Material.Shade400 },
            { tag: "20, last spare", fault: 20, colour: Material.Blue, level: Material.Shade900 },
            { tag: "21, spare palette wraps", fault: 21, colour: Material.Cyan, level: Material.Shade700 },
            { tag: "-1", fault: -1, colour: Material.DeepPurple, level: Material.Shade400 },
        ]
    }
    function test_color(data) {
        const expected = shade(data.colour, data.level)
        compare(String(DeviceFaultColors.color(data.fault, Material.Light)), String(expected))
        compare(String(DeviceFaultColors.color(data.fault, Material.Dark)), String(expected),
                "the same in the dark theme")
    }

    function test_powerLossFollowsTheTheme() {
        const light = DeviceFaultColors.color(2, Material.Light)
        const dark = DeviceFaultColors.color(2, Material.Dark)
        compare(String(light), String(shade(Material.Grey, Material.ShadeA100)))
        compare(String(dark), String(shade(Material.Grey, Material.Shade100)))
        verify(String(light) !== String(dark), "light " + light + ", dark " + dark)
    }

    function test_pregeneratedColors() {
        const colours = [Material.Cyan, Material.DeepOrange, Material.DeepPurple, Material.Brown,
                         Material.Blue]
        const levels = [Material.Shade700, Material.Shade400, Material.Shade900]
        const palette = DeviceFaultColors.pregeneratedColors
        compare(palette.length, 15)
        for (let i = 0; i < 15; ++i)
            compare(String(palette[i]), String(shade(colours[i % 5], levels[Math.floor(i / 5)])), i)
    }

    function test_asArray_data() {
        return [
            { tag: "none", count: 0, length: 0 },
            { tag: "negative", count: -3, length: 0 },
            { tag: "one", count: 1, length: 1 },
            { tag: "all known and one more", count: 12, length: 12 },
        ]
    }
    function test_asArray(data) {
        const colours = DeviceFaultColors.asArray(data.count, Material.Dark)
        compare(colours.length, data.length)
        for (let i = 0; i < colours.length; ++i)
            compare(String(colours[i]), String(DeviceFaultColors.color(i, Material.Dark)), i)
    }
}
