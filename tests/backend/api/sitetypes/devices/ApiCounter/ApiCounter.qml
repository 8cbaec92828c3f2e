import QtQml 2.15
import tarvik.backend 1.0

// A counter that needs no gateway, with an integer and a double parameter of its own.
Device {
    persistentData: QtObject {
        property string name: ""
        property int period: 60
        property double scale: 1
    }

    stateData: DeviceProperties {
        property int count: 0
    }
}
