import QtQml 2.15
import tarvik.backend 1.0

// A device type for the tests: stored settings, state values with a handler, functions
// (one of them reports faults by their script names), a script timer and the byte
// utilities.
Device {
    id: device

    property int pollingAtCompletion: -1
    property int ticks: 0
    property var lastCall
    property var checksum: ByteUtils.crc16([0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39])

    persistentData: QtObject {
        property string name: ""
        property int pollingInterval: 1000
        property var channels: [1, 2]
        readonly property int model: 7
    }

    stateData: DeviceProperties {
        property int power: 0
        property bool on: false
        property real temperature: 0

        onPowerChanged: on = power > 0
    }

    functions: QtObject {
        function setLevel(parameters) {
            device.lastCall = parameters
            device.stateData.write("power", parameters.level)
        }
        function reportFault(parameters) {
            device.logFault(Fault.FaultCommunication, parameters.detail)
        }
        function reportCode(parameters) {
            device.logFault(parameters.code, parameters.detail)
        }
    }

    Component.onCompleted: pollingAtCompletion = persistentData.pollingInterval
}
