/*
 * Polls a meter with short CRC-16 messages after opening a channel with a password. buildRequest
 * starts each message with the meter's address and closes it with the CRC; parseReply has
 * isReplyValid check both, then chooses the layout by the request type it is given. For the
 * readings, the exact length is the only further test, and voltage and amperage replies are
 * equally long, so the caller must pass the type that was really asked for.
 */
#include "hardware/router_devices/routedmetermercury230.h"

#include "hardware/host_devices/crc16.h"
#include "hardware/router_devices/routedsettings_p.h"

#include <QVariantList>

#include <algorithm>
#include <limits>

using namespace PayloadFields;

namespace {

// Three-byte values come as b0 b1 b2 meaning b0 · 65536 + b2 · 256 + b1; in power and
// power-factor replies the top two bits of b0 carry directions, not magnitude.
quint32 mercuryTriple(const QByteArray &reply, qsizetype offset, bool directionBits)
{
    // With the direction bits masked off, the bytes 80 10 27 give 0x002710 = 10000.
    const quint32 high = directionBits ? byteAt(reply, offset) & 0x3F : byteAt(reply, offset);
    return high << 16 | quint32(byteAt(reply, offset + 2)) << 8 | byteAt(reply, offset + 1);
}

// Three phases from the three-byte values after the first `skip` ones.
QVariantList mercuryPhases(const QByteArray &reply, int skip, bool directionBits, double divisor,
                           double limit)
{
    QVariantList phases;
    for (int phase = 0; phase < 3; ++phase) {
        // Byte 0 is the address, so the values start at offset 1; with one skipped, the phases are
        // read at 4, 7 and 10.
        const double value =
                mercuryTriple(reply, 1 + 3 * (skip + phase), directionBits) / divisor;
        // Caps power factors at 1.0, so a raw 1001 does not come out as 1.001; the other
        // quantities pass infinity.
        phases.append(std::min(value, limit));
    }
    return phases;
}

QByteArray withLowFirstCrc(QByteArray message)
{
    const quint16 crc = crc16Modbus(message);
    message.append(char(crc & 0xFF));
    message.append(char(crc >> 8));
    return message;
}

} // namespace

RoutedMeterMercury230::RoutedMeterMercury230(quint8 address, const QByteArray &password,
                                             int pollingInterval)
    : RoutedMeterBase(pollingInterval)
    , m_address(address)
    , m_password(password)
{
}

RoutedMeterMercury230 RoutedMeterMercury230::fromSettings(const QVariantMap &settings)
{
    QByteArray password;
    const QVariantList bytes = settings.value(QStringLiteral("password")).toList();
    // Each list entry is one byte of the password, cut to its low 8 bits. A missing list leaves it
    // empty, and buildRequest then sends filler only.
    for (const QVariant &byte : bytes)
        password.append(char(byte.toUInt() & 0xFF));
    return RoutedMeterMercury230(
            RoutedSettings::byteValue(settings, QStringLiteral("rsAddress")), password,
            RoutedSettings::intValue(settings, QStringLiteral("pollingInterval"), 25000));
}

bool RoutedMeterMercury230::isReplyValid(const QByteArray &reply) const
{
    // An address and a CRC are the least a reply can hold. The address test refuses the reply of
    // another meter.
    if (reply.size() < 3 || byteAt(reply, 0) != m_address)
        return false;
    return lowFirstCrcMatches(reply, reply.size() - 2);
}

bool RoutedMeterMercury230::isAuthReplyOk(const QByteArray &reply)
{
    // Address, a status byte that must be 0, and two CRC bytes. The CRC is not verified here, so
    // parseReply calls isReplyValid first.
    return reply.size() == 4 && reply.at(1) == 0;
}

std::optional<QVariant> RoutedMeterMercury230::parseReply(RequestType type,
                                                          const QByteArray &reply)
{
    if (!isReplyValid(reply))
        return std::nullopt;
    const double unlimited = std::numeric_limits<double>::infinity();
    switch (type) {
    case RequestPower:
        // The address, four three-byte values and the CRC: 1 + 12 + 2 = 15. The first value is
        // passed over and the next three are the phases.
        if (reply.size() != 15)
            return std::nullopt;
        return QVariant(mercuryPhases(reply, 1, true, 100.0, unlimited));
    case RequestCosines:
        if (reply.size() != 15)
            return std::nullopt;
        return QVariant(mercuryPhases(reply, 1, true, 1000.0, 1.0));
    case RequestVoltage:
        // No value to pass over here: 1 + 9 + 2 = 12.
        if (reply.size() != 12)
            return std::nullopt;
        return QVariant(mercuryPhases(reply, 0, false, 100.0, unlimited));
    case RequestAmperage:
        if (reply.size() != 12)
            return std::nullopt;
        return QVariant(mercuryPhases(reply, 0, false, 1000.0, unlimited));
    case RequestEnergy: {
        if (reply.size() != 19)
            return std::nullopt;
        // Word-swapped: b1 b0 are the high half, b3 b2 the low half.
        const quint32 raw = quint32(byteAt(reply, 2)) << 24 | quint32(byteAt(reply, 1)) << 16
                | quint32(byteAt(reply, 4)) << 8 | byteAt(reply, 3);
        // The bytes 01 00 40 E2 make 0x0001E240 = 123456, so 123.456. Just the first four of the
        // sixteen data bytes are used.
        return QVariant(qint32(raw) / 1000.0);
    }
    case RequestAuth:
        if (!isAuthReplyOk(reply))
            return std::nullopt;
        // A null value inside the optional accepts the reply; std::nullopt would report a failed
        // channel opening.
        return QVariant();
    default:
        return std::nullopt;
    }
}

QByteArray RoutedMeterMercury230::buildRequest(RequestType type) const
{
    QByteArray message(1, char(m_address));
    switch (type) {
    case RequestAuth:
        // Channel opening at the user level.
        message.append(bytesOf({0x01, 0x01}));
        // Cut or padded to passwordSize, so the message length does not depend on the stored
        // password.
        message.append(m_password.left(passwordSize));
        message.append(QByteArray(passwordSize - std::min(m_password.size(), passwordSize),
                                  passwordFiller));
        break;
    case RequestPower:
        message.append(bytesOf({0x08, 0x16, 0x00}));
        break;
    case RequestVoltage:
        message.append(bytesOf({0x08, 0x16, 0x11}));
        break;
    case RequestAmperage:
        message.append(bytesOf({0x08, 0x16, 0x21}));
        break;
    case RequestCosines:
        message.append(bytesOf({0x08, 0x16, 0x30}));
        break;
    case RequestEnergy:
        message.append(bytesOf({0x05, 0x00, 0x00}));
        break;
    default:
        return QByteArray();
    }
    return withLowFirstCrc(message);
}

RoutedMeterBase::RequestType RoutedMeterMercury230::nextRequest(RequestType type) const
{
    switch (type) {
    case RequestAuth:
        return RequestVoltage;
    case RequestVoltage:
        return RequestCosines;
    case RequestCosines:
        return RequestAmperage;
    case RequestAmperage:
        return RequestPower;
    case RequestPower:
        return RequestEnergy;
    // Energy ends the cycle, in agreement with lastRequest of the base class.
    default:
        return RequestNone;
    }
}

RoutedMeterBase::RequestType RoutedMeterMercury230::firstRequest() const
{
    return RequestAuth;
}
