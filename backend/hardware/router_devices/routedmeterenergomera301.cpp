/*
 * Reads a meter over a text protocol in which each quantity is a numbered parameter group.
 * buildRequest turns the request type into a group code and wraps the command in a frame;
 * parseReply takes the same code, verifies the block check and only then collects the bracketed
 * numbers behind the code. Both rely on iecParameterCode, so a type without a code yields neither
 * a request nor a value. Parsing leaves the object unchanged, so no reply depends on an earlier
 * one.
 */
#include "hardware/router_devices/routedmeterenergomera301.h"

#include "hardware/router_devices/routedsettings_p.h"

#include <QVariantList>

namespace {

constexpr char soh = 0x01;
constexpr char stx = 0x02;
constexpr char etx = 0x03;

// The sum of the bytes, kept to 7 bits.
quint8 iecBlockCheck(QByteArrayView bytes)
{
    unsigned sum = 0;
    for (const char byte : bytes)
        sum += quint8(byte);
    // A plain sum, not a CRC: the bytes of "R1" add up to 0x52 + 0x31 = 0x83, which is kept as
    // 0x03.
    return quint8(sum & 0x7F);
}

// The parameter group a reading asks for, empty for other readings.
QByteArray iecParameterCode(RoutedMeterBase::RequestType type)
{
    switch (type) {
    case RoutedMeterBase::RequestPower:
        return "4003";
    case RoutedMeterBase::RequestVoltage:
        return "4001";
    case RoutedMeterBase::RequestAmperage:
        return "4002";
    case RoutedMeterBase::RequestCosines:
        return "4007";
    case RoutedMeterBase::RequestEnergy:
        return "1001";
    default:
        return QByteArray();
    }
}

} // namespace

RoutedMeterEnergomera301::RoutedMeterEnergomera301(const QByteArray &address, int pollingInterval,
                                                   int rs485Mode)
    : RoutedMeterBase(pollingInterval)
    , m_address(address)
    , m_rs485Mode(rs485Mode)
{
}

RoutedMeterEnergomera301 RoutedMeterEnergomera301::fromSettings(const QVariantMap &settings)
{
    return RoutedMeterEnergomera301(
            settings.value(QStringLiteral("rsAddress")).toByteArray(),
            RoutedSettings::intValue(settings, QStringLiteral("pollingInterval"), 25000),
            RoutedSettings::intValue(settings, QStringLiteral("rs485Mode"), 1));
}

QByteArray RoutedMeterEnergomera301::requestPrefix() const
{
    return "/?" + m_address + "!";
}

QByteArray RoutedMeterEnergomera301::buildFrame(const QByteArray &address,
                                                const QByteArray &command)
{
    QByteArray frame = "/?" + address + "!";
    frame.append(soh);
    // Taken once SOH is in the frame, so that the sign-on and SOH stay out of the sum.
    const qsizetype checked = frame.size();
    frame.append("R1");
    frame.append(stx);
    frame.append(command);
    frame.append(etx);
    frame.append(char(iecBlockCheck(QByteArrayView(frame).sliced(checked))));
    return frame;
}

bool RoutedMeterEnergomera301::isChecksumValid(const QByteArray &reply)
{
    const qsizetype firstSoh = reply.indexOf(soh);
    const qsizetype firstStx = reply.indexOf(stx);
    qsizetype start = -1;
    // With both marks present, the earlier one opens the block. A missing mark has index -1, so
    // the maximum picks the other; with neither, start stays negative and the reply is refused.
    if (firstSoh >= 0 && firstStx >= 0)
        start = std::min(firstSoh, firstStx);
    else
        start = std::max(firstSoh, firstStx);
    if (start < 0)
        return false;
    qsizetype end = reply.lastIndexOf(etx);
    // A block check that happens to be ETX follows the frame's own ETX.
    if (end == reply.size() - 1 && end - 1 > start && reply.at(end - 1) == etx)
        --end;
    if (end <= start || end + 1 >= reply.size())
        return false;
    // The opening mark is left out and ETX is counted: with start 0 and end 10, the ten bytes 1 to
    // 10 are summed.
    const QByteArrayView checked = QByteArrayView(reply).sliced(start + 1, end - start);
    return iecBlockCheck(checked) == quint8(reply.at(end + 1));
}

QList<double> RoutedMeterEnergomera301::readValues(const QByteArray &reply, const QByteArray &code)
{
    QList<double> values;
    const qsizetype found = reply.indexOf(code + '(');
    if (found < 0)
        return values;
    // Points at the opening bracket, so "4001(230.1)(229.8)(231.0)" gives three values; the first
    // byte after a closing bracket that opens no new one ends the list.
    qsizetype position = found + code.size();
    while (position < reply.size() && reply.at(position) == '(') {
        const qsizetype close = reply.indexOf(')', position + 1);
        if (close < 0)
            break;
        bool ok = false;
        const double value = reply.sliced(position + 1, close - position - 1).toDouble(&ok);
        // An unreadable number becomes 0 instead of being dropped, so the values after it keep
        // their places.
        values.append(ok ? value : 0.0);
        position = close + 1;
    }
    return values;
}

std::optional<QVariant> RoutedMeterEnergomera301::parseReply(RequestType type,
                                                             const QByteArray &reply)
{
    const QByteArray code = iecParameterCode(type);
    if (code.isEmpty() || !isChecksumValid(reply))
        return std::nullopt;
    const QList<double> values = readValues(reply, code);
    if (type == RequestEnergy) {
        if (values.size() != 1)
            return std::nullopt;
        return QVariant(values.front());
    }
    // One value for each phase; with any other count the values could not be assigned to phases,
    // so the whole reply is refused.
    if (values.size() != 3)
        return std::nullopt;
    // The meter gives active power in kW.
    const double scale = type == RequestPower ? 1000.0 : 1.0;
    // A power of 1.25 becomes 1250 W; the other quantities pass unscaled.
    QVariantList phases;
    for (const double value : values)
        phases.append(value * scale);
    return QVariant(phases);
}

QByteArray RoutedMeterEnergomera301::buildRequest(RequestType type) const
{
    const QByteArray code = iecParameterCode(type);
    if (code.isEmpty())
        return QByteArray();
    const QByteArray count = type == RequestEnergy ? "1" : "7";
    // Voltage is asked for with GROUP(4001(7)), energy with GROUP(1001(1)).
    return buildFrame(m_address, "GROUP(" + code + "(" + count + "))");
}

RoutedMeterBase::RequestType RoutedMeterEnergomera301::nextRequest(RequestType type) const
{
    return nextOfFullCycle(type);
}

RoutedMeterBase::RequestType RoutedMeterEnergomera301::firstRequest() const
{
    return RequestPower;
}
