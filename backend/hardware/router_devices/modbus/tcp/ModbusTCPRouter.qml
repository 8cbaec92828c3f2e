import QtQml 2.15
import tarvik.backend 1.0

// The Modbus TCP master. Its settings reach the native gateway's configuration as one
// map shortly after creation and after each change.
ModbusTCPRouterDevice {
    persistentData: QtObject {
        property string name: ""
        property string networkAddress: ""
        property int timeout: 1000
        property int retries: 3
    }
}
