import QtQuick
import QtQuick.Controls as Controls

// A page of a PageStack with its own bar, which the window shows while the page is current.
Controls.Page {
    id: page

    property alias actions: bar.actions
    property alias leftAction: bar.leftAction
    property alias appBar: bar
    property alias maxActionCount: bar.maxActionCount
    readonly property bool canGoBack: Controls.StackView.view !== null
                                     && Controls.StackView.view.depth > 1
                                     && Controls.StackView.index > 0

    // The page is removed from its stack (with whatever was pushed above it).
    function pop() {
        const view = Controls.StackView.view
        if (!view || !canGoBack)
            return false
        view.pop(view.get(Controls.StackView.index - 1))
        return true
    }

    AppBar {
        id: bar
        title: page.title
        visible: false
    }
}
