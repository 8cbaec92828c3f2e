import QtQml 2.15
import tarvik.backend 1.0

// A radio beacon that transmits at regular intervals. Messages the gateway accepts make it
// active; every inactivity interval without one counts as missed. Silence is a beacon's
// normal inactive state, so a communication fault is recorded as no fault.
EndDevice {
    id: beacon

    deviceType: Device.Beacon

    property bool inputReceived: false

    function recordFault() {
        if (suggestedFault !== Fault.FaultCommunication)
            logFault(suggestedFault, 0)
        else
            logFault(Fault.FaultNone, 0)
    }

    persistentData: QtObject {
        id: data

        property int x: 0
        property int y: 0
        property int inactivityInterval: 10000
        property var filter: []
        property bool pollingEnabled: false
        property int pollingInterval: 10000
        property string pollingCommand: "00"
        property string name: ""
    }

    stateData: DeviceProperties {
        id: state

        property bool active: false
        property int missed: 0
        property real activeTime: 0
        property real inactiveTime: 0
        property string lastReceivedData: ""
        property int rssidBm: 0

        Component.onCompleted: beacon.recordFault()
    }

    property Timer inactivityTimer: Timer {
        // A stored 0 would fire the timer at every pass of the event loop.
        interval: Math.max(10, data.inactivityInterval)
        repeat: true
        running: true

        onTriggered: {
            if (!beacon.inputReceived) {
                const missed = state.missed + 1
                state.write("missed", missed)
                state.write("active", false)
                state.write("inactiveTime", Math.floor(data.inactivityInterval * missed) / 1000)
                state.write("activeTime", 0)
                beacon.statistics.log({ "state": false })
            } else {
                state.write("inactiveTime", 0)
                state.write("activeTime", state.activeTime + data.inactivityInterval / 1000)
            }
            beacon.inputReceived = false
        }
    }

    onRssiChanged: state.write("rssidBm", rssi)
    onNoResponseChanged: {
        if (noResponse)
            return
        inputReceived = true
        state.write("active", true)
        state.write("missed", 0)
        state.write("inactiveTime", 0)
        statistics.log({ "state": true })
    }
    onSuggestedFaultChanged: recordFault()
    onIncomingDataChanged: function(tag, value) {
        state.write("lastReceivedData", value)
    }
}
