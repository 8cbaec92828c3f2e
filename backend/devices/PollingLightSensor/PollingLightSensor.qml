import QtQml 2.15
import tarvik.backend 1.0

// An illuminance sensor its gateway polls. Implausible raw readings are dropped as a
// device fault; upward jumps are limited per reading, falls are taken at once; the
// accepted value is scaled to lux.
EndDevice {
    id: sensor

    deviceType: Device.LuxSensor

    // The last accepted raw value, before scaling.
    property real previousData: 0

    persistentData: QtObject {
        id: data

        property int x: 0
        property int y: 0
        property int pollingInterval: 1000
        property real multiplier: 0.001
    }

    stateData: DeviceProperties {
        id: state

        property int brightness: 0
        property int errors: 0
        property int rssidBm: 0

        Component.onCompleted: sensor.logFault(sensor.suggestedFault, 0)
    }

    onIncomingDataChanged: function(tag, raw) {
        if (raw > 100000000) {
            logFault(Fault.FaultDevice, 0)
            return
        }
        const accepted = Math.min(previousData + 10000000, raw)
        previousData = accepted
        const result = Math.round(data.multiplier * accepted)
        state.write("errors", 0)
        state.write("brightness", result)
        statistics.log({ "value": result })
    }
    onNoResponseChanged: state.write("errors", noResponse ? state.errors + 1 : 0)
    onRssiChanged: state.write("rssidBm", rssi)
    onSuggestedFaultChanged: logFault(suggestedFault, 0)
}
