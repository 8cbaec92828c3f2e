import QtQml 2.15
import tarvik.backend 1.0

// A lamp with a relay switch module and a wall switch, which the gateway controls and
// polls. Reported states are taken into the level unless a command of ours may still be
// on its way; with control off, a written level is put back to the reported state.
EndDevice {
    id: lamp

    deviceType: Device.NorvelSwitch

    property bool internalPowerChange: false
    property bool powerReturnChange: false
    // When our last command went out, on the monotonic clock: setting the station's clock
    // must not make a report look older or newer than it is.
    property bool commanded: false
    property real lastControlMs: 0

    persistentData: QtObject {
        id: data

        property int x: 0
        property int y: 0
        property int pollingInterval: 5000
        property bool control: true
        property int repeats: 0
    }

    stateData: DeviceProperties {
        id: state

        property real power: 100
        property int reportedPower: -1
        property int errors: 0
        property int rssidBm: 0

        onPowerChanged: {
            if (lamp.powerReturnChange)
                return
            if (lamp.internalPowerChange) {
                lamp.statistics.log({ "power": power })
            } else if (data.control) {
                lamp.setLampPower(power)
                lamp.commanded = true
                lamp.lastControlMs = lamp.monotonicMs()
                lamp.statistics.log({ "power": power })
            } else {
                lamp.powerReturnChange = true
                state.writeSilent("power", reportedPower >= 0 ? reportedPower : 100)
                lamp.powerReturnChange = false
            }
        }

        Component.onCompleted: {
            lamp.logFault(lamp.suggestedFault, 0)
            lamp.statistics.log({ "power": power })
        }
    }

    onSuggestedFaultChanged: logFault(suggestedFault, 0)
    onNoResponseChanged: state.write("errors", noResponse ? state.errors + 1 : 0)
    onRssiChanged: state.write("rssidBm", rssi)
    onIncomingDataChanged: function(tag, value) {
        const reported = value > 0 ? 100 : 0
        // A report within one polling interval of a command may predate it.
        if (!lamp.commanded || lamp.monotonicMs() - lamp.lastControlMs >= data.pollingInterval) {
            lamp.internalPowerChange = true
            state.writeSilent("power", reported)
            lamp.internalPowerChange = false
        }
        state.write("reportedPower", reported)
    }
}
