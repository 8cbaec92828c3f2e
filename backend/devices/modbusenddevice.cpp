/*
 * Translates between the registers of a gateway and the byte-exchanged values that scripts see.
 * Reads arrive through a gateway signal, are filtered by device id, exchanged and emitted again;
 * writes are exchanged back and passed to the gateway. Both depend on connectToRouter having found
 * a Modbus gateway. The two list conversions touch no device state and undo each other when given
 * the same orders and whole registers.
 */
#include "devices/modbusenddevice.h"

#include "devices/devicegateway.h"

#include <algorithm>

namespace {

quint16 swapRegisterBytes(quint16 value)
{
    // The shift is done in int and the cast drops the excess: 0x1234 gives 0x123412, cut to
    // 0x3412.
    return quint16((value << 8) | (value >> 8));
}

} // namespace

ModbusEndDevice::ModbusEndDevice(QObject *parent)
    : EndDevice(parent)
{
    qRegisterMetaType<QModbusDataUnit>();
}

QVariantList ModbusEndDevice::modbusDataToBytes(const QVariantList &data, int byteOrder,
                                                int wordOrder) const
{
    QVariantList words = data;
    // Puts the least significant register first. In big-endian orders the value 0x12345678 reaches
    // scripts as 0x3412, 0x7856 and becomes the bytes 0x78, 0x56, 0x34, 0x12.
    if (wordOrder == BigEndian)
        std::reverse(words.begin(), words.end());
    QVariantList bytes;
    bytes.reserve(words.size() * 2);
    for (const QVariant &word : std::as_const(words)) {
        const quint16 value = quint16(word.toLongLong() & 0xffff);
        // Signed, so scripts get bytes from -128 to 127, with 0xF0 as -16; the mask in
        // bytesToModbusData turns that back into 240.
        const qint8 low = qint8(value & 0xff);
        const qint8 high = qint8(value >> 8);
        if (byteOrder == LittleEndian) {
            bytes << int(low) << int(high);
        } else {
            bytes << int(high) << int(low);
        }
    }
    return bytes;
}

QVariantList ModbusEndDevice::bytesToModbusData(const QVariantList &bytes, int byteOrder,
                                                int wordOrder) const
{
    QVariantList words;
    words.reserve(bytes.size() / 2);
    // An unpaired last byte is dropped.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const int first = int(bytes.at(i).toLongLong() & 0xff);
        const int second = int(bytes.at(i + 1).toLongLong() & 0xff);
        words << (byteOrder == LittleEndian ? first + 256 * second : 256 * first + second);
    }
    if (wordOrder == BigEndian)
        std::reverse(words.begin(), words.end());
    return words;
}

bool ModbusEndDevice::writeRegister(RegisterType type, int startAddress, const QVariantList &data)
{
    const std::shared_ptr<DeviceGateway> gateway = router();
    // The flag alone is not enough, as the gateway may have gone since connecting.
    if (!m_modbusGateway || !gateway)
        return false;
    QList<quint16> values;
    values.reserve(data.size());
    for (const QVariant &value : data)
        values << swapRegisterBytes(quint16(value.toLongLong() & 0xffff));
    const QModbusDataUnit unit(QModbusDataUnit::RegisterType(type), startAddress, values);
    return gateway->writeRegister(uid(), unit);
}

void ModbusEndDevice::connectToRouter()
{
    EndDevice::connectToRouter();
    const std::shared_ptr<DeviceGateway> gateway = router();
    m_modbusGateway = gateway && gateway->isModbusGateway();
    // The signal is looked up by its text at run time, so both signatures must stay spelled as the
    // gateway declares them.
    if (m_modbusGateway)
        connect(routerObject(), SIGNAL(modbusDataReceived(QUuid, QModbusDataUnit)), this,
                SLOT(onModbusDataReceived(QUuid, QModbusDataUnit)));
}

void ModbusEndDevice::disconnectFromRouter()
{
    // The base cuts every connection from the gateway object, this one included.
    EndDevice::disconnectFromRouter();
    m_modbusGateway = false;
}

void ModbusEndDevice::onModbusDataReceived(const QUuid &uid, const QModbusDataUnit &data)
{
    // The gateway's signal also carries registers read for other devices.
    if (uid != this->uid())
        return;
    QVariantList values;
    values.reserve(data.valueCount());
    for (const quint16 value : data.values())
        values << int(swapRegisterBytes(value));
    emit modbusDataReceived(RegisterType(data.registerType()), data.startAddress(), values);
}
