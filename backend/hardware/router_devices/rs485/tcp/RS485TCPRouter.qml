import QtQml 2.15
import tarvik.backend 1.0

// The RS-485 bus behind a TCP/IP adapter, with lamp groups. Its settings reach the native
// gateway's configuration as one map shortly after creation and after each change; the
// display name lives only in the device record.
RS485TCPRouterDevice {
    id: gateway

    persistentData: QtObject {
        property string networkAddress: ""
        property int address: 12288
        property int speed: 9600
        property int replyWaitTime: 50
        property int dataBits: 0
        property int stopBits: 0
        property int parity: 0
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
