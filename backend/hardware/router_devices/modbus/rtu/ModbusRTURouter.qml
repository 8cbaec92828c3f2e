import QtQml 2.15
import tarvik.backend 1.0

// The Modbus RTU master on a serial line. Its settings reach the native gateway's
// configuration as one map shortly after creation and after each change.
ModbusRTURouterDevice {
    persistentData: QtObject {
        property string name: ""
        property string port: ""
        property int speed: 9600
        property int dataBits: 0
        property int stopBits: 0
        property int parity: 0
        // -1 selects the standard interval for the line speed.
        property int interframeDelay: -1
        property int turnaroundDelay: 100
        property int timeout: 1000
        property int retries: 3
    }
}
