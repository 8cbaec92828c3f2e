import QtQml 2.15
import tarvik.backend 1.0

// One camera of a SecurOS video server, addressed by its camera identifier. Keeps the
// alarm, armed and attached flags the gateway reports, stamps when an alarm begins and
// ends, and records the three flags after every report.
EndDevice {
    id: camera

    // Cameras have no device kind of their own; their descriptor and gateway tell them apart.
    deviceType: Device.Beacon

    persistentData: QtObject {
        property string cameraId: ""
        property string name: ""
    }

    stateData: DeviceProperties {
        id: state

        property bool alarmed: false
        property bool armed: false
        property bool attached: false
        property string alarmStartTime: ""
        property string alarmEndTime: ""
    }

    onSuggestedFaultChanged: logFault(suggestedFault, 0)
    onIncomingDataChanged: function(tag, value) {
        if (tag === "alarmed") {
            const before = state.alarmed
            state.write("alarmed", value)
            if (state.alarmed !== before) {
                const now = Qt.formatDateTime(new Date(), "yyyy-MM-dd HH:mm:ss")
                state.write(state.alarmed ? "alarmStartTime" : "alarmEndTime", now)
            }
        } else if (tag === "armed") {
            state.write("armed", value)
        } else if (tag === "attached") {
            state.write("attached", value)
        }
        statistics.log({ "alarmed": state.alarmed, "armed": state.armed,
                         "attached": state.attached })
    }
}
