import QtQml 2.15
import tarvik.backend 1.0

// One value held in one or more registers of a Modbus slave. Received registers are
// decoded in the configured byte and word order as one of six number types; a value
// written from outside is encoded the other way and written to the slave unless the
// register type is read-only.
ModbusEndDevice {
    id: register

    deviceType: Device.ModbusUnit

    // True only while a received value is stored, so it is not written back.
    property bool internalValueChange: false

    // By the stored data type: int16, uint16, int32, uint32, float32, float64.
    function encode(value) {
        switch (data.dataType) {
        case 0: return ByteUtils.shortToBytes(value)
        case 1: return ByteUtils.ushortToBytes(value)
        case 2: return ByteUtils.intToBytes(value)
        case 3: return ByteUtils.uintToBytes(value)
        case 4: return ByteUtils.floatToBytes(value)
        case 5: return ByteUtils.doubleToBytes(value)
        }
        return null
    }

    function decode(bytes) {
        switch (data.dataType) {
        case 0: return ByteUtils.shortFromBytes(bytes)
        case 1: return ByteUtils.ushortFromBytes(bytes)
        case 2: return ByteUtils.intFromBytes(bytes)
        case 3: return ByteUtils.uintFromBytes(bytes)
        case 4: return ByteUtils.floatFromBytes(bytes)
        case 5: return ByteUtils.doubleFromBytes(bytes)
        }
        return 0
    }

    function writeDataToRegisters() {
        const type = data.registerType + 1
        if (type === ModbusEndDevice.DiscreteInputs || type === ModbusEndDevice.InputRegisters)
            return
        const bytes = encode(state.value)
        if (bytes === null)
            return
        const registers = bytesToModbusData(bytes, data.byteOrder, data.wordOrder)
        writeRegister(type, data.startAddress, registers)
    }

    persistentData: QtObject {
        id: data

        property int startAddress: 0
        property int registerType: 0
        property int dataType: 1
        property int byteOrder: 0
        property int wordOrder: 0
        property int pollingInterval: 1000
        property string name: ""
    }

    stateData: DeviceProperties {
        id: state

        property real value: 0
        property int errors: 0

        onPropertyWritten: function(name, value) {
            if (name === "value" && !register.internalValueChange)
                register.writeDataToRegisters()
        }

        Component.onCompleted: register.logFault(register.suggestedFault, 0)
    }

    onModbusDataReceived: function(type, startAddress, registers) {
        if (type !== data.registerType + 1 || startAddress !== data.startAddress) {
            console.log("Modbus device wrong input received.\n"
                        + "Received (address: %1; registerType: %2; data: %3).".arg(startAddress)
                              .arg(type).arg(registers)
                        + "Expected (address: %1; registerType: %2)".arg(data.startAddress)
                              .arg(data.registerType + 1))
            return
        }
        const bytes = modbusDataToBytes(registers, data.byteOrder, data.wordOrder)
        internalValueChange = true
        state.write("value", decode(bytes))
        internalValueChange = false
    }
    onNoResponseChanged: state.write("errors", noResponse ? state.errors + 1 : 0)
    onSuggestedFaultChanged: logFault(suggestedFault, 0)
}
