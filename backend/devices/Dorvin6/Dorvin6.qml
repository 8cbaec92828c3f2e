import QtQml 2.15
import tarvik.backend 1.0

// A dry-contact sensor with up to six inputs that its gateway polls. Each report carries
// the input levels as one byte (a cleared bit is a closed input). The selected inputs are
// combined into one active state, activations are counted up to a stored maximum, and the
// seconds active or inactive in a row are kept.
EndDevice {
    id: sensor

    deviceType: Device.Dorvin6

    persistentData: QtObject {
        id: data

        property int x: 0
        property int y: 0
        property int pollingInterval: 10000
        property bool input1: false
        property bool input2: false
        property bool input3: false
        property bool input4: false
        property bool input5: false
        property bool input6: false
        property int contactFunction: 0
        property int contactAddress: 1
        property int steps: 0
    }

    stateData: DeviceProperties {
        id: state

        property bool active: false
        property bool input1: false
        property bool input2: false
        property bool input3: false
        property bool input4: false
        property bool input5: false
        property bool input6: false
        property int step: 0
        property int activeTime: 0
        property int inactiveTime: 0
        property int rssidBm: 0

        Component.onCompleted: sensor.logFault(sensor.suggestedFault, 0)
    }

    property Timer activityTimer: Timer {
        interval: 1000
        repeat: true
        running: true

        onTriggered: {
            if (state.active) {
                state.write("activeTime", state.activeTime + 1)
                state.write("inactiveTime", 0)
            } else {
                state.write("inactiveTime", state.inactiveTime + 1)
                state.write("activeTime", 0)
            }
        }
    }

    onIncomingDataChanged: function(tag, value) {
        const bits = Number(value)
        let all = true
        let any = false
        for (let n = 1; n <= 6; ++n) {
            const closed = (bits & (1 << (n - 1))) === 0
            state.write("input" + n, closed)
            if (data["input" + n]) {
                all = all && closed
                any = any || closed
            }
        }
        // AND: every selected input closed (true with none selected); OR: some selected
        // input closed, so an unselected input never counts.
        if (data.contactFunction === 0)
            state.write("active", all)
        else if (data.contactFunction === 1)
            state.write("active", any)

        if (state.active) {
            state.write("step", data.steps > 0 && state.step < data.steps ? state.step + 1 : 0)
            state.write("inactiveTime", 0)
        } else {
            state.write("activeTime", 0)
        }
        statistics.log({ "state": state.active })
    }
    onRssiChanged: state.write("rssidBm", rssi)
    onSuggestedFaultChanged: logFault(suggestedFault, 0)
}
