import QtQuick
import VuraroduRozovedo as EM

// Choice of one serial port of the connected server; row 0 stands for no port. A port the
// server does not list (unplugged, or configured on another machine) stays in the menu at its
// end, marked as not present, and stays selected: opening a form never shows or drops another
// port behind the user's back. The selection follows the port's name, not its row, as the
// server's list changes; only a pick of the operator reports `itemSelected`.
EM.MenuField {
    id: menu

    // The port of the selected row; empty for row 0.
    readonly property string selectedPort: {
        portsModel.revision;
        return selectedIndex > 0 && selectedIndex < portsModel.count
                ? String(portsModel.get(selectedIndex).port) : "";
    }
    property string initialPort: ""
    property string emptyPortName: qsTr("Авто")

    // The port of a row: its name, also for a row marked as not present.
    function portAt(index) {
        return index > 0 && index < portsModel.count ? String(portsModel.get(index).port) : "";
    }

    function rebuild() {
        // The port to keep selected: the stored one while it is to be applied, else the one
        // selected now.
        const kept = portsModel.applyInitialPort ? initialPort : selectedPort;
        const ports = radioDevicesListModel.getAvailableComPorts();
        const rows = [{"text": emptyPortName, "port": ""}];
        for (let i = 0; i < ports.length; ++i)
            rows.push({"text": String(ports[i]), "port": String(ports[i])});
        const listed = port => rows.some(row => row.port === port);
        for (const port of [initialPort, kept]) {
            if (port !== "" && !listed(port))
                rows.push({"text": qsTr("%1 (нет на сервере)").arg(port), "port": port});
        }
        // Rows are overwritten in place, so the menu keeps its delegates.
        for (let i = 0; i < rows.length; ++i) {
            // Every row carries its port name beside its text: a list model of one role hands
            // its delegates the bare value, which the menu's text lookup does not take.
            if (i < portsModel.count) {
                portsModel.setProperty(i, "text", rows[i].text);
                portsModel.setProperty(i, "port", rows[i].port);
            } else {
                portsModel.append(rows[i]);
            }
        }
        if (portsModel.count > rows.length)
            portsModel.remove(rows.length, portsModel.count - rows.length);
        let index = 0;
        for (let i = 1; i < rows.length; ++i) {
            if (rows[i].port === kept) {
                index = i;
                break;
            }
        }
        selectedIndex = index;
        portsModel.applyInitialPort = false;
        ++portsModel.revision;
    }

    label: qsTr("Последовательный порт")
    textRole: "text"
    selectedIndex: 0
    model: ListModel {
        id: portsModel

        property bool applyInitialPort: false
        // Counts the rebuilds: the selected row's port is read anew after each.
        property int revision: 0
        readonly property var availablePorts: radioDevicesListModel.availableComPorts

        onAvailablePortsChanged: menu.rebuild()
        Component.onCompleted: {
            if (menu.initialPort !== "")
                applyInitialPort = true;
            menu.rebuild();
            radioDevicesListModel.updateAvailablePorts();
        }
    }

    // The rows are rebuilt at once from the ports already known, so a stored port shows even
    // when the server's answer brings no change.
    onInitialPortChanged: {
        portsModel.applyInitialPort = true;
        rebuild();
        radioDevicesListModel.updateAvailablePorts();
    }
    onEmptyPortNameChanged: rebuild()

    Connections {
        target: menu.popup

        function onAboutToShow() { radioDevicesListModel.updateAvailablePorts(); }
    }
}
