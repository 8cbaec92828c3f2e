import QtQuick
import QtQuick.Window

Window {
    width: 660
    height: 660
    visible: true
    color: "white"
}
