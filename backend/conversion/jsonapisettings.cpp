/*
 * Translates the settings record between Model::Settings and its "settings" entity, and builds the
 * rules a client's change is checked against. Each kind of gateway row has a pair of overloads,
 * one that writes a row to a map and one that reads it back; writeRows and readRows apply them to
 * whole lists. The keys, the fallbacks for missing numbers and the ranges in changeRules describe
 * the same fields in separate places, so a field that is added or altered has to be changed in the
 * writer, the reader and the rules together.
 */
#include "conversion/jsonapisettings.h"

#include "conversion/attributereader.h"
#include "conversion/jsonapivalues.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Shared by the row writers, the row readers and the rules, so that the three cannot drift apart
// in spelling.
const QString dutyCycleKey = u"duty_cycle"_s;
const QString portNameKey = u"port_name"_s;

QVariantMap mrfRow(const Model::MrfSettings &row)
{
    // The reading overload below cuts these numbers to 16, 16 and 8 bits, so an int holds each of
    // them without loss.
    return {{u"pan"_s, int(row.hostPan)},
            {u"address"_s, int(row.hostAddress)},
            {u"channel"_s, int(row.hostChannel)},
            {dutyCycleKey, RadioDutyCycle::toString(row.dutyCycle)}};
}

// Numbers as the standard conversion gives them, cut to their fields (a change's are checked
// by its rules first).
template<typename Number>
Number numberOf(const QVariantMap &object, const QString &key, Number missing)
{
    // The fallback stands in only for a key that is absent. A key that is present but holds no
    // number gives 0 instead: "speed" left out reads as 9600, while "speed" given as "abc" reads
    // as 0.
    return Number(object.value(key, QVariant::fromValue(missing)).toULongLong());
}

Model::MrfSettings mrfRow(const QVariantMap &object)
{
    Model::MrfSettings row;
    row.hostPan = numberOf<quint16>(object, u"pan"_s, 0);
    row.hostAddress = numberOf<quint16>(object, u"address"_s, 0);
    row.hostChannel = numberOf<quint8>(object, u"channel"_s, 0);
    // A missing key hands fromString an empty text, so the fallback for the duty cycle is that
    // function's answer and not a value chosen here.
    row.dutyCycle = RadioDutyCycle::fromString(object.value(dutyCycleKey).toString());
    return row;
}

