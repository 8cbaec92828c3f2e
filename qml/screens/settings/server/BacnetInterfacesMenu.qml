import QtQuick
import VuraroduRozovedo as EM

// Choice of the server's network interface (an IPv4 address) that the BACnet server listens
// on. A stored address the server no longer has is listed after the available ones and stays
// selected, so that opening the page never replaces it behind the user's back; with none stored
// and no empty row, no address is selected.
EM.MenuField {
    id: menu

    // Empty for the empty row or no selection.
    readonly property string selectedInterface: selectedIndex < 0 || (allowEmpty && selectedIndex === 0)
                                                ? "" : selectedText
    property string initialInterface: ""
    property string emptyInterfaceName: qsTr("Авто")
    property bool allowEmpty: true
    property var allInterfaces: []

    function rebuild() {
        const rows = [];
        const all = allInterfaces ? Array.from(allInterfaces) : [];
        for (let i = 0; i < all.length; ++i)
            rows.push(String(all[i]));
        if (initialInterface !== "" && rows.indexOf(initialInterface) < 0)
            rows.push(initialInterface);
        if (allowEmpty)
            rows.unshift(emptyInterfaceName);
        // Rows are overwritten in place: an interface that vanished keeps its row (and a
        // selection on it) until the menu is made anew.
        for (let i = 0; i < rows.length; ++i) {
            // Every row carries its address beside its text: a list model of one role hands
            // its delegates the bare value, which the menu's text lookup does not take.
            const address = allowEmpty && i === 0 ? "" : rows[i];
            if (i < interfacesModel.count) {
                interfacesModel.setProperty(i, "text", rows[i]);
                interfacesModel.setProperty(i, "address", address);
            } else {
                interfacesModel.append({ "text": rows[i], "address": address });
            }
        }
        if (!interfacesModel.applyInitial)
            return;
        if (initialInterface === "") {
            // None stored: the empty row where there is one; else no choice at all, so that
            // no address the user never picked becomes the setting.
            selectedIndex = allowEmpty ? 0 : -1;
            if (!allowEmpty)
                selectedText = "";
            return;
        }
        for (let i = 0; i < interfacesModel.count; ++i) {
            if (interfacesModel.get(i).text === initialInterface) {
                if (selectedIndex < 0 || selectedIndex >= interfacesModel.count
                        || interfacesModel.get(selectedIndex).text !== initialInterface)
                    selectedIndex = i;
                break;
            }
        }
        if (selectedIndex >= 0 && selectedIndex < interfacesModel.count
                && interfacesModel.get(selectedIndex).text === initialInterface)
            interfacesModel.applyInitial = false;
    }

    label: qsTr("Сетевой интерфейс")
    textRole: "text"
    selectedIndex: 0
    model: ListModel {
        id: interfacesModel

        property bool applyInitial: false

        Component.onCompleted: {
            applyInitial = true;
            menu.rebuild();
        }
    }

    onInitialInterfaceChanged: {
        interfacesModel.applyInitial = true;
        rebuild();
    }
    onAllInterfacesChanged: rebuild()
}
