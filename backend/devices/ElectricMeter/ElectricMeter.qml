import QtQml 2.15
import tarvik.backend 1.0

// A three-phase Mercury meter that its gateway polls. The gateway announces each request
// of its cycle ("request" with the request type) and reports each reading under the
// request's letter; the energy reading closes the cycle and is recorded with the phase
// values. After sixteen minutes of missed replies the phase values are zeroed once.
EndDevice {
    id: meter

    deviceType: Device.MeterMercury

    function saveStatistics() {
        const record = { "power_accum": meterState.energy }
        for (let phase = 0; phase < 3; ++phase) {
            record["voltage_" + phase] = meterState.voltages[phase]
            record["amperage_" + phase] = meterState.amperages[phase]
            record["cosphi_" + phase] = meterState.cosines[phase]
            record["power_" + phase] = meterState.powers[phase]
        }
        statistics.log(record)
    }

    // By the gateway meters' request numbering: none, power, voltage, amperage, cosines,
    // energy, authorisation.
    function handleIncomingRequestChange(type) {
        const letters = ["", "p", "u", "i", "c", "e", "init"]
        if (type < 0 || type >= letters.length || type !== Math.floor(type))
            return
        meterState.write("state", letters[type])
        meterState.write("stateEnum", type)
    }

    function handleIncomingData(type, data) {
        const lists = { "p": "powers", "u": "voltages", "i": "amperages", "c": "cosines" }
        if (lists.hasOwnProperty(type)) {
            meterState.write(lists[type], data)
        } else if (type === "e") {
            meterState.write("energy", data)
            saveStatistics()
        }
    }

    function zeroPhases() {
        for (const name of ["voltages", "amperages", "powers", "cosines"])
            meterState.write(name, [0, 0, 0])
    }

    persistentData: QtObject {
        property int x: 0
        property int y: 0
        property int pollingInterval: 25000
        property int rsAddress: 1
        property var password: [1, 1, 1, 1, 1, 1]
        property string name: ""
    }

    stateData: DeviceProperties {
        id: meterState

        property var voltages: [0, 0, 0]
        property var amperages: [0, 0, 0]
        property var powers: [0, 0, 0]
        property var cosines: [0, 0, 0]
        property real energy: 0
        property int errors: 0
        property int stateEnum: 0
        property string state: "init"
        property int rssidBm: 0

        onErrorsChanged: {
            const limit = Math.ceil(16 * 60 * 1000 / meter.persistentData.pollingInterval)
            if (errors === limit) {
                for (const name of ["amperages", "voltages", "cosines", "powers"])
                    meterState.write(name, [0, 0, 0])
                meter.saveStatistics()
            }
        }
    }

    onIncomingDataChanged: function(tag, data) {
        if (tag === "request")
            handleIncomingRequestChange(data)
        else
            handleIncomingData(tag, data)
    }
    onNoResponseChanged: meterState.write("errors", noResponse ? meterState.errors + 1 : 0)
    onRssiChanged: meterState.write("rssidBm", rssi)
    onSuggestedFaultChanged: logFault(suggestedFault, 0)

    Component.onCompleted: {
        zeroPhases()
        logFault(suggestedFault, 0)
    }
}
