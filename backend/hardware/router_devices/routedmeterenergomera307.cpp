/*
 * Exchanges SLIP-framed binary messages with a meter and turns each accepted reply into a map.
 * buildRequest goes through buildFrame, which adds the CRC and then escapes; parseReply goes
 * through unframe, which unescapes and then checks the CRC, and reads the fields in order with one
 * consumer. Two results depend on earlier replies: power factors need the powers of the last power
 * reply, and the average power needs the previous energy reading. Power therefore has to be read
 * before cosines, as the three-phase cycle does.
 */
#include "hardware/router_devices/routedmeterenergomera307.h"

#include "hardware/router_devices/routedsettings_p.h"
#include "model/byteconsumer.h"
#include "storage/clock.h"

#include <algorithm>
#include <cmath>

using namespace PayloadFields;

namespace {

constexpr char slipEnd = char(0xC0);
constexpr char slipEscape = char(0xDB);
constexpr char slipEscapedEnd = char(0xDC);
constexpr char slipEscapedEscape = char(0xDD);
constexpr char binaryStart = 0x48;
constexpr quint8 serviceRequest = 0xD0;
constexpr quint8 serviceKindMask = 0x70;
constexpr quint8 serviceReply = 0x50;
// Two end marks, the start byte, two 2-byte addresses, the service byte and the CRC: 2 + 1 + 4 + 1
// + 1 = 9.
constexpr qsizetype shortestReply = 9;

constexpr quint16 commandVoltage = 0x0180;
constexpr quint16 commandAmperage = 0x0181;
constexpr quint16 commandPower = 0x0182;
constexpr quint16 commandApparentPower = 0x0184;
constexpr quint16 commandEnergy = 0x012F;

// A field of n bytes read big- or little-endian; 0 when the body is short (the consumer
// warns and stays put).
quint32 binaryField(ByteConsumer &consumer, qsizetype size, bool bigEndian)
{
    const QByteArray bytes = consumer.readBytes(size);
    quint32 value = 0;
    // The highest byte is shifted in first: little-endian 10 27 00 00 is walked from the back and
    // gives 0x2710 = 10000.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const quint8 byte = byteAt(bytes, bigEndian ? i : bytes.size() - 1 - i);
        value = value << 8 | byte;
    }
    return value;
}

QVariantList binaryPhases(ByteConsumer &consumer, qsizetype size, double scale)
{
    QVariantList phases;
    // With two-byte fields, 59 D8 is 23000, which a scale of 0.01 turns into 230.0.
    for (int phase = 0; phase < 3; ++phase)
        phases.append(binaryField(consumer, size, true) * scale);
    return phases;
}

} // namespace

quint8 crc8Energomera(QByteArrayView bytes)
{
    quint8 crc = 0;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        // The polynomial is applied whenever a set top bit is shifted out: a lone 0x01 reaches
        // 0x80 after seven shifts and ends as 0xB5.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? quint8((crc << 1) ^ 0xB5) : quint8(crc << 1);
    }
    return crc;
}

RoutedMeterEnergomera307::RoutedMeterEnergomera307(quint16 address, int pollingInterval,
                                                   int rs485Mode, bool threePhase,
                                                   const Clock *clock)
    : RoutedMeterBase(pollingInterval)
    , m_address(address)
    , m_rs485Mode(rs485Mode)
    , m_threePhase(threePhase)
    , m_clock(clock)
{
}

RoutedMeterEnergomera307 RoutedMeterEnergomera307::fromSettings(const QVariantMap &settings,
                                                                const Clock *clock)
{
    bool ok = false;
    // Text that is no unsigned number leads to address 0, and larger values keep their low 16
    // bits: "65537" becomes 1.
    const quint32 address = settings.value(QStringLiteral("rsAddress")).toString().toUInt(&ok);
    const int model = RoutedSettings::intValue(settings, QStringLiteral("model"), 1);
    return RoutedMeterEnergomera307(
            ok ? quint16(address & 0xFFFF) : 0,
            RoutedSettings::intValue(settings, QStringLiteral("pollingInterval"), 25000),
            RoutedSettings::intValue(settings, QStringLiteral("rs485Mode"), 1), model != 1, clock);
}

