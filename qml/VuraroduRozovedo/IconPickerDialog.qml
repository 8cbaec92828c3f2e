import QtQuick
import QtQuick.Controls as Controls
import Fluid.Core as FluidCore

// An empty pop-up with the colour pop-up's placement, for an icon choice still to come: nothing
// in it calls the callback.
Controls.Popup {
    id: popup

    property var onSelectedCallback: function() {}

    function pickIcon(item, offsetX, offsetY, callback) {
        onSelectedCallback = callback;
        const area = parent;
        if (area && item) {
            const point = item.mapToItem(area, offsetX || 0, offsetY || 0);
            x = point.x + width > area.width ? area.width - width : point.x;
            y = point.y + height > area.height ? area.height - height : point.y;
        } else if (area) {
            x = Math.floor((area.width - width) / 2);
            y = Math.floor((area.height - height) / 2);
        }
        open();
    }

    parent: Controls.Overlay.overlay
    implicitWidth: 48 * 6 + leftPadding + rightPadding
    width: parent ? Math.min(implicitWidth, parent.width - 2 * FluidCore.Device.gridUnit) : implicitWidth
    height: parent ? Math.min(implicitHeight, parent.height - FluidCore.Device.gridUnit) : implicitHeight
    x: parent ? Math.floor((parent.width - width) / 2) : 0
    y: parent ? Math.floor((parent.height - height) / 2) : 0
    modal: true
    dim: false
}
