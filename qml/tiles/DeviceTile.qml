import QtQuick

// The card of one device row, chosen by its type's kind: the kind's card from the table, the
// universal card for any other kind. Clicks, press-and-hold and removal of the loaded card
// come out here; a new type description loads the card again.
Item {
    id: root

    required property var model
    required property int index
    readonly property var typeInfo: model.typeInfo
    property int elevation: 0
    property bool removeButtonVisible: true
    // The card shown, null while none is loaded.
    readonly property Item card: loader.item

    signal clicked()
    signal pressAndHold()
    signal removeClicked()

    implicitWidth: 272
    implicitHeight: 192

    QtObject {
        id: d

        readonly property var typesMap: ({
            "lamp": "LampTile.qml",
            "polling_lamp": "LampTile.qml",
            "lamp_group": "LampGroupTile.qml",
            "beacon": "BeaconTile.qml",
            "camera_alarm": "CameraAlarmTile.qml",
            "polling_temp_sensor": "TemperatureSensorTile.qml",
            "polling_light_sensor": "LightSensorTile.qml",
            "sensor_contact": "Dorvin6Tile.qml",
            "polling_rs_electric_meter": "ElectricMeterTile.qml",
            "modbus_generic_register": "ModbusRegisterTile.qml",
            "polling_contactor": "Contactor16Tile.qml",
            "polling_temp_pressure_humidity_sensor": "TemperatureSensorBSE280Tile.qml"
        })

        function fileFor(typeInfo) {
            const kind = typeInfo ? typeInfo.commonType : undefined
            // Own keys only: a kind such as "constructor" is no card.
            return typeof kind === "string" && Object.prototype.hasOwnProperty.call(typesMap, kind)
                    ? typesMap[kind] : "DummyDeviceTile.qml"
        }

        function load() {
            loader.setSource(Qt.resolvedUrl(fileFor(root.typeInfo)),
                             { model: root.model, index: root.index })
        }
    }

    onTypeInfoChanged: d.load()
    Component.onCompleted: d.load()

    Loader {
        id: loader
        anchors.fill: parent

        onLoaded: {
            if (!item)
                return
            item.clicked.connect(root.clicked)
            item.pressAndHold.connect(root.pressAndHold)
            item.removeClicked.connect(root.removeClicked)
            item.elevation = Qt.binding(() => root.elevation)
            item.removeButtonVisible = Qt.binding(() => root.removeButtonVisible)
        }
    }
}
