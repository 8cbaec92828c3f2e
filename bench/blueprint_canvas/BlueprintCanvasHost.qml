import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import blueprints

// The window of the benchmark: either the editor's canvas or the plain one on the same
// blueprint at scale 0.5; the harness drags the hub tile with the mouse.
ApplicationWindow {
    id: mainWindow

    property string mode: ""
    property string uid: ""
    property int hubRow: 0
    readonly property Item display: loader.item
    readonly property int tileCount: display && display.nodesView.view ? display.nodesView.view.count : 0
    readonly property int curveCount: display ? display.connectionsRepeater.count : 0
    // The curves that found both their tiles.
    function visibleCurves() {
        let shown = 0;
        for (let i = 0; i < curveCount; ++i) {
            const curve = display.connectionsRepeater.itemAt(i);
            if (curve && curve.visible)
                ++shown;
        }
        return shown;
    }
    readonly property Item hub: tileCount > hubRow ? display.tileAt(hubRow) : null

    width: 1280
    height: 800
    visible: true
    title: "blueprint canvas"
    Material.accent: Material.Blue

    property QtObject snackbar: QtObject {
        function open(text) { console.warn(text); }
    }

    Item {
        anchors.fill: parent
        clip: true

        Loader {
            id: loader

            scale: 0.5
            transformOrigin: Item.TopLeft
            sourceComponent: mainWindow.mode === "editor" ? editorCanvas
                           : mainWindow.mode === "plain" ? plainCanvas : null
        }
    }

    Component {
        id: editorCanvas
        BlueprintDisplay { uid: mainWindow.uid }
    }
    Component {
        id: plainCanvas
        PlainCanvas { uid: mainWindow.uid }
    }
}
