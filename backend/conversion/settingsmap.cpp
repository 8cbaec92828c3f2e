// Settings map of Model::Settings and its rows: the form in which the client's PWM
// and radio settings screens show and edit them. Every key is read, so an absent key
// gives 0, false or empty rather than the record's default.
#include "model/enumfromint.h"
#include "model/settings.h"

#include <QVariantList>
#include <QVariantMap>

namespace Model {

namespace {

const QString byteFor100Key = QStringLiteral("byteFor100Power");
const QString byteFor80Key = QStringLiteral("byteFor80Power");
const QString byteFor60Key = QStringLiteral("byteFor60Power");
const QString byteFor40Key = QStringLiteral("byteFor40Power");
const QString byteFor20Key = QStringLiteral("byteFor20Power");
const QString byteFor0Key = QStringLiteral("byteFor0Power");

// Numbers are cut to the field's width by keeping their low bits, as the fields
// always have been.
quint8 lowByte(const QVariant &value)
{
    return quint8(value.toInt() & 0xff);
}

quint16 lowWord(const QVariant &value)
{
    return quint16(value.toUInt() & 0xffff);
}

// A number that names no choice gives the choice's default (value 0), as an absent key does.
template<typename Enum>
Enum choice(const QVariant &value, Enum fallback)
{
    return enumFromInt<Enum>(value.toLongLong(), fallback);
}

template<typename Row>
std::vector<Row> readRows(const QVariant &list)
{
    std::vector<Row> rows;
    const QVariantList items = list.toList();
    rows.reserve(items.size());
    for (const auto &item : items)
        rows.push_back(Row::fromVariant(item));
    return rows;
}

template<typename Row>
QVariantList writeRows(const std::vector<Row> &rows)
{
    QVariantList items;
    items.reserve(qsizetype(rows.size()));
    for (const auto &row : rows)
        items.append(Row::toVariant(row));
    return items;
}

} // namespace

QMap<int, quint8> PwmSettings::percentToByteMap() const
{
    return {{100, byteFor100Power}, {80, byteFor80Power}, {60, byteFor60Power},
            {40, byteFor40Power},   {20, byteFor20Power}, {0, byteFor0Power}};
}

QMap<quint8, int> PwmSettings::byteToPercentMap() const
{
    QMap<quint8, int> map;
    // Later inserts win, so a byte shared by two levels keeps the lower percentage.
    map.insert(byteFor100Power, 100);
    map.insert(byteFor80Power, 80);
    map.insert(byteFor60Power, 60);
    map.insert(byteFor40Power, 40);
    map.insert(byteFor20Power, 20);
    map.insert(byteFor0Power, 0);
    return map;
}

PwmSettings Settings::powerTableFromVariant(const QVariant &variant)
{
    const QVariantMap map = variant.toMap();
    PwmSettings pwm;
    pwm.byteFor100Power = lowByte(map.value(byteFor100Key));
    pwm.byteFor80Power = lowByte(map.value(byteFor80Key));
    pwm.byteFor60Power = lowByte(map.value(byteFor60Key));
    pwm.byteFor40Power = lowByte(map.value(byteFor40Key));
    pwm.byteFor20Power = lowByte(map.value(byteFor20Key));
    pwm.byteFor0Power = lowByte(map.value(byteFor0Key));
    return pwm;
}

QVariant Settings::powerTableToVariant(const PwmSettings &pwm)
{
    return QVariantMap{
            {byteFor100Key, int(pwm.byteFor100Power)}, {byteFor80Key, int(pwm.byteFor80Power)},
            {byteFor60Key, int(pwm.byteFor60Power)},   {byteFor40Key, int(pwm.byteFor40Power)},
            {byteFor20Key, int(pwm.byteFor20Power)},   {byteFor0Key, int(pwm.byteFor0Power)}};
}

MrfSettings MrfSettings::fromVariant(const QVariant &variant)
{
    const QVariantMap map = variant.toMap();
    MrfSettings row;
    row.hostAddress = lowWord(map.value(QStringLiteral("hostAddress")));
    row.hostPan = lowWord(map.value(QStringLiteral("hostPan")));
    row.hostChannel = quint8(map.value(QStringLiteral("hostChannel")).toUInt() & 0xff);
    row.dutyCycle = choice(map.value(QStringLiteral("dutyCycle")), RadioDutyCycle::Duty50);
    return row;
}

QVariant MrfSettings::toVariant(const MrfSettings &settings)
{
    return QVariantMap{{QStringLiteral("hostAddress"), int(settings.hostAddress)},
                       {QStringLiteral("hostPan"), int(settings.hostPan)},
                       {QStringLiteral("hostChannel"), int(settings.hostChannel)},
                       {QStringLiteral("dutyCycle"), int(settings.dutyCycle)}};
}

LoraSettings LoraSettings::fromVariant(const QVariant &variant)
{
    const QVariantMap map = variant.toMap();
    LoraSettings row;
    row.frequency = map.value(QStringLiteral("frequency")).toULongLong();
    row.power = map.value(QStringLiteral("power")).toUInt();
    row.bandwidth = map.value(QStringLiteral("bandwidth")).toUInt();
    row.spreadingFactor = map.value(QStringLiteral("spreadingFactor")).toUInt();
    row.codingRate = map.value(QStringLiteral("codingRate")).toUInt();
    row.address = lowWord(map.value(QStringLiteral("address")));
    row.portName = map.value(QStringLiteral("portName")).toString();
    row.dutyCycle = choice(map.value(QStringLiteral("dutyCycle")), RadioDutyCycle::Duty50);
    row.maximumReplyLength = map.value(QStringLiteral("maximumReplyLength")).toUInt();
    return row;
}

QVariant LoraSettings::toVariant(const LoraSettings &settings)
{
    return QVariantMap{{QStringLiteral("frequency"), qulonglong(settings.frequency)},
                       {QStringLiteral("power"), uint(settings.power)},
                       {QStringLiteral("bandwidth"), uint(settings.bandwidth)},
                       {QStringLiteral("spreadingFactor"), uint(settings.spreadingFactor)},
                       {QStringLiteral("codingRate"), uint(settings.codingRate)},
                       {QStringLiteral("address"), int(settings.address)},
                       {QStringLiteral("portName"), settings.portName},
                       {QStringLiteral("dutyCycle"), int(settings.dutyCycle)},
                       {QStringLiteral("maximumReplyLength"), uint(settings.maximumReplyLength)}};
}

Rs485Settings Rs485Settings::fromVariant(const QVariant &variant)
{
    const QVariantMap map = variant.toMap();
    Rs485Settings row;
    row.address = lowWord(map.value(QStringLiteral("address")));
    row.speed = map.value(QStringLiteral("speed")).toUInt();
    row.replyWaitTime = map.value(QStringLiteral("replyWaitTime")).toUInt();
    row.dutyCycle = choice(map.value(QStringLiteral("dutyCycle")), RadioDutyCycle::Duty50);
    row.dataBits = choice(map.value(QStringLiteral("dataBits")), RS485PortSettings::DataBits8);
    row.stopBits = choice(map.value(QStringLiteral("stopBits")), RS485PortSettings::StopBits1);
    row.parity = choice(map.value(QStringLiteral("parity")), RS485PortSettings::ParityNone);
    row.flowControl
            = choice(map.value(QStringLiteral("flowControl")), RS485PortSettings::ControlNone);
    row.rawMode = map.value(QStringLiteral("rawMode")).toBool();
    row.portName = map.value(QStringLiteral("portName")).toString();
    return row;
}

QVariant Rs485Settings::toVariant(const Rs485Settings &settings)
{
    return QVariantMap{{QStringLiteral("address"), int(settings.address)},
                       {QStringLiteral("speed"), uint(settings.speed)},
                       {QStringLiteral("replyWaitTime"), uint(settings.replyWaitTime)},
                       {QStringLiteral("dutyCycle"), int(settings.dutyCycle)},
                       {QStringLiteral("dataBits"), int(settings.dataBits)},
                       {QStringLiteral("stopBits"), int(settings.stopBits)},
                       {QStringLiteral("parity"), int(settings.parity)},
                       {QStringLiteral("flowControl"), int(settings.flowControl)},
                       {QStringLiteral("rawMode"), settings.rawMode},
                       {QStringLiteral("portName"), settings.portName}};
}

Settings Settings::fromVariant(const QVariant &variant)
{
    const QVariantMap map = variant.toMap();
    Settings settings;
    settings.pwm = powerTableFromVariant(map.value(QStringLiteral("pwm")));
    settings.mrf = readRows<MrfSettings>(map.value(QStringLiteral("mrf")));
    settings.lora = readRows<LoraSettings>(map.value(QStringLiteral("lora")));
    settings.rs485 = readRows<Rs485Settings>(map.value(QStringLiteral("rs485")));
    return settings;
}

QVariant Settings::toVariant(const Settings &settings)
{
    return QVariantMap{{QStringLiteral("pwm"), powerTableToVariant(settings.pwm)},
                       {QStringLiteral("mrf"), writeRows(settings.mrf)},
                       {QStringLiteral("lora"), writeRows(settings.lora)},
                       {QStringLiteral("rs485"), writeRows(settings.rs485)}};
}

} // namespace Model
