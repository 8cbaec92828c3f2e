import QtQuick
import QtQuick.Controls as Controls

// Qt's own file dialog (the picture and archive pickers) writes the root of the file system as
// "/" in its breadcrumb, where the client's saving dialog and the desktop's file managers say
// "Компьютер". The bar makes its crumbs anew at every change of folder and takes no delegate
// of ours once made, so each breadcrumb bar that shows in the window's overlay has its root
// crumb named again after each change.
Item {
    id: namer

    readonly property Item overlay: Controls.Overlay.overlay
    readonly property string rootName: qsTr("Компьютер")
    // The bars already followed, so that each is followed once.
    property var bars: []

    function nameRoot(bar) {
        for (let i = 0; i < bar.count; ++i) {
            const crumb = bar.itemAt(i)
            if (crumb && crumb.folderName === "/")
                crumb.text = namer.rootName
        }
    }

    function isBreadcrumbBar(item) {
        return item.buttonDelegate !== undefined && item.separatorDelegate !== undefined
                && item.upButton !== undefined
    }

    function follow(item, depth) {
        if (!item || depth > 4)
            return
        if (isBreadcrumbBar(item)) {
            if (namer.bars.indexOf(item) < 0) {
                namer.bars.push(item)
                // After the bar's own handler, which was connected when the bar was made.
                item.countChanged.connect(() => namer.nameRoot(item))
                if (item.dialog)
                    item.dialog.currentFolderChanged.connect(() => namer.nameRoot(item))
            }
            nameRoot(item)
            return
        }
        const children = item.children
        for (let i = 0; i < children.length; ++i)
            follow(children[i], depth + 1)
    }

    Connections {
        target: namer.overlay
        function onChildrenChanged() {
            const shown = namer.overlay.children
            for (let i = 0; i < shown.length; ++i)
                namer.follow(shown[i], 0)
        }
    }
}
