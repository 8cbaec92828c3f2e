import QtQml 2.15
import tarvik.test 1.0

StubGateway {
    persistentData: QtObject {
        property string name: ""
    }
}
