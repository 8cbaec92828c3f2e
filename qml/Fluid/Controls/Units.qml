pragma Singleton
import QtQuick

QtObject {
    readonly property int smallSpacing: 8
    readonly property int mediumSpacing: 12
    readonly property int largeSpacing: 16
    readonly property int shortDuration: 100
    readonly property int mediumDuration: 200
    readonly property int longDuration: 300
    readonly property int iconSizeSmall: 16
    readonly property int iconSizeMedium: 24
    readonly property int iconSizeLarge: 48
}
