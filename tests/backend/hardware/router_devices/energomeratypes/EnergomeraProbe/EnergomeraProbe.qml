import QtQml 2.15
import tarvik.backend 1.0
import tarvik.test 1.0

// An Energomera meter whose frames the test carries.
FramedEnergomeraMeter {
    persistentData: QtObject {
        property string rsAddress: "1"
    }

    stateData: DeviceProperties {
        property string state: ""
        property int errors: 0
        property var powers: [0, 0, 0]
        property var voltages: [0, 0, 0]
        property var amperages: [0, 0, 0]
        property var cosines: [0, 0, 0]
        property real energy: 0
    }
}