QVariantMap loraRow(const Model::LoraSettings &row)
{
    // The frequency goes out as a 64-bit number, matching the quint64 it is read back into; the
    // other numbers fit 32 bits.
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

Model::LoraSettings loraRow(const QVariantMap &object)
{
    Model::LoraSettings row;
    row.address = numberOf<quint16>(object, u"address"_s, 0);
    row.bandwidth = numberOf<quint32>(object, u"bandwidth"_s, 0);
    row.codingRate = numberOf<quint32>(object, u"coding_rate"_s, 0);
    row.frequency = numberOf<quint64>(object, u"frequency"_s, 0);
    row.power = numberOf<quint32>(object, u"power"_s, 0);
    row.spreadingFactor = numberOf<quint32>(object, u"spreading_factor"_s, 0);
    row.portName = object.value(portNameKey).toString();
    row.dutyCycle = RadioDutyCycle::fromString(object.value(dutyCycleKey).toString());
    // The one number of this row whose fallback is not 0. The rule of the same key in changeRules
    // is marked defaulted, so a change may leave it out and arrives here without it.
    row.maximumReplyLength = numberOf<quint32>(object, u"maximum_reply_length"_s, 64);
    return row;
}

QVariantMap rs485Row(const Model::Rs485Settings &row)
{
    // The four port enumerations travel as text. The overload of toString is picked by the type of
    // each field, and the reader needs the matching ...FromString function for each.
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

Model::Rs485Settings rs485Row(const QVariantMap &object)
{
    Model::Rs485Settings row;
    row.address = numberOf<quint16>(object, u"address"_s, 0);
    // Speed and reply wait time fall back to 9600 and 50; both are marked defaulted in
    // changeRules. An absent "raw_mode" reads as false.
    row.speed = numberOf<quint32>(object, u"speed"_s, 9600);
    row.portName = object.value(portNameKey).toString();
    row.replyWaitTime = numberOf<quint32>(object, u"reply_wait_time"_s, 50);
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
    // Rows keep the order of the vector, which matters for MRF: the first row is also the one sent
    // as "radio".
    QVariantList list;
    list.reserve(qsizetype(rows.size()));
    for (const Row &row : rows)
        list.append(write(row));
    return list;
}

// An element that is no object still gives a row, every field at its fallback.
template<typename Row, typename Read>
std::vector<Row> readRows(const QVariant &value, Read read)
{
    const QVariantList list = JsonAPI::listFromVariant(value);
    std::vector<Row> rows;
    rows.reserve(list.size());
    for (const QVariant &element : list)
        rows.push_back(read(element.toMap()));
    return rows;
}

// The rule of one of the RS485 settings' enumerations.
template<typename Enum>
Model::AttributeRule portRule(const QString &name, Enum last, QString (*toText)(Enum),
                              Enum (*fromText)(const QString &))
{
    // The accepted values run from 0 to the number of the last enumerator, so an enumerator added
    // behind it has to be passed as the new last one. The explicit Enum argument at the call also
    // fixes the type of toText, which is what selects one function out of the overloaded toString.
    return JsonAPI::enumerationRule<Enum>(name, 0, int(last), toText, fromText);
}

} // namespace

namespace JsonAPI::Settings {

QVariant toVariant(const Model::Settings &settings)
{
    Entity entity(u"settings"_s, u"1"_s);
    const Model::PwmSettings &pwm = settings.pwm;
    // Each key is a power level in percent, as text. A QVariantMap sorts its keys as text ("0",
    // "100", "20", ...), so levels must be looked up by key and never by position.
    entity.setAttribute(u"pwm"_s, QVariantMap{{u"0"_s, int(pwm.byteFor0Power)},
                                              {u"20"_s, int(pwm.byteFor20Power)},
                                              {u"40"_s, int(pwm.byteFor40Power)},
                                              {u"60"_s, int(pwm.byteFor60Power)},
                                              {u"80"_s, int(pwm.byteFor80Power)},
                                              {u"100"_s, int(pwm.byteFor100Power)}});
    // front() is undefined on an empty vector, so without MRF rows "radio" is left out. "mrf" is
    // written even then, as an empty list.
    if (!settings.mrf.empty())
        entity.setAttribute(u"radio"_s, mrfRow(settings.mrf.front()));
    // The lambda is needed because mrfRow names two overloads: the bare name would leave the
    // template argument of writeRows undeducible. The same holds for the other row functions, here
    // and in fromVariant.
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
    // An absent "pwm" gives an empty map, and so 0 for each of the six levels.
    const QVariantMap pwm = attributes.value(u"pwm"_s).toMap();
    settings.pwm.byteFor0Power = numberOf<quint8>(pwm, u"0"_s, 0);
    settings.pwm.byteFor20Power = numberOf<quint8>(pwm, u"20"_s, 0);
    settings.pwm.byteFor40Power = numberOf<quint8>(pwm, u"40"_s, 0);
    settings.pwm.byteFor60Power = numberOf<quint8>(pwm, u"60"_s, 0);
    settings.pwm.byteFor80Power = numberOf<quint8>(pwm, u"80"_s, 0);
    settings.pwm.byteFor100Power = numberOf<quint8>(pwm, u"100"_s, 0);

    // Older peers send their single MRF row as "radio"; the list wins where both exist.
    if (attributes.contains(u"mrf"_s)) {
        // What counts is that the key is there, not that it has content: an empty "mrf" list
        // beside a filled "radio" gives no MRF rows.
        settings.mrf = readRows<Model::MrfSettings>(
                attributes.value(u"mrf"_s), [](const QVariantMap &object) { return mrfRow(object); });
    } else if (const auto radio = attributes.constFind(u"radio"_s); radio != attributes.cend()) {
        settings.mrf.push_back(mrfRow(radio->toMap()));
    }
    settings.lora = readRows<Model::LoraSettings>(
            attributes.value(u"lora"_s), [](const QVariantMap &object) { return loraRow(object); });
    settings.rs485 = readRows<Model::Rs485Settings>(
            attributes.value(u"rs485"_s), [](const QVariantMap &object) { return rs485Row(object); });
    return settings;
}

Model::AttributeRules changeRules()
{
    using Rule = Model::AttributeRule;
    using Port = RS485PortSettings;
    // The upper limits are those of the integer types fromVariant reads into, such as 0xffff for a
    // quint16 and 0xff for a quint8. A limit raised here without widening the field would let
    // through numbers that numberOf then cuts.
    const auto whole = [](const QString &name, double last) { return Rule::integer(name, 0, last); };
    // Left out, a row's duty cycle is the default 50 %.
    const Rule dutyCycle = enumerationRule<RadioDutyCycle::DutyCycle>(
                                   dutyCycleKey, RadioDutyCycle::Duty50, RadioDutyCycle::Duty1,
                                   RadioDutyCycle::toString, RadioDutyCycle::fromString)
                                   .defaulted();
    // The row rule has no name of its own, as it describes an element of a list; the name belongs
    // to the list rule at the end.
    const Rule mrf = Rule::object({}, {whole(u"pan"_s, 0xffff), whole(u"address"_s, 0xffff),
                                       whole(u"channel"_s, 0xff), dutyCycle});
    // Rules take their limits as double, which holds the largest quint32, 4294967295, exactly.
    const double word = std::numeric_limits<quint32>::max();
    const Rule lora = Rule::object(
            {}, {whole(u"address"_s, 0xffff), whole(u"bandwidth"_s, word),
                 whole(u"coding_rate"_s, word),
                 whole(u"frequency"_s, double(std::numeric_limits<quint64>::max())),
                 whole(u"power"_s, word), whole(u"spreading_factor"_s, word),
                 Rule::text(portNameKey), dutyCycle,
                 whole(u"maximum_reply_length"_s, word).defaulted()});
    // The keys marked defaulted are those for which rs485Row has a fallback of its own, so the two
    // have to change together.
    const Rule rs485 = Rule::object(
            {}, {whole(u"address"_s, 0xffff), whole(u"speed"_s, word).defaulted(),
                 Rule::text(portNameKey), whole(u"reply_wait_time"_s, word).defaulted(), dutyCycle,
                 portRule<Port::DataBits>(u"data_bits"_s, Port::DataBits5, Port::toString,
                                          Port::dataBitsFromString),
                 portRule<Port::StopBits>(u"stop_bits"_s, Port::StopBits2, Port::toString,
                                          Port::stopBitsFromString),
                 portRule<Port::Parity>(u"parity"_s, Port::ParityMark, Port::toString,
                                        Port::parityFromString),
                 portRule<Port::FlowControl>(u"flow_control"_s, Port::ControlSoftware,
                                             Port::toString, Port::flowControlFromString),
                 Rule::boolean(u"raw_mode"_s)});
    // One rule per level key written by toVariant, each up to 0xff because the level is stored in
    // a quint8.
    std::vector<Rule> levels;
    for (const QString &level : {u"0"_s, u"20"_s, u"40"_s, u"60"_s, u"80"_s, u"100"_s})
        levels.push_back(whole(level, 0xff));
    // Older peers send their one MRF row as "radio", which the list stands for.
    Rule radio = mrf;
    // Only the copy gets the name; the nameless original still serves as the element rule of
    // "mrf".
    radio.name = u"radio"_s;
    return {Rule::object(u"pwm"_s, levels), Rule::list(u"mrf"_s, mrf).orInstead(u"radio"_s),
            radio.optional(), Rule::list(u"lora"_s, lora), Rule::list(u"rs485"_s, rs485)};
}

} // namespace JsonAPI::Settings
