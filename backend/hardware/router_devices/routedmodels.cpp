#include "hardware/router_devices/routedmodels.h"

#include "hardware/host_devices/crc16.h"
#include "hardware/host_devices/serialpacket.h"
#include "hardware/router_devices/routedsettings_p.h"

#include <algorithm>

using namespace RoutedSettings;
using namespace PayloadFields;

namespace {

constexpr char commandContactor = 0x01;
constexpr char commandLevel = 0x02;
constexpr char commandLux = 0x03;
constexpr char commandTemperature = 0x05;
constexpr char commandPowerMeasurement = 0x06;
constexpr char commandStatus = 0x07;
constexpr char commandBmeCalibration = 0x08;
constexpr char commandBmeMeasurement = 0x09;
constexpr char commandGroup = char(0xED);
constexpr char busWrite = 0x00;
constexpr char busRead = 0x02;

// The read request of a bus device: address, 02 00 00, CRC high byte first.
QByteArray busReadPayload(quint8 bus)
{
    return appendCrc16(bytesOf({bus, busRead, 0, 0}));
}

// The two data bytes of a bus device's read reply, when it is one from that address.
std::optional<std::pair<quint8, quint8>> busReplyData(quint8 bus, const QByteArray &payload)
{
    if (payload.size() != 6 || byteAt(payload, 0) != bus || payload.at(1) != busRead
        || !isCrc16Valid(payload))
        return std::nullopt;
    return std::pair{byteAt(payload, 2), byteAt(payload, 3)};
}

} // namespace

RoutedTarvikLamp RoutedTarvikLamp::fromSettings(const QVariantMap &settings)
{
    RoutedTarvikLamp lamp;
    lamp.repeatInterval = intValue(settings, QStringLiteral("repeatInterval"), 15000);
    lamp.useSwitch = boolValue(settings, QStringLiteral("useSwitch"));
    lamp.pollingEnabled = boolValue(settings, QStringLiteral("pollingEnabled"));
    lamp.powerPollingEnabled = boolValue(settings, QStringLiteral("powerPollingEnabled"));
    return lamp;
}

QByteArray RoutedTarvikLamp::levelPayload(quint8 level)
{
    return bytesOf({commandLevel, level});
}

QByteArray RoutedTarvikLamp::contactorPayload(bool on)
{
    return bytesOf({commandContactor, on ? 0xFF : 0x00});
}

QByteArray RoutedTarvikLamp::groupPayload(quint8 group)
{
    return bytesOf({commandGroup, group});
}

std::optional<PowerMeasurement> RoutedTarvikLamp::parsePowerMeasurement(const QByteArray &payload)
{
    if (payload.size() < 21 || payload.at(0) != commandPowerMeasurement)
        return std::nullopt;
    PowerMeasurement measurement;
    measurement.current = bigEndian32(payload, 1) / 1000.0;
    measurement.voltage = bigEndian32(payload, 5) / 1000.0;
    measurement.power = bigEndian32(payload, 9) / 1000.0;
    measurement.energy = bigEndian32(payload, 13);
    measurement.frequency = bigEndian32(payload, 17) / 1000.0;
    return measurement;
}

bool RoutedTarvikLamp::isBroken(const QByteArray &payload)
{
    return payload.size() >= 11 && payload.at(0) == commandStatus && payload.at(10) == 1;
}

RoutedTarvikLuxSensor RoutedTarvikLuxSensor::fromSettings(const QVariantMap &settings)
{
    RoutedTarvikLuxSensor sensor;
    sensor.pollingInterval = intValue(settings, QStringLiteral("pollingInterval"), 1000);
    return sensor;
}

QByteArray RoutedTarvikLuxSensor::requestPayload()
{
    return QByteArray(1, commandLux);
}

std::optional<quint32> RoutedTarvikLuxSensor::parseReply(const QByteArray &payload)
{
    if (payload.size() < 5 || payload.size() > 7 || payload.at(0) != commandLux)
        return std::nullopt;
    // Older nodes send no check value; a six-byte reply carries a stray byte.
    if (payload.size() == 7 && !lowFirstCrcMatches(payload, 5))
        return std::nullopt;
    return bigEndian32(payload, 1);
}

RoutedTarvikTempSensor RoutedTarvikTempSensor::fromSettings(const QVariantMap &settings)
{
    RoutedTarvikTempSensor sensor;
    sensor.pollingInterval = intValue(settings, QStringLiteral("pollingInterval"), 1000);
    return sensor;
}

QByteArray RoutedTarvikTempSensor::requestPayload()
{
    return QByteArray(1, commandTemperature);
}

TempReading RoutedTarvikTempSensor::parseReply(const QByteArray &payload)
{
    if (payload.size() < 3 || payload.size() > 5 || payload.at(0) != commandTemperature)
        return {TempReading::Status::Corrupt, 0};
    const qint16 raw = qint16(quint16(byteAt(payload, 1) | byteAt(payload, 2) << 8));
    if (raw < minimumRaw || raw > maximumRaw)
        return {TempReading::Status::OutOfRange, 0};
    if (payload.size() == 5 && !lowFirstCrcMatches(payload, 3))
        return {TempReading::Status::Corrupt, 0};
    return {TempReading::Status::Ok, rawToCelsius(raw)};
}

