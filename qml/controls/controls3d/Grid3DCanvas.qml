import QtQuick
import controls 1.0

// The 4096-pixel tile canvas of the 3D editing controls: the plan canvas of module controls
// (tinted background, tiled grid picture, common tile layer, the selection over its tile
// views and the confirmed removal), under the names the 3D controls use.
GridCanvas {
    id: canvas

    // Recounts the selection over all views and sets the edit and remove flags.
    function onSelectedChanged() {
        countSelection()
    }
}
