import QtQuick
import controls 1.0

// Holds a screen that another module of the program brings, by its type name in that module
// (its file may lie in any folder of the module): until the module has the type, a
// placeholder naming the screen stands in its place and the page around it works as it will
// with the screen. `bindings` maps property names of the screen to functions; the screen's
// property follows the function's value. A placeholder takes none of them.
Loader {
    id: holder

    // The QML module and type of the screen, e.g. "screens" and "ShopScreen".
    property string module
    property string type
    property var bindings: ({})
    // False: nothing stands in the screen's place while it is missing (a sidebar).
    property bool placeholderShown: true
    // The screen, null while a placeholder stands for it.
    readonly property var screen: !missing && status === Loader.Ready ? item : null

    readonly property Component screenComponent: {
        if (module === "" || type === "")
            return null
        try {
            return Qt.createQmlObject("import QtQml; import " + module + " 1.0; Component { "
                                      + type + " {} }", holder, type)
        } catch (error) {
            // A missing module or type is a screen not made yet; anything else is a fault to
            // see, never a blank page.
            const text = error.qmlErrors ? error.qmlErrors.map(e => e.message).join("; ")
                                         : String(error)
            if (!/is not installed|is not a type|module ".*" plugin ".*" not found/.test(text))
                console.warn("Screen " + type + " of " + module + ": " + text)
            return null
        }
    }
    readonly property bool missing: screenComponent === null

    sourceComponent: missing ? (placeholderShown ? placeholderComponent : null) : screenComponent

    onLoaded: {
        if (missing)
            return
        for (const name in bindings) {
            if (name in item)
                item[name] = Qt.binding(bindings[name])
            else
                console.warn(type + " has no property " + name)
        }
    }

    Component {
        id: placeholderComponent

        PlaceholderControl {
            objectName: "screenPlaceholder"
            title: holder.type
            text: qsTr("Этот экран появится в следующей версии программы")
            button.visible: false
        }
    }
}