double RoutedTarvikTempSensor::rawToCelsius(qint16 raw)
{
    return std::clamp(raw / 16.0, minimumRaw / 16.0, maximumRaw / 16.0);
}

RoutedTarvikBME280G1Sensor RoutedTarvikBME280G1Sensor::fromSettings(const QVariantMap &settings)
{
    RoutedTarvikBME280G1Sensor sensor;
    sensor.pollingInterval = intValue(settings, QStringLiteral("pollingInterval"), 1000);
    return sensor;
}

QByteArray RoutedTarvikBME280G1Sensor::requestPayload(const RoutedTarvikBME280G1Sensor &model)
{
    return QByteArray(1, model.calibration ? commandBmeMeasurement : commandBmeCalibration);
}

std::optional<RoutedTarvikBME280G1Sensor::Calibration>
RoutedTarvikBME280G1Sensor::parseCalibration(const QByteArray &payload)
{
    if (payload.size() < 34 || payload.at(0) != commandBmeCalibration)
        return std::nullopt;
    const auto s16 = [&payload](qsizetype offset) { return qint16(bigEndian16(payload, offset)); };
    Calibration c;
    c.T1 = bigEndian16(payload, 1);
    c.T2 = s16(3);
    c.T3 = s16(5);
    c.P1 = bigEndian16(payload, 7);
    c.P2 = s16(9);
    c.P3 = s16(11);
    c.P4 = s16(13);
    c.P5 = s16(15);
    c.P6 = s16(17);
    c.P7 = s16(19);
    c.P8 = s16(21);
    c.P9 = s16(23);
    c.H1 = byteAt(payload, 25);
    c.H2 = s16(26);
    c.H3 = byteAt(payload, 28);
    c.H4 = s16(29);
    c.H5 = s16(31);
    c.H6 = qint8(byteAt(payload, 33));
    return c;
}

std::optional<Bme280Measurement>
RoutedTarvikBME280G1Sensor::parseMeasurement(const QByteArray &payload,
                                             const Calibration &calibration)
{
    if (payload.size() < 9 || payload.at(0) != commandBmeMeasurement)
        return std::nullopt;
    const auto u24 = [&payload](qsizetype offset) {
        return qint32(byteAt(payload, offset) << 16 | byteAt(payload, offset + 1) << 8
                      | byteAt(payload, offset + 2));
    };
    const qint32 adcP = u24(1) >> 4;
    const qint32 adcT = u24(4) >> 4;
    const qint32 adcH = bigEndian16(payload, 7);
    const auto [temperature, tFine] = compensateTemperature(adcT, calibration);
    return Bme280Measurement{temperature, compensatePressure(adcP, tFine, calibration),
                             compensateHumidity(adcH, tFine, calibration)};
}

std::pair<double, qint32>
RoutedTarvikBME280G1Sensor::compensateTemperature(qint32 adcT, const Calibration &c)
{
    const double var1 = (adcT / 16384.0 - c.T1 / 1024.0) * c.T2;
    const double offset = adcT / 131072.0 - c.T1 / 8192.0;
    const double var2 = offset * offset * c.T3;
    const double sum = var1 + var2;
    // The inputs keep the sum far inside 32 bits; the limits only guard the conversion.
    const qint32 tFine = qint32(std::clamp(sum, -2147483648.0, 2147483647.0));
    return {sum / 5120.0, tFine};
}

double RoutedTarvikBME280G1Sensor::compensatePressure(qint32 adcP, qint32 tFine,
                                                      const Calibration &c)
{
    double var1 = tFine / 2.0 - 64000.0;
    double var2 = var1 * var1 * c.P6 / 32768.0;
    var2 = var2 + var1 * c.P5 * 2.0;
    var2 = var2 / 4.0 + c.P4 * 65536.0;
    var1 = (c.P3 * var1 * var1 / 524288.0 + c.P2 * var1) / 524288.0;
    var1 = (1.0 + var1 / 32768.0) * c.P1;
    if (var1 == 0.0)
        return 0;
    double p = 1048576.0 - adcP;
    p = (p - var2 / 4096.0) * 6250.0 / var1;
    var1 = c.P9 * p * p / 2147483648.0;
    var2 = p * c.P8 / 32768.0;
    return p + (var1 + var2 + c.P7) / 16.0;
}

double RoutedTarvikBME280G1Sensor::compensateHumidity(qint32 adcH, qint32 tFine,
                                                      const Calibration &c)
{
    double h = tFine - 76800.0;
    h = (adcH - (c.H4 * 64.0 + c.H5 / 16384.0 * h))
            * (c.H2 / 65536.0 * (1.0 + c.H6 / 67108864.0 * h * (1.0 + c.H3 / 67108864.0 * h)));
    h = h * (1.0 - c.H1 * h / 524288.0);
    return std::clamp(h, 0.0, 100.0);
}

