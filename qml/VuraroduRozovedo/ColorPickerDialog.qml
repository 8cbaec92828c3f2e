import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Core as FluidCore
import VuraroduRozovedo

// The colour picker in a pop-up beside a button, kept inside the window; the picked colour
// goes to the callback given to pickColor.
Controls.Popup {
    id: popup

    property color color: "black"
    property var onSelectedCallback: function(color) {}
    readonly property alias picker: picker

    // Places the pop-up at the point (offsetX, offsetY) of item, moved back inside the window
    // where it would stick out; centred without an item.
    function place(item, offsetX, offsetY) {
        const area = parent;
        if (!area)
            return;
        if (item) {
            const point = item.mapToItem(area, offsetX || 0, offsetY || 0);
            x = point.x + width > area.width ? area.width - width : point.x;
            y = point.y + height > area.height ? area.height - height : point.y;
        } else {
            x = Math.floor((area.width - width) / 2);
            y = Math.floor((area.height - height) / 2);
        }
    }

    function pickColor(item, offsetX, offsetY, callback) {
        picker.state = "color";
        picker.selectedColor = -1;
        picker.selectedShade = -1;
        onSelectedCallback = callback;
        place(item, offsetX, offsetY);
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

    contentItem: ColorPicker {
        id: picker

        width: popup.availableWidth
        onColorSelected: color => {
            popup.color = color;
            popup.close();
            if (typeof popup.onSelectedCallback === "function")
                popup.onSelectedCallback(color);
        }
    }
}