QByteArray RoutedMeterEnergomera307::buildFrame(quint16 destination, quint16 source,
                                                quint16 command, const QByteArray &data)
{
    // The addresses go low byte first, the command high byte first. The low four bits of the
    // service byte take the data length, so data must stay under 16 bytes; the energy request with
    // its two bytes has 0xD2.
    QByteArray body = bytesOf({binaryStart, destination & 0xFF, destination >> 8, source & 0xFF,
                               source >> 8, 0, 0, 0, 0, serviceRequest | int(data.size()),
                               command >> 8, command & 0xFF});
    body.append(data);
    // Computed over the unescaped body, then escaped along with it, since the CRC may itself equal
    // a special byte.
    body.append(char(crc8Energomera(body)));
    return slipEnd + escape(body) + slipEnd;
}

QByteArray RoutedMeterEnergomera307::escape(const QByteArray &bytes)
{
    // The escape byte first, so the escapes of the end byte stay as they are.
    QByteArray escaped = bytes;
    escaped.replace(QByteArray(1, slipEscape), bytesOf({slipEscape, slipEscapedEscape}));
    escaped.replace(QByteArray(1, slipEnd), bytesOf({slipEscape, slipEscapedEnd}));
    return escaped;
}

QByteArray RoutedMeterEnergomera307::unescape(const QByteArray &bytes)
{
    QByteArray plain = bytes;
    // The end byte comes first here. Undoing the escape byte first would turn DB DD DC into DB DC
    // and then into C0, although DB DC was meant.
    plain.replace(bytesOf({slipEscape, slipEscapedEnd}), QByteArray(1, slipEnd));
    plain.replace(bytesOf({slipEscape, slipEscapedEscape}), QByteArray(1, slipEscape));
    return plain;
}

QByteArray RoutedMeterEnergomera307::framedAddress() const
{
    return escape(bytesOf({m_address & 0xFF, m_address >> 8}));
}

std::optional<QByteArray> RoutedMeterEnergomera307::unframe(const QByteArray &reply) const
{
    if (reply.size() < shortestReply || reply.front() != slipEnd || reply.back() != slipEnd)
        return std::nullopt;
    // An address byte that needs escaping cannot be told apart in a reply.
    const QByteArray address = framedAddress();
    // The sender's address sits at offset 4, behind the end mark, the start byte and the
    // receiver's address. It is compared in its escaped form; address 300 is 2C 01.
    if (address.size() != 2 || reply.sliced(4, 2) != address)
        return std::nullopt;
    const QByteArray body = unescape(reply.sliced(1, reply.size() - 2));
    if (body.isEmpty()
        || quint8(body.back()) != crc8Energomera(QByteArrayView(body).first(body.size() - 1)))
        return std::nullopt;
    return body;
}

