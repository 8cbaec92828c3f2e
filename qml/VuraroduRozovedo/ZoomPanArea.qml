import QtQuick

// Pinch and wheel zoom of a Flickable's content (its content size is the zoom level) and pinch
// pan. The hosts scale what they draw by the content width over their unscaled width.
PinchArea {
    id: area

    property Flickable flickable
    property real minimumWidth: 100
    property real minimumHeight: 100
    property real maximumWidth: Number.POSITIVE_INFINITY
    property real maximumHeight: Number.POSITIVE_INFINITY
    property real mouseZoomStep: 0.1

    function clampContentPosition() {
        flickable.contentX = Math.max(0, Math.min(flickable.contentX, flickable.contentWidth - flickable.width));
        flickable.contentY = Math.max(0, Math.min(flickable.contentY, flickable.contentHeight - flickable.height));
    }

    // A step that would reach a maximum is dropped whole, so the content never gets there.
    function zoom(center, scale) {
        let w = Math.round(flickable.contentWidth * scale);
        let h = Math.round(flickable.contentHeight * scale);
        w = Math.min(Math.max(w, minimumWidth), maximumWidth);
        h = Math.min(Math.max(h, minimumHeight), maximumHeight);
        if (w < maximumWidth && h < maximumHeight) {
            flickable.resizeContent(w, h, center);
            clampContentPosition();
        }
        return true;
    }

    function pan(center, previousCenter) {
        flickable.contentX += previousCenter.x - center.x;
        flickable.contentY += previousCenter.y - center.y;
        clampContentPosition();
        flickable.flick(center.x - previousCenter.x, center.y - previousCenter.y);
        return true;
    }

    onPinchUpdated: pinch => {
        const center = Qt.point(pinch.center.x + flickable.contentX, pinch.center.y + flickable.contentY);
        zoom(center, pinch.scale / pinch.previousScale);
        pan(pinch.center, pinch.previousCenter);
    }

    MouseArea {
        parent: area.flickable ? area.flickable.contentItem : area
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        enabled: area.enabled
        onWheel: wheel => {
            wheel.accepted = area.zoom(Qt.point(wheel.x, wheel.y),
                                       wheel.angleDelta.y > 0 ? 1 + area.mouseZoomStep
                                                              : 1 - area.mouseZoomStep);
        }
    }
}
