pragma Singleton
import QtQuick
import QtQuick.Controls.Material

// The colour of every fault kind, the same wherever the statistics screens draw one. Kinds
// beyond the named ones take a spare colour, so a code the server adds later still gets one.
QtObject {
    readonly property list<color> pregeneratedColors: [
        Material.color(Material.Cyan, Material.Shade700),
        Material.color(Material.DeepOrange, Material.Shade700),
        Material.color(Material.DeepPurple, Material.Shade700),
        Material.color(Material.Brown, Material.Shade700),
        Material.color(Material.Blue, Material.Shade700),
        Material.color(Material.Cyan, Material.Shade400),
        Material.color(Material.DeepOrange, Material.Shade400),
        Material.color(Material.DeepPurple, Material.Shade400),
        Material.color(Material.Brown, Material.Shade400),
        Material.color(Material.Blue, Material.Shade400),
        Material.color(Material.Cyan, Material.Shade900),
        Material.color(Material.DeepOrange, Material.Shade900),
        Material.color(Material.DeepPurple, Material.Shade900),
        Material.color(Material.Brown, Material.Shade900),
        Material.color(Material.Blue, Material.Shade900)
    ]

    // The colour of fault code `fault` in the Material theme `theme`; only power loss
    // depends on the theme.
    function color(fault, theme) {
        switch (fault) {
        case 0: return Material.color(Material.Green, Material.Shade700)
        case 1: return Material.color(Material.Orange, Material.Shade700)
        case 2: return theme === Material.Light ? Material.color(Material.Grey, Material.ShadeA100)
                                                : Material.color(Material.Grey, Material.Shade100)
        case 3: return Material.color(Material.Red, Material.Shade700)
        case 4: return Material.color(Material.Purple, Material.Shade500)
        case 5: return Material.color(Material.Red, Material.Shade100)
        case 6: return Material.color(Material.Red, Material.Shade400)
        }
        // 6 is the last named kind (duplicate address).
        return pregeneratedColors[Math.abs(fault - 6) % pregeneratedColors.length]
    }

    function asArray(count, theme) {
        const colors = []
        for (let fault = 0; fault < count; ++fault)
            colors.push(color(fault, theme))
        return colors
    }
}
