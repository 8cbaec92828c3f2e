import QtQuick
import QtQuick.Layouts
import QtQml.Models
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM

// The searchable drop-down of the Material icon set. `selectedIcon` (an icon name such as
// "action/lock_outline", "" for none) is both the stored name it starts from and the choice it
// reports; a name missing from the list leaves the field's text empty but still shows the icon.
EM.MenuFieldWithSearch {
    id: picker

    function findIcon() {
        select("icon", selectedIcon);
    }

    model: EM.MaterialIconsListModel
    label: qsTr("Иконка")
    textRole: "text"
    iconSourceRole: "icon"
    Layout.fillWidth: true
    // The category is searched as well as the name; the "no icon" row has nothing to match.
    itemSearchText: function(model) { return model.icon; }
    leftPadding: selectedIcon !== "" ? 12 + 24 + 16 : 16

    onSelectedIconChanged: findIcon()
    Component.onCompleted: findIcon()

    delegate: FluidControls.ListItem {
        width: ListView.view ? ListView.view.width : implicitWidth
        text: model.text
        subText: model.icon
        icon.source: FluidControls.Utils.iconUrl(model.icon)
        highlighted: DelegateModel.itemsIndex === picker.selectedIndex
        onClicked: {
            picker.selectedIcon = model.icon;
            picker.selectedIndex = DelegateModel.itemsIndex;
            picker.popup.close();
        }
    }

    FluidControls.Icon {
        objectName: "selectedIconImage"
        x: picker.background.x + 12
        anchors.verticalCenter: picker.background.verticalCenter
        size: 24
        source: FluidControls.Utils.iconUrl(picker.selectedIcon)
        visible: picker.selectedIcon !== ""
    }
}
