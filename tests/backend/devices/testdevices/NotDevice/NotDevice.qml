import QtQml 2.15

QtObject {
    property int power: 0
}
