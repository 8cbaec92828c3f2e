import QtQml 2.15
import tarvik.backend 1.0

// The connection to a SecurOS video server's REST and WebSocket interfaces. Its settings,
// the login among them, reach the native gateway's configuration as one map shortly
// after creation and after each change.
SecurOSRouterDevice {
    persistentData: QtObject {
        property string name: ""
        property string networkAddress: ""
        property int httpPort: 8888
        property int wsPort: 8080
        property bool useHttps: false
        property string login: ""
        property string password: ""
    }
}
