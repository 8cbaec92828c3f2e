import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material

// The main window: a page stack whose current page's bar is the window's header.
Controls.ApplicationWindow {
    id: window

    property alias pageStack: stack
    property alias initialPage: stack.initialItem
    readonly property Item appBar: stack.currentAppBar

    header: appBar
    onAppBarChanged: {
        if (appBar)
            appBar.visible = true
    }

    PageStack {
        id: stack
        anchors.fill: parent
    }
}
