#include "hardware/host_devices/mrfradioconfig.h"

#include "hardware/host_devices/configvalues_p.h"

#include <QVariantMap>
#include <QtEndian>

using namespace Qt::StringLiterals;
using namespace ConfigValues;

MRFRadioConfig MRFRadioConfig::blank()
{
    MRFRadioConfig config;
    config.mac = QByteArray(8, '\0');
    config.pan = 0x0000;
    config.address = 0xFFFF;
    config.channel = 0;
    return config;
}

bool MRFRadioConfig::isValid() const
{
    return quint8(channel - 11) <= 15 && mac.size() == 8;
}

QVariant MRFRadioConfig::toVariant() const
{
    return QVariantMap{
            {u"mac"_s, QString::fromLatin1(mac.toHex())},
            {u"pan"_s, int(pan)},
            {u"address"_s, int(address)},
            {u"channel"_s, int(channel)},
            {u"promiscuous"_s, promiscuous},
            {u"dutyCycle"_s, RadioDutyCycle::toString(dutyCycle)},
    };
}

MRFRadioConfig MRFRadioConfig::fromVariant(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    MRFRadioConfig config;
    // A text with colons between the pairs reads like the same text without them.
    config.mac = hexValue(map, u"mac"_s, config.mac);
    if (map.contains(u"pan"_s))
        config.pan = quint16(map.value(u"pan"_s).toULongLong() & 0xFFFF);
    if (map.contains(u"address"_s))
        config.address = quint16(map.value(u"address"_s).toULongLong() & 0xFFFF);
    if (map.contains(u"channel"_s))
        config.channel = quint8(map.value(u"channel"_s).toULongLong() & 0xFF);
    config.promiscuous = boolValue(map, u"promiscuous"_s, config.promiscuous);
    config.dutyCycle
            = textValue(map, u"dutyCycle"_s, config.dutyCycle, &RadioDutyCycle::fromString);
    return config;
}

QString MRFRadioConfig::toJson() const
{
    return compactJson(toVariant());
}

QByteArray MRFRadioConfig::toHostConfig() const
{
    QByteArray body = mac;
    char word[2];
    qToLittleEndian(address, word);
    body.append(word, 2);
    qToLittleEndian(pan, word);
    body.append(word, 2);
    body.append(char(channel));
    body.append('\0');
    body.append('\0');
    return body;
}

MRFRadioConfig MRFRadioConfig::fromHostConfig(const QByteArray &reply)
{
    MRFRadioConfig config;
    if (reply.size() < 16)
        return config;
    const char *bytes = reply.constData();
    config.mac = reply.sliced(1, 8);
    config.address = qFromLittleEndian<quint16>(bytes + 9);
    config.pan = qFromLittleEndian<quint16>(bytes + 11);
    config.channel = quint8(bytes[13]);
    return config;
}
