import QtQuick
import Fluid.Controls as FluidControls
import controls 1.0
import mainView 1.0

// Stands in the navigator's table for a page whose file the program does not contain yet:
// it names the missing page and takes every property that callers pass to the pages, so
// navigation to it behaves as to the real page.
FluidControls.Page {
    id: root

    // The type of the page it stands for.
    property string pageType
    property var uid
    property var showSchedule
    property var graphObject
    property var period
    property var initialDate
    property var model

    title: pageType

    TarvikSidebarActions {
        page: root
    }

    PlaceholderControl {
        objectName: "pagePlaceholder"
        title: root.pageType
        text: qsTr("Эта страница появится в следующей версии программы")
        button.visible: false
    }
}
