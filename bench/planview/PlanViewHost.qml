import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import screens

// The plan of the benchmark: the plan screen itself (its zoom area, flickable, canvas and four
// views over the client's models) filling a 1280 × 800 window, with a pan and a zoom that the
// harness starts and stops. The pan moves the flickable's content, the zoom sets the screen's
// scale, as the desktop page's zoom does.
ApplicationWindow {
    id: mainWindow

    property string uid: ""
    readonly property bool loaded: plan.loaded
    property bool panning: false
    property bool zooming: false
    // What the pan and the zoom move, for the harness to see that they did.
    readonly property real contentX: plan.shopFlickable.contentX
    readonly property real canvasScale: plan.shopCanvas.scale

    // The tiles the screen's views have made, all four together.
    function tileCount() {
        const children = plan.shopCanvas.children
        let count = 0
        for (let i = 0; i < children.length; ++i) {
            if (children[i].view)
                count += children[i].view.count
        }
        return count
    }

    width: 1280
    height: 800
    visible: true
    title: "plan view"
    Material.accent: Material.Blue

    FontLoader {
        id: gothamProBold
        source: "qrc:/fonts/GothamPro/GothamProBold.ttf"
    }

    // At scale 1 the content slides across the part's zones and back.
    SequentialAnimation {
        running: mainWindow.panning
        loops: Animation.Infinite
        onStopped: plan.shopFlickable.contentX = 0
        NumberAnimation { target: plan.shopFlickable; property: "contentX"; from: 0; to: 1600; duration: 2500 }
        NumberAnimation { target: plan.shopFlickable; property: "contentX"; from: 1600; to: 0; duration: 2500 }
    }
    // From the whole canvas in view to scale 1 and back.
    SequentialAnimation {
        running: mainWindow.zooming
        loops: Animation.Infinite
        onStopped: plan.shopScale = 1
        NumberAnimation { target: plan; property: "shopScale"; from: plan.minimumScale; to: 1; duration: 2500 }
        NumberAnimation { target: plan; property: "shopScale"; from: 1; to: plan.minimumScale; duration: 2500 }
    }

    ShopScreen {
        id: plan

        anchors.fill: parent
        uid: mainWindow.uid
    }
}
