import QtQml 2.15
import tarvik.backend 1.0

// A gateway with nothing behind it: a name, a password and one function that counts its calls.
Device {
    persistentData: QtObject {
        property string name: ""
        property string password: ""
    }

    stateData: DeviceProperties {
        property int reconnects: 0
    }

    functions: QtObject {
        function reconnect(parameters) {
            stateData.write("reconnects", stateData.reconnects + 1)
        }
    }
}
