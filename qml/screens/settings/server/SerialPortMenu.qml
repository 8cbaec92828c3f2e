import QtQuick
import VuraroduRozovedo as EM

// Choice of one serial port of the connected server; row 0 stands for no port. A port the
// server does not list (unplugged, or configured on another machine) is kept at the end and
// stays selected, so opening a form never drops a stored port behind the user's back.
EM.MenuField {
    id: menu

    readonly property string selectedPort: selectedIndex > 0 ? selectedText : ""
    property string initialPort: ""
    property string emptyPortName: qsTr("Авто")

    function rebuild() {
        const ports = radioDevicesListModel.getAvailableComPorts();
        const rows = [];
        for (let i = 0; i < ports.length; ++i)
            rows.push(String(ports[i]));
        if (initialPort !== "" && rows.indexOf(initialPort) < 0)
            rows.push(initialPort);
        rows.unshift(emptyPortName);
        // Rows are overwritten in place: a port that vanished keeps its row (and a selection
        // on it) until the menu is made anew.
        for (let i = 0; i < rows.length; ++i) {
            // Every row carries its port name beside its text: a list model of one role hands
            // its delegates the bare value, which the menu's text lookup does not take.
            const port = i === 0 ? "" : rows[i];
            if (i < portsModel.count) {
                portsModel.setProperty(i, "text", rows[i]);
                portsModel.setProperty(i, "port", port);
            } else {
                portsModel.append({"text": rows[i], "port": port});
            }
        }
        if (!portsModel.applyInitialPort)
            return;
        if (initialPort === "") {
            selectedIndex = 0;
            return;
        }
        for (let i = 0; i < portsModel.count; ++i) {
            if (portsModel.get(i).text === initialPort) {
                selectedIndex = i;
                break;
            }
        }
        portsModel.applyInitialPort = false;
    }

    label: qsTr("Последовательный порт")
    textRole: "text"
    selectedIndex: 0
    model: ListModel {
        id: portsModel

        property bool applyInitialPort: false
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
