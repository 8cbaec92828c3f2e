pragma Singleton
import QtQuick

QtObject {
    // "category/name" of a Material icon to the address of its image; empty for no name.
    function iconUrl(name) {
        return name ? "image://materialicons/" + name : ""
    }
}