RoutedTarvikBME280G2Sensor RoutedTarvikBME280G2Sensor::fromSettings(const QVariantMap &settings)
{
    RoutedTarvikBME280G2Sensor sensor;
    sensor.pollingInterval = intValue(settings, QStringLiteral("pollingInterval"), 1000);
    return sensor;
}

QByteArray RoutedTarvikBME280G2Sensor::requestPayload()
{
    return QByteArray(1, commandBmeMeasurement);
}

std::optional<Bme280Measurement> RoutedTarvikBME280G2Sensor::parseReply(const QByteArray &payload)
{
    if (payload.size() < 5 || payload.at(0) != commandBmeMeasurement)
        return std::nullopt;
    return Bme280Measurement{double(qint8(byteAt(payload, 1))),
                             bigEndian16(payload, 2) * 100.0, double(byteAt(payload, 4))};
}

RoutedTarvikDorvin6 RoutedTarvikDorvin6::fromSettings(const QVariantMap &settings)
{
    RoutedTarvikDorvin6 sensor;
    sensor.contactAddress = byteValue(settings, QStringLiteral("contactAddress"));
    sensor.pollingInterval = intValue(settings, QStringLiteral("pollingInterval"), 0);
    return sensor;
}

QByteArray RoutedTarvikDorvin6::readPayload(quint8 bus)
{
    return busReadPayload(bus);
}

std::optional<quint8> RoutedTarvikDorvin6::parseReply(quint8 bus, const QByteArray &payload)
{
    const auto data = busReplyData(bus, payload);
    if (!data)
        return std::nullopt;
    return data->first;
}

RoutedTarvikSwitch RoutedTarvikSwitch::fromSettings(const QVariantMap &settings)
{
    RoutedTarvikSwitch relaySwitch;
    relaySwitch.repeats = intValue(settings, QStringLiteral("repeats"), 0);
    relaySwitch.pollingInterval = intValue(settings, QStringLiteral("pollingInterval"), 1000);
    return relaySwitch;
}

QByteArray RoutedTarvikSwitch::powerPayload(quint8 value)
{
    return bytesOf({commandLevel, value});
}

QByteArray RoutedTarvikSwitch::requestPayload()
{
    return QByteArray(1, commandStatus);
}

std::optional<quint8> RoutedTarvikSwitch::statusByte(const QByteArray &payload)
{
    if (payload.size() < 10)
        return std::nullopt;
    return byteAt(payload, 9);
}

quint16 RoutedTarvikRelvo16::switchBit(int channel)
{
    // Channels 1 to 8 fill the low byte from its top bit down, 9 to 16 the high byte.
    if (channel >= 1 && channel <= 8)
        return quint16(0x0080 >> (channel - 1));
    if (channel >= 9 && channel <= 16)
        return quint16(0x8000 >> (channel - 9));
    return 0;
}

RoutedTarvikRelvo16 RoutedTarvikRelvo16::fromSettings(const QVariantMap &settings)
{
    RoutedTarvikRelvo16 block;
    block.contactorAddress = byteValue(settings, QStringLiteral("contactorAddress"));
    block.pollingInterval = qint32(settings.value(QStringLiteral("pollingInterval")).toUInt());
    block.pollingEnabled = boolValue(settings, QStringLiteral("pollingEnabled"));
    for (int channel = 1; channel <= 16; ++channel) {
        if (boolValue(settings, QStringLiteral("switch%1").arg(channel)))
            block.mask |= switchBit(channel);
    }
    return block;
}

QByteArray RoutedTarvikRelvo16::writePayload(quint8 bus, quint16 state)
{
    return appendCrc16(bytesOf({bus, busWrite, state & 0xFF, state >> 8}));
}

QByteArray RoutedTarvikRelvo16::readPayload(quint8 bus)
{
    return busReadPayload(bus);
}

std::optional<quint16> RoutedTarvikRelvo16::parseReadReply(quint8 bus, const QByteArray &payload)
{
    const auto data = busReplyData(bus, payload);
    if (!data)
        return std::nullopt;
    return quint16(data->first | data->second << 8);
}

RoutedTarvikBeacon RoutedTarvikBeacon::fromSettings(const QVariantMap &settings)
{
    RoutedTarvikBeacon beacon;
    beacon.pollingEnabled = boolValue(settings, QStringLiteral("pollingEnabled"));
    beacon.pollingInterval = intValue(settings, QStringLiteral("pollingInterval"), 10000);
    const QStringList filters = settings.value(QStringLiteral("filter")).toStringList();
    for (const QString &filter : filters)
        beacon.filter.push_back(QByteArray::fromHex(filter.toLatin1()));
    beacon.pollingCommand =
            QByteArray::fromHex(settings.value(QStringLiteral("pollingCommand")).toString().toLatin1());
    return beacon;
}

QByteArray RoutedTarvikBeacon::requestPayload(const RoutedTarvikBeacon &model)
{
    return model.pollingCommand;
}
