import QtQml 2.15
import tarvik.backend 1.0

// The LoRa modem on a serial port, with lamp groups. Its settings reach the native
// gateway's configuration as one map shortly after creation and after each change.
SerialLoRaRouterDevice {
    id: gateway

    persistentData: QtObject {
        property string name: ""
        property string port: ""
        property int address: 12288
        property real frequency: 434
        property int power: 20
        property int bandwidth: 1
        property int spreadingFactor: 2
        property int codingRate: 3
        property int dutyCycle: 0
        property int groupOffset: 1
        property bool immediateRepeat: true
        property int pwmByte100: 255
        property int pwmByte80: 204
        property int pwmByte60: 153
        property int pwmByte40: 102
        property int pwmByte20: 51
        property int pwmByte0: 0
    }

    stateData: DeviceProperties {
        property int status: 0
    }

    functions: QtObject {
        function reassignGroups(parameters) {
            gateway.reassignGroups()
        }
    }
}
