import QtQuick

// One resize handle's picture, 24 × 24 whatever the handle's size; turned for the top and
// bottom edges.
Item {
    id: canvas

    property bool vertical: false

    Image {
        id: picture
        objectName: "handlePicture"

        anchors.centerIn: parent
        width: 24
        height: 24
        fillMode: Image.Stretch
        source: "qrc:/images/tile_handle.svg"
        rotation: canvas.vertical ? 90 : 0
        // Rasterised large and scaled down, so it stays sharp on dense screens.
        sourceSize: Qt.size(Math.ceil(64 * Screen.devicePixelRatio),
                            Math.ceil(64 * Screen.devicePixelRatio))
        cache: true
    }
}
