#include "conversion/jsonapisettings.h"

#include "conversion/jsonapinumbers.h"
#include "conversion/jsonapivalues.h"

using namespace Qt::StringLiterals;
using JsonAPI::NumberFit;

namespace {

const QString dutyCycleKey = u"duty_cycle"_s;
const QString portNameKey = u"port_name"_s;

QVariantMap mrfRow(const Model::MrfSettings &row)
{
    return {{u"pan"_s, int(row.hostPan)},
            {u"address"_s, int(row.hostAddress)},
            {u"channel"_s, int(row.hostChannel)},
            {dutyCycleKey, RadioDutyCycle::toString(row.dutyCycle)}};
}

Model::MrfSettings mrfRow(const QVariantMap &object, NumberFit fit)
{
    Model::MrfSettings row;
    row.hostPan = fit.read<quint16>(object, u"pan"_s, 0);
    row.hostAddress = fit.read<quint16>(object, u"address"_s, 0);
    row.hostChannel = fit.read<quint8>(object, u"channel"_s, 0);
    row.dutyCycle = RadioDutyCycle::fromString(object.value(dutyCycleKey).toString());
    return row;
}

QVariantMap loraRow(const Model::LoraSettings &row)
{
    return {{u"address"_s, int(row.address)},
            {u"bandwidth"_s, uint(row.bandwidth)},
            {u"coding_rate"_s, uint(row.codingRate)},
            {u"frequency"_s, qulonglong(row.frequency)},
            {u"power"_s, uint(row.power)},
            {u"spreading_factor"_s, uint(row.spreadingFactor)},
            {portNameKey, row.portName},
            {dutyCycleKey, RadioDutyCycle::toString(row.dutyCycle)},
            {u"maximum_reply_length"_s, uint(row.maximumReplyLength)}};
}

Model::LoraSettings loraRow(const QVariantMap &object, NumberFit fit)
{
    Model::LoraSettings row;
    row.address = fit.read<quint16>(object, u"address"_s, 0);
    row.bandwidth = fit.read<quint32>(object, u"bandwidth"_s, 0);
    row.codingRate = fit.read<quint32>(object, u"coding_rate"_s, 0);
    row.frequency = fit.read<quint64>(object, u"frequency"_s, 0);
    row.power = fit.read<quint32>(object, u"power"_s, 0);
    row.spreadingFactor = fit.read<quint32>(object, u"spreading_factor"_s, 0);
    row.portName = object.value(portNameKey).toString();
    row.dutyCycle = RadioDutyCycle::fromString(object.value(dutyCycleKey).toString());
    row.maximumReplyLength = fit.read<quint32>(object, u"maximum_reply_length"_s, 64);
    return row;
}

QVariantMap rs485Row(const Model::Rs485Settings &row)
{
    return {{u"address"_s, int(row.address)},
            {u"speed"_s, uint(row.speed)},
            {portNameKey, row.portName},
            {u"reply_wait_time"_s, uint(row.replyWaitTime)},
            {dutyCycleKey, RadioDutyCycle::toString(row.dutyCycle)},
            {u"data_bits"_s, RS485PortSettings::toString(row.dataBits)},
            {u"stop_bits"_s, RS485PortSettings::toString(row.stopBits)},
            {u"parity"_s, RS485PortSettings::toString(row.parity)},
            {u"flow_control"_s, RS485PortSettings::toString(row.flowControl)},
            {u"raw_mode"_s, row.rawMode}};
}

Model::Rs485Settings rs485Row(const QVariantMap &object, NumberFit fit)
{
    Model::Rs485Settings row;
    row.address = fit.read<quint16>(object, u"address"_s, 0);
    row.speed = fit.read<quint32>(object, u"speed"_s, 9600);
    row.portName = object.value(portNameKey).toString();
    row.replyWaitTime = fit.read<quint32>(object, u"reply_wait_time"_s, 50);
    row.dutyCycle = RadioDutyCycle::fromString(object.value(dutyCycleKey).toString());
    row.dataBits = RS485PortSettings::dataBitsFromString(object.value(u"data_bits"_s).toString());
    row.stopBits = RS485PortSettings::stopBitsFromString(object.value(u"stop_bits"_s).toString());
    row.parity = RS485PortSettings::parityFromString(object.value(u"parity"_s).toString());
    row.flowControl
            = RS485PortSettings::flowControlFromString(object.value(u"flow_control"_s).toString());
    row.rawMode = object.value(u"raw_mode"_s).toBool();
    return row;
}

template<typename Row, typename Write>
QVariantList writeRows(const std::vector<Row> &rows, Write write)
{
    QVariantList list;
    list.reserve(qsizetype(rows.size()));
    for (const Row &row : rows)
        list.append(write(row));
    return list;
}

// An element that is no object still gives a row, every field at its fallback.
template<typename Row, typename Read>
std::vector<Row> readRows(const QVariant &value, const NumberFit &fit, const QString &key,
                          Read read)
{
    const QVariantList list = JsonAPI::listFromVariant(value);
    std::vector<Row> rows;
    rows.reserve(list.size());
    const NumberFit listFit = fit.nested(key);
    for (qsizetype i = 0; i < list.size(); ++i)
        rows.push_back(read(list[i].toMap(), listFit.nested(QString::number(i))));
    return rows;
}

} // namespace

