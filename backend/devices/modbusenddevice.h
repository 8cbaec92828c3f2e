// The end device of one range of Modbus registers behind a Modbus gateway, and the root
// type of Modbus register components ("ModbusEndDevice"): hands the registers the
// gateway read to its script, converts between register values and byte lists in the
// device's byte and word order, and writes registers through the gateway. Lives in its
// devices controller's thread.
//
// Scripts see each register value with its two bytes exchanged (register 0x1234 is the
// script value 0x3412); byte lists carry the least significant byte of the whole value
// first.
#pragma once

#include "devices/enddevice.h"

#include <QModbusDataUnit>
#include <QVariantList>

class ModbusEndDevice : public EndDevice
{
    Q_OBJECT

public:
    // Numbered as QModbusDataUnit::RegisterType, so values pass unchanged.
    enum RegisterType {
        Invalid = 0,
        DiscreteInputs = 1,
        Coils = 2,
        InputRegisters = 3,
        HoldingRegisters = 4,
    };
    Q_ENUM(RegisterType)

    // Of the two bytes in a register and of the registers in a longer value; scripts
    // pass it as a number.
    enum ByteOrder {
        BigEndian = 0,
        LittleEndian = 1,
    };

    explicit ModbusEndDevice(QObject *parent = nullptr);

    Q_INVOKABLE QVariantList modbusDataToBytes(const QVariantList &data, int byteOrder,
                                               int wordOrder) const;
    Q_INVOKABLE QVariantList bytesToModbusData(const QVariantList &bytes, int byteOrder,
                                               int wordOrder) const;
    // False without a Modbus gateway, or when the gateway did not send the write.
    Q_INVOKABLE bool writeRegister(ModbusEndDevice::RegisterType type, int startAddress,
                                   const QVariantList &data);

    void connectToRouter() override;
    void disconnectFromRouter() override;

signals:
    void modbusDataReceived(ModbusEndDevice::RegisterType type, int startAddress,
                            const QVariantList &data);

protected slots:
    void onModbusDataReceived(const QUuid &uid, const QModbusDataUnit &data);

private:
    bool m_modbusGateway = false;
};
