pragma Singleton
import QtQuick

// Loads Roboto from the resources; the main window takes its family from regularFamily.
QtObject {
    readonly property string regularFamily: regular.name
    readonly property string mediumFamily: medium.name
    readonly property string boldFamily: bold.name

    property FontLoader regular: FontLoader { source: Qt.resolvedUrl("Roboto-Regular.ttf") }
    property FontLoader medium: FontLoader { source: Qt.resolvedUrl("Roboto-Medium.ttf") }
    property FontLoader bold: FontLoader { source: Qt.resolvedUrl("Roboto-Bold.ttf") }
}