namespace JsonAPI::Settings {

QVariant toVariant(const Model::Settings &settings)
{
    Entity entity(u"settings"_s, u"1"_s);
    const Model::PwmSettings &pwm = settings.pwm;
    entity.setAttribute(u"pwm"_s, QVariantMap{{u"0"_s, int(pwm.byteFor0Power)},
                                              {u"20"_s, int(pwm.byteFor20Power)},
                                              {u"40"_s, int(pwm.byteFor40Power)},
                                              {u"60"_s, int(pwm.byteFor60Power)},
                                              {u"80"_s, int(pwm.byteFor80Power)},
                                              {u"100"_s, int(pwm.byteFor100Power)}});
    if (!settings.mrf.empty())
        entity.setAttribute(u"radio"_s, mrfRow(settings.mrf.front()));
    entity.setAttribute(u"mrf"_s,
                        writeRows(settings.mrf, [](const auto &row) { return mrfRow(row); }));
    entity.setAttribute(u"lora"_s,
                        writeRows(settings.lora, [](const auto &row) { return loraRow(row); }));
    entity.setAttribute(u"rs485"_s,
                        writeRows(settings.rs485, [](const auto &row) { return rs485Row(row); }));
    return entity.toVariant();
}

Model::Settings fromVariant(const Entity &entity)
{
    const QVariantMap &attributes = entity.attributes;
    Model::Settings settings;
    NumberFit fit(settings.unfitValues);

    const QVariantMap pwm = attributes.value(u"pwm"_s).toMap();
    NumberFit pwmFit = fit.nested(u"pwm"_s);
    settings.pwm.byteFor0Power = pwmFit.read<quint8>(pwm, u"0"_s, 0);
    settings.pwm.byteFor20Power = pwmFit.read<quint8>(pwm, u"20"_s, 0);
    settings.pwm.byteFor40Power = pwmFit.read<quint8>(pwm, u"40"_s, 0);
    settings.pwm.byteFor60Power = pwmFit.read<quint8>(pwm, u"60"_s, 0);
    settings.pwm.byteFor80Power = pwmFit.read<quint8>(pwm, u"80"_s, 0);
    settings.pwm.byteFor100Power = pwmFit.read<quint8>(pwm, u"100"_s, 0);

    // Older peers send their single MRF row as "radio"; the list wins where both exist.
    const auto readMrf = [](const QVariantMap &object, NumberFit rowFit) {
        return mrfRow(object, rowFit);
    };
    if (attributes.contains(u"mrf"_s)) {
        settings.mrf
                = readRows<Model::MrfSettings>(attributes.value(u"mrf"_s), fit, u"mrf"_s, readMrf);
    } else if (const auto radio = attributes.constFind(u"radio"_s); radio != attributes.cend()) {
        settings.mrf.push_back(mrfRow(radio->toMap(), fit.nested(u"radio"_s)));
    }
    settings.lora = readRows<Model::LoraSettings>(
            attributes.value(u"lora"_s), fit, u"lora"_s,
            [](const QVariantMap &object, NumberFit rowFit) { return loraRow(object, rowFit); });
    settings.rs485 = readRows<Model::Rs485Settings>(
            attributes.value(u"rs485"_s), fit, u"rs485"_s,
            [](const QVariantMap &object, NumberFit rowFit) { return rs485Row(object, rowFit); });
    return settings;
}

} // namespace JsonAPI::Settings
