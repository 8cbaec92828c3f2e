import QtQml 2.15
import tarvik.backend 1.0

// The 2.4 GHz IEEE 802.15.4 radio stick on USB. Its settings reach the native gateway's
// configuration as one map shortly after creation and after each change.
MRFUSBRouterDevice {
    persistentData: QtObject {
        property string name: ""
        property int address: 12288
        property int pan: 0
        property int channel: 15
        property int dutyCycle: 0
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
}
