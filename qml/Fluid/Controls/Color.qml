pragma Singleton
import QtQuick

QtObject {
    // The colour with the given opacity.
    function transparent(color, alpha) {
        const c = Qt.darker(color, 1)
        return Qt.rgba(c.r, c.g, c.b, alpha)
    }

    // Whether light text reads better on the colour (perceived brightness below 70 %).
    function isDarkColor(color) {
        const c = Qt.darker(color, 1)
        const darkness = 1 - (0.299 * c.r + 0.587 * c.g + 0.114 * c.b)
        return c.a > 0 && darkness >= 0.3
    }
}
