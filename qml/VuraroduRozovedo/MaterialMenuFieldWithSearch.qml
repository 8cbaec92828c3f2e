import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtQml.Models
import Fluid.Controls as FluidControls
import Fluid.Core as FluidCore
import VuraroduRozovedo

// The menu field for long lists: the list opens in a centred modal window with a title above
// and a search field below it, which narrows the list to the entries whose text contains the
// typed text literally, in any case. Closing the window clears the search.
MenuField {
    id: field

    property string dialogTitle: label
    property var itemSearchText: function(model) {
        return field.extractText(model, model.modelData !== undefined);
    }
    readonly property string searchText: popupFooterItem ? popupFooterItem.searchField.text : ""
    readonly property alias scrollFix: scrollFix

    signal filterChanged(string text)

    function applySearch(text) {
        filterChanged(text);
        if (searchGroup.count > 0)
            searchGroup.remove(0, searchGroup.count);
        const items = delegateModel.items;
        // The keys' current row: the first entry found, or the chosen one again without a
        // search.
        Qt.callLater(field.resetCurrent);
        if (items.count === 0 || text === "")
            return;
        const pattern = new RegExp(text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&"), "i");
        for (let i = 0; i < items.count; ++i) {
            if (pattern.test(String(itemSearchText(items.get(i).model))))
                items.addGroups(i, 1, ["search"]);
        }
    }

    function resetCurrent() {
        if (!popup.visible)
            return;
        list.currentIndex = searchText !== "" ? (list.count > 0 ? 0 : -1) : selectedIndex;
        if (list.currentIndex >= 0)
            list.positionViewAtIndex(list.currentIndex, ListView.Contain);
    }

    delegateModel.groups: [
        DelegateModelGroup {
            id: searchGroup

            name: "search"
            includeByDefault: false
        }
    ]

    popup.parent: Controls.Overlay.overlay
    popup.modal: true
    popup.focus: true
    popup.width: popup.parent ? Math.min(480, popup.parent.width - 2 * FluidCore.Device.gridUnit) : 480
    popup.height: popup.parent ? Math.min(popup.implicitHeight, popup.parent.height - FluidCore.Device.gridUnit)
                               : Math.min(popup.implicitHeight, 200)
    popup.x: popup.parent ? Math.floor((popup.parent.width - popup.width) / 2) : 0
    popup.y: popup.parent ? Math.floor((popup.parent.height - popup.height) / 2) : 0
    popup.closePolicy: Controls.Popup.CloseOnPressOutside | Controls.Popup.CloseOnEscape

    popupHeader: Item {
        implicitHeight: Math.max(48, titleRow.implicitHeight)
        z: 2

        Item {
            id: titleRow

            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: title.implicitHeight

            FluidControls.HeadlineLabel {
                id: title

                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                text: field.dialogTitle
                elide: Text.ElideRight
            }
        }

        FluidControls.ThinDivider {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            visible: !field.list.atYBeginning
        }
    }

    popupFooter: Item {
        readonly property alias searchField: searchField

        implicitHeight: searchField.height + 12
        z: 2

        FluidControls.ThinDivider {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            visible: !field.list.atYEnd
        }

        SearchField {
            id: searchField

            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 8
            MaterialStyle.containerStyle: MaterialStyle.Outlined
            onTextChanged: field.applySearch(text)
        }

        Component.onCompleted: field.delegateModel.filterOnGroup
                               = Qt.binding(function() { return field.searchText !== "" ? "search" : "items"; })
    }

    Connections {
        target: field.popup

        function onClosed() {
            const footer = field.popupFooterItem;
            if (!footer)
                return;
            footer.searchField.focus = false;
            footer.searchField.text = "";
        }
    }

    HardMouseScroll {
        id: scrollFix

        parent: field.list
        flickable: field.list
        scrollbar: field.scrollbar
    }
}
