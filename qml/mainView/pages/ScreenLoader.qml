import QtQuick

// Holds one screen of another module, declared inside it and compiled with the page; the
// page reaches it as `screen` once it is made. A screen that cannot be made is an error in
// the log (and the window's tests fail on it), never a blank or stand-in page.
Loader {
    id: holder

    default property Component screenComponent
    // The screen, null until it is made.
    readonly property var screen: status === Loader.Ready ? item : null

    sourceComponent: screenComponent

    onStatusChanged: {
        if (status === Loader.Error)
            console.error("The screen of " + objectName + " could not be made: "
                          + (screenComponent ? screenComponent.errorString() : "no screen"))
    }
}
