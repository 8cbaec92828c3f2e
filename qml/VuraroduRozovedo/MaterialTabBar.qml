import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls as Controls
import QtQuick.Controls.Material

// A tab bar without a background of its own, for app bars and dialog headers; with fixed
// set its TabButtons share its width equally. It only announces close requests.
Controls.TabBar {
    id: control

    property bool fixed: false
    // The tab whose page is shown, where a page may keep the operator on it (unsaved edits):
    // the underline marks it, not the tab just pressed, until the page has changed. -1: the
    // underline follows currentIndex.
    property int shownIndex: -1

    signal removePressed(int index)

    Material.background: "transparent"

    // Material's own list, but for the index its highlight follows.
    contentItem: ListView {
        objectName: "tabBarList"
        model: control.contentModel
        currentIndex: control.shownIndex >= 0 ? control.shownIndex : control.currentIndex

        spacing: control.spacing
        orientation: ListView.Horizontal
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.AutoFlickIfNeeded
        snapMode: ListView.SnapToItem

        highlightMoveDuration: 250
        highlightResizeDuration: 0
        highlightFollowsCurrentItem: true
        highlightRangeMode: ListView.ApplyRange
        preferredHighlightBegin: 48
        preferredHighlightEnd: width - 48

        highlight: Item {
            objectName: "tabBarUnderline"
            z: 2
            Rectangle {
                height: 2
                width: parent.width
                y: control.position === T.TabBar.Footer ? 0 : parent.height - height
                color: control.Material.accentColor
            }
        }
    }
}
