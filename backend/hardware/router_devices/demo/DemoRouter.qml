import QtQml 2.15
import tarvik.backend 1.0

// The simulated gateway of a demonstration site.
DemoRouterDevice {
    persistentData: QtObject {
        property string name: ""
    }
}