std::optional<QVariant> RoutedMeterEnergomera307::parseReply(RequestType, const QByteArray &reply)
{
    const std::optional<QByteArray> body = unframe(reply);
    if (!body)
        return std::nullopt;
    ByteConsumer consumer(*body);
    // Start byte and both addresses; replies have no four-byte field after them.
    consumer.readBytes(1);
    consumer.readBytes(2);
    consumer.readBytes(2);
    QVariantMap result{{QStringLiteral("type"), int(RequestNone)}};
    const quint8 service = quint8(binaryField(consumer, 1, true));
    // Only bits 4 to 6 tell the kind, so the low four, which carry the length in a request, do not
    // disturb the test: 0x53 & 0x70 = 0x50.
    if ((service & serviceKindMask) != serviceReply) {
        result.insert(QStringLiteral("data"), int(binaryField(consumer, 1, true)));
        return QVariant(result);
    }
    const QByteArray commandBytes = consumer.readBytes(2);
    if (commandBytes.size() != 2)
        return QVariant(result);
    const quint16 command = bigEndian16(commandBytes, 0);
    const QString data = QStringLiteral("data");
    switch (command) {
    case commandVoltage:
        result.insert(QStringLiteral("type"), int(RequestVoltage));
        result.insert(data, binaryPhases(consumer, 2, 0.01));
        break;
    case commandAmperage:
        result.insert(QStringLiteral("type"), int(RequestAmperage));
        result.insert(data, binaryPhases(consumer, 2, 0.01));
        break;
    case commandPower:
        m_lastPowers = binaryPhases(consumer, 4, 0.001);
        result.insert(QStringLiteral("type"), int(RequestPower));
        result.insert(data, m_lastPowers);
        break;
    case commandApparentPower: {
        const QVariantList apparent = binaryPhases(consumer, 4, 0.001);
        QVariantList factors;
        // Without an earlier power reply the list stays empty. A factor is active over apparent
        // power, such as 800 / 1000 = 0.8; a phase with no apparent power, or with less of it than
        // active power, counts as 1.
        for (qsizetype i = 0; i < m_lastPowers.size() && i < apparent.size(); ++i) {
            const double p = m_lastPowers.at(i).toDouble();
            const double s = apparent.at(i).toDouble();
            factors.append(p > s || std::abs(s) <= 1e-12 ? 1.0 : std::clamp(p / s, 0.0, 1.0));
        }
        result.insert(QStringLiteral("type"), int(RequestCosines));
        result.insert(data, factors);
        break;
    }
    case commandEnergy: {
        // Three bytes precede the energy, which is low byte first, unlike the phase values.
        consumer.readBytes(3);
        const double energy = binaryField(consumer, 4, false) * 0.01;
        takeEnergy(energy);
        result.insert(QStringLiteral("type"), int(RequestEnergy));
        result.insert(data, energy);
        break;
    }
    // An unknown command is still a valid answer, with type RequestNone and no data.
    default:
        break;
    }
    return QVariant(result);
}

void RoutedMeterEnergomera307::takeEnergy(double energy)
{
    // The rate is over the time that passed, which setting the station's clock leaves as it is.
    const qint64 now = (m_clock ? *m_clock : Clock::system()).monotonicMs();
    // A rate needs an earlier reading that was not zero. From 100.00 to 100.05 kWh in 60 s the
    // average is 0.05 * 1000 * 3600 / 60 = 3000 W; a falling count gives 0.
    if (std::abs(m_lastEnergy) > 1e-12 && m_lastEnergyTime) {
        const qint64 seconds = (now - *m_lastEnergyTime) / 1000;
        // Under one whole second the divisor would be 0, so the earlier average stays.
        if (seconds > 0)
            m_averagePower = std::max(0.0, (energy - m_lastEnergy) * 1000.0 * 3600.0 / seconds);
    }
    m_lastEnergy = energy;
    m_lastEnergyTime = now;
}

QByteArray RoutedMeterEnergomera307::buildRequest(RequestType type) const
{
    switch (type) {
    case RequestPower:
        return buildFrame(m_address, 0, commandPower, QByteArray());
    case RequestVoltage:
        return buildFrame(m_address, 0, commandVoltage, QByteArray());
    case RequestAmperage:
        return buildFrame(m_address, 0, commandAmperage, QByteArray());
    case RequestCosines:
        return buildFrame(m_address, 0, commandApparentPower, QByteArray());
    case RequestEnergy:
        return buildFrame(m_address, 0, commandEnergy, QByteArray(2, '\0'));
    default:
        return QByteArray();
    }
}

RoutedMeterBase::RequestType RoutedMeterEnergomera307::nextRequest(RequestType type) const
{
    // The single-phase cycle is one reading long: firstRequest names energy and nothing follows
    // it.
    return m_threePhase ? nextOfFullCycle(type) : RequestNone;
}

RoutedMeterBase::RequestType RoutedMeterEnergomera307::firstRequest() const
{
    return m_threePhase ? RequestPower : RequestEnergy;
}
