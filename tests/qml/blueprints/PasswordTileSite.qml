import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import blueprints

// A window of the client with one node tile whose text property is declared a password, as a
// device's settings node declares one: the tile's host takes the value the tile reports, as
// the canvas hands it to the node model.
ApplicationWindow {
    id: window

    property var received: []
    property alias tile: passwordTile

    width: 1280
    height: 800
    visible: true
    title: "password tile"
    Material.accent: Material.Blue

    TileFieldIODialog {
        id: ioInfoDialog
    }
    TileFieldListEditDialog {
        id: listEditDialog
    }

    BlueprintTileBase {
        id: passwordTile

        x: 64
        y: 64
        index: 0
        model: ({
            "name": "Учётные данные",
            "type": "type/string",
            "helpText": "",
            "x": 64,
            "y": 64,
            "connectedInputs": {},
            "connectedOutputs": {},
            "fields": [{ "property": "secret", "type": "string", "description": "Пароль" }],
            "fieldValues": [{
                "name": "secret",
                "value": "",
                "displayValue": "",
                "userDescription": "",
                "definition": { "type": "string", "inputHint": "password" },
                "userLimits": { "type": "string", "inputHint": "password" }
            }]
        })
        onPropertyValueChanged: (tileIndex, propertyName, value) =>
                                window.received = window.received.concat([propertyName + "=" + value])
    }
}
