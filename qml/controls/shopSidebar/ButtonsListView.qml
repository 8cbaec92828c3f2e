import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls 1.1 as FluidControls
import SortFilterProxyModel 0.2
import scripts 1.0

// The "Buttons" tab of the sidebar, in two modes. With editing and selection on, a row marks
// the button's selection on the plan and a release asks to select or deselect it; otherwise
// the list is a control panel: a row is marked while its button is on and a release switches
// it. With the null plan part the buttons of every part are listed.
SidebarListView {
    id: root
    objectName: "buttonsListView"

    signal buttonSelected(string uid, bool selected)
    signal addButtonClicked()
    signal editButtonClicked(string uid)

    title: qsTr("Кнопки")
    icon: FluidControls.Utils.iconUrl("av/fiber_manual_record")
    rowMenu: buttonMenu
    clip: false
    Layout.fillWidth: false
    Layout.fillHeight: false
    implicitHeight: contentHeight
    onAddClicked: addButtonClicked()

    model: SortFilterProxyModel {
        id: buttonsProxyModel
        sourceModel: buttonsListModel
        filters: RegExpFilter {
            roleName: "partUid"
            syntax: RegExpFilter.FixedString
            pattern: root.partUid === Uid.nullUid() ? "" : root.partUid
        }
        sortRoleName: "name"
        sortCaseSensitivity: Qt.CaseInsensitive
    }

    delegate: SidebarListRow {
        id: row

        required property var model

        objectName: "buttonRow"
        width: root.width
        text: model.name
        subText: model.toggle && model.state === 1 ? qsTr("Активирована") : ""
        marked: root.editingEnabled ? root.selectedSet.has(model.uid) : model.state === 1
        showCheck: marked && root.editingEnabled
        fill: model.state === 1 ? model.onColor : model.offColor
        showMenuButton: root.editingEnabled
        // The mark of edit mode takes the accent colour; in control mode the circle always
        // shows the button's own on or off colour.
        circle.color: root.editingEnabled && marked
                      ? (Material.theme === Material.Light ? Material.accentColor
                                                           : Material.switchCheckedHandleColor)
                      : fill
        onReleased: {
            if (!root.editingEnabled || !root.selectionEnabled)
                buttonsListModel.setButtonState(model.uid, model.state === 1 ? 0 : 1)
            else
                root.buttonSelected(model.uid, !marked)
        }
        onMenuClicked: button => root.openRowMenu(button, model)
    }

    Menu {
        id: buttonMenu
        objectName: "buttonMenu"

        property var model: null

        MenuItem {
            objectName: "editEntry"
            text: qsTr("Редактировать...")
            onTriggered: root.editButtonClicked(buttonMenu.model.uid)
        }
        MenuItem {
            objectName: "removeEntry"
            text: qsTr("Удалить")
            onTriggered: {
                const uid = buttonMenu.model.uid
                root.confirmRemove(qsTr("Удалить кнопку '%1'?").arg(buttonMenu.model.name),
                                   () => buttonsListModel.removeButtons([uid]))
            }
        }
    }
}
