/*
 * Turns the settings of an RS485 bus into a variant map and back, and derives from them the line
 * settings a port works with. toVariant and fromVariant must use the same keys, because a key that
 * is not found falls back to its default without notice.
 */
#include "hardware/host_devices/rs485radioconfig.h"

#include "hardware/host_devices/configvalues_p.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;
using namespace ConfigValues;

QVariant RS485RadioConfig::toVariant() const
{
    return QVariantMap{
            {u"address"_s, address.toHex()},
            {u"speed"_s, speed},
            {u"promiscuous"_s, promiscuous},
            {u"autoCrc"_s, autoCrc},
            {u"replyWaitTime"_s, replyWaitTime},
            {u"delayAfterReceive"_s, delayAfterReceive},
            {u"packetPartWaitTime"_s, packetPartWaitTime},
            {u"dutyCycle"_s, RadioDutyCycle::toString(dutyCycle)},
            {u"dataBits"_s, RS485PortSettings::toString(dataBits)},
            {u"stopBits"_s, RS485PortSettings::toString(stopBits)},
            {u"parity"_s, RS485PortSettings::toString(parity)},
            {u"flowControl"_s, RS485PortSettings::toString(flowControl)},
            {u"rawMode"_s, rawMode},
    };
}

RS485RadioConfig RS485RadioConfig::fromVariant(const QVariant &value)
{
    // A value that does not convert to a map gives an empty one, and so a config of defaults.
    const QVariantMap map = value.toMap();
    RS485RadioConfig config;
    // Each field passes its own default as the fallback, so the defaults are written down only in
    // the struct.
    config.address = hexValue(map, u"address"_s, config.address);
    config.speed = unsignedValue(map, u"speed"_s, config.speed);
    config.promiscuous = boolValue(map, u"promiscuous"_s, config.promiscuous);
    config.autoCrc = boolValue(map, u"autoCrc"_s, config.autoCrc);
    config.replyWaitTime = unsignedValue(map, u"replyWaitTime"_s, config.replyWaitTime);
    config.delayAfterReceive
            = unsignedValue(map, u"delayAfterReceive"_s, config.delayAfterReceive);
    config.packetPartWaitTime
            = unsignedValue(map, u"packetPartWaitTime"_s, config.packetPartWaitTime);
    // The parser given here must understand the texts that toString writes in toVariant, or a
    // stored value would not survive the round trip.
    config.dutyCycle
            = textValue(map, u"dutyCycle"_s, config.dutyCycle, &RadioDutyCycle::fromString);
    config.dataBits = textValue(map, u"dataBits"_s, config.dataBits,
                                &RS485PortSettings::dataBitsFromString);
    config.stopBits = textValue(map, u"stopBits"_s, config.stopBits,
                                &RS485PortSettings::stopBitsFromString);
    config.parity
            = textValue(map, u"parity"_s, config.parity, &RS485PortSettings::parityFromString);
    config.flowControl = textValue(map, u"flowControl"_s, config.flowControl,
                                   &RS485PortSettings::flowControlFromString);
    config.rawMode = boolValue(map, u"rawMode"_s, config.rawMode);
    return config;
}

RS485PortSettings RS485RadioConfig::toPortSettings() const
{
    // replyWaitTime is left out because the port takes its reply wait from each packet's waitMs.
    // The casts narrow quint32 to int, so these values must not exceed 2147483647.
    return RS485PortSettings(int(speed), dataBits, stopBits, parity, flowControl,
                             int(delayAfterReceive), int(packetPartWaitTime));
}
