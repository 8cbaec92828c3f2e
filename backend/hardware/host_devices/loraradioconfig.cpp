#include "hardware/host_devices/loraradioconfig.h"

#include "hardware/host_devices/configvalues_p.h"

#include <QRegularExpression>
#include <QVariantMap>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace ConfigValues;

bool LoRaRadioConfig::isValid() const
{
    return frequency != 0 && power >= 10 && power <= 30 && bandwidth >= 6 && bandwidth <= 9
            && spreadingFactor >= 6 && spreadingFactor <= 12 && codingRate >= 1
            && codingRate <= 4 && preambleLength >= 1 && preambleLength <= 255;
}

qint64 LoRaRadioConfig::bandwidthHz() const
{
    switch (bandwidth) {
    case 6:
        return 62500;
    case 7:
        return 125000;
    case 8:
        return 250000;
    case 9:
        return 500000;
    default:
        return 0;
    }
}

qint64 LoRaRadioConfig::timeOnAirMs(quint64 payloadLength) const
{
    const double b = double(bandwidthHz());
    const double s = double(spreadingFactor);
    const double c = double(codingRate);
    const double p = double(preambleLength);
    const double symbolRate = b / std::exp2(s);
    if (!(symbolRate > 0.0))
        return 0;
    const double symbolMs = 1000.0 / symbolRate;
    const double lowDataRate = symbolMs > 16.0 ? 1.0 : 0.0;
    const double divisor = 4.0 * (s - 2.0 * lowDataRate);
    if (divisor <= 0.0)
        return 0;
    const double n = std::ceil((8.0 * double(payloadLength) - 4.0 * s + 28.0 + 16.0) / divisor)
            * (c + 4.0);
    const double payloadSymbols = n > 0.0 ? 8.0 + n : 8.0;
    const double result = std::ceil(symbolMs * payloadSymbols + (p + 4.25) * symbolMs);
    if (!std::isfinite(result) || result < 0.0
        || result >= double(std::numeric_limits<qint64>::max()))
        return 0;
    return qint64(result);
}

QByteArray LoRaRadioConfig::toSetRfCommand() const
{
    return u"SETRF FREQ=%1;PWR=%2;BW=%3;SF=%4;CR=%5;PRL=%6;MODE=N;ADDR=EMPTY;\r\n"_s
            .arg(QString::number(frequency), QString::number(power), QString::number(bandwidth),
                 QString::number(spreadingFactor), QString::number(codingRate),
                 QString::number(preambleLength))
            .toLatin1();
}

LoRaRadioConfig LoRaRadioConfig::fromGetRfReply(const QByteArray &reply)
{
    static const QRegularExpression pattern(
            u"GETRF\\s+(?=.*FREQ=(\\d+))(?=.*PWR=(\\d+))(?=.*BW=(\\d+))(?=.*SF=(\\d+))"
            "(?=.*CR=(\\d+))(?=.*PRL=(\\d+))"_s);
    LoRaRadioConfig config;
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(reply));
    if (!match.hasMatch())
        return config;
    // toULongLong/toUInt give 0 for a number that does not fit.
    config.frequency = match.captured(1).toULongLong();
    config.power = match.captured(2).toUInt();
    config.bandwidth = match.captured(3).toUInt();
    config.spreadingFactor = match.captured(4).toUInt();
    config.codingRate = match.captured(5).toUInt();
    config.preambleLength = match.captured(6).toUInt();
    return config;
}

LoRaRadioConfig LoRaRadioConfig::fromVariant(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    LoRaRadioConfig config;
    if (map.contains(u"frequency"_s))
        config.frequency = map.value(u"frequency"_s).toULongLong();
    config.power = unsignedValue(map, u"power"_s, config.power);
    config.bandwidth = unsignedValue(map, u"bandwidth"_s, config.bandwidth);
    config.spreadingFactor = unsignedValue(map, u"spreadingFactor"_s, config.spreadingFactor);
    config.codingRate = unsignedValue(map, u"codingRate"_s, config.codingRate);
    config.preambleLength = unsignedValue(map, u"preambleLength"_s, config.preambleLength);
    config.address = hexValue(map, u"address"_s, config.address);
    config.promiscuous = boolValue(map, u"promiscuous"_s, config.promiscuous);
    config.dutyCycle
            = textValue(map, u"dutyCycle"_s, config.dutyCycle, &RadioDutyCycle::fromString);
    config.maximumReplyLength
            = unsignedValue(map, u"maximumReplyLength"_s, config.maximumReplyLength);
    return config;
}

QVariant LoRaRadioConfig::toVariant() const
{
    return QVariantMap{
            {u"frequency"_s, QVariant::fromValue(frequency)},
            {u"power"_s, power},
            {u"bandwidth"_s, bandwidth},
            {u"spreadingFactor"_s, spreadingFactor},
            {u"codingRate"_s, codingRate},
            {u"preambleLength"_s, preambleLength},
            {u"address"_s, QString::fromLatin1(address.toHex())},
            {u"promiscuous"_s, promiscuous},
            {u"dutyCycle"_s, RadioDutyCycle::toString(dutyCycle)},
            {u"maximumReplyLength"_s, maximumReplyLength},
    };
}

QString LoRaRadioConfig::toJson() const
{
    return compactJson(toVariant());
}
